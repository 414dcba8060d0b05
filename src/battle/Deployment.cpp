// Army deployment: the units of a map battle and of a dungeon floor, built from the battle's script
// variables, the player's troop leaders and the map's named placements, handed to the commanders
// and set out on the field.
#include "battle/NewGameStage.h"

#include "battle/BattleHost.h"
#include "battle/Enemy.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Window.h"
#include "worldui/BrigadeWnd.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The sides that were told they are full in this deployment, so that each is told once.
std::vector<const Person*> fullSidesTold;

// False once the commander holds the most units deployment makes; a debugging author hears of it.
bool deployRoom(const Person* commander) {
    if (commander->units.size() < NewGameStage::kMaxDeployedUnits)
        return true;
    if (std::find(fullSidesTold.begin(), fullSidesTold.end(), commander) == fullSidesTold.end()) {
        fullSidesTold.push_back(commander);
        if (debugMode)
            plat::showMessage("出撃するユニットが多すぎます（1陣営" +
                              std::to_string(NewGameStage::kMaxDeployedUnits) +
                              "体まで）。残りは出撃しません");
    }
    return false;
}

Unit* deployUnit(NewGameStage& stage, UnitData* record, Person* commander, Troop* troop) {
    GameManager& m = *stage.manager;
    return new Unit(&battleHost().engineOf(m).gameWindow, &battleHost().dataOf(m), &battleHost().stateOf(m), &stage,
                    record, commander, troop);
}

// Units for the members the person's list names that the persons map holds, in the troop; each
// member gets the game data as owner and the level bonus.
void deployMembers(NewGameStage& stage, Person* commander, Troop* troop, const UnitData& person,
                   int64_t bonus);

// A new troop of the commander led by the person, with its members.
Troop* deployTroopOfPerson(NewGameStage& stage, Person* commander, UnitData* leader) {
    leader->gameData = &battleHost().dataOf(*stage.manager);
    auto* troop = new Troop(stage.manager, commander);
    troop->addUnit(deployUnit(stage, leader, commander, troop));
    deployMembers(stage, commander, troop, *leader, 0);
    return troop;
}

// An absent variable reads as empty text and 0, and is not created by the reading.
ScriptVar variableOf(const GameData& data, const char* name) {
    const ScriptVar* found = data.peekVariable(name);
    return found ? *found : ScriptVar{};
}

// Levels are 64-bit so that a long war's level ranges cannot wrap; the level limit bounds them.
constexpr double kLevelRangeBound = 1e15;

int64_t levelBound(double v) {
    return static_cast<int64_t>(std::trunc(std::clamp(v, -kLevelRangeBound, kLevelRangeBound)));
}

struct LevelRange {
    int64_t min = 0;
    int64_t max = 0;
};

LevelRange levelRangeOf(GameData& data, int64_t battles, const char* minKey, const char* maxKey) {
    const double n = static_cast<double>(battles);
    return {levelBound(n * variableOf(data, minKey).value * 0.01 + 0.5),
            levelBound(n * variableOf(data, maxKey).value * 0.01 + 0.5)};
}

int64_t drawLevel(const LevelRange& range) {
    return range.min + static_cast<int64_t>(randomReal(0.0, static_cast<double>(range.max - range.min)));
}

void raiseLevel(UnitData& person, int64_t bonus) {
    if (bonus < 1)
        return;
    const int64_t level = std::min<int64_t>(int64_t{person.level} + bonus, UnitData::kLevelLimit);
    person.setLevel(static_cast<int32_t>(level), false);
}

void deployMembers(NewGameStage& stage, Person* commander, Troop* troop, const UnitData& person,
                   int64_t bonus) {
    GameData& data = battleHost().dataOf(*stage.manager);
    for (const std::string& id : person.troopMembers) {
        if (!deployRoom(commander))
            return;
        const auto found = data.persons.find(id);
        if (found == data.persons.end())
            continue;
        UnitData* member = found->second.get();
        member->gameData = &data;
        raiseLevel(*member, bonus);
        troop->addUnit(deployUnit(stage, member, commander, troop));
    }
}

// The names of the context list named by the variable; empty when the variable names none.
std::vector<std::string> armyNames(GameData& data, const char* variable) {
    std::vector<std::string> names;
    const std::string list = variableOf(data, variable).text;
    if (list.empty())
        return names;
    for (const ScriptElement* e : data.getContextList(list).elements)
        if (const auto* entry = dynamic_cast<const ScriptData*>(e); entry && !entry->text.empty())
            names.push_back(entry->text);
    return names;
}

void shuffleFrom(std::vector<std::string>& names, size_t first) {
    if (names.size() <= first)
        return;
    std::vector<std::string> tail(names.begin() + static_cast<std::ptrdiff_t>(first), names.end());
    randomShuffle(tail);
    std::move(tail.begin(), tail.end(), names.begin() + static_cast<std::ptrdiff_t>(first));
}

// The employed brigades in entry order; an index outside the entry list names none.
std::vector<std::string> employedBrigades(GameData& data) {
    const std::vector<std::string> entries = BrigadeWnd::entryList(data);
    const std::set<int32_t> employed = BrigadeWnd::employedSet(data);
    std::vector<std::string> names;
    for (size_t i = 0; i < entries.size(); ++i)
        if (employed.count(static_cast<int32_t>(i)))
            names.push_back(entries[i]);
    return names;
}

struct Anchor {
    Point point;
    int32_t octant = 0;
};

// The point at radius r from the map's centre in the direction t (0 up, counter-clockwise).
Anchor anchorAt(const GameStage& stage, float t, int32_t r) {
    const float a = t + static_cast<float>(kHalfPi);
    const auto ox = static_cast<int64_t>(std::trunc(std::cos(a) * static_cast<float>(r) + 0.5f));
    const auto oy = -static_cast<int64_t>(std::trunc(std::sin(a) * static_cast<float>(r) + 0.5f));
    Anchor anchor;
    anchor.point = stage.mapToDisplay(saturate(stage.mapCentre.x + ox), saturate(stage.mapCentre.y + oy));
    anchor.octant = static_cast<int32_t>(
                        std::trunc((t + static_cast<float>(kEighthPi)) / static_cast<float>(kQuarterPi))) &
                    7;
    return anchor;
}

struct ArmySide {
    Person* commander = nullptr;
    Anchor at;
    int32_t facing = 0;
    std::vector<std::string> names;
    int32_t count = 0;
    LevelRange levels;
    bool withGeneral = true;
};

// The side's generated troops: a leader made from each name in turn, its members with it.
void deployArmySide(NewGameStage& stage, ArmySide& side, int32_t index) {
    if (!side.commander || side.names.empty())
        return;
    GameData& data = battleHost().dataOf(*stage.manager);
    Person* commander = side.commander;
    size_t next = 0;
    for (int32_t k = 0; k < side.count && deployRoom(commander); ++k) {
        const int64_t bonus = drawLevel(side.levels);
        std::string name = side.names[next];
        // The first name is used once, the others in turn; a single name repeats.
        next = next + 1 < side.names.size() ? next + 1 : std::min<size_t>(1, side.names.size() - 1);
        const bool guard = name.size() >= 2 && name[0] == '$';
        if (guard)
            name.erase(0, 1);
        UnitData* person = data.createPerson(name, false, true);
        person->isLeader = true;
        raiseLevel(*person, bonus);

        auto* troop = new Troop(stage.manager, commander);
        Unit* unit = deployUnit(stage, person, commander, troop);
        if (k == 0 && side.withGeneral) {
            unit->isGeneral = 1;
            battleHost().stateOf(*stage.manager).generalUnits[index] = unit;
        } else {
            unit->isCaptain = 1;
            if (guard) {
                unit->isGuard = 1;
                unit->morale = unit->maxMorale =
                    data.getBattlePowerInt("guard_brave", commander->sideIndex == 0);
            }
        }
        troop->addUnit(unit);
        deployMembers(stage, commander, troop, *person, bonus);
    }
    commander->Person::arrangeTroops(side.at.point.x, side.at.point.y, side.facing, 0);
}

// The temporary person of a placement, owned by the stage; a level bonus raises it and teaches it
// that level's skills.
UnitData& placementPerson(NewGameStage& stage, const std::string& tag, int32_t levelBonus) {
    GameData& data = battleHost().dataOf(*stage.manager);
    stage.tempPersons.push_back(std::make_unique<UnitData>());
    UnitData& person = *stage.tempPersons.back();
    data.makeTempPerson(tag, levelBonus < 1, person);
    if (levelBonus >= 1) {
        const int64_t level =
            std::min<int64_t>(int64_t{person.getValue("level").number} + levelBonus, UnitData::kLevelLimit);
        person.setLevel(static_cast<int32_t>(level), false);
        person.learnSkills();
    }
    return person;
}

// The unit structure's member list when it has one, else the class structure's.
std::vector<std::string> placementMembers(GameData& data, const std::string& tag) {
    const ScriptSource unit = data.source("unit", tag);
    const bool fromUnit = data.findItem(unit, data.scenarioKey("member")) || data.findItem(unit, "member");
    std::vector<std::string> names;
    for (const ScriptElement* e :
         data.getScenarioStructList(fromUnit ? unit : data.source("class", tag), "member").elements)
        if (const auto* entry = dynamic_cast<const ScriptData*>(e); entry && !entry->text.empty())
            names.push_back(entry->text);
    return names;
}

// The played person's troop, when it fights this battle.
std::vector<UnitData*> personTroopLeaders(GameData& data, const BattleState& event) {
    UnitData* person = data.playerPerson;
    if (!person || event.personTroopLeader.empty() || person->id != event.personTroopLeader)
        return {};
    return {person};
}

// The troops stationed at the spot, each leader with its members, set out at the anchor.
void deploySpotHolders(NewGameStage& stage, Person* commander, const SpotData& spot, const Anchor& at,
                       int32_t facing) {
    if (!commander)
        return;
    for (UnitData* person : spot.getPersonsInOrder()) {
        if (!person->isLeader || !deployRoom(commander))
            continue;
        deployTroopOfPerson(stage, commander, person);
    }
    commander->Person::arrangeTroops(at.point.x, at.point.y, facing, 0);
}

} // namespace

void NewGameStage::deployArmies() {
    if (!manager || !hasCells())
        return;
    fullSidesTold.clear();
    GameData& data = battleHost().dataOf(*manager);
    BattleState& event = battleHost().stateOf(*manager);
    event.generalUnits[0] = event.generalUnits[1] = nullptr;

    const int32_t radius = static_cast<int32_t>(std::trunc(
        static_cast<float>(std::min(mapRect.right - mapRect.left, mapRect.bottom - mapRect.top) / 2) * 0.55f +
        0.5f));
    const float t = static_cast<float>(randomInt(0, 32768)) / 32768.0f * static_cast<float>(2 * kPi);
    const Anchor a = anchorAt(*this, t, radius);
    const Anchor b = anchorAt(*this, t + static_cast<float>(kPi), radius);

    // When the player only watches, the second computer commander takes the player's share.
    Enemy* player = event.player ? &battleHost().commanderOf(*event.player) : nullptr;
    Person* own =
        player && player->opponent ? static_cast<Person*>(player) : static_cast<Person*>(event.enemy2);
    // A person played alone commands its own troop and nobody else's: no actor of a power fights for
    // it, and in its own battle no army the scripts describe either.
    const bool personAlone = own && own == player && data.playsPersonAlone();
    const std::vector<UnitData*> personTroop =
        personAlone ? personTroopLeaders(data, event) : std::vector<UnitData*>{};
    SpotData* banner = event.bannerSpot.empty() ? nullptr : data.findSpot(event.bannerSpot);
    if (own) {
        for (UnitData* leader : personAlone ? personTroop : data.getActorLeaders()) {
            if (!deployRoom(own))
                break;
            deployTroopOfPerson(*this, own, leader);
        }
        // The base placement leaves troops led by the player's persons alone, so the second
        // commander sets them out in the player's lines.
        if (own == player)
            own->arrangeTroops(b.point.x, b.point.y, a.octant, 0);
        else
            own->arrangeTroopsInLines(b.point.x, b.point.y, a.octant);
    }

    const bool brigades = variableOf(data, "brigade_mode").value == 1;
    const bool noGeneral = variableOf(data, "no_general").value == 1;
    ArmySide sides[2];
    sides[0].commander = own;
    sides[0].at = b;
    sides[0].facing = a.octant;
    sides[0].withGeneral = !noGeneral && !brigades;
    if (brigades) {
        sides[0].names = employedBrigades(data);
        randomShuffle(sides[0].names);
        sides[0].count = static_cast<int32_t>(std::min<size_t>(sides[0].names.size(), INT32_MAX));
    } else {
        sides[0].names = armyNames(data, "atk_army");
        shuffleFrom(sides[0].names, 1);
        sides[0].count = randomInt(variableOf(data, "atk_min").value, variableOf(data, "atk_max").value);
    }
    if (!personTroop.empty())
        sides[0].names.clear();
    sides[1].commander = event.enemy1;
    sides[1].at = a;
    sides[1].facing = b.octant;
    sides[1].withGeneral = !noGeneral;
    sides[1].names = armyNames(data, "def_army");
    shuffleFrom(sides[1].names, noGeneral ? 0 : 1);
    sides[1].count = randomInt(variableOf(data, "def_min").value, variableOf(data, "def_max").value);

    const int64_t battles = int64_t{variableOf(data, "bnumber").value} + 1;
    sides[0].levels = levelRangeOf(data, battles, "atk_level_min", "atk_level_max");
    sides[1].levels = levelRangeOf(data, battles, "def_level_min", "def_level_max");

    // A banner's spot is held by its own garrison, or a neutral spot by its monsters.
    if (banner) {
        sides[1].names.clear();
        deploySpotHolders(*this, event.enemy1, *banner, a, b.octant);
    }
    deployArmySide(*this, sides[0], 0);
    deployArmySide(*this, sides[1], 1);
    if (event.enemy1)
        deployPlacements(event.enemy1, 0);
}

void NewGameStage::deployDungeonArmies(Person* partyCommander, Person* monsterCommander,
                                       std::string_view dungeonTag, int32_t floorIndex,
                                       const std::map<int32_t, std::vector<UnitData*>>& party) {
    if (!manager || !hasCells())
        return;
    fullSidesTold.clear();
    GameData& data = battleHost().dataOf(*manager);
    // The last battle's generals are gone with their units.
    BattleState& event = battleHost().stateOf(*manager);
    event.generalUnits[0] = event.generalUnits[1] = nullptr;
    if (partyCommander) {
        const double heading =
            angleBetween(displayCentre.x, displayCentre.y, startDisplayPoint.x, startDisplayPoint.y);
        for (const auto& [group, leaders] : party) {
            std::vector<Troop*> made;
            for (UnitData* leader : leaders) {
                if (!leader || !deployRoom(partyCommander))
                    continue;
                made.push_back(deployTroopOfPerson(*this, partyCommander, leader));
            }
            for (auto troop = made.rbegin(); troop != made.rend(); ++troop)
                (*troop)->placeInFormation(startDisplayPoint.x, startDisplayPoint.y, heading);
        }
    }
    const std::string floorKey = "base_level@" + std::to_string(int64_t{floorIndex} + 1);
    const ScriptData* floorLevel = data.findData("dungeon", dungeonTag, floorKey);
    const int32_t bonus =
        floorLevel ? floorLevel->number : data.getStructValue("dungeon", dungeonTag, "base_level").number;
    if (monsterCommander)
        deployPlacements(monsterCommander, bonus);
}

const std::vector<Unit*>& NewGameStage::deployPlacements(Person* commander, int32_t levelBonus) {
    static std::vector<Unit*> made;
    made.clear();
    if (!manager || !commander)
        return made;
    GameData& data = battleHost().dataOf(*manager);
    for (const NamedPlacement& placement : namedPlacements) {
        if (!deployRoom(commander))
            break;
        UnitData& person = placementPerson(*this, placement.name, levelBonus);
        // A marker's direction runs from -2 to 13; only the octants mean anything.
        const int32_t direction = ((placement.direction % 8) + 8) % 8;
        const Point at{placement.x, placement.y};
        const std::vector<std::string> members = placementMembers(data, placement.name);
        if (members.empty()) {
            Unit* unit = deployUnit(*this, &person, commander, nullptr);
            made.push_back(unit);
            placeUnitNear(unit, direction, at, at);
            continue;
        }
        auto* troop = new Troop(manager, commander);
        troop->mapPlaced = 1;
        made.push_back(deployUnit(*this, &person, commander, troop));
        troop->addUnit(made.back());
        for (const std::string& name : members) {
            if (!deployRoom(commander))
                break;
            made.push_back(deployUnit(*this, &placementPerson(*this, name, levelBonus), commander, troop));
            troop->addUnit(made.back());
        }
        const double heading =
            static_cast<double>(static_cast<float>(direction) * 45.0f * static_cast<float>(kDegree));
        troop->placeInFormation(at.x, at.y, heading);
    }
    return made;
}
