// Army deployment at the battle stage start: each side's drawn size, the names of the army lists in
// turn, level ranges, generals, guards and brigades, the player's troop leaders, the map's named
// placements, a map too small for the spread-out arrangement and the most units one side gets.
#include "battle/BattleHarness.h"
#include "battle/Enemy.h"
#include "battle/GrassMap.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kDeployScript = "context {\n"
                                  " three = da, db, dc\n"
                                  " two = da, db\n"
                                  " one = da\n"
                                  " troops = dt\n"
                                  " guards = da, $dg, $dg\n"
                                  " dollar = $\n"
                                  "}\n"
                                  "field grass {\n image = grass\n}\n"
                                  "class da {\n image = soldier\n}\n"
                                  "class db {\n image = archer\n}\n"
                                  "class dc {\n image = mage\n}\n"
                                  "class dg {\n image = lord\n}\n"
                                  "class dm {\n image = soldier\n}\n"
                                  "unit dt {\n class = da\n member = dm, dm\n}\n"
                                  "unit dhero {\n class = dg\n actor = on\n}\n"
                                  "power dpw {\n guard_brave = 77\n}\n"
                                  "dungeon dd {\n base_level = 4\n base_level@3 = 10\n}\n"
                                  "class dl {\n image = soldier\n level = 3\n}\n";

// The variables of one battle.
struct DeployVar {
    const char* name;
    const char* text;
    int32_t value;
};

class DeployBattle {
  public:
    explicit DeployBattle(const std::string& map = battletest::grassMapBytes(40), uint32_t seed = 7) {
        harness.write("stage/field.map", map);
        started = harness.startUp(kDeployScript, seed);
    }
    GameData& data() { return harness.manager().gameData; }
    GameEvent& event() { return harness.manager().gameEvent; }
    void set(const std::vector<DeployVar>& vars) {
        for (const DeployVar& v : vars) {
            if (v.text)
                data().setVariableText(v.name, v.text, true);
            else
                data().setVariableInt(v.name, v.value, true);
        }
    }
    // Watching play unless the player is given a side.
    void start(bool playerAttacks = false) {
        harness.setMapBattle("field");
        if (playerAttacks)
            event().attackerCommander = event().player;
        harness.startBattleStage();
    }
    // The leaders of the commander's generated troops, in creation order.
    static std::vector<Unit*> leaders(const Person* commander) {
        std::vector<Unit*> out;
        for (Unit* unit : commander->units)
            if (unit->record && unit->record->isLeader)
                out.push_back(unit);
        return out;
    }
    static std::vector<std::string> names(const std::vector<Unit*>& units) {
        std::vector<std::string> out;
        for (const Unit* unit : units)
            out.push_back(unit->record->unitName);
        return out;
    }

    battletest::BattleHarness harness;
    bool started = false;
};

// Placed: on the field with a facing, filed in the index.
bool deployPlaced(const Unit* unit) {
    return unit->facing >= 0 && unit->facing < 8;
}

TEST(Deployment, TheArmyListIsUsedInTurnAfterItsFirstName) {
    struct Case {
        const char* list;
        int32_t count;
        size_t expected;
    };
    const Case cases[] = {
        {"three", 5, 5}, {"two", 4, 4}, {"one", 3, 3}, {"three", 0, 0}, {"three", -4, 0}, {"missing", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.count));
        DeployBattle battle;
        ASSERT_TRUE(battle.started);
        battle.set({{"atk_army", c.list, 0}, {"atk_min", nullptr, c.count}, {"atk_max", nullptr, c.count}});
        battle.start();
        // The player only watches: its share goes to the second computer commander.
        const std::vector<std::string> got =
            DeployBattle::names(DeployBattle::leaders(battle.event().enemy2));
        ASSERT_EQ(got.size(), c.expected);
        EXPECT_TRUE(battle.event().enemy1->units.empty());
        EXPECT_TRUE(battle.event().player->units.empty());
        if (got.empty())
            continue;
        const std::vector<std::string> list = [&] {
            std::vector<std::string> out;
            for (const ScriptElement* e : battle.data().getContextList(c.list).elements)
                out.push_back(dynamic_cast<const ScriptData*>(e)->text);
            return out;
        }();
        EXPECT_EQ(got[0], list[0]);
        const size_t n = list.size();
        // The rest cycles through the other names, shuffled once.
        for (size_t k = 1; k < got.size(); ++k)
            EXPECT_EQ(got[k], n == 1 ? list[0] : got[1 + (k - 1) % (n - 1)]) << k;
        std::set<std::string> cycled(got.begin() + 1,
                                     got.begin() + static_cast<std::ptrdiff_t>(std::min(n, got.size())));
        for (size_t k = 1; k < std::min(n, got.size()); ++k)
            EXPECT_TRUE(cycled.count(list[k])) << list[k];
        for (Unit* unit : battle.harness.units())
            EXPECT_TRUE(deployPlaced(unit));
    }
}

// Each side's size is drawn between its minimum and its maximum, the maximum itself never drawn.
TEST(Deployment, EachSidesSizeIsDrawnFromItsRange) {
    // The stage start takes the seed again and draws once; the attackers' size is the next draw,
    // the defenders' the one after.
    const auto drawn = [](uint32_t seed, int32_t min, int32_t max, int skip) {
        plat::srand15(seed);
        for (int i = 0; i < skip; ++i)
            plat::rand15();
        return static_cast<size_t>(min + static_cast<int32_t>(plat::rand15() / 32768.0 * (max - min)));
    };
    const struct {
        uint32_t seed;
        size_t attackers, defenders; // as the rule gives them for the seed
    } cases[] = {{1, 7, 21}, {3, 4, 22}, {8, 10, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        ASSERT_EQ(drawn(c.seed, 2, 12, 1), c.attackers);
        ASSERT_EQ(drawn(c.seed, 20, 30, 2), c.defenders);
        DeployBattle battle(battletest::grassMapBytes(40), c.seed);
        ASSERT_TRUE(battle.started);
        battle.set({{"atk_army", "one", 0},
                    {"atk_min", nullptr, 2},
                    {"atk_max", nullptr, 12},
                    {"def_army", "one", 0},
                    {"def_min", nullptr, 20},
                    {"def_max", nullptr, 30}});
        battle.start();
        // Watching: the attackers go to the second computer commander.
        EXPECT_EQ(DeployBattle::leaders(battle.event().enemy2).size(), c.attackers);
        EXPECT_EQ(battle.event().enemy1->units.size(), c.defenders);
    }
}

TEST(Deployment, LevelsGrowWithTheBattlesAndStopAtTheLimit) {
    struct Case {
        int32_t battles;
        int32_t levelMin;
        int32_t levelMax;
        int32_t lowest; // the leader's level: 1 + the bonus
        int32_t highest;
    };
    const Case cases[] = {
        // trunc(10 x 0.5 + 0.5) = 5 to trunc(10 x 1.5 + 0.5) = 15, the maximum itself not drawn.
        {9, 50, 150, 6, 15},
        {0, 0, 0, 1, 1},
        // A bonus below 1 leaves the level.
        {0, -500, -100, 1, 1},
        {INT32_MAX, INT32_MAX, INT32_MAX, UnitData::kLevelLimit, UnitData::kLevelLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battles);
        DeployBattle battle;
        ASSERT_TRUE(battle.started);
        battle.set({{"atk_army", "troops", 0},
                    {"atk_min", nullptr, 12},
                    {"atk_max", nullptr, 12},
                    {"bnumber", nullptr, c.battles},
                    {"atk_level_min", nullptr, c.levelMin},
                    {"atk_level_max", nullptr, c.levelMax}});
        battle.start();
        const Person* side = battle.event().enemy2;
        ASSERT_EQ(side->troops.size(), 12u);
        for (const Troop* troop : side->troops) {
            ASSERT_EQ(troop->members.size(), 3u);
            const int32_t level = troop->members[0]->record->level;
            EXPECT_GE(level, c.lowest);
            EXPECT_LE(level, c.highest);
            // The members get their leader's bonus.
            for (const Unit* member : troop->members)
                EXPECT_EQ(member->record->level, level);
        }
    }
}

TEST(Deployment, GeneralsCaptainsGuardsAndBrigades) {
    struct Case {
        const char* name;
        std::vector<DeployVar> vars;
        std::vector<std::string> ownNames; // the second computer commander's leaders, as a set
        bool ownGeneral;
        bool otherGeneral;
        int32_t guards;
    };
    const Case cases[] = {
        {"both generals",
         {{"atk_army", "one", 0},
          {"atk_min", nullptr, 2},
          {"atk_max", nullptr, 2},
          {"def_army", "two", 0},
          {"def_min", nullptr, 2},
          {"def_max", nullptr, 2}},
         {"da", "da"},
         true,
         true,
         0},
        {"no general",
         {{"no_general", nullptr, 1},
          {"atk_army", "one", 0},
          {"atk_min", nullptr, 2},
          {"atk_max", nullptr, 2},
          {"def_army", "two", 0},
          {"def_min", nullptr, 2},
          {"def_max", nullptr, 2}},
         {"da", "da"},
         false,
         false,
         0},
        // The employed brigades are the entries at the listed indices of the sorted offer; an
        // index outside it names none.
        {"brigades",
         {{"brigade_mode", nullptr, 1},
          {"brigade_entry", "dc", 0},
          {"brigade_entry", "da", 0},
          {"brigade_entry", "db", 0},
          {"brigade_employ", nullptr, 2},
          {"brigade_employ", nullptr, 0},
          {"brigade_employ", nullptr, 9},
          {"brigade_employ", nullptr, -1},
          {"def_army", "two", 0},
          {"def_min", nullptr, 1},
          {"def_max", nullptr, 1}},
         {"da", "dc"},
         false,
         true,
         0},
        {"guards",
         {{"atk_power", "dpw", 0},
          {"def_army", "guards", 0},
          {"def_min", nullptr, 3},
          {"def_max", nullptr, 3}},
         {},
         false,
         true,
         2},
        // "$" alone is a name, not a guard.
        {"dollar",
         {{"def_army", "dollar", 0}, {"def_min", nullptr, 2}, {"def_max", nullptr, 2}},
         {},
         false,
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeployBattle battle;
        ASSERT_TRUE(battle.started);
        // Variables of several entries: the cases list every entry.
        std::vector<DeployVar> single, multiple;
        for (const DeployVar& v : c.vars)
            (std::string(v.name).rfind("brigade_e", 0) == 0 ? multiple : single).push_back(v);
        battle.set(single);
        for (const DeployVar& v : multiple) {
            if (v.text)
                battle.data().setVariableText(v.name, v.text, false);
            else
                battle.data().setVariableInt(v.name, v.value, false);
        }
        battle.start();
        const GameEvent& e = battle.event();
        const std::vector<Unit*> own = DeployBattle::leaders(e.enemy2);
        std::vector<std::string> ownNames = DeployBattle::names(own);
        std::sort(ownNames.begin(), ownNames.end());
        EXPECT_EQ(ownNames, c.ownNames);
        EXPECT_EQ(e.generalUnits[0] != nullptr, c.ownGeneral);
        EXPECT_EQ(e.generalUnits[1] != nullptr, c.otherGeneral);
        int32_t guards = 0, generals = 0;
        for (const Person* side :
             {static_cast<const Person*>(e.enemy2), static_cast<const Person*>(e.enemy1)}) {
            const std::vector<Unit*> leaders = DeployBattle::leaders(side);
            for (size_t k = 0; k < leaders.size(); ++k) {
                const Unit* unit = leaders[k];
                EXPECT_NE(unit->isGeneral, unit->isCaptain);
                generals += unit->isGeneral;
                if (unit->isGeneral) {
                    EXPECT_EQ(k, 0u);
                    EXPECT_EQ(unit, e.generalUnits[side == e.enemy1 ? 1 : 0]);
                }
                if (unit->isGuard) {
                    ++guards;
                    EXPECT_TRUE(unit->isCaptain);
                    EXPECT_EQ(unit->record->unitName, "dg");
                    EXPECT_EQ(unit->morale, 77);
                    EXPECT_EQ(unit->maxMorale, 77);
                }
            }
        }
        EXPECT_EQ(guards, c.guards);
        EXPECT_EQ(generals, int32_t{c.ownGeneral} + int32_t{c.otherGeneral});
    }
}

TEST(Deployment, ThePlayersTroopLeadersStandInLinesOnItsSide) {
    for (const bool playerAttacks : {true, false}) {
        SCOPED_TRACE(playerAttacks ? "player attacks" : "player watches");
        DeployBattle battle;
        ASSERT_TRUE(battle.started);
        GameData& data = battle.data();
        UnitData* hero = data.createPerson("dhero", false, false);
        hero->isLeader = true;
        UnitData* member = data.createPerson("dm", false, false);
        hero->troopMembers = {member->id, "nobody"};
        battle.set({{"def_army", "two", 0}, {"def_min", nullptr, 2}, {"def_max", nullptr, 2}});
        battle.start(playerAttacks);
        const GameEvent& e = battle.event();
        const Person* own = playerAttacks ? static_cast<const Person*>(e.player) : e.enemy2;
        const Person* idle = playerAttacks ? static_cast<const Person*>(e.enemy2) : e.player;
        ASSERT_EQ(own->troops.size(), 1u);
        ASSERT_EQ(own->units.size(), 2u);
        EXPECT_EQ(own->units[0]->record, hero);
        EXPECT_EQ(own->units[1]->record, member);
        EXPECT_TRUE(own->units[0]->playerControlled);
        EXPECT_TRUE(idle->units.empty());
        EXPECT_EQ(e.enemy1->troops.size(), 2u);
        for (Unit* unit : battle.harness.units())
            EXPECT_TRUE(deployPlaced(unit));
        // The two sides stand on opposite sides of the centre.
        const Point centre = battle.harness.stage().displayCentre;
        const Unit* mine = own->units[0];
        const Unit* theirs = e.enemy1->units[0];
        EXPECT_LT(int64_t{mine->footX - centre.x} * (theirs->footX - centre.x) +
                      int64_t{mine->footY - centre.y} * (theirs->footY - centre.y),
                  0);
    }
}

TEST(Deployment, NamedPlacementsMakeTroopsOrSingleUnitsFacingTheirMarkers) {
    // dt has members: a map-placed troop; da has none: a single unit. Directions 13 and -2 are
    // taken modulo 8.
    const std::vector<battletest::GrassMapMarker> markers = {
        {10, 10, 0x03, "dt"}, {30, 10, 0x0F, "da"}, {10, 30, 0x10, "da"}, {30, 30, 0x06, "nothing"}};
    DeployBattle battle(battletest::grassMapBytes(40, markers));
    ASSERT_TRUE(battle.started);
    battle.start();
    const GameEvent& e = battle.event();
    const NewGameStage& stage = battle.harness.stage();
    ASSERT_EQ(stage.namedPlacements.size(), 4u);
    const Person* side = e.enemy1;
    ASSERT_EQ(side->units.size(), 6u);
    ASSERT_EQ(side->troops.size(), 1u);
    const Troop* troop = side->troops[0];
    EXPECT_TRUE(troop->mapPlaced);
    ASSERT_EQ(troop->members.size(), 3u);
    EXPECT_EQ(troop->members[0]->record->unitName, "dt");
    EXPECT_EQ(troop->members[1]->record->unitName, "dm");
    EXPECT_EQ(troop->members[0]->facing, 1);
    const int32_t expectedFacing[] = {5, 6, 4};
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        const NamedPlacement& placement = stage.namedPlacements[i];
        const Unit* unit = side->units[2 + i];
        EXPECT_EQ(unit->troop, nullptr);
        EXPECT_EQ(unit->facing, expectedFacing[i - 1]);
        EXPECT_LE(std::abs(unit->footX - placement.x), 32);
        EXPECT_LE(std::abs(unit->footY - placement.y), 32);
    }
    // Their persons live in the stage, not in the persons map.
    EXPECT_EQ(stage.tempPersons.size(), 6u);
    EXPECT_EQ(battle.data().findPerson("da"), nullptr);
}

// A floor's party stands at the start point facing the centre, its last troop placed first; the
// floor's monsters take the dungeon's level bonus, the floor's own when the dungeon names one.
TEST(Deployment, ADungeonFloorSetsOutThePartyAndRaisesTheMonsters) {
    struct Case {
        int32_t floorIndex;
        int32_t level; // the placed monster's: its level 3 + the bonus
    };
    const Case cases[] = {{2, 13}, {0, 7}, {5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floorIndex);
        DeployBattle battle(battletest::grassMapBytes(40, {{5, 5, 0x04, "dl"}}));
        ASSERT_TRUE(battle.started);
        battle.start();
        GameData& data = battle.data();
        GameEvent& e = battle.event();
        NewGameStage& stage = battle.harness.stage();
        UnitData* first = data.createPerson("dt", false, true);
        UnitData* second = data.createPerson("da", false, false);
        UnitData* alone = data.createPerson("db", false, false);
        data.setPlayerPerson(*first);
        const DungeonFloorMap floorMap;
        e.dungeonMap = &floorMap;
        const size_t monstersBefore = e.enemy1->units.size();
        stage.deployDungeonArmies(e.player, e.enemy1, "dd", c.floorIndex,
                                  {{3, {alone}}, {1, {first, second}}});

        // Groups in key order, leaders in the order given.
        ASSERT_EQ(e.player->troops.size(), 3u);
        EXPECT_EQ(e.player->troops[0]->members[0]->record, first);
        EXPECT_EQ(e.player->troops[0]->members.size(), 3u);
        EXPECT_EQ(e.player->troops[1]->members[0]->record, second);
        EXPECT_EQ(e.player->troops[2]->members[0]->record, alone);
        const double toCentre = angleBetween(stage.displayCentre.x, stage.displayCentre.y,
                                             stage.startDisplayPoint.x, stage.startDisplayPoint.y);
        for (const Troop* troop : e.player->troops) {
            EXPECT_DOUBLE_EQ(troop->heading, toCentre);
            for (const Unit* unit : troop->members) {
                EXPECT_TRUE(deployPlaced(unit));
                EXPECT_LE(std::abs(unit->footX - stage.startDisplayPoint.x), 160);
                EXPECT_LE(std::abs(unit->footY - stage.startDisplayPoint.y), 160);
            }
        }
        // The played person's troop is the player's to command; the others act by themselves.
        for (const Unit* unit : e.player->troops[0]->members)
            EXPECT_TRUE(unit->playerControlled);
        EXPECT_FALSE(e.player->troops[1]->members[0]->playerControlled);
        e.dungeonMap = nullptr;
        // The group's last troop takes the start point itself.
        const Unit* secondLeader = e.player->troops[1]->members[0];
        EXPECT_EQ(secondLeader->footX, stage.startDisplayPoint.x);

        ASSERT_EQ(e.enemy1->units.size(), monstersBefore + 1);
        const Unit* monster = e.enemy1->units.back();
        EXPECT_EQ(monster->record->unitName, "dl");
        EXPECT_EQ(monster->record->level, c.level);

        // Off a floor the flags alone decide, and the played person's is clear while it is played.
        UnitData* again = data.createPerson("dt", false, true);
        data.setPlayerPerson(*again);
        stage.deployDungeonArmies(e.player, nullptr, "dd", c.floorIndex, {{0, {again}}});
        ASSERT_EQ(e.player->troops.size(), 4u);
        for (const Unit* unit : e.player->troops.back()->members)
            EXPECT_FALSE(unit->playerControlled);
    }
}

// No 400 x 400 square fits on a map of 10 x 10 cells: after eight restarts the troops go to the
// start point, and every unit is placed or, with no free point left, out of the battle.
TEST(Deployment, AMapTooSmallForTheSpreadStillEnds) {
    DeployBattle battle(battletest::grassMapBytes(10));
    ASSERT_TRUE(battle.started);
    battle.set({{"atk_army", "troops", 0},
                {"atk_min", nullptr, 6},
                {"atk_max", nullptr, 6},
                {"def_army", "three", 0},
                {"def_min", nullptr, 30},
                {"def_max", nullptr, 30}});
    battle.start();
    const std::vector<Unit*> units = battle.harness.units();
    EXPECT_EQ(units.size(), 18u + 30u);
    int32_t placed = 0;
    for (const Unit* unit : units) {
        EXPECT_TRUE(deployPlaced(unit) || unit->dead);
        placed += deployPlaced(unit) && !unit->dead;
    }
    EXPECT_GT(placed, 0);
}

// On a small map most of them find no free point and stay out of the battle, which keeps the
// placement short.
TEST(Deployment, ASideGetsAtMostFiveThousandUnits) {
    DeployBattle battle(battletest::grassMapBytes(10));
    ASSERT_TRUE(battle.started);
    debugMode = true;
    battle.set({{"atk_army", "troops", 0},
                {"atk_min", nullptr, 100000},
                {"atk_max", nullptr, 100000},
                {"def_army", "one", 0},
                {"def_min", nullptr, 3},
                {"def_max", nullptr, 3}});
    testing::internal::CaptureStderr();
    battle.start();
    const std::string err = testing::internal::GetCapturedStderr();
    const GameEvent& e = battle.event();
    EXPECT_EQ(e.enemy2->units.size(), NewGameStage::kMaxDeployedUnits);
    // 1666 troops of three and the leader of a last one.
    EXPECT_EQ(e.enemy2->troops.size(), 1667u);
    EXPECT_EQ(e.enemy2->troops.back()->members.size(), 2u);
    EXPECT_EQ(e.enemy1->units.size(), 3u);
    const std::string notice = "message: ";
    size_t notices = 0;
    for (size_t at = err.find(notice); at != std::string::npos; at = err.find(notice, at + 1))
        ++notices;
    EXPECT_EQ(notices, 1u) << err;
}

} // namespace
