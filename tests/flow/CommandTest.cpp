// The command dispatch: argument readings and their error texts, the lenient mode, unknown names,
// and the tables of the variable, list and store commands.
#include "flow/CommandWorld.h"
#include "gamedata/GameDataTestUtil.h"

#include "battle/BattleWnd.h"
#include "battle/MiniMapWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptParser.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Each case runs its lines in a fresh world with the lenient and debug switches set as given. It
// compares the text that run returns, cut before its first blank line, with the expected one; an
// empty text means the event ended without raising an error.
TEST(CommandDispatch, ReadingsAndErrorTexts) {
    // Here lines is the event body, lenient is copied into compatibilityMode, debug into
    // debugMode, and error is the expected text from run.
    const struct {
        const char* lines;
        bool lenient;
        bool debug;
        std::string error;
    } cases[] = {
        {"endBattle()", false, false, "endBattle" + cmdtest::kArgumentCountText},
        {"endBattle(x)", false, false, "endBattle" + cmdtest::kArgumentKindText},
        // Lenient scripts pass a faulty flow command on as an unknown name.
        {"endBattle()", true, false, ""},
        {"endBattle(x)", true, true, "endBattle：関数名が間違ってます"},
        // Groups after the first have no lenient mode.
        {"set(1, 2)", true, false, "set" + cmdtest::kArgumentKindText},
        {"set(v)", false, false, "set" + cmdtest::kArgumentCountText},
        {"pushVar(v)", false, false, "pushVar" + cmdtest::kArgumentCountText},
        {"wait(x)", false, false, "wait" + cmdtest::kArgumentKindText},
        {"break()", false, false, "break文の使い方が間違ってます。while内でしか使えません"},
        {"continue()", false, false, "continue文の使い方が間違ってます。while内でしか使えません"},
        {"noSuchCommand(1)", false, false, ""},
        {"noSuchCommand(1)", false, true, "noSuchCommand：関数名が間違ってます"},
        {"title(x, y)", false, false, "title" + cmdtest::kArgumentKindText},
        {"title(x)", false, false, "title" + cmdtest::kArgumentCountText},
        {"event(1)", false, false, "event" + cmdtest::kArgumentKindText},
        {"msg()", false, false, "msg" + cmdtest::kArgumentCountText},
        {"msg(1)", false, false, "msg" + cmdtest::kArgumentKindText},
        {"select(v)", false, false, "select" + cmdtest::kArgumentCountText},
        {"choice()", false, false, "choice" + cmdtest::kArgumentCountText},
        {"dialog()", false, false, "dialog" + cmdtest::kArgumentCountText},
        {"battleEvent()", false, false, "battleEvent" + cmdtest::kArgumentCountText},
        {"exit()\nerase()\nnext()\nsave()", false, true, ""},
        {"setud(v, 3)", false, false, "setud" + cmdtest::kArgumentKindText},
        {"storeIndexVar(v, 1)", false, false, "storeIndexVar" + cmdtest::kArgumentCountText},
        // A text where a number may be read names a script variable: no error.
        {"storeIndexVar(v, i, r)", false, true, ""},
        {"storeSpotOfPower(1, r)", true, false, "storeSpotOfPower" + cmdtest::kArgumentKindText},
        {"pushVar(1, n)", false, false, "pushVar" + cmdtest::kArgumentKindText},
        {"pushRand()", false, false, "pushRand" + cmdtest::kArgumentCountText},
        {"storeTalentPower(@x)", false, false, "storeTalentPower" + cmdtest::kArgumentCountText},
        // No group knows the name: ignored in lenient scripts too, reported in debug mode.
        {"noSuchCommand()", true, false, ""},
        {"noSuchCommand()", true, true, "noSuchCommand：関数名が間違ってます"},
    };
    for (const auto& c : cases) {
        // The guard records both global switches before the case changes them and puts them back
        // when it leaves scope at the end of each pass, so the next case and later tests start
        // from the values they found.
        CommandModeGuard guard;
        compatibilityMode = c.lenient;
        debugMode = c.debug;
        // The world is built after the switches are set and anew for each case, so no variable or
        // parsed event from one case reaches the next.
        CommandWorld w;
        // The streamed lines and flag name the failing case in the report, since many cases share
        // one command name.
        EXPECT_EQ(w.run(c.lines), c.error) << c.lines << " lenient " << c.lenient;
    }
}

// Each case sets v to start and k to operand and runs command(v, k). The results fit 32-bit
// wrapping: INT_MAX plus 1 gives INT_MIN, and 65536 times 65536 is 2^32, which wraps to 0.
// Division truncates toward zero (-7 / 2 = -3), the remainder takes the dividend's sign (-7 mod 3
// = -1), a zero divisor gives 0, and INT_MIN / -1 stays INT_MIN with remainder 0. For per, 10 with
// 150 gives 15 and 10 with 33 gives 3.
TEST(CommandDispatch, ArithmeticWrapsAndNeverFaults) {
    const struct {
        const char* command;
        int32_t start;
        int32_t operand;
        int32_t result;
    } cases[] = {
        {"add", 5, 7, 12},
        {"add", INT_MAX, 1, INT_MIN},
        {"sub", INT_MIN, 1, INT_MAX},
        {"mul", 65536, 65536, 0},
        {"div", -7, 2, -3},
        {"div", 7, 0, 0},
        {"div", INT_MIN, -1, INT_MIN},
        {"mod", -7, 3, -1},
        {"mod", 7, 0, 0},
        {"mod", INT_MIN, -1, 0},
        {"per", 10, 150, 15},
        {"per", 10, 33, 3},
        {"per", -10, 150, -14},
        {"set", 3, -9, -9},
    };
    for (const auto& c : cases) {
        CommandWorld w;
        // The third argument true makes or sets v. A later test shows that false instead adds a
        // second entry behind the first.
        w.data().setVariableInt("v", c.start, true);
        w.data().setVariableInt("k", c.operand, true);
        // The operand read from a variable and written as a number gives the same.
        EXPECT_EQ(w.run(std::string(c.command) + "(v, k)"), "");
        // number reads getVariable(name).value, the variable's first entry.
        EXPECT_EQ(w.number("v"), c.result) << c.command << " " << c.start << " " << c.operand;
    }
}

// add on a name never set makes the variable from 0, so 0 + 4 = 4. mul on a variable with two
// entries changes only the first.
TEST(CommandDispatch, ArithmeticOnANewVariableStartsFromZeroAndKeepsFurtherEntries) {
    CommandWorld w;
    EXPECT_EQ(w.run("add(fresh, 4)"), "");
    EXPECT_EQ(w.number("fresh"), 4);
    // With true and then false, "two" holds the entries 1 and 2 in that order.
    w.data().setVariableInt("two", 1, true);
    w.data().setVariableInt("two", 2, false);
    // The first entry goes from 1 to 1 * 10 = 10, and the second is expected to stay 2.
    EXPECT_EQ(w.run("mul(two, 10)"), "");
    const auto& entries = w.data().getVariableEntries("two");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->value, 10);
    EXPECT_EQ(entries[1]->value, 2);
}

// Each case runs its lines and compares the named string variable's list joined with ", ".
// addVar(v, @v) appends the whole current list: a, b+1 becomes a, b+1, a, b+1. subVar removes
// every entry equal to a, so a, b, a leaves b. On a three-entry list, storeIndexVar gives the last
// entry c for index 10 and the first entry a for index -1. An absent list leaves r empty.
TEST(CommandDispatch, StringVariableCommands) {
    const struct {
        const char* lines;
        const char* variable;
        const char* list;
    } cases[] = {
        {"setVar(v, a)", "v", "a"},
        {"setVar(v, a)\naddVar(v, b+1)\naddVar(v, @v)", "v", "a, b+1, a, b+1"},
        {"setVar(v, a)\naddVar(v, b)\naddVar(v, a)\nsubVar(v, a)", "v", "b"},
        {"setVar(v, a)\naddVar(v, b)\naddVar(v, c)\nstoreIndexVar(v, 10, r)", "r", "c"},
        {"setVar(v, a)\naddVar(v, b)\naddVar(v, c)\nstoreIndexVar(v, -1, r)", "r", "a"},
        {"storeIndexVar(none, 0, r)", "r", ""},
        {"setVar(v, a)\nclearVar(v)", "v", ""},
        {"setud(u, hello)\nstoreUD(u, @s)", "s", "hello"},
        {"storeTalentPower(u_x, r)", "r", "u_x@np"},
    };
    // A new world per case keeps string variables from leaking between cases.
    for (const auto& c : cases) {
        CommandWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(w.list(c.variable), c.list) << c.lines;
    }
    // One world serves the clearVar checks that follow, so they run in order.
    CommandWorld w;
    // Clearing a name that never existed must not create it in stringVars.
    EXPECT_EQ(w.run("clearVar(never)"), "");
    EXPECT_EQ(w.event().stringVars.count("never"), 0u);
    // Clearing a variable that was set keeps its key, and the count below is 1 for that reason.
    EXPECT_EQ(w.run("clearVar(x)\nsetVar(x, a)\nclearVar(x)"), "");
    EXPECT_EQ(w.event().stringVars.count("x"), 1u);
}

// With two arguments, pushVar stores the entry count: a, b+1, a gives 3. With three arguments, it
// counts the entries equal to the second one, so a gives 2.
TEST(CommandDispatch, PushVarCountsEntriesAndTags) {
    CommandWorld w;
    EXPECT_EQ(w.run("setVar(v, a)\naddVar(v, b+1)\naddVar(v, a)\npushVar(v, n)\npushVar(v, a, k)\npushVar(v, b+2, m)"),
              "");
    EXPECT_EQ(w.number("n"), 3);
    EXPECT_EQ(w.number("k"), 2);
    // Entries are compared whole against the element's tag.
    EXPECT_EQ(w.number("m"), 0);
    // Counting on an absent list gives 0 rather than an error.
    EXPECT_EQ(w.run("pushVar(v, b+1, bp)\npushVar(v, @v, all)\npushVar(never, cnt)"), "");
    EXPECT_EQ(w.number("bp"), 0);
    // a counts 2 for each of its two copies, b+1 cuts to b, found nowhere.
    EXPECT_EQ(w.number("all"), 4);
    EXPECT_EQ(w.number("cnt"), 0);
}

// addVar(v, @v) doubles the list on each pass: 1, 2, 4, and so on. After 20 passes the list would
// hold 1048576 entries, more than the 1000000 that the text names, so the bound ends the endless
// while loop with an error before run's 50 steps matter.
TEST(CommandDispatch, AStringVariableStopsGrowingAtItsLimit) {
    CommandWorld w;
    const std::string error = w.run("setVar(v, a)\nwhile (1 == 1) {\n addVar(v, @v)\n}");
    EXPECT_EQ(error, "文字列変数の要素が多すぎます（1000000個まで）");
    // The list may stop growing at the bound or just before it, so the check only tests that it
    // stays at or below kMaxStringVarEntries.
    EXPECT_LE(w.event().stringVarList("v").size(), GameEvent::kMaxStringVarEntries);
}

// A bound met inside a command keeps its own text, file and line through the dispatch and the
// runner: no group's catch-all text ("...：関数でエラーが発生しました") takes its place. The persons
// of a spot name the member list that asked for too many; a bound without a place of its own gets
// the call's.
TEST(CommandDispatch, ALimitErrorKeepsItsTextFileAndLine) {
    // Each case pairs the event body with the full exception text, including its file and line.
    const struct {
        const char* lines;
        std::string error;
    } cases[] = {
        {"addSpot(crowd)", "拠点のメンバーから作られる人物が多すぎます（1拠点1000人まで）\nファイル名：test.dat\n行：7"},
        {"addSpot(calm)\naddSpot(crowd)", "拠点のメンバーから作られる人物が多すぎます（1拠点1000人まで）\nファイル名：test.dat\n行：7"},
        {"setVar(v, a)\nwhile (1 == 1) {\n addVar(v, @v)\n}",
         "文字列変数の要素が多すぎます（1000000個まで）\n\nファイル名：cmd.dat\n行：4"},
        {"setVar(v, a)\nwhile (1 == 1) {\n setVar(v, @v, @v)\n addVar(v, @v)\n}",
         "文字列変数の要素が多すぎます（1000000個まで）\n\nファイル名：cmd.dat\n行：5"},
    };
    for (const auto& c : cases) {
        CommandWorld w("class grunt {\n}\nunit u {\n class = grunt\n}\nspot crowd {\n member = u*1001\n}\n"
                       "spot calm {\n member = u\n}\n");
        // The event is parsed and run here rather than through run, because run cuts the text at
        // the first blank line and the expected texts keep the file and line after it.
        const ScriptFile file{"cmd.dat", "cmd.dat"};
        // A null result from parseScriptText means the body parsed without error.
        ASSERT_EQ(w.data().scripts.parser().parseScriptText(std::string("event e {\n") + c.lines + "\n}\n", file),
                  nullptr);
        // The arguments match run's: game mode 1, the same flag and 1.
        w.event().startEvent("e", 1, true, 1);
        std::string error;
        try {
            // The 50-step bound keeps a script that never raises its error from hanging the test.
            for (int i = 0; i < 50 && w.event().isBusy(); ++i)
                w.event().runScript(true);
        } catch (const GameException& e) {
            // The whole text is kept, unlike run, so the file and line can be compared.
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.lines;
    }
}

// The 200 draws check that pushRand stays within 0 to 99 and that pushRand2 is never negative.
TEST(CommandDispatch, RandomDrawsStayInRangeAndShuffleKeepsTheEntries) {
    CommandWorld w;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(w.run("pushRand(r)\npushRand2(q)"), "");
        EXPECT_GE(w.number("r"), 0);
        EXPECT_LT(w.number("r"), 100);
        EXPECT_GE(w.number("q"), 0);
    }
    // A four-entry list leaves room for shuffleVar to reorder.
    EXPECT_EQ(w.run("setVar(v, a)\naddVar(v, b)\naddVar(v, c)\naddVar(v, d)\nshuffleVar(v)"), "");
    std::vector<std::string> entries = w.event().stringVarList("v");
    // Sorting before joining makes the check independent of the shuffled order, so it tests only
    // that no entry is lost or duplicated.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(gdtest::joined(entries), "a, b, c, d");
}

// Three powers on a small map: north holds two spots, south one, west none on the map.
const char* const kStoreWorld = R"(
power p_north {
 name = North
 master = u_n
 money = 500
}
power p_south {
 name = South
 master = u_s
 money = 70
}
unit u_n {
 name = Nora
 class = c_knight
 race = r_man
}
unit u_s {
 name = Sam
 class = c_knight
 race = r_man
}
unit u_m {
 name = Mira
 class = c_knight
 race = r_man
}
unit u_free {
 name = Free
 class = c_knight
 race = r_man
}
class c_knight {
 name = Knight
 fkey = c_base
}
race r_man {
 name = Man
}
spot s_a {
 name = A
 gain = 30
 castle = 40
}
spot s_b {
 name = B
}
spot s_c {
 name = C
}
)";

// StoreWorld builds the records of kStoreWorld, makes a person for each of the four units and sets
// Nora's numbers. It places a shown Spot object for each spot in the event's spotObjects and hands
// s_a and s_b to p_north and s_c to p_south. u_free ends up in no spot.
struct StoreWorld : CommandWorld {
    StoreWorld() : CommandWorld(kStoreWorld) {
        // The persons must exist before findPerson below, which dereferences its result.
        for (const char* tag : {"u_n", "u_s", "u_m", "u_free"})
            data().createPerson(tag, false, false);
        UnitData& nora = *data().findPerson("u_n");
        nora.level = 5;
        nora.merits = 12;
        nora.loyal = 80;
        nora.money = 9;
        // A gain rate of 50 percent is what the pushGain case on a power uses.
        data().gainPer = 50;
        gdtest::buildRecords(data(), {"s_a", "s_b", "s_c"}, {"p_north", "p_south"});
        for (const char* name : {"s_a", "s_b", "s_c"}) {
            // Each Spot object is at 5, 5 with no parent and is tied to its record by findSpot.
            auto object = std::make_unique<Spot>(nullptr, 5, 5, "", data().findSpot(name));
            object->name = name;
            object->shown = true;
            event().spotObjects[name] = std::move(object);
        }
        PowerData& north = *data().findPower("p_north");
        PowerData& south = *data().findPower("p_south");
        // Both powers are active, the state the power lists below expect.
        north.active = south.active = true;
        north.spots = {"s_a", "s_b"};
        south.spots = {"s_c"};
        // The member lists are set directly on the records after buildRecords, so they are the
        // lists that the store commands read.
        data().findSpot("s_a")->members = {"u_n", "u_m"};
        data().findSpot("s_c")->members = {"u_s"};
    }
};

// Each case runs in a new StoreWorld and compares a joined list. With the list p_south, p_north,
// storeSpotOfPower gives s_c, s_a, s_b, in list order. storePowerOfSpot keeps the duplicate
// p_south and skips nowhere. storeSpotOfUnit skips u_free, which has no spot. storePowerOfForce
// gives p_north for 1, p_south for 99, and both for 0 and -5.
TEST(CommandDispatch, StoreAndPushCommandsOverASmallWorld) {
    const struct {
        const char* lines;
        const char* variable;
        const char* list;
    } cases[] = {
        {"storeSpotOfPower(p_north, r)", "r", "s_a, s_b"},
        {"setVar(l, p_south)\naddVar(l, p_north)\nstoreSpotOfPower(@l, r)", "r", "s_c, s_a, s_b"},
        {"setVar(l, s_c)\naddVar(l, s_c)\naddVar(l, nowhere)\nstorePowerOfSpot(@l, r)", "r", "p_south, p_south"},
        {"storeUnitOfSpot(s_a, r)", "r", "u_m, u_n"},
        {"storeClassOfUnit(u_n, r)", "r", "c_knight"},
        {"storeBaseClassOfUnit(u_n, r)", "r", "c_base"},
        {"storeRaceOfUnit(u_n, r)", "r", "r_man"},
        {"storeMasterOfPower(p_north, r)", "r", "u_n"},
        {"storeMasterOfPower(nobody, r)", "r", ""},
        {"storeAllSpot(r)", "r", "s_a, s_b, s_c"},
        {"storeComPower(r)", "r", ""},
        {"setud(@battlefield, s_b)\nstoreSpotOfBattle(r)", "r", "s_b"},
        {"setud(@battlefield, s_b)\nclearBattleRecord()\nstoreSpotOfBattle(r)", "r", ""},
        {"setud(@battleattack, p_south)\nstorePowerOfAttack(r)", "r", "p_south"},
        {"setVar(l, u_n)\naddVar(l, u_free)\naddVar(l, u_s)\nstoreSpotOfUnit(@l, r)", "r", "s_a, s_c"},
        {"setVar(l, u_s)\naddVar(l, u_m)\nstorePowerOfUnit(@l, r)", "r", "p_south, p_north"},
        {"storeUnitOfPower(p_north, r)", "r", "u_m, u_n"},
        {"storeSkillOfUnit(u_n, r)", "r", ""},
        {"storeAllPower(r)", "r", "p_north, p_south"},
        {"storeNeutralSpot(r)", "r", ""},
        {"storeNonPlayerPower(r)", "r", ""},
        // The masters count as talents.
        {"storeAllTalent(r)", "r", "u_n, u_s"},
        // Without a recorded general the list stays as it was.
        {"setVar(r, kept)\nstoreAtk(r)\nstoreDef(r)", "r", "kept"},
        {"storePowerOfForce(1, r)", "r", "p_north"},
        {"storePowerOfForce(99, r)", "r", "p_south"},
        {"storePowerOfForce(0, r)", "r", "p_north, p_south"},
        {"storePowerOfForce(-5, r)", "r", "p_north, p_south"},
    };
    // A new world per case keeps variables from one case out of the next.
    for (const auto& c : cases) {
        StoreWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(w.list(c.variable), c.list) << c.lines;
    }
    // For unknown names, pushMoney, pushCon and pushSpot leave r at its earlier value, while
    // pushLevel writes 0 over the 5.
    const struct {
        const char* lines;
        const char* variable;
        int32_t value;
    } numbers[] = {
        {"pushMoney(p_north, r)", "r", 500},
        {"pushMoney(u_n, r)", "r", 9},
        {"set(r, 77)\npushMoney(nobody, r)", "r", 77},
        {"pushSpot(p_north, r)", "r", 2},
        {"pushCastle(s_a, r)", "r", 40},
        {"pushGain(s_a, r)", "r", 30},
        {"pushLevel(u_n, r)", "r", 5},
        {"pushMerits(u_n, r)", "r", 12},
        {"pushLoyal(u_n, r)", "r", 80},
        {"set(r, 5)\npushLevel(nobody, r)", "r", 0},
        {"pushCon(s_a, u_n, r)", "r", 1},
        {"pushCountPower(r)", "r", 2},
        // The power's spots' gain at the world's rate of 50 percent.
        {"pushGain(p_north, r)", "r", 15},
        {"set(r, 4)\npushCon(nowhere, u_n, r)", "r", 4},
        {"set(r, 4)\npushSpot(nobody, r)", "r", 4},
        {"pushTurn(r)", "r", 1},
        // No power's phase, no player person or power: empty lists.
        {"storeNowPower(r)\npushVar(r, n)", "n", 0},
        {"storePlayerUnit(r)\npushVar(r, n)", "n", 0},
        {"storePlayerPower(r)\npushVar(r, n)", "n", 0},
    };
    // Each numeric case also runs in a fresh StoreWorld.
    for (const auto& c : numbers) {
        StoreWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        // The expected 15 for p_north is s_a's gain of 30 at 50 percent, so s_b, whose record has
        // no gain, adds nothing here.
        EXPECT_EQ(w.number(c.variable), c.value) << c.lines;
    }
}

} // namespace

namespace {

// With p_north as the player's power, the non-player and com lists hold only p_south and the
// player list holds only p_north.
TEST(CommandDispatch, PlayerPowerListsLeaveThePlayersOwnOut) {
    StoreWorld w;
    // setPlayerPower takes the PowerData itself, found by tag.
    w.data().setPlayerPower(*w.data().findPower("p_north"));
    EXPECT_EQ(w.run("storeNonPlayerPower(a)\nstoreComPower(b)\nstorePlayerPower(c)"), "");
    EXPECT_EQ(w.list("a"), "p_south");
    EXPECT_EQ(w.list("b"), "p_south");
    EXPECT_EQ(w.list("c"), "p_north");
}

// A local Unit whose record is u_s fills general slot 0. storeAtk names that person, and storeDef
// leaves d at "none", the value set before it.
TEST(CommandDispatch, StoreGeneralsNameTheRecordedUnitsPersons) {
    StoreWorld w;
    Unit attacker;
    attacker.record = w.data().findPerson("u_s");
    w.event().generalUnits[0] = &attacker;
    EXPECT_EQ(w.run("storeAtk(a)\nsetVar(d, none)\nstoreDef(d)"), "");
    EXPECT_EQ(w.list("a"), "u_s");
    EXPECT_EQ(w.list("d"), "none");
    // attacker is destroyed before w, so the slot is cleared to keep the world from holding a
    // pointer to a dead object while it is torn down.
    w.event().generalUnits[0] = nullptr;
}

} // namespace

// The script's own endings stop the world turn; the built-in one also says how the war ended.
TEST(CommandDispatch, TheScriptsEndingsStopTheTurn) {
    // dialogWnd is global, so its queue is cleared before each run so that only this run's notices
    // are counted, and cleared again afterwards so that none is left for later tests.
    for (const char* lines : {"setGameClear()", "doGameEnding()"}) {
        dialogWnd.queue.clear();
        CommandWorld w;
        EXPECT_EQ(w.run(lines), "") << lines;
        // Both endings must set both the stop and the clear flag of the world's control.
        EXPECT_TRUE(w.world->ctrl.stopped) << lines;
        EXPECT_TRUE(w.world->ctrl.gameClear) << lines;
        // A spectator's ending is one notice; the marker shows nothing.
        EXPECT_EQ(dialogWnd.queue.size(), std::string(lines) == "doGameEnding()" ? 1u : 0u) << lines;
        dialogWnd.queue.clear();
    }
}
