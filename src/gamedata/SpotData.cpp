/*
 * Holds one world spot: its script values, read through GameData, and the ids of the persons
 * stationed there in members. initFromScript creates the scripted leaders and their troops and
 * gives them sort priorities; getLeaders and getPersonsInOrder order them from those priorities.
 * Ownership is derived each time by scanning the powers' spot sets. Every method except
 * initFromScript reads through gameData, so it must be set before they are called.
 */
#include "gamedata/SpotData.h"

#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"

#include <algorithm>
#include <memory>

// Each scripted entry becomes a leader, and its troop is stationed with it. Sort priority puts
// masters first, then talents, then generic leaders. For example, with spotCapacity 20, the entry
// at index 3 gets 13 as a talent and 33 as a generic leader.
void SpotData::initFromScript(GameData& data, std::string_view tag) {
    gameData = &data;
    id = std::string(tag);
    // The planning scratch fields start cleared for a fresh spot.
    score = sourceOrder = forceNeeded = 0;
    secondary = false;
    reservedTarget = nullptr;
    workPower = nullptr;
    mapName = getValue("map").text;
    gain = getValue("gain").number;
    castle = getValue("castle").number;

    const ScriptBlock list = data.getScenarioStructList("spot", id, "member");
    // The guard pairs beginSpotMembers with endSpotMembers even when the loop leaves through an
    // exception.
    struct SpotMembers {
        GameData& data;
        SpotMembers(GameData& d, const ScriptBlock& list) : data(d) { data.beginSpotMembers(list); }
        ~SpotMembers() { data.endSpotMembers(); }
    } counting(data, list);
    for (size_t i = 0; i < list.elements.size(); ++i) {
        const ScriptData* entry = asData(list.elements[i]);
        if (!entry)
            continue;
        // Lords and talents are placed by their own rules.
        if (const UnitData* existing = data.findPerson(entry->text); existing && existing->isMasterOrTalent())
            continue;
        data.countMemberPerson(list);
        UnitData* leader = data.createPerson(entry->text, true, true);
        leader->appearanceTurn = 0;
        leader->isLeader = true;
        members.insert(leader->id);
        // The sums are formed in 64 bits before saturateInt32, so a huge spotCapacity cannot wrap.
        const int64_t index = static_cast<int64_t>(i);
        if (leader->isMaster)
            leader->sortPriority = 0;
        else if (leader->isTalent)
            leader->sortPriority = saturateInt32(index + 10);
        else
            leader->sortPriority = saturateInt32(int64_t{data.spotCapacity} + index + 10);
        for (const std::string& memberId : leader->troopMembers) {
            UnitData* member = data.findPerson(memberId);
            if (!member)
                continue;
            // A master or talent serving in a troop is flagged, which UnitData::hasUniqueMember
            // reads.
            if (member->isMasterOrTalent())
                member->isUniqueMember = true;
            member->appearanceTurn = 0;
            members.insert(member->id);
        }
    }
}

ScriptData SpotData::getValue(std::string_view key) const {
    return gameData->getScenarioStructValue("spot", id, key);
}

std::string SpotData::getName() const {
    return getValue("name").text;
}

bool SpotData::hasPolitics() const {
    return getValue("politics").text == "on";
}

PowerData* SpotData::getPower() const {
    // The powers map is walked in key order, so the first power whose set names the spot wins.
    for (const auto& [key, power] : gameData->powers) {
        if (power->spots.count(id))
            return power.get();
    }
    return &gameData->neutralPower;
}

bool SpotData::isNeutral() const {
    return getPower()->id.empty();
}

bool SpotData::holdsPlayerPerson() const {
    const UnitData* player = gameData->playerPerson;
    // True only while there is no player power and the player's person is among the members.
    return player && !gameData->playerPower && members.count(player->id);
}

int32_t SpotData::countLeaders() const {
    int32_t count = 0;
    members.forEachRecord(*gameData, [&](const UnitData& person) { count += person.isLeader ? 1 : 0; });
    return count;
}

int32_t SpotData::getTotalValue() const {
    int64_t total = getValue("value").number;
    // Members' strengths are added in 64 bits to the spot's own "value", then saturated to int32.
    members.forEachRecord(*gameData, [&](UnitData& person) { total += person.computeStrength(); });
    return saturateInt32(total);
}

std::vector<UnitData*> SpotData::getLeaders(bool skipActed, bool keepPlayer) const {
    // The result is returned by value, so callers get a copy; the static buffer only keeps its
    // capacity between calls.
    static std::vector<UnitData*> leaders;
    leaders.clear();
    members.forEachRecord(*gameData, [&](UnitData& person) {
        if (!person.isLeader)
            return;
        if (skipActed && person.troopHasActed() && !(keepPlayer && person.isPlayerPerson))
            return;
        leaders.push_back(&person);
    });
    // The stable sort keeps the members' visiting order among equal priorities.
    std::stable_sort(leaders.begin(), leaders.end(), UnitData::compareSortPriority);
    return leaders;
}

std::vector<UnitData*> SpotData::getPersonsInOrder() const {
    static std::vector<UnitData*> persons;
    persons.clear();
    // With politics on, every member is listed in set order. Otherwise, only the leaders and the
    // persons reached through their troop lists appear.
    if (hasPolitics()) {
        members.forEachRecord(*gameData, [&](UnitData& person) { persons.push_back(&person); });
        return persons;
    }
    for (UnitData* leader : getLeaders(false, false)) {
        persons.push_back(leader);
        for (const std::string& memberId : leader->troopMembers) {
            if (UnitData* member = gameData->findPerson(memberId))
                persons.push_back(member);
        }
    }
    return persons;
}

void SpotData::addTroop(const UnitData& leader) {
    members.insert(leader.id);
    members.insert(leader.troopMembers.begin(), leader.troopMembers.end());
}

void SpotData::removeTroop(UnitData& leader, bool deleteRecords) {
    // The ids leave the set before any record is deleted.
    members.erase(leader.id);
    for (const std::string& memberId : leader.troopMembers)
        members.erase(memberId);
    if (!deleteRecords)
        return;
    // Deleting a person may change the troop's list, so the ids are walked from a copy.
    const std::vector<std::string> troop = leader.troopMembers;
    for (const std::string& memberId : troop) {
        // The check skips the leader if its own id is in its troop, so it is deleted only once, at
        // the end.
        if (UnitData* member = gameData->findPerson(memberId); member && member != &leader)
            gameData->deletePerson(member);
    }
    gameData->deletePerson(&leader);
}

void SpotData::removeMember(UnitData& leader, const std::string& memberId) {
    std::vector<std::string>& troop = leader.troopMembers;
    // Every occurrence of the id leaves the troop list.
    troop.erase(std::remove(troop.begin(), troop.end(), memberId), troop.end());
    members.erase(memberId);
}

Spot* SpotData::getMapObject() const {
    // The hooks are asked only while a game event exists; otherwise the placeholder is returned.
    if (gameData && gameData->gameEvent) {
        if (Spot* spot = gameEventHooks().findSpotObject(*gameData->gameEvent, id))
            return spot;
    }
    return mapObjectHooks().placeholder();
}

bool SpotData::isHighestRanked(const SpotData& spot, const UnitData& person) {
    // Masters and rank 0 are ruled out before sorting. A person who is not one of the spot's
    // leaders never comes out first.
    if (person.isMaster || person.rank == 0)
        return false;
    std::vector<UnitData*> leaders = spot.getLeaders(false, false);
    std::stable_sort(leaders.begin(), leaders.end(), UnitData::compareByRank);
    return !leaders.empty() && leaders.front() == &person;
}
