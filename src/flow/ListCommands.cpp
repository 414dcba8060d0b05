// Group 3's store commands: lists of powers, spots and persons written into string variables.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Appends each person's id in the order given.
void appendIds(Names& out, const std::vector<UnitData*>& persons) {
    for (const UnitData* person : persons)
        out.push_back(person->id);
}

// L source, V result: each element's names appended in the list's order.
template <class Record, Record* (GameData::*Find)(std::string_view), void (*Add)(GameData&, Record&, Names&)>
bool storeEach(CommandArgs& a) {
    // Names that match no record are skipped without a trace. The result variable is replaced even
    // when the list comes out empty, and repeated source names add repeated entries.
    const Names sources = a.list(0);
    const std::string result = a.stringVar(1);
    GameData& data = *a.event.gameData;
    Names out;
    for (const std::string& name : sources)
        if (Record* record = (data.*Find)(name))
            Add(data, *record, out);
    a.event.setStringVar(result, std::move(out));
    return false;
}

// A spot without a power adds an empty string, so each found spot keeps one entry. spotOfUnit, by
// contrast, adds nothing for a person without a spot.
void powerOfSpot(GameData&, SpotData& spot, Names& out) {
    const PowerData* power = spot.getPower();
    out.push_back(power ? power->id : std::string());
}

void powerOfUnit(GameData&, UnitData& person, Names& out) {
    const PowerData* power = person.getPower();
    out.push_back(power ? power->id : std::string());
}

void spotOfPower(GameData&, PowerData& power, Names& out) {
    // Copies the power's stored spot names as they stand, with no lookup.
    out.insert(out.end(), power.spots.begin(), power.spots.end());
}

void spotOfUnit(GameData&, UnitData& person, Names& out) {
    if (const SpotData* spot = person.getSpot())
        out.push_back(spot->id);
}

void leaderOfPower(GameData&, PowerData& power, Names& out) {
    appendIds(out, power.getLeaders());
}

void leaderOfSpot(GameData&, SpotData& spot, Names& out) {
    appendIds(out, spot.getLeaders(false, false));
}

void unitOfPower(GameData&, PowerData& power, Names& out) {
    appendIds(out, power.getPersons());
}

void unitOfSpot(GameData&, SpotData& spot, Names& out) {
    // Copies the spot's stored member names directly, unlike leaderOfSpot, which goes through
    // getLeaders.
    out.insert(out.end(), spot.members.begin(), spot.members.end());
}

void roamUnitOfSpot(GameData& data, SpotData& spot, Names& out) {
    appendIds(out, data.getRoamers(&spot.id, true));
}

void memberOfUnit(GameData& data, UnitData& person, Names& out) {
    // Only leaders and persons in the roamers set give their troop members; anyone else adds
    // nothing.
    if (person.isLeader || data.roamers.count(&person))
        out.insert(out.end(), person.troopMembers.begin(), person.troopMembers.end());
}

void classOfUnit(GameData&, UnitData& person, Names& out) {
    out.push_back(person.className);
}

void baseClassOfUnit(GameData& data, UnitData& person, Names& out) {
    // Appends the "fkey" field of the person's class entry, an empty text included.
    out.push_back(data.getStructValue("class", person.className, "fkey").text);
}

void raceOfUnit(GameData&, UnitData& person, Names& out) {
    out.push_back(person.raceName);
}

void skillOfUnit(GameData&, UnitData& person, Names& out) {
    out.insert(out.end(), person.skills.begin(), person.skills.end());
}

bool storeTalentPowerCommand(CommandArgs& a) {
    // No lookup is made: the literal name gets the "@np" suffix, so "p1" becomes "p1@np".
    const std::string& person = a.literal(0);
    const std::string result = a.stringVar(1);
    a.event.setStringVar(result, {person + "@np"});
    return false;
}

bool storeMasterOfPowerCommand(CommandArgs& a) {
    const std::string name = a.text(0);
    const std::string result = a.stringVar(1);
    // Cleared first, so an unknown power leaves an empty list. A found power without a master
    // leaves a single empty string.
    a.event.setStringVar(result, {});
    if (const PowerData* power = a.event.gameData->findPower(name)) {
        const UnitData* master = power->getMaster();
        a.event.setStringVar(result, {master ? master->id : std::string()});
    }
    return false;
}

std::vector<PowerData*> powersOnMap(GameData& data) {
    // Keeps the powers that are on the map, in the iteration order of data.powers.
    std::vector<PowerData*> out;
    for (const auto& [id, power] : data.powers)
        if (power->isOnMap())
            out.push_back(power.get());
    return out;
}

// Ranks the on-map powers by total value, highest first. A rank of 0 or less stores them all in
// that order. A positive rank stores one id, clamped to the last. No powers on the map gives an
// empty list.
bool storePowerOfForceCommand(CommandArgs& a) {
    const int32_t rank = a.integer(0);
    const std::string result = a.stringVar(1);
    std::vector<PowerData*> powers = powersOnMap(*a.event.gameData);
    std::vector<std::pair<int32_t, PowerData*>> ranked;
    for (PowerData* power : powers)
        ranked.emplace_back(power->getTotalValue(), power);
    // Stable, so that equal powers keep their map order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    Names out;
    if (rank <= 0) {
        for (const auto& [value, power] : ranked)
            out.push_back(power->id);
    } else if (!ranked.empty()) {
        // For example, values a 80, b 80, c 50: rank 2 picks b, and rank 9 with three powers picks
        // index 2, which is c.
        const size_t at = std::min<size_t>(static_cast<size_t>(rank), ranked.size()) - 1;
        out.push_back(ranked[at].second->id);
    }
    a.event.setStringVar(result, std::move(out));
    return false;
}

// The one-element list of the name; an empty list without a record.
Names nameOf(const PowerData* power) {
    return power ? Names{power->id} : Names{};
}

bool storeNowPowerCommand(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    // With no game controller, or no current power, the stored list is empty.
    a.event.setStringVar(result, nameOf(a.event.gameCtrl ? a.event.gameCtrl->currentPower() : nullptr));
    return false;
}

bool storePlayerUnitCommand(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    const UnitData* person = a.event.gameData->playerPerson;
    a.event.setStringVar(result, person ? Names{person->id} : Names{});
    return false;
}

bool storePlayerPowerCommand(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    a.event.setStringVar(result, nameOf(a.event.gameData->playerPower));
    return false;
}

bool storeNonPlayerPowerCommand(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    GameData& data = *a.event.gameData;
    Names out;
    // Empty when no player power is set; otherwise every on-map power except the player's. The
    // same handler also serves storeComPower.
    if (data.playerPower)
        for (const PowerData* power : powersOnMap(data))
            if (power != data.playerPower)
                out.push_back(power->id);
    a.event.setStringVar(result, std::move(out));
    return false;
}

bool storeAllPowerCommand(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    Names out;
    for (const PowerData* power : powersOnMap(*a.event.gameData))
        out.push_back(power->id);
    a.event.setStringVar(result, std::move(out));
    return false;
}

template <bool NeutralOnly> bool storeSpots(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    Names out;
    for (const auto& [id, spot] : a.event.gameData->spots) {
        const Spot* object = spot->getMapObject();
        // Only spots whose map object exists and is shown are listed. The NeutralOnly instance
        // also requires isNeutral.
        if (!object || !object->isShown())
            continue;
        if (!NeutralOnly || spot->isNeutral())
            out.push_back(id);
    }
    a.event.setStringVar(result, std::move(out));
    return false;
}

bool storeAllTalentCommand(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    Names out;
    for (const auto& [id, person] : a.event.gameData->persons)
        if (person->isMasterOrTalent() && person->isAvailable())
            out.push_back(id);
    a.event.setStringVar(result, std::move(out));
    return false;
}

template <const char* Variable> bool storeVariableText(CommandArgs& a) {
    const std::string result = a.stringVar(0);
    // Stores the named variable's text as a one-element list, even when that text is empty.
    a.event.setStringVar(result, {a.event.gameData->getVariable(Variable).text});
    return false;
}

// Namespace-scope arrays with static storage, so their addresses can serve as the template
// arguments of storeVariableText.
constexpr char kBattlefield[] = "@battlefield";
constexpr char kBattleAttack[] = "@battleattack";

} // namespace

const std::vector<CommandEntry>& listCommands() {
    // The table is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid.
    static const std::vector<CommandEntry> table = {
        {"storePowerOfSpot", storeEach<SpotData, &GameData::findSpot, powerOfSpot>},
        {"storePowerOfUnit", storeEach<UnitData, &GameData::findPerson, powerOfUnit>},
        {"storeSpotOfPower", storeEach<PowerData, &GameData::findPower, spotOfPower>},
        {"storeSpotOfUnit", storeEach<UnitData, &GameData::findPerson, spotOfUnit>},
        {"storeLeaderOfPower", storeEach<PowerData, &GameData::findPower, leaderOfPower>},
        {"storeLeaderOfSpot", storeEach<SpotData, &GameData::findSpot, leaderOfSpot>},
        {"storeUnitOfPower", storeEach<PowerData, &GameData::findPower, unitOfPower>},
        {"storeUnitOfSpot", storeEach<SpotData, &GameData::findSpot, unitOfSpot>},
        {"storeRoamUnitOfSpot", storeEach<SpotData, &GameData::findSpot, roamUnitOfSpot>},
        {"storeMemberOfUnit", storeEach<UnitData, &GameData::findPerson, memberOfUnit>},
        {"storeClassOfUnit", storeEach<UnitData, &GameData::findPerson, classOfUnit>},
        {"storeBaseClassOfUnit", storeEach<UnitData, &GameData::findPerson, baseClassOfUnit>},
        {"storeRaceOfUnit", storeEach<UnitData, &GameData::findPerson, raceOfUnit>},
        {"storeSkillOfUnit", storeEach<UnitData, &GameData::findPerson, skillOfUnit>},
        {"storeTalentPower", storeTalentPowerCommand},
        {"storeMasterOfPower", storeMasterOfPowerCommand},
        {"storePowerOfForce", storePowerOfForceCommand},
        {"storeNowPower", storeNowPowerCommand},
        {"storePlayerUnit", storePlayerUnitCommand},
        {"storePlayerPower", storePlayerPowerCommand},
        {"storeNonPlayerPower", storeNonPlayerPowerCommand},
        {"storeComPower", storeNonPlayerPowerCommand},
        {"storeAllPower", storeAllPowerCommand},
        {"storeAllSpot", storeSpots<false>},
        {"storeNeutralSpot", storeSpots<true>},
        {"storeAllTalent", storeAllTalentCommand},
        {"storeSpotOfBattle", storeVariableText<kBattlefield>},
        {"storePowerOfAttack", storeVariableText<kBattleAttack>},
    };
    return table;
}
