// Fuzz target for the world turn: the input lays out a world (spots, routes and escape routes, some
// hidden, owners, zones, persons with their costs), a "world" event that changes the map, and a
// turn state. The graph searches, the power standing tests, phase and turn ends and a bounded
// number of driver frames then run on it in-process.
#include "battle/SkillTargets.h"
#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/GameException.h"
#include "scriptlang/NoneValue.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/PowerStanding.h"
#include "world/Spot.h"
#include "world/SpotPath.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Small enough that a run stays quick, large enough for multi-segment routes and several owners.
constexpr int kMaxSpots = 16;
constexpr int kMaxPowers = 6;
constexpr int kMaxPersons = 14;
constexpr int kMaxRoutes = 48;
constexpr int kMaxOps = 64;
constexpr int kMaxFramesPerOp = 12;

// Spot records and their map objects share this key, so findSpot, findSpotObject and the script's
// own commands all meet on the same name, e.g. 3 gives "fs3".
std::string spotId(int i) {
    return "fs" + std::to_string(i);
}
std::string powerId(int i) {
    return "fp" + std::to_string(i);
}
std::string personTag(int i) {
    return "fu" + std::to_string(i);
}

// Mostly small numbers, now and then the edges a saturating sum must survive.
int32_t fuzzValue(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        return in.ConsumeIntegralInRange<int32_t>(0, 100);
    case 1:
        return in.ConsumeIntegralInRange<int32_t>(-100, 1000);
    case 2: {
        // Picked only as whole values, never added to or derived from, so each edge reaches the
        // code unchanged.
        static constexpr int32_t edges[] = {INT32_MIN, INT32_MAX, 0, -1, 1, 999990, 1000000, kNoneValue};
        return in.PickValueInArray(edges);
    }
    default:
        return in.ConsumeIntegral<int32_t>();
    }
}

// The world's script: records, zones, settings and a "world" event of map commands.
std::string buildScript(FuzzedDataProvider& in, int spots, int powers, int persons) {
    // The context block comes first and holds the toggles, the optional tuning keys and the zone
    // lists, each on its own tab-indented line.
    std::string s = "context\n{\n";
    s += std::string("\tdefault_ending = ") + (in.ConsumeBool() ? "on" : "off") + "\n";
    s += std::string("\ttalent_mode = ") + (in.ConsumeBool() ? "on" : "off") + "\n";
    s += std::string("\tpower_order = ") + (in.ConsumeBool() ? "normal" : "test") + "\n";
    // Each key is written only on a true draw, so a run may leave any of them at whatever the data
    // reads when a key is absent.
    for (const char* key :
         {"raid_bdr", "merits_bonus", "loyal_escape_bdr", "diplo_frd_turndown", "diplo_com_turndown",
          "diplo_most_power", "diplo_bestfriend", "compati_bad", "caution_adjust", "diplo_budget_per"}) {
        if (in.ConsumeBool())
            s += std::string("\t") + key + " = " + std::to_string(fuzzValue(in)) + "\n";
    }
    // A zone whose draws pick no spot is skipped, so every zone line written names at least one
    // spot.
    const int zoneCount = in.ConsumeIntegralInRange<int>(0, 4);
    for (int z = 0; z < zoneCount; ++z) {
        std::string list;
        for (int i = 0; i < spots; ++i) {
            if (in.ConsumeBool())
                list += (list.empty() ? "" : ", ") + spotId(i);
        }
        if (!list.empty())
            s += "\tzone" + std::to_string(z) + " = " + list + "\n";
    }
    s += "}\n";
    // The scenario name matches the one the game object is constructed with, so its settings are
    // the ones in force.
    s += "scenario fz\n{\n\ttraining_up = " + std::to_string(fuzzValue(in)) + "\n}\n";
    s += "skill fz_train\n{\n\tfunc = status\n\tattr = training\n\ttime = " + std::to_string(fuzzValue(in)) +
         "\n}\n";
    // Every unit names this class, so it is defined before any unit record.
    s += "class fz_c\n{\n\trace = human\n\thp = 100\n\texp = 10\n\texp_mul = 100\n\tcost = " +
         std::to_string(fuzzValue(in)) + "\n}\n";
    for (int i = 0; i < persons; ++i) {
        s += "unit " + personTag(i) + "\n{\n\tclass = fz_c\n";
        if (in.ConsumeBool())
            s += "\ttalent = on\n";
        s += "\tlevel = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(1, 120)) + "\n";
        if (in.ConsumeBool())
            s += "\tcost = " + std::to_string(fuzzValue(in)) + "\n";
        if (in.ConsumeBool())
            s += "\tskill = fz_train\n";
        for (const char* key : {"kosen", "yabo"}) {
            if (in.ConsumeBool())
                s += std::string("\t") + key + " = " + std::to_string(fuzzValue(in)) + "\n";
        }
        // Troops name only later persons, so member lists never loop.
        std::string members;
        // The cap counts characters, not names: "fu1, fu2, fu3, fu4" is 18 characters, so no fifth
        // tag is added after it.
        for (int j = i + 1; j < persons && members.size() < 16; ++j) {
            if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
                members += (members.empty() ? "" : ", ") + personTag(j);
        }
        if (!members.empty())
            s += "\tmember = " + members + "\n";
        s += "}\n";
    }
    // A power's master may also stand in another power or in any spot, and its member spots are
    // drawn independently, so one spot can fall under several powers or none.
    for (int i = 0; i < powers; ++i) {
        s += "power " + powerId(i) + "\n{\n\tmoney = " + std::to_string(fuzzValue(in)) + "\n";
        if (persons > 0 && in.ConsumeBool())
            s += "\tmaster = " + personTag(in.ConsumeIntegralInRange<int>(0, persons - 1)) + "\n";
        std::string members;
        for (int j = 0; j < spots; ++j) {
            if (in.ConsumeIntegralInRange<int>(0, 2) == 0)
                members += (members.empty() ? "" : ", ") + spotId(j);
        }
        if (!members.empty())
            s += "\tmember = " + members + "\n";
        s += "}\n";
    }
    for (int i = 0; i < spots; ++i) {
        // Positions range wider than the ones layOutMap draws, so records and map objects can
        // disagree on where a spot lies.
        s += "spot " + spotId(i) + "\n{\n\tgain = " + std::to_string(fuzzValue(in)) + "\n";
        s += "\tx = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(-500, 2000)) + "\n";
        s += "\ty = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(-500, 2000)) + "\n";
        std::string members;
        // Each person joins each spot with a one-in-five draw, so a person may stand in several
        // spots or in none.
        for (int j = 0; j < persons; ++j) {
            if (in.ConsumeIntegralInRange<int>(0, 4) == 0)
                members += (members.empty() ? "" : ", ") + personTag(j);
        }
        if (!members.empty())
            s += "\tmember = " + members + "\n";
        s += "}\n";
    }
    // The event runs at every phase start: what it changes, changes between the driver's steps.
    s += "event world\n{\n";
    // Spots is at least 1, so the spot ranges below are never empty.
    const int commands = in.ConsumeIntegralInRange<int>(0, 12);
    for (int c = 0; c < commands; ++c) {
        // A route's key names the route: a link to it chains segments, as a scenario may.
        const bool viaRoute = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        std::string a = spotId(in.ConsumeIntegralInRange<int>(0, spots - 1));
        if (viaRoute)
            a = routeKey(a, spotId(in.ConsumeIntegralInRange<int>(0, spots - 1)));
        const std::string b = spotId(in.ConsumeIntegralInRange<int>(0, spots - 1));
        // With no powers the command still names a power, one that has no record.
        const std::string p = powers > 0 ? powerId(in.ConsumeIntegralInRange<int>(0, powers - 1)) : "fp_none";
        static const char* const guards[] = {"", "isNewTurn()", "isComTurn()", "isPlayerTurn()",
                                             "isPlayerEnd()"};
        const std::string guard = in.PickValueInArray(guards);
        std::string command;
        switch (in.ConsumeIntegralInRange<int>(0, 6)) {
        case 0:
            command = "showSpot(" + a + ")";
            break;
        case 1:
            command = "hideSpot(" + a + ")";
            break;
        case 2:
            command = "linkSpot(" + a + ", " + b + ")";
            break;
        case 3:
            command = "linkEscape(" + a + ", " + b + ")";
            break;
        case 4:
            command = "hideLink(" + a + ", " + b + ")";
            break;
        case 5:
            command = "addPower(" + p + ")";
            break;
        default:
            command = "addSpot(" + a + ", " + p + ")";
            break;
        }
        // An unguarded command runs on every pass of the event; a guarded one only when its test
        // holds.
        s += guard.empty() ? "\t" + command + "\n" : "\tif (" + guard + ") {\n\t\t" + command + "\n\t}\n";
    }
    s += "}\n";
    return s;
}

// Owns the data, controller and event runner for one run and wires each to the others, so nothing
// reaches them through globals set up elsewhere.
struct WorldTurnGame {
    WorldTurnGame() {
        // The three objects find each other only through these pointers, so all are set in the
        // constructor, before any script parse or call.
        data.gameCtrl = &ctrl;
        data.gameEvent = &event;
        ctrl.gameData = &data;
        event.gameData = &data;
        event.gameCtrl = &ctrl;
        event.gameMode = 1;
        event.stepBudget = 1000;
        data.gameMode = 1;
        data.scenarioName = "fz";
    }
    // Declared first, destroyed last: the map objects and flags name its records.
    GameData data;
    GameCtrl ctrl;
    GameEvent event;
};

// Any object of the map by key: spots and routes alike, as the link commands find them.
std::string anyObjectKey(FuzzedDataProvider& in, const GameEvent& event) {
    // With no map objects the result is an empty key; callers that look it up get end() back.
    if (event.spotObjects.empty())
        return {};
    auto it = event.spotObjects.begin();
    // Maps iterate in key order, so "fs10" comes before "fs2" and a key's chance does not follow
    // its number.
    std::advance(it, in.ConsumeIntegralInRange<size_t>(0, event.spotObjects.size() - 1));
    return it->first;
}

SpotData* anySpot(FuzzedDataProvider& in, GameData& data, int spots) {
    // Callers always pass at least 1, so the range is never inverted.
    return data.findSpot(spotId(in.ConsumeIntegralInRange<int>(0, spots - 1)));
}

// Powers by name, some of them gone, and now and then the neutral power.
PowerData* anyPower(FuzzedDataProvider& in, GameData& data, int powers) {
    // The pick runs one past the last power: with 3 powers, 3 yields "fp3", which has no record,
    // so callers must handle a null result.
    const int pick = in.ConsumeIntegralInRange<int>(-1, powers);
    if (pick < 0)
        return &data.neutralPower;
    return data.findPower(powerId(pick));
}

UnitData* anyPerson(FuzzedDataProvider& in, GameData& data) {
    // Empty persons would make the range 0 to SIZE_MAX, so it returns early.
    if (data.persons.empty())
        return nullptr;
    auto it = data.persons.begin();
    std::advance(it, in.ConsumeIntegralInRange<size_t>(0, data.persons.size() - 1));
    return it->second.get();
}

std::vector<std::string> nameList(FuzzedDataProvider& in, int count, std::string (*name)(int), int max) {
    std::vector<std::string> list;
    const int length = in.ConsumeIntegralInRange<int>(0, max);
    for (int i = 0; i < length; ++i)
        list.push_back(name(in.ConsumeIntegralInRange<int>(0, count)));
    return list;
}

void layOutMap(FuzzedDataProvider& in, WorldTurnGame& game, int spots) {
    GameEvent& event = game.event;
    for (int i = 0; i < spots; ++i) {
        SpotData* record = game.data.findSpot(spotId(i));
        // 0 leaves the spot without a map object, 1 creates it hidden, 2 and 3 create it shown.
        const int how = in.ConsumeIntegralInRange<int>(0, 3);
        if (!record || how == 0)
            continue;
        const int32_t x = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-200, 2000) : fuzzValue(in);
        const int32_t y = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-200, 2000) : fuzzValue(in);
        auto object = std::make_unique<Spot>(nullptr, x, y, "", record);
        Spot* spot = object.get();
        // The map owns the object; the raw pointer kept above stays valid because moving the
        // unique_ptr does not move the Spot.
        event.spotObjects.emplace(spotId(i), std::move(object));
        if (how != 1)
            spot->showOnMap();
    }
    const int routes = in.ConsumeIntegralInRange<int>(0, kMaxRoutes);
    for (int r = 0; r < routes; ++r) {
        // A route key as an end chains segments into a multi-segment route.
        const std::string a = anyObjectKey(in, event);
        const std::string b = anyObjectKey(in, event);
        // One route in five is an escape route, with its own name passed along.
        const bool escape = in.ConsumeIntegralInRange<int>(0, 4) == 0;
        SpotPath* path = linkSpotObjects(event.spotObjects, nullptr, a, b, escape ? "route_esc" : "route",
                                         fuzzValue(in), escape);
        // About one route in six is hidden right after linking, giving the searches hidden
        // segments to skip.
        if (path && in.ConsumeIntegralInRange<int>(0, 5) == 0)
            path->removeFromMap();
    }
}

void setUpTurn(FuzzedDataProvider& in, WorldTurnGame& game, int spots, int powers) {
    GameData& data = game.data;
    GameCtrl& ctrl = game.ctrl;
    // Either the key name the script's zone lines start with or one no script line uses, so zones
    // may come out empty.
    data.loadZones(in.ConsumeBool() ? "zone" : "none");
    // Globals read by the game, so each run sets them fresh rather than keeping the previous
    // input's values.
    movementNum = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, 4) : fuzzValue(in);
    employRange = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, 4) : fuzzValue(in);
    data.spotCapacity = in.ConsumeIntegralInRange<int32_t>(-1, 6);
    data.gainPer = fuzzValue(in);
    for (const char* name : {"@mode_escape", "@mode_nozone", "@mode_hostil"}) {
        if (in.ConsumeBool())
            data.setVariableInt(name, in.ConsumeIntegralInRange<int32_t>(0, 2), true);
    }

    // Case 0 leaves the player unset as the constructor left it.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 1:
        // The neutral power is excluded here; case 3 sets it on purpose.
        if (PowerData* p = anyPower(in, data, powers); p && p != &data.neutralPower)
            data.setPlayerPower(*p);
        break;
    case 2:
        if (UnitData* person = anyPerson(in, data))
            data.setPlayerPerson(*person);
        break;
    case 3:
        // Lost: the player's power has fallen to the neutral one.
        data.playerPower = &data.neutralPower;
        break;
    default:
        break;
    }

    for (const auto& [id, power] : data.powers) {
        // One power in six is made inactive before the turn, so the order and searches meet
        // inactive powers.
        if (in.ConsumeIntegralInRange<int>(0, 5) == 0)
            power->active = false;
        if (in.ConsumeBool())
            power->attitude = in.ConsumeIntegralInRange<int32_t>(-1, 4);
    }
    const int pairs = in.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < pairs; ++i) {
        // Passing powers - 1 keeps the pick in range: with 3 powers it runs -1 to 2, so every pick
        // has a record, and with none it is always the neutral power.
        PowerData* a = anyPower(in, data, powers - 1);
        PowerData* b = anyPower(in, data, powers - 1);
        // Only when a gone power is named; a and b may be the same power.
        if (!a || !b)
            continue;
        const int32_t value = fuzzValue(in);
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            data.setFriendship(*a, *b, value);
            break;
        case 1:
            // INT32_MAX is offered here on top of fuzzValue's edges, so a league at that value is
            // drawn more often.
            data.setLeague(*a, *b, in.ConsumeBool() ? INT32_MAX : value);
            break;
        case 2:
            data.setCommonFront(*a, *b, value);
            break;
        case 3:
            a->diplomacyTurns[b->id] = value;
            break;
        default:
            a->peaceUntil[b->id] = value;
            break;
        }
    }
    for (const auto& [id, person] : data.persons) {
        // About half the persons keep the values their script record gave.
        if (!in.ConsumeBool())
            continue;
        person->loyal = fuzzValue(in);
        person->rank = in.ConsumeIntegralInRange<int32_t>(-1, 4);
        person->actionTurn = fuzzValue(in);
    }

    if (in.ConsumeBool()) {
        // A state passed through applyState and resumeAfterLoad, as a loaded game gets it.
        GameCtrl::TurnState state;
        state.stopped = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        state.gameClear = in.ConsumeBool();
        state.turn = fuzzValue(in);
        // Phases from -1 to powers + 3 cover before the first power, past the last and the turn
        // end; the other draw may be any value.
        state.phase = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, powers + 3) : fuzzValue(in);
        state.powerOrder = nameList(in, powers, powerId, kMaxPowers + 2);
        ctrl.applyState(state);
        ctrl.resumeAfterLoad();
    } else {
        // As a game in progress holds it: names whose records may be gone, repeats included.
        ctrl.powerOrder = nameList(in, powers, powerId, kMaxPowers + 2);
        ctrl.turn = fuzzValue(in);
        ctrl.phase = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, powers + 3) : fuzzValue(in);
        ctrl.stopped = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        static constexpr int32_t stages[] = {kNoneValue, -1, 0, 1, 5, INT32_MAX};
        ctrl.aiStage = in.PickValueInArray(stages);
        ctrl.replan = in.ConsumeBool();
        ctrl.raidValue = fuzzValue(in);
        ctrl.targetList = nameList(in, spots, spotId, 4);
        ctrl.moveList = nameList(in, spots, spotId, 4);
        // Tags up to kMaxPersons may name persons the script never wrote.
        ctrl.personsList = nameList(in, kMaxPersons, personTag, 4);
        ctrl.personsCursor = fuzzValue(in);
        ctrl.delegated = in.ConsumeBool();
        ctrl.newTurn = in.ConsumeBool();
        ctrl.computerTurn = in.ConsumeBool();
    }
}

// A loaded turn state keeps the numbers and flags it was saved with; names of missing powers and
// repeats drop out on the first load, so the second save writes what the first load read.
void checkStateRoundTrip(GameCtrl& ctrl) {
    SaveOutStream first;
    // The first save is read back whole: any byte left over, or a changed turn, phase or flag,
    // aborts.
    ctrl.saveState(first);
    SaveInStream in(first.bytes.data(), first.bytes.size());
    GameCtrl copy;
    copy.gameData = ctrl.gameData;
    // The copy shares the same game data so the power names it reads resolve against the same
    // records.
    copy.loadState(in, false);
    if (in.left() != 0 || copy.turn != ctrl.turn || copy.phase != ctrl.phase ||
        copy.stopped != ctrl.stopped || copy.gameClear != ctrl.gameClear)
        std::abort();
    SaveOutStream second;
    // Comparing the copy with ctrl's order would fail whenever ctrl still holds gone names or
    // repeats, so the check compares the copy with its own reload.
    copy.saveState(second);
    SaveInStream again(second.bytes.data(), second.bytes.size());
    GameCtrl reloaded;
    reloaded.gameData = ctrl.gameData;
    reloaded.loadState(again, false);
    if (reloaded.powerOrder != copy.powerOrder)
        std::abort();
}

// A route linked to a hidden route's key keeps a one-way link into it, which the searches may
// follow forward but a route's way back cannot; only maps without one hold the two to agree.
bool linksAreMutual(const GameEvent& event) {
    for (const auto& [key, object] : event.spotObjects) {
        for (const SpotElm* linked : object->neighbours) {
            // Null neighbours are skipped; a hidden neighbour that is a Spot does not count, only
            // a hidden route does.
            if (linked && !linked->isShown() && !dynamic_cast<const Spot*>(linked))
                return false;
        }
    }
    return true;
}

// A search result that breaks its own promise is a fault even when nothing crashes.
void runSearch(FuzzedDataProvider& in, WorldTurnGame& game, int spots, int powers) {
    GameData& data = game.data;
    SpotData* from = anySpot(in, data, spots);
    SpotData* to = anySpot(in, data, spots);
    if (!from || !to)
        return;
    // Either object may be null when layOutMap skipped that spot; the searches get it as it is.
    Spot* fromObject = game.event.findSpotObject(from->id);
    Spot* toObject = game.event.findSpotObject(to->id);
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
    case 0: {
        SpotSet result;
        collectAdjacentSpots(result, fromObject, anyPower(in, data, powers),
                             in.ConsumeIntegralInRange<int>(0, 3));
        break;
    }
    case 1: {
        const bool ownOnly = in.ConsumeBool();
        const bool reachable = isSpotReachable(fromObject, toObject, ownOnly);
        // The two searches are compared only when both ends exist, the search is not limited to
        // own spots, and no hidden route is linked one way.
        if (!ownOnly && fromObject && toObject && linksAreMutual(game.event)) {
            const bool routed = !findRoute(from, to, false).empty();
            if (routed != reachable)
                std::abort();
        }
        break;
    }
    case 2: {
        const std::vector<Spot*>& route = findRoute(from, to, in.ConsumeBool());
        // An empty route is allowed; a non-empty one must start at from's object and end at to's.
        if (!route.empty() && (route.front() != fromObject || route.back() != toObject))
            std::abort();
        break;
    }
    case 3: {
        // Any pair of spots, even unlinked or without objects, must yield a stop; a null result
        // aborts.
        const SpotData* stop = nextStopToward(from, to);
        if (!stop)
            std::abort();
        break;
    }
    case 4: {
        const PowerData* owner = from->getPower();
        // Every spot found must differ from the start and share its owner, which may be null for
        // both.
        for (const SpotData* found : collectSpotsInRange(fromObject, in.ConsumeBool())) {
            if (found == from || found->getPower() != owner)
                std::abort();
        }
        break;
    }
    case 5: {
        const SpotData* found = findNearestSpotWithRoom(fromObject);
        // A null result passes; a found spot must belong to the start's owner.
        if (found && found->getPower() != from->getPower())
            std::abort();
        break;
    }
    default: {
        // One object per call: the segment beyond it, seen from one of its neighbours.
        const auto found = game.event.spotObjects.find(anyObjectKey(in, game.event));
        if (found == game.event.spotObjects.end())
            break;
        SpotElm* object = found->second.get();
        // Both results are dropped; these calls are checked only for crashing on hidden, chained
        // or one-way links.
        ownerOfSpotElm(object);
        if (!object->neighbours.empty())
            otherEndOfSegment(
                object,
                object->neighbours[in.ConsumeIntegralInRange<size_t>(0, object->neighbours.size() - 1)]);
        break;
    }
    }
}

void runStanding(FuzzedDataProvider& in, GameData& data, int powers) {
    PowerData* a = anyPower(in, data, powers);
    PowerData* b = anyPower(in, data, powers);
    PowerData* c = anyPower(in, data, powers);
    // Any of the three may be a gone power; with all three present they may still repeat or be the
    // neutral power.
    if (!a || !b || !c)
        return;
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
        dominantPower(data);
        break;
    case 1:
        arePowersAdjacent(*a, *b);
        splitsTerritoryOf(*a, *b);
        break;
    case 2:
        soleRivalOf(data, *a);
        isTargetNearPartner(*a, *b, *c);
        break;
    case 3:
        diplomacyBudget(data, *a);
        break;
    case 4: {
        const std::vector<PowerData*> ranking = rankDiplomacyTargets(data, *a, in.ConsumeBool());
        // The ranking built just above is fed straight back in, with a factor between 0 and 4.
        selectEnemyGroup(*a, ranking, in.ConsumeFloatingPointInRange<double>(0.0, 4.0));
        break;
    }
    case 5:
        collectDiplomacyPartners(data, *a);
        break;
    default: {
        std::vector<PowerData*> list{a, b, c};
        // The list may hold a itself and repeats, since the three picks are independent.
        scoreDiplomacyPowers(data, *a, list, in.ConsumeBool(), in.ConsumeBool());
        break;
    }
    }
}

// One frame of the world map: the event runner, the flags, then the driver.
void runFrames(FuzzedDataProvider& in, WorldTurnGame& game) {
    const int frames = in.ConsumeIntegralInRange<int>(1, kMaxFramesPerOp);
    // Three draws in four clear the dialog queue after every frame; otherwise queued dialogs stay
    // for the following frames.
    const bool answerDialogs = in.ConsumeIntegralInRange<int>(0, 3) != 0;
    for (int f = 0; f < frames; ++f) {
        // The world event runs each frame, so map commands guarded by turn tests fire as the turn
        // moves on.
        game.event.runScript(false);
        game.event.heroFlag.act();
        game.ctrl.act();
        if (answerDialogs)
            dialogWnd.queue.clear();
    }
}

void changeWorld(FuzzedDataProvider& in, WorldTurnGame& game, int spots, int powers) {
    GameData& data = game.data;
    GameEvent& event = game.event;
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {
        const std::string key = anyObjectKey(in, event);
        auto found = event.spotObjects.find(key);
        if (found == event.spotObjects.end())
            break;
        // Toggling a route hides or shows a segment mid-game, between driver frames.
        if (found->second->isShown())
            found->second->removeFromMap();
        else
            found->second->showOnMap();
        break;
    }
    case 1: {
        const std::string a = anyObjectKey(in, event);
        const std::string b = anyObjectKey(in, event);
        const bool escape = in.ConsumeBool();
        // A fixed cost of 255; either key may be a route, chaining a new segment onto it.
        linkSpotObjects(event.spotObjects, nullptr, a, b, "route", 255, escape);
        break;
    }
    case 2: {
        // A spot changes hands.
        SpotData* spot = anySpot(in, data, spots);
        PowerData* to = anyPower(in, data, powers);
        if (!spot || !to)
            break;
        // Only powers with a non-empty id keep a spot set here; the old owner drops the spot
        // before the new one takes it.
        if (PowerData* former = spot->getPower(); former && !former->id.empty())
            former->spots.erase(spot->id);
        if (!to->id.empty())
            to->spots.insert(spot->id);
        break;
    }
    case 3: {
        // A power's record goes, as a fallen power's may; the player's stays.
        PowerData* power = anyPower(in, data, powers);
        // The player's power stays so playerPower never points at a destroyed record; other
        // pointers and names may now lead nowhere.
        if (power && !power->id.empty() && power != data.playerPower) {
            // The id is copied because erasing destroys the record that owns power->id, which the
            // erase call would otherwise still be reading.
            const std::string id = power->id;
            data.powers.erase(id);
        }
        break;
    }
    case 4: {
        // A troop leaves the game with its records; the player's person stays.
        SpotData* spot = anySpot(in, data, spots);
        if (!spot || spot->members.empty())
            break;
        // The first member in the set's order is taken as the troop leader.
        UnitData* leader = data.findPerson(*spot->members.begin());
        if (!leader || leader == data.playerPerson)
            break;
        // The troop stays if the player's person is among its members; returning here ends the
        // change just as break would.
        for (const std::string& id : leader->troopMembers) {
            if (data.playerPerson && data.playerPerson->id == id)
                return;
        }
        spot->removeTroop(*leader, true);
        break;
    }
    default: {
        // The played person's flag marches toward a spot.
        UnitData* person = anyPerson(in, data);
        SpotData* target = anySpot(in, data, spots);
        if (!person || !target)
            break;
        // On a false draw the flag is given no spot, then told to move anyway.
        event.heroFlag.setPerson(person, in.ConsumeBool() ? target : nullptr);
        event.heroFlag.startMove(target, in.ConsumeBool());
        break;
    }
    }
}

void runControl(FuzzedDataProvider& in, WorldTurnGame& game, int powers) {
    GameCtrl& ctrl = game.ctrl;
    GameData& data = game.data;
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        ctrl.finishPhase();
        break;
    case 1: {
        // Straight to the turn end, which counts the turn, leaves only living powers in the order
        // and caps their money.
        const int32_t before = ctrl.turn;
        // The controller's order length plus 2 is the phase finishPhase treats as the turn end: 3
        // names give 5. The size is clamped so the cast cannot wrap.
        ctrl.phase = static_cast<int32_t>(std::min<size_t>(ctrl.powerOrder.size() + 2, INT32_MAX));
        ctrl.finishPhase();
        // The turn must rise by one unless it was already INT32_MAX, where it must stay put, and
        // the phase must be back at 0.
        if (ctrl.phase != 0 || ctrl.turn != (before == INT32_MAX ? before : before + 1))
            std::abort();
        for (const std::string& id : ctrl.powerOrder) {
            // A name whose record was erased, an inactive power or money above 1000000 left in the
            // order aborts.
            const PowerData* power = data.findPower(id);
            if (!power || !power->active || power->money > 1000000)
                std::abort();
        }
        break;
    }
    case 2:
        ctrl.checkGameOver();
        ctrl.isPeace();
        break;
    case 3:
        // One draw in four ends the game; the others only mark it cleared.
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
            ctrl.doGameEnding();
        else
            ctrl.setGameClear();
        break;
    case 4:
        if (PowerData* p = anyPower(in, data, powers)) {
            // A gone power gives null and skips both calls; the neutral power can be added.
            ctrl.addPower(*p);
            GameCtrl::drawRaidValue(data, *p);
        }
        ctrl.currentPower();
        break;
    case 5:
        checkStateRoundTrip(ctrl);
        break;
    case 6:
        if (in.ConsumeBool())
            ctrl.beginGame();
        else
            ctrl.resumeAfterLoad();
        break;
    default:
        // Clears the stop flag so later frames drive the turn instead of staying halted.
        ctrl.stopped = false;
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // What the game's start-up gives the game data.
    installSkillTargetOrders();
    installMapObjectHooks();
    FuzzedDataProvider in(bytes, size);
    // The game's random numbers follow the input, so a crashing input replays the same way.
    plat::srand15(in.ConsumeIntegral<uint32_t>());
    // At least one spot, so every spot range drawn later is valid.
    const int spots = in.ConsumeIntegralInRange<int>(1, kMaxSpots);
    const int powers = in.ConsumeIntegralInRange<int>(0, kMaxPowers);
    const int persons = in.ConsumeIntegralInRange<int>(0, kMaxPersons);
    const std::string script = buildScript(in, spots, powers, persons);

    // The dialog queue is global and outlives the game, so it is emptied before and after each
    // run.
    dialogWnd.queue.clear();
    {
        WorldTurnGame game;
        static const ScriptFile file{"fuzz.dat", "fuzz.dat"};
        // parseScriptText returns true on failure.
        if (game.data.scripts.parser().parseScriptText(script, file))
            std::abort(); // the generated text is always well formed
        try {
            game.data.addBuiltinSkills();
            game.data.readTuningValues();
            // Records are loaded before layOutMap, which skips spots whose record is missing.
            for (int i = 0; i < spots; ++i)
                game.data.getOrLoadSpot(spotId(i));
            for (int i = 0; i < powers; ++i)
                game.data.getOrLoadPower(powerId(i));
            layOutMap(in, game, spots);
            setUpTurn(in, game, spots, powers);
            // Set up after the turn state so the flag starts from the player and powers the run
            // chose.
            game.event.heroFlag.init(nullptr, &game.event);
            // Runs at most kMaxOps steps and stops early when the input runs out.
            for (int op = 0; op < kMaxOps && in.remaining_bytes() > 0; ++op) {
                switch (in.ConsumeIntegralInRange<int>(0, 4)) {
                case 0:
                    runSearch(in, game, spots, powers);
                    break;
                case 1:
                    runStanding(in, game.data, powers);
                    break;
                case 2:
                    runFrames(in, game);
                    break;
                case 3:
                    changeWorld(in, game, spots, powers);
                    break;
                default:
                    runControl(in, game, powers);
                    break;
                }
            }
        } catch (const GameException&) {
            // A record or command the data cannot build ends the run with its message: a clean end.
        }
        // Hidden while the game and its event runner still exist, since the members are destroyed
        // at the closing brace.
        game.event.heroFlag.hide();
    }
    dialogWnd.queue.clear();
    return 0;
}
