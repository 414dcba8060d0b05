// Condition functions on persons, power membership, places and the battle.
#include "scriptlang/ConditionFunctionFixture.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

namespace {

using Persons = ConditionFunctionFixture;

// Each error text in this file is the function name followed by one of these two suffixes: this
// one for a wrong argument count, the next for an argument of the wrong kind, as a number where a
// name is given.
const char* const kPersonCountError = "：条件式関数でエラーが発生しました\n引数の個数が間違ってます";
const char* const kPersonKindError =
    "：関数でエラーが発生しました\n引数の指定が間違ってます\n（数値と文字列の指定違い）";

TEST_F(Persons, ThePlayer) {
    GameData& g = data();
    // With no player set, no power or person is the player's and isNpc is 1 for any arguments.
    expectAll({{"(isPlayer(pa))", 0},
               {"(isPlayer(king))", 0},
               {"(isNpc())", 1},
               {"(isNpc(nobody))", 1},
               {"(isNpc(pa, king))", 1}});
    // Watching, with the lord of pa remembered as the hero.
    g.setVariableText("@hero", "king", true);
    // With @hero naming king, pa counts as the player's, yet isNpc(pa) stays 1.
    expectAll({{"(isPlayer(pa))", 1}, {"(isPlayer(king))", 1}, {"(isPlayer(pb))", 0}, {"(isNpc(pa))", 1}});
    g.setVariableText("@hero", "", true);
    g.setPlayerPower(*g.findPower("pb"));
    g.setPlayerPerson(person("hero"));
    world->event.stringVars["mine"] = {"nobody", "hero"};
    // isNpc gives 0 once any argument is the player's power or person: pa with hero is 0, pa with
    // queen is 1, and @mine expands to nobody and hero.
    expectAll({{"(isPlayer(pb))", 1},
               {"(isPlayer(hero))", 1},
               {"(isPlayer(queen))", 0},
               {"(isPlayer(nobody))", 0},
               {"(isNpc(pb))", 0},
               {"(isNpc(pa, hero))", 0},
               {"(isNpc(pa, queen))", 1},
               {"(isNpc(pa, @mine))", 0}});
}

TEST_F(Persons, AliveMastersAndRoamers) {
    GameData& g = data();
    // Only checks that page exists.
    person("page");
    expectAll({
        {"(isAlive())", 1},
        {"(isAlive(nobody))", 0},
        {"(isAlive(pa, hero))", 1},
        {"(isAlive(pa, nobody))", 0},
        {"(isMaster(king))", 1},
        {"(isMaster(hero))", 0},
        {"(isMaster(nobody))", 0},
        {"(isRoamer(wanderer))", 1},
        {"(isRoamer(@band1))", 1},
        {"(isRoamer(hero))", 0},
        {"(isRoamer(nobody))", 0},
        {"(isLeader(king))", 1},
        {"(isLeader(@soldier2))", 0},
        {"(isVassal(page))", 1},
        {"(isVassal(king))", 0},
        {"(isRoamLeader(wanderer))", 1},
        {"(isRoamLeader(@band1))", 0},
        {"(isTalent(king))", 1},
        {"(isTalent(hero))", 1},
        {"(isTalent(soldier))", 0},
        {"(isEnable(late))", 0},
        {"(isEnable(hero))", 1},
    });
    // A power that left the game is not alive, even where a person has its name.
    g.findPower("pc")->active = false;
    expectAll({{"(isAlive(pc))", 0}, {"(isAlive(pb))", 1}});
    // At ctrl.turn 5, against enable = 5 in the world script, late becomes enabled.
    world->ctrl.turn = 5;
    EXPECT_EQ(eval("(isEnable(late))"), 1);
}

TEST_F(Persons, Enemies) {
    // hero of pa against queen of pb is 1, two persons of pa give 0, and the two roamers wanderer
    // and band+1 count as enemies.
    expectAll({
        {"(isEnemy(hero, queen))", 1},
        {"(isEnemy(king, hero))", 0},
        {"(isEnemy(wanderer, @band1))", 1},
        {"(isEnemy(@band1, @soldier6))", 0},
        {"(isEnemy(hero, nobody))", 0},
        {"(isEnemy(nobody, hero))", 0},
    });
    // A single argument is a count error.
    EXPECT_EQ(errorOf("(isEnemy(nobody))"), std::string("isEnemy") + kPersonCountError);
}

TEST_F(Persons, Membership) {
    world->event.stringVars["spots"] = {"s1", "s2"};
    // s1 lists soldier*2 and band, whose class lists soldier*2 again, so ptest(s1, soldier) counts
    // 4.
    expectAll({
        {"(inPower(pa))", 1},
        {"(inPower(pa, soldier))", 1},
        {"(inPower(pa, @soldier1))", 0},
        {"(inPower(pa, s1, king, hero))", 1},
        {"(inPower(pa, @spots))", 1},
        {"(inPower(pa, s3))", 0},
        {"(inPower(pa, queen))", 0},
        {"(inPower(nobody))", 0},
        {"(inSpot(s1))", 1},
        {"(inSpot(nowhere))", 0},
        {"(inSpot(s1, king, soldier))", 1},
        {"(inSpot(s1, king, hero))", 0},
        {"(inSpot(s1, @soldier1))", 0},
        {"(inRoamSpot(s5))", 1},
        {"(inRoamSpot(s5, wanderer, @band1))", 1},
        {"(inRoamSpot(s5, hero))", 0},
        {"(inRoamSpot(nowhere, wanderer))", 0},
        {"(ptest(s1, soldier))", 4},
        {"(ptest(s1, king))", 1},
        {"(ptest(s1, @soldier1))", 0},
        {"(ptest())", 0},
        {"(ptest(nowhere))", 0},
    });
    data().findPower("pa")->active = false;
    // With pa inactive even inPower(pa) alone is 0.
    EXPECT_EQ(eval("(inPower(pa))"), 0);
    const struct {
        const char* condition;
        std::string error;
    } errors[] = {
        {"(inPower())", std::string("inPower") + kPersonCountError},
        {"(inPower(pa, 5))", std::string("inPower") + kPersonKindError},
        {"(ptest(s1))", std::string("ptest") + kPersonCountError},
        {"(inSpot(s1, 5))", std::string("inSpot") + kPersonKindError},
    };
    // pa is active again, so each error below comes from the argument checks alone.
    data().findPower("pa")->active = true;
    for (const auto& c : errors)
        EXPECT_EQ(errorOf(c.condition), c.error) << c.condition;
}

TEST_F(Persons, BattleUnits) {
    GameEvent& event = world->event;
    event.gameMode = 2;
    // gameMode 2 is the battle stage: there the plain id soldier finds the unit of soldier+4, and
    // inBattle needs every listed person.
    expectAll({{"(inBattle())", 0},
               {"(inBattle(king))", 1},
               {"(inBattle(soldier))", 1},
               {"(inBattle(king, hero))", 0},
               {"(isDead())", 0},
               {"(isDead(nobody))", 1},
               {"(isDead(king))", 0},
               {"(isAllDead())", 0},
               {"(isAllDead(queen))", 0},
               {"(isAllDead(nobody))", 0}});
    // Outside the battle stage the battle window's list is asked, by exact person id.
    event.gameMode = 1;
    expectAll({{"(inBattle(king))", 1}, {"(inBattle(soldier))", 0}, {"(inBattle(@soldier4))", 1}});

    units[1].dead = true;
    units[2].dead = true;
    expectAll({{"(isDead(queen, soldier))", 1}, {"(isDead(queen, king))", 0}, {"(isAllDead(soldier))", 1}});
    // One corpse on record turns isAllDead(queen) to 0 although queen's unit is down.
    event.corpseCount = 1;
    EXPECT_EQ(eval("(isAllDead(queen))"), 0);
}

TEST_F(Persons, SidesAndThePlayerFall) {
    GameEvent& event = world->event;
    GameData& g = data();
    // Without a player person, isPlayerDead is 1.
    expectAll({{"(isPlayerDead())", 1}, {"(isAtkDead())", 0}, {"(isDefDead())", 0}});
    g.setPlayerPerson(person("king"));
    expectAll({{"(isPlayerDead())", 0}, {"(isPlayerDead(x))", 0}});
    // Without arguments the person's isDead flag decides and with one the player's unit does;
    // isAtkDead becomes 1 because commander 0's only unit is down.
    units[0].dead = true;
    // The unit is down, but the person is marked dead only when its hit points ran out.
    expectAll({{"(isPlayerDead())", 0}, {"(isPlayerDead(x))", 1}, {"(isAtkDead())", 1}});
    person("king").isDead = true;
    EXPECT_EQ(eval("(isPlayerDead())"), 1);

    // A general decides its side at once; without one, every unit of the commander must be down.
    event.generalUnits[1] = &units[1];
    units[1].dead = true;
    EXPECT_EQ(eval("(isDefDead())"), 1);
    event.generalUnits[1] = nullptr;
    // Without the general, units[2] still stands, so side 1 is not beaten until it falls too.
    EXPECT_EQ(eval("(isDefDead())"), 0);
    units[2].dead = true;
    EXPECT_EQ(eval("(isDefDead())"), 1);
    event.generalUnits[0] = &units[0];
    units[0].dead = false;
    // A living general keeps side 0 standing.
    EXPECT_EQ(eval("(isAtkDead())"), 0);

    event.corpseCount = 2;
    // Two corpses on record turn all three back to 0.
    expectAll({{"(isPlayerDead())", 0}, {"(isDefDead())", 0}, {"(isAtkDead())", 0}});
    // A commander without units counts as beaten.
    event.corpseCount = 0;
    event.player = nullptr;
    event.generalUnits[0] = nullptr;
    EXPECT_EQ(eval("(isAtkDead())"), 1);
}

TEST_F(Persons, TimeOver) {
    // Without a limit the time left is the largest value.
    EXPECT_EQ(eval("(isTimeOver())"), 0);
    for (const int32_t left : {0, -3, 1}) {
        timeWnd.timeLimit = 5;
        timeWnd.clock = left;
        // With a limit set, any clock value at or below 0 is time over.
        EXPECT_EQ(eval("(isTimeOver())"), left <= 0 ? 1 : 0) << left;
    }
}

} // namespace
