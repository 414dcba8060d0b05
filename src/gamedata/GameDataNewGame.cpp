// Game modes, the start of a scenario, a new game and the monsters of ownerless spots.
#include "base/Globals.h"
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"
#include "platform/Window.h"

#include <algorithm>

namespace {

// lo..hi on the game's draw; lo without a draw when hi is below it.
int64_t drawBetween(int64_t lo, int64_t hi) {
    // With lo 2 and hi 5 this draws randomInt(2, 6); with lo 2 and hi 1 it returns 2 without
    // drawing, so a maximum set below the minimum yields the minimum.
    return hi < lo ? lo : randomInt(lo, hi + 1);
}

// Saved and scripted numbers drive these loops; one spot never gets more persons than this.
constexpr int64_t kMaxNeutralPersonsPerSpot = 1000;
// Applied after the member count is drawn, so a neutral_member_max of 20 still gives each neutral
// troop at most 7 members besides its leader.
constexpr int64_t kMaxTroopMembers = 7;
// Caps spot and war capacity from above only, before they are stored as variables; a negative
// value passes and populateNeutralSpots reads it as 0.
constexpr int32_t kCapacityCap = 24;

} // namespace

// Indexed by the clamped mode and used after "@" in context keys, so on mode 2 the key
// "spot_capacity" is first looked up as "spot_capacity@hard".
const char* const GameData::modeNames[kGameModeCount] = {"easy", "normal", "hard", "luna"};
// Names the context list whose data entries startScenario turns into "@mode_" flags for that mode.
const char* const GameData::modeListKeys[kGameModeCount] = {"mode_easy", "mode_normal", "mode_hard",
                                                            "mode_luna"};
// Appended to the title's base name; the second entry is empty, so that mode's title is the base
// name alone.
const char* const GameData::modeTitleSuffixes[kGameModeCount] = {"  イージーモード", "", "  ハードモード",
                                                                 "  ルナティックモード"};

// Clamping keeps the suffix table indexed in range whatever gameMode holds; the debug suffix
// follows the mode suffix.
std::string GameData::modeTitle() {
    const int32_t mode = std::clamp(gameMode, 0, kGameModeCount - 1);
    return getContextString("title_name", "") + modeTitleSuffixes[mode] +
           (debugMode ? "　デバッグモード" : "");
}

// Does nothing without a window.
void GameData::showModeTitle() {
    if (window)
        window->setTitle(modeTitle());
}

// Out-of-range modes are clamped, e.g. 7 becomes 3; both player pointers are dropped, so a player
// must be chosen again after the mode changes.
void GameData::setGameMode(int32_t mode) {
    gameMode = std::clamp(mode, 0, kGameModeCount - 1);
    playerPerson = nullptr;
    playerPower = nullptr;
    showModeTitle();
}

void GameData::dropMapObjects() {
    // Kept, they would come back as spots of another game with pointers into freed records.
    if (gameEvent)
        gameEventHooks().clearSpotObjects(*gameEvent);
}

// Clears the previous world, records the mode and capacities as variables, loads zones, creates
// the scenario's initial persons and finally measures the save size that later growth is added to.
void GameData::startScenario(std::string_view name) {
    // A game after a game over must not keep its stopped turn nor name the old world's records.
    if (gameCtrl)
        gameCtrlHooks().clearForNewWorld(*gameCtrl);
    scenarioName = std::string(name);
    memberPersons_ = 0;
    saveSizeCount_ = 0;
    roamers.clear();
    playerPower = nullptr;
    playerPerson = nullptr;
    variableEntries_.clear();
    foundVariableEntries_.clear();
    commonFrontPartners_.clear();
    variables.clear();
    // Raised each time records are dropped or replaced; here before the three record maps are
    // emptied.
    ++recordGeneration;
    persons.clear();
    spots.clear();
    powers.clear();
    dropMapObjects();

    // Clamped again so the mode tables below are indexed in range whatever gameMode holds.
    const int32_t mode = std::clamp(gameMode, 0, kGameModeCount - 1);
    setVariableInt("@gamemode", gameMode, true);
    // A loaded game finds its scenario again through this variable; nothing else would keep it.
    if (!scenarioName.empty())
        setVariableText("@scenario", scenarioName, true);
    // Ties a context key and its built-in fallback to the member it fills.
    struct Capacity {
        const char* key;
        int32_t fallback;
        int32_t* field;
    };
    const Capacity capacities[] = {{"spot_capacity", 12, &spotCapacity},
                                   {"war_capacity", 16, &warCapacity},
                                   {"max_unit", 1000, &maxUnit},
                                   {"gain_per", 200, &gainPer}};
    for (const Capacity& c : capacities) {
        // The plain key falls back to the built-in value, the mode key to the plain one: on hard
        // with spot_capacity 10 and no spot_capacity@hard the result is 10, and with neither key
        // it is 12.
        const int32_t plain = getContextInt(c.key, c.fallback);
        *c.field = getContextInt(std::string(c.key) + "@" + modeNames[mode], plain);
    }
    spotCapacity = std::min(spotCapacity, kCapacityCap);
    warCapacity = std::min(warCapacity, kCapacityCap);
    // Stored as variables so that loadSaveImage can read the capacities back from a save.
    setVariableInt("@spot_capacity", spotCapacity, true);
    setVariableInt("@war_capacity", warCapacity, true);
    setVariableInt("@max_unit", maxUnit, true);
    setVariableInt("@gain_per", gainPer, true);

    // Only data entries become flags, each set to 1; this runs before loadScenarioZones because
    // that reads "@mode_nozone".
    const ScriptBlock flags = getContextList(modeListKeys[mode]);
    for (const ScriptElement* e : flags.elements) {
        if (const auto* d = dynamic_cast<const ScriptData*>(e))
            setVariableInt("@mode_" + d->text, 1, true);
    }

    loadScenarioZones();

    // Tags first: creating persons must not walk the table it reads.
    std::vector<std::string> initial;
    // Only structures whose "initial" value is "on" are created at the start.
    if (unitTable_) {
        for (const auto& [tag, structure] : unitTable_->structs()) {
            const auto* own = dynamic_cast<const ScriptData*>(structure->find("initial"));
            if (own && own->text == "on")
                initial.push_back(tag);
        }
    }
    for (const std::string& tag : initial) {
        // A tag that yields no person is skipped.
        UnitData* p = createPerson(tag, false, true);
        if (!p)
            continue;
        p->isLeader = true;
        p->isActor = true;
        // If several initial persons carry "player", each keeps the flag and playerPerson ends on
        // the last one in the table's order.
        if (p->getValue("player").text == "on") {
            p->isPlayerPerson = true;
            playerPerson = p;
        }
        // The first element of the troop is skipped; every other member becomes an actor like p.
        const std::vector<UnitData*> troop = p->getTroop();
        for (size_t i = 1; i < troop.size(); ++i)
            troop[i]->isActor = true;
    }
    // Measured after every initial person exists, so later noteSaveGrowth calls add to the full
    // starting size.
    saveSizeCount_ = measureSaveSize();
}

// Clears every played flag, marks the chosen side, picks extra actors among masters and talents by
// quota, fills ownerless spots with monsters and starts the game controller.
void GameData::startNewGame(UnitData* person, PowerData* power) {
    // The choice replaces whatever the scenario start or a power's registration marked as played,
    // so that one side alone is the player's.
    for (const auto& [id, p] : persons)
        p->isPlayerPerson = false;
    for (const auto& [id, p] : powers)
        p->playerControlled = false;
    playerPower = power;
    playerPerson = person;
    // When the chosen power's master is found, that master becomes the played person in place of
    // the person argument.
    if (power) {
        power->playerControlled = true;
        if (UnitData* master = findPerson(power->master)) {
            master->isPlayerPerson = true;
            master->appearanceTurn = 0;
            playerPerson = master;
        }
    }
    if (playerPerson) {
        // A played person who is a master takes their own power as the played one; a person
        // without one is played alone, and appearanceTurn 0 makes them count as present from the
        // first turn.
        PowerData* own = playerPerson->isMaster ? playerPerson->getPower() : nullptr;
        if (own) {
            playerPower = own;
            own->playerControlled = true;
            if (UnitData* master = findPerson(own->master)) {
                master->isPlayerPerson = true;
                master->appearanceTurn = 0;
            }
        } else {
            playerPerson->isPlayerPerson = true;
            playerPerson->appearanceTurn = 0;
        }
    }
    // Runs after the player is settled, so a person played without a power is not an actor.
    keepPlayedPersonAlone();

    // A master or talent other than the played person, with their yabo percentage as the chance
    // weight.
    struct Candidate {
        UnitData* person;
        int32_t yabo;
    };
    std::vector<Candidate> candidates;
    for (const auto& [id, p] : persons) {
        if (p.get() == playerPerson || !(p->isMaster || p->isTalent))
            continue;
        // An "actor" value of "on" makes the person an actor before the quota is counted; such
        // persons use up quota below.
        if (p->getUnitValue("actor").text == "on")
            p->isActor = true;
        candidates.push_back({p.get(), p->getPercentValue("yabo")});
    }
    // Highest yabo first; stable, so equal yabo keeps the persons map's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.yabo > b.yabo; });
    const double n = static_cast<double>(candidates.size());
    // actor_per is a percentage of the candidates, rounded: actor_per 30 with 7 candidates gives
    // 2.1 + 0.5 = 2.6, so a quota of 2; actor_per 0 gives 0 and no draws.
    int64_t quota = static_cast<int64_t>(static_cast<double>(getContextInt("actor_per", 0)) * 0.01 * n + 0.5);
    for (size_t i = 0; i < candidates.size() && quota != 0; ++i) {
        UnitData& c = *candidates[i].person;
        if (c.isActor) {
            --quota;
            continue;
        }
        if (c.getUnitValue("actor").text == "off")
            continue;
        // Masters have double weight: a master with yabo 40 needs randomInt(0, 100) below 80, and
        // one with yabo 60 passes every draw.
        const int64_t y = int64_t{candidates[i].yabo} * (c.isMaster ? 2 : 1);
        if (randomInt(0, 100) < y) {
            c.isActor = true;
            --quota;
        }
    }

    // Monsters come after actors are chosen, so neutral persons never become candidates.
    populateNeutralSpots();
    if (gameEvent)
        gameEventHooks().clearScript(*gameEvent);
    if (gameCtrl)
        gameCtrlHooks().beginGame(*gameCtrl);
    // The notice is logged only when neither a power nor a person is played.
    if (!playerPower && !playerPerson && gameEvent)
        gameEventHooks().logNotice(*gameEvent, "デモ中はスペースキーか中央クリックを押し続ける事で\nポーズできます", 100, "",
                             "");
}

// Non-data entries of the spot's "monster" list are skipped; a spot without the list yields an
// empty vector.
std::vector<std::string> GameData::getSpotMonsterNames(std::string_view spotName) const {
    std::vector<std::string> names;
    const ScriptBlock list = getScenarioStructList("spot", spotName, "monster");
    for (const ScriptElement* e : list.elements) {
        if (const auto* d = dynamic_cast<const ScriptData*>(e))
            names.push_back(d->text);
    }
    return names;
}

// Keeps shown spots owned by the neutral power and not marked "no_raise"; each kept spot also gets
// the neutral power as its workPower.
std::vector<SpotData*> GameData::getRaisableSpots() {
    std::vector<SpotData*> raisable;
    for (const auto& [name, spot] : spots) {
        if (spot->getValue("no_raise").text == "on" || !mapObjectHooks().isShown(*spot->getMapObject()))
            continue;
        if (spot->getPower() != &neutralPower)
            continue;
        spot->workPower = &neutralPower;
        raisable.push_back(spot.get());
    }
    return raisable;
}

// Gives each spot with no owner, or an owner with an empty id, and no members some monster troops
// drawn from its "monster" list.
void GameData::populateNeutralSpots() {
    // A negative capacity counts as 0, so such a spot gets no troops.
    const int32_t capacity = std::max(spotCapacity, 0);
    const int64_t troopsMax = contextInt("neutral_max");
    const int64_t troopsMin = getContextInt("neutral_min", 0);
    const int64_t membersMin = getContextInt("neutral_member_min", 0);
    const int64_t membersMax = getContextInt("neutral_member_max", 7);
    // A level of 0 or less leaves created persons at their own level.
    const int32_t level = getStructValue("scenario", scenarioName, "monster_level").number;

    // Spots are collected first and filled afterwards, so the fill never runs inside the walk over
    // the spots map.
    std::vector<SpotData*> empty;
    for (const auto& [name, spot] : spots) {
        const PowerData* owner = spot->getPower();
        if ((!owner || owner->id.empty()) && spot->members.empty())
            empty.push_back(spot.get());
    }
    for (SpotData* spot : empty) {
        const std::vector<std::string> names = getSpotMonsterNames(spot->id);
        if (names.empty())
            continue;
        // E.g. neutral_min 1, neutral_max 4 and capacity 3: a draw of 4 is cut to 3 troops.
        const int64_t troops = std::min<int64_t>(drawBetween(troopsMin, troopsMax), capacity);
        int64_t created = 0;
        // Counts every attempt, including failed ones, so the per-spot limit also bounds tags that
        // never yield a person.
        const auto make = [&](const std::string& tag) {
            UnitData* p = createPerson(tag, false, false);
            if (p && level > 0) {
                p->setLevel(level, false);
                p->learnSkills();
            }
            ++created;
            return p;
        };
        // Each troop takes one tag at random from the spot's list, and its members share the
        // leader's tag.
        for (int64_t t = 0; t < troops && created < kMaxNeutralPersonsPerSpot; ++t) {
            const std::string& tag =
                names[static_cast<size_t>(randomInt(0, static_cast<int64_t>(names.size())))];
            UnitData* leader = make(tag);
            if (!leader)
                continue;
            leader->isLeader = true;
            // With the defaults 0 and 7, a troop has from 0 to 7 members besides its leader.
            const int64_t members = std::min(drawBetween(membersMin, membersMax), kMaxTroopMembers);
            std::vector<std::string> ids;
            for (int64_t m = 0; m < members && created < kMaxNeutralPersonsPerSpot; ++m) {
                if (UnitData* member = make(tag)) {
                    leader->troopMembers.push_back(member->id);
                    ids.push_back(member->id);
                }
            }
            // The leader and its members are all listed on the spot.
            spot->members.insert(leader->id);
            spot->members.insert(ids.begin(), ids.end());
        }
    }
}
