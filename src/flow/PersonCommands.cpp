// The event commands that add, move and delete persons and change their values, levels, classes
// and skills.
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GraphSearch.h"
#include "world/Spot.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBattleMode = 2;
// A troop this long gives up one ordinary member before an addition.
constexpr size_t kFullTroop = 7;

bool roams(const UnitData& person) {
    return !person.locationSpot.empty();
}

void eraseId(std::vector<std::string>& ids, const std::string& id) {
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// The leader whose member list holds the person, a roamer's too; none for a leader itself.
UnitData* troopLeaderOf(GameData& data, const UnitData& person) {
    if (UnitData* leader = person.getLeader())
        return leader == &person ? nullptr : leader;
    // The roamer set is ordered by address: the least id decides.
    UnitData* found = nullptr;
    for (UnitData* roamer : data.roamers) {
        const std::vector<std::string>& ids = roamer->troopMembers;
        if (roamer != &person && std::find(ids.begin(), ids.end(), person.id) != ids.end() &&
            (!found || roamer->id < found->id))
            found = roamer;
    }
    return found;
}

// The first member that has a record leads the others; the person keeps no members. Returns the
// new leader, none when no member has a record.
UnitData* handOverTroop(GameData& data, UnitData& person) {
    if (person.troopMembers.empty())
        return nullptr;
    const std::vector<std::string> members = std::move(person.troopMembers);
    person.troopMembers.clear();
    const auto first = std::find_if(members.begin(), members.end(),
                                    [&](const std::string& id) { return data.findPerson(id) != nullptr; });
    if (first == members.end())
        return nullptr;
    UnitData& heir = *data.findPerson(*first);
    heir.isLeader = true;
    heir.isUniqueMember = false;
    heir.loyal = 100;
    for (const std::string& id : members)
        if (id != heir.id)
            heir.troopMembers.push_back(id);
    return &heir;
}

// The one way a command deletes a person: a battle unit of the person dies and forgets it first, so
// that no unit keeps a deleted record, and the player's person is cleared.
void personCommandsDeletePersonRecord(GameEvent& event, UnitData& person) {
    GameData& data = *event.gameData;
    if (const auto it = event.battleUnits.find(person.id); it != event.battleUnits.end()) {
        Unit* unit = it->second;
        event.battleUnits.erase(it);
        if (unit) {
            unit->die();
            unit->record = nullptr;
        }
    }
    for (auto& [id, unit] : event.battleUnits)
        if (unit && unit->leaderRecord == &person)
            unit->leaderRecord = nullptr;
    if (data.playerPerson == &person)
        data.clearPlayerPerson();
    data.deletePerson(&person);
}

void deletePersonById(GameEvent& event, const std::string& id) {
    if (UnitData* person = event.gameData->findPerson(id))
        personCommandsDeletePersonRecord(event, *person);
}

// Every skill named by the arguments from the second on.
std::vector<std::string> skillArguments(CommandArgs& a) {
    std::vector<std::string> skills = a.list(1);
    for (size_t i = 2; i < a.count(); ++i) {
        const std::vector<std::string> more = a.list(i);
        skills.insert(skills.end(), more.begin(), more.end());
    }
    return skills;
}

// --- addUnit ---

struct Destination {
    SpotData* spot = nullptr;
    UnitData* leader = nullptr;
};

Destination powerDestination(GameData& data, PowerData& power) {
    Destination to;
    if (!power.isOnMap())
        return to;
    Spot* capital = power.getCapitalSpot();
    SpotData* capitalSpot = capital ? capital->record : nullptr;
    if (capitalSpot && power.spots.count(capitalSpot->id)) {
        to.spot = findNearestSpotWithRoom(capital);
        if (!to.spot)
            to.spot = capitalSpot;
    } else if (!power.spots.empty()) {
        to.spot = data.findSpot(*power.spots.begin());
    }
    return to;
}

// A full troop gives up its first member that exists and is neither a master nor a talent; the
// record stays.
void makeRoomInTroop(GameData& data, UnitData& leader) {
    if (leader.troopMembers.size() < kFullTroop)
        return;
    for (const std::string& id : leader.troopMembers) {
        const UnitData* member = data.findPerson(id);
        if (!member || member->isMasterOrTalent())
            continue;
        const std::string dropped = id;
        eraseId(leader.troopMembers, dropped);
        if (SpotData* spot = leader.getSpot())
            spot->members.erase(dropped);
        return;
    }
}

Destination findDestination(GameData& data, const std::string& place) {
    Destination to;
    if (PowerData* power = data.findPower(place))
        return powerDestination(data, *power);
    if (SpotData* spot = data.findSpot(place)) {
        to.spot = spot;
        return to;
    }
    UnitData* leader = data.findPerson(place);
    if (!leader || !(leader->isLeader || roams(*leader)))
        return to;
    makeRoomInTroop(data, *leader);
    to.leader = leader;
    return to;
}

// The person of a tag: a named character or an id with a "+" is the existing person; anything else
// is made anew, and madeNow tells so. None when a character made anew already existed under another
// id.
UnitData* personForTag(GameEvent& event, const std::string& tag, bool withMembers, bool& madeNow) {
    GameData& data = *event.gameData;
    madeNow = false;
    if (UnitData* existing = data.findPerson(tag);
        existing && (existing->isMasterOrTalent() || tag.find('+') != std::string::npos))
        return existing;
    UnitData* made = data.createPerson(tag, true, withMembers);
    madeNow = true;
    if (!made->isMasterOrTalent() || made->id == tag)
        return made;
    // The troop made with it has no other place either.
    const std::vector<std::string> members = made->troopMembers;
    for (const std::string& id : members)
        deletePersonById(event, id);
    personCommandsDeletePersonRecord(event, *made);
    return nullptr;
}

// Out of the roamer set, its leader's troop or its spot; a leader takes its members along.
void takeFromPlace(GameData& data, UnitData& person) {
    if (roams(person)) {
        data.removeRoamer(person.id);
        return;
    }
    SpotData* spot = person.getSpot();
    if (person.isLeader) {
        if (spot)
            spot->removeTroop(person, false);
        return;
    }
    if (UnitData* leader = troopLeaderOf(data, person))
        eraseId(leader->troopMembers, person.id);
    if (spot)
        spot->members.erase(person.id);
}

// A person made just now has no former place to leave.
void placePerson(GameData& data, UnitData& person, const Destination& to, bool madeNow) {
    if (to.leader && !madeNow) {
        // Members of its own would be left in no troop and no spot: they stay behind under its first
        // member.
        const std::string from = person.locationSpot;
        if (UnitData* heir = handOverTroop(data, person); heir && !from.empty())
            data.addRoamer(*heir, from);
    }
    if (!madeNow)
        takeFromPlace(data, person);
    person.appearanceTurn = 0;
    person.loyal = 100;
    if (to.spot) {
        person.isLeader = true;
        person.isUniqueMember = false;
        if (to.spot->hasPolitics())
            to.spot->members.insert(person.id);
        else
            to.spot->addTroop(person);
        return;
    }
    UnitData& leader = *to.leader;
    person.isLeader = false;
    person.isUniqueMember = person.isMasterOrTalent();
    leader.troopMembers.push_back(person.id);
    if (!roams(leader))
        if (SpotData* spot = leader.getSpot())
            spot->members.insert(person.id);
}

bool addUnit(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    const std::vector<std::string> tags = a.list(0);
    const Destination to = findDestination(data, a.text(1));
    if (!to.spot && !to.leader)
        return false;
    for (const std::string& tag : tags) {
        bool madeNow = false;
        UnitData* person = personForTag(event, tag, to.spot != nullptr, madeNow);
        if (!person || person == to.leader)
            continue;
        placePerson(data, *person, to, madeNow);
    }
    return false;
}

// --- deleting ---

bool eraseUnit(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    for (const std::string& name : a.list(0)) {
        UnitData* person = data.findPerson(name);
        if (!person)
            continue;
        if (roams(*person)) {
            const std::string spot = person->locationSpot;
            data.removeRoamer(person->id);
            // The troop without the roamer itself, which goes below.
            const std::vector<std::string> members = std::move(person->troopMembers);
            person->troopMembers.clear();
            for (const std::string& id : members) {
                UnitData* member = data.findPerson(id);
                if (!member || member == person)
                    continue;
                if (member->isMasterOrTalent())
                    data.addRoamer(*member, spot);
                else
                    personCommandsDeletePersonRecord(event, *member);
            }
        } else {
            detachPerson(event, *person);
        }
        personCommandsDeletePersonRecord(event, *person);
    }
    return false;
}

bool eraseUnit2(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    const std::string place = a.text(0);
    std::set<std::string, std::less<>> tags;
    tags.insert(a.literal(1));
    for (size_t i = 2; i < a.count(); ++i)
        tags.insert(a.literal(i));
    std::vector<UnitData*> persons;
    if (const PowerData* power = data.findPower(place))
        persons = power->getPersons();
    else if (const SpotData* spot = data.findSpot(place))
        persons = spot->getPersonsInOrder();
    std::vector<std::string> ids;
    ids.reserve(persons.size());
    for (const UnitData* person : persons)
        ids.push_back(person->id);
    for (const std::string& id : ids) {
        UnitData* person = data.findPerson(id);
        if (!person || person->isMaster || !tags.count(cutAtPlus(id)))
            continue;
        detachPerson(event, *person);
        personCommandsDeletePersonRecord(event, *person);
    }
    return false;
}

// Each person who stands in a spot is taken out of it, its troop left to its first member, and
// roams at that spot.
bool roamUnit(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    for (const std::string& name : a.list(0)) {
        UnitData* person = data.findPerson(name);
        if (!person || roams(*person))
            continue;
        const SpotData* spot = person->getSpot();
        if (!spot || !spot->members.count(person->id))
            continue;
        const std::string spotName = spot->id;
        detachPerson(event, *person);
        data.addRoamer(*person, spotName);
    }
    return false;
}

// --- values, levels, classes ---

bool addLoyal(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const std::vector<std::string> names = a.list(0);
    const int64_t amount = a.integer(1);
    for (const std::string& name : names)
        if (UnitData* person = data.findPerson(name))
            person->loyal = static_cast<int32_t>(std::clamp<int64_t>(person->loyal + amount, 0, 100));
    return false;
}

bool addMerits(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const std::vector<std::string> names = a.list(0);
    const int64_t amount = a.integer(1);
    for (const std::string& name : names)
        if (UnitData* person = data.findPerson(name))
            person->merits = std::max(saturateInt32(person->merits + amount), 0);
    return false;
}

bool levelup(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const std::vector<std::string> names = a.list(0);
    const int32_t count = a.integer(1);
    for (const std::string& name : names) {
        UnitData* person = data.findPerson(name);
        if (!person)
            continue;
        // A person at its cap would take every remaining step for nothing.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t before = person->level;
            person->exp = person->nextExp;
            person->levelUp();
            if (person->level <= before)
                break;
        }
    }
    return false;
}

bool setLevel(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const std::vector<std::string> names = a.list(0);
    const int32_t level = a.integer(1);
    for (const std::string& name : names)
        if (UnitData* person = data.findPerson(name))
            person->setLevel(level, false);
    return false;
}

bool changeClass(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const std::vector<std::string> names = a.list(0);
    const std::string& className = a.literal(1);
    for (const std::string& name : names) {
        if (UnitData* person = data.findPerson(name)) {
            person->className = className;
            person->applyClass(false, true);
        }
    }
    return false;
}

// --- skills ---

template <bool AtFront> bool addSkillTo(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    const std::vector<std::string> names = a.list(0);
    const std::vector<std::string> skills = skillArguments(a);
    for (const std::string& name : names) {
        UnitData* person = data.findPerson(name);
        if (!person)
            continue;
        Unit* unit = event.gameMode == kBattleMode ? event.findBattleUnit(person->id, false) : nullptr;
        for (const std::string& skill : skills) {
            if (AtFront) {
                person->addedFrontSkills.push_back(skill);
                person->skills.insert(person->skills.begin(), skill);
            } else {
                person->addedSkills.push_back(skill);
                person->skills.push_back(skill);
            }
            normalizeSkillList(data, person->skills);
            if (unit)
                unit->addSkill(data.getSkill(skill), AtFront);
        }
    }
    return false;
}

bool eraseSkill(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const std::vector<std::string> names = a.list(0);
    std::set<std::string, std::less<>> erased;
    for (size_t i = 1; i < a.count(); ++i)
        erased.insert(a.literal(i));
    const auto named = [&](const std::string& skill) { return erased.count(skill) > 0; };
    for (const std::string& name : names) {
        UnitData* person = data.findPerson(name);
        if (!person)
            continue;
        if (erased.empty()) {
            person->skills.clear();
            continue;
        }
        for (std::vector<std::string>* list : {&person->skills, &person->addedSkills, &person->addedFrontSkills})
            list->erase(std::remove_if(list->begin(), list->end(), named), list->end());
    }
    return false;
}

bool eraseTroop(CommandArgs& a) {
    Unit* unit = a.event.findBattleUnit(a.literal(0), true);
    if (!unit)
        return false;
    if (unit->troop)
        unit->troop->eraseAll();
    else
        unit->die();
    return false;
}

} // namespace

const std::vector<CommandEntry>& personCommands() {
    static const std::vector<CommandEntry> table = {
        {"addUnit", addUnit},
        {"eraseUnit", eraseUnit},
        {"roamUnit", roamUnit},
        {"eraseUnit2", eraseUnit2},
        {"addLoyal", addLoyal},
        {"addMerits", addMerits},
        {"levelup", levelup},
        {"setLevel", setLevel},
        {"changeClass", changeClass},
        {"addSkill", addSkillTo<false>},
        {"addSkill2", addSkillTo<true>},
        {"eraseSkill", eraseSkill},
        {"eraseTroop", eraseTroop},
    };
    return table;
}

void detachPerson(GameEvent& event, UnitData& person) {
    GameData& data = *event.gameData;
    handOverTroop(data, person);
    if (UnitData* leader = troopLeaderOf(data, person))
        eraseId(leader->troopMembers, person.id);
    if (SpotData* spot = person.getSpot())
        spot->members.erase(person.id);
}
