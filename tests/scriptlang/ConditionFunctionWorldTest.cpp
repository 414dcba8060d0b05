// Condition functions on the world state, the turn, counts, diplomacy, script variables and
// dungeons; the table and the calling rules.
#include "scriptlang/ConditionFunctionFixture.h"

#include "flow/DialogWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/ConditionFunctions.h"
#include "scriptlang/ScriptTestUtil.h"

#include <algorithm>

namespace {

using World = ConditionFunctionFixture;

// Suffixes after the function name: wrong argument count, and an argument of the wrong kind.
const char* const kWorldCountError = "：条件式関数でエラーが発生しました\n引数の個数が間違ってます";
const char* const kWorldKindError =
    "：関数でエラーが発生しました\n引数の指定が間違ってます\n（数値と文字列の指定違い）";

TEST_F(World, TheTableNamesFiftyTwoFunctions) {
    const ConditionFunctionTable& table = conditionFunctionTable();
    EXPECT_EQ(table.size(), 52u);
    buildConditionFunctionTable();
    // Building the table a second time adds no entries.
    EXPECT_EQ(table.size(), 52u);
    // Every name answers, so none of them is taken for an unknown function.
    const scripttest::GlobalsGuard guard;
    debugMode = true;
    for (const auto& [name, number] : table) {
        // Each name is called with two word arguments; a count or kind error may come back, only
        // the unknown-name text seen in UnknownNames may not.
        const std::string error = errorOf("(" + name + "(a, b) == 0)");
        EXPECT_EQ(error.find("関数名が間違ってます"), std::string::npos) << name;
    }
}

TEST_F(World, UnknownNames) {
    const scripttest::GlobalsGuard guard;
    debugMode = false;
    // With debugMode off an unknown name, in either spelling, evaluates to 0 without an error.
    EXPECT_EQ(eval("(isPeaceful())"), 0);
    EXPECT_EQ(eval("(ispeace())"), 0);
    debugMode = true;
    EXPECT_EQ(errorOf("(isPeaceful())"), "isPeaceful：関数名が間違ってます");
}

TEST_F(World, ArgumentErrors) {
    world->ctrl.computerTurn = true;
    // Static so that the pointer left in the event stays valid after the test returns.
    static DungeonFloorMap floorMap;
    world->event.dungeonMap = &floorMap;
    const struct {
        const char* condition;
        const char* name;
        const char* error;
    } cases[] = {
        {"(countSpot())", "countSpot", kWorldCountError},
        {"(countSpot(5))", "countSpot", kWorldKindError},
        {"(yet())", "yet", kWorldCountError},
        {"(isWar(pa))", "isWar", kWorldCountError},
        {"(isWar(nobody))", "isWar", kWorldCountError},
        {"(isLeague(pa, 3))", "isLeague", kWorldKindError},
        {"(isComTurn(7))", "isComTurn", kWorldKindError},
        {"(isDungeon(cave, x))", "isDungeon", kWorldKindError},
        {"(isDungeon(1))", "isDungeon", kWorldKindError},
        {"(inVar(5))", "inVar", kWorldKindError},
        {"(inVar(v, 5))", "inVar", kWorldKindError},
        {"(conVar(v))", "conVar", kWorldCountError},
        {"(eqVar(v))", "eqVar", kWorldCountError},
        {"(countVar())", "countVar", kWorldCountError},
        {"(getClearFloor())", "getClearFloor", kWorldCountError},
    };
    // isWar with one argument is a count error whether or not the named power exists.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.condition), std::string(c.name) + c.error) << c.condition;
}

TEST_F(World, WorldStateAndTurn) {
    GameCtrl& ctrl = world->ctrl;
    GameEvent& event = world->event;
    // At the defaults ctrl.turn is 0 and getTurn reports 1.
    expectAll({{"(isGameClear(x))", 0},
               {"(isNewTurn())", 0},
               {"(isPlayerTurn())", 0},
               {"(isPlayerEnd())", 0},
               {"(isComTurn())", 0},
               {"(isWorld())", 0},
               {"(isMap())", 0},
               {"(isNPM())", 1},
               {"(isWorldMusicStop())", 1},
               {"(getTurn())", 1},
               {"(getMode())", 0},
               {"(isScenario(sc_test))", 1},
               {"(isScenario(sc))", 0},
               {"(isScenario(@x))", 0}});
    ctrl.gameClear = ctrl.newTurn = ctrl.playerTurn = ctrl.playerEnd = true;
    ctrl.turn = 4;
    event.gameMode = 1;
    event.worldMusicFlag = true;
    // getMode reads the game data's mode, not event.gameMode.
    data().gameMode = 3;
    data().setPlayerPower(*data().findPower("pa"));
    // getTurn is ctrl.turn + 1, so turn 4 reports 5; event mode 1 counts as the world and mode 2
    // as the map.
    expectAll({{"(isGameClear(x))", 1},
               {"(isNewTurn())", 1},
               {"(isPlayerTurn())", 1},
               {"(isPlayerEnd())", 1},
               {"(isWorld())", 1},
               {"(isMap())", 0},
               {"(isNPM())", 0},
               {"(isWorldMusicStop())", 0},
               {"(getTurn())", 5},
               {"(getMode())", 3}});
    event.gameMode = 2;
    EXPECT_EQ(eval("(isMap())"), 1);
    ctrl.turn = INT32_MAX;
    // INT32_MAX plus one wraps, and the expected value is INT32_MIN.
    EXPECT_EQ(eval("(getTurn())"), INT32_MIN);
}

TEST_F(World, ComputerTurn) {
    GameCtrl& ctrl = world->ctrl;
    ctrl.powerOrder = {"pa", "pb"};
    // Phase 2 picks powerOrder[0], pa, and phase 3 powerOrder[1], pb; phase 4 lies past the order
    // and matches neither.
    ctrl.phase = 2;
    data().setPlayerPower(*data().findPower("pa"));
    // The player's own phase: the computer-phase flag is clear.
    expectAll({{"(isComTurn())", 0}, {"(isComTurn(pa))", 0}});
    ctrl.computerTurn = true;
    // isComTurn() without arguments is 1 only when the power of the phase is not the player's, as
    // pb in phase 3.
    expectAll({{"(isComTurn())", 0}, {"(isComTurn(pa))", 1}, {"(isComTurn(pb))", 0}});
    ctrl.phase = 3;
    expectAll({{"(isComTurn())", 1}, {"(isComTurn(pb))", 1}, {"(isComTurn(pa))", 0}});
    ctrl.phase = 4;
    expectAll({{"(isComTurn())", 0}, {"(isComTurn(pb))", 0}});
}

TEST_F(World, RandomIsBelowOneHundred) {
    // A fixed seed makes the 2000 draws the same on every run, so reaching 99 is a fixed outcome.
    plat::srand15(9);
    int32_t highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = eval("(rand())");
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 99);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(highest, 99);
}

TEST_F(World, Counts) {
    // countMoney(pb) is 100, the power's money, not the 55 of the person pb; countGain(pa) is 100
    // + 50 from s1 and s2, and a spot given to countForce yields 0.
    world->event.stringVars["pw"] = {"pa"};
    // s1: ten plus seven persons of strength 1; s2: the hero.
    expectAll({{"(countSpot(pa))", 2},
               {"(countSpot(@pw))", 2},
               {"(countSpot(nobody))", 0},
               {"(countForce(pa))", 18},
               {"(countForce(s1))", 0},
               {"(countGain(pa))", 150},
               {"(countGain(s5))", 7},
               {"(countGain(nobody))", 0},
               {"(countMoney(pa))", 300},
               {"(countMoney(hero))", 70},
               {"(countMoney(pb))", 100},
               {"(countMoney(nobody))", 0},
               {"(countPower())", 3}});
    data().findPower("pc")->active = false;
    // An inactive power drops out of countPower.
    EXPECT_EQ(eval("(countPower())"), 2);
}

TEST_F(World, Diplomacy) {
    GameData& g = data();
    PowerData& pa = *g.findPower("pa");
    PowerData& pb = *g.findPower("pb");
    PowerData& pc = *g.findPower("pc");
    expectAll({{"(isWar(pa, pb))", 0}, {"(isLeague(pa, pb))", 0}, {"(isInvade(pa))", 0}});
    g.setVariableInt("@war_papb", 2, true);
    // A league value is a turn: 5 holds at turn 4 and lapses at turn 5, while -1 still holds at
    // turn 500.
    g.setLeague(pa, pb, -1);
    g.setLeague(pa, pc, 5);
    g.setVariableText("@battleattack", "pa", true);
    world->ctrl.turn = 4;
    expectAll({{"(isWar(pa, pb))", 1},
               {"(isWar(pb, pa))", 1},
               {"(isWar(pa, pc))", 0},
               {"(isLeague(pb, pa))", 1},
               {"(isLeague(pa, pc))", 1},
               {"(isInvade(pa))", 1},
               {"(isInvade(pb))", 0},
               {"(isInvade(nobody))", 0}});
    world->ctrl.turn = 5;
    expectAll({{"(isLeague(pa, pc))", 0}, {"(isLeague(pa, pb))", 1}});
    world->ctrl.turn = 500;
    EXPECT_EQ(eval("(isLeague(pa, pb))"), 1);
    // A missing power makes no variable.
    EXPECT_EQ(eval("(isWar(pa, nobody))"), 0);
    // Asking about a missing power must not leave a variable named from the two tags.
    EXPECT_FALSE(g.variableExists("@war_nobodypa"));
    EXPECT_EQ(eval("(isLeague(nobody, pa))"), 0);
    EXPECT_FALSE(g.variableExists("@leg_nobodypa"));
}

TEST_F(World, PeaceAndBorders) {
    GameData& g = data();
    // Only the powers of the turn order are tested.
    world->ctrl.powerOrder = {"pa", "pb", "pc"};
    // No spots of different owners touch yet, so the world is at peace.
    expectAll({{"(isPeace())", 1}, {"(isJoin(pa, pb))", 0}});
    joinSpots("s2", "s3");
    expectAll({{"(isPeace())", 0},
               {"(isJoin(pa, pb))", 1},
               {"(isJoin(pb, pa))", 1},
               {"(isJoin(pa, pc))", 0},
               {"(isJoin(pa, nobody))", 0}});
    g.setLeague(*g.findPower("pa"), *g.findPower("pb"), 9);
    // A league value of 9 still leaves the two powers not at peace, while -1 does.
    EXPECT_EQ(eval("(isPeace())"), 0);
    g.setLeague(*g.findPower("pa"), *g.findPower("pb"), -1);
    EXPECT_EQ(eval("(isPeace())"), 1);
    // Neutral spots count as another owner.
    joinSpots("s3", "s5");
    EXPECT_EQ(eval("(isPeace())"), 0);
    // With pb inactive, its spot s3 no longer breaks the peace with s2 or s5.
    g.findPower("pb")->active = false;
    EXPECT_EQ(eval("(isPeace())"), 1);
    // A lost game is never at peace; the notice is queued once.
    g.playerPower = &g.neutralPower;
    // Evaluating twice queues one notice and sets ctrl.stopped.
    EXPECT_EQ(eval("(isPeace())"), 0);
    EXPECT_EQ(eval("(isPeace())"), 0);
    EXPECT_TRUE(world->ctrl.stopped);
    EXPECT_EQ(dialogWnd.queue.size(), 1u);
    // dialogWnd is not owned by the fixture, so its queue and playerPower are cleared for later
    // tests.
    dialogWnd.queue.clear();
    g.playerPower = nullptr;
}

TEST_F(World, ScriptState) {
    GameData& g = data();
    // Both functions create their variable on first use, which the next two lines check.
    expectAll({{"(yet(ev_a))", 1}, {"(getClearFloor(cave))", 0}});
    EXPECT_TRUE(g.variableExists("@evtend_ev_a"));
    EXPECT_TRUE(g.variableExists("@dun_cave"));
    g.setVariableInt("@evtend_ev_a", 1, true);
    g.setVariableInt("@dun_cave", 3, true);
    // yet is 1 while @evtend_ev_a is 0, and getClearFloor returns the value of @dun_cave.
    expectAll({{"(yet(ev_a))", 0}, {"(yet(ev_b))", 1}, {"(getClearFloor(cave))", 3}});
}

TEST_F(World, Dungeons) {
    GameEvent& event = world->event;
    // Without a dungeon map no dungeon matches.
    expectAll({{"(isDungeon())", 0}, {"(isDungeon(cave))", 0}, {"(isDungeon(cave, x))", 0}});
    static DungeonFloorMap floorMap;
    event.dungeonMap = &floorMap;
    event.currentDungeonFloor.tag = "cave";
    // The floor argument is floorIndex + 1: index 0 matches 1, and below index 2 matches 3; a
    // third argument does not change the result.
    expectAll({{"(isDungeon())", 1},
               {"(isDungeon(cave))", 1},
               {"(isDungeon(pit))", 0},
               {"(isDungeon(cave, 1))", 1},
               {"(isDungeon(cave, 2))", 0},
               {"(isDungeon(pit, 1))", 0},
               {"(isDungeon(cave, 1, z))", 1}});
    event.currentDungeonFloor.floorIndex = 2;
    expectAll({{"(isDungeon(cave, 3))", 1}, {"(isDungeon(cave, 1))", 0}});
}

TEST_F(World, StringVariables) {
    auto& vars = world->event.stringVars;
    vars["v"] = {"abc+2", "abd"};
    vars["v2"] = {"abc", "abc+1", "abd"};
    vars["names"] = {"abc", "abd+7"};
    vars["empty"] = {};
    vars["abc9"] = {"abc+9"};
    // inVar(v, abc) is 1 though v holds only abc+2 and abd; conVar(v2, abc) counts 2 of v2's three
    // entries, @names (abc and abd+7) raises that to 3 while listing abc, abd gives 2, and eqVar
    // between the missing u and w is 1.
    expectAll({
        {"(countVar(v))", 2},
        {"(countVar(@v2))", 3},
        {"(countVar(none))", 0},
        {"(countVar(empty))", 0},
        {"(inVar())", 0},
        {"(inVar(v))", 1},
        {"(inVar(v, abc))", 1},
        {"(inVar(v, @abc9, abd))", 1},
        {"(inVar(v, abc, xyz))", 0},
        {"(inVar(v, @names))", 1},
        {"(inVar(none, abc))", 0},
        {"(conVar())", 0},
        {"(conVar(v2, abc))", 2},
        {"(conVar(v2, @names))", 3},
        {"(conVar(v2, abc, abd))", 2},
        {"(eqVar())", 0},
        {"(eqVar(v, @abc9))", 1},
        {"(eqVar(v, abd))", 0},
        {"(eqVar(u, @w))", 1},
        {"(eqVar(@v, abc))", 1},
    });
}

} // namespace
