// Event scripts run on the world map of a new game, headless: each tiny scenario's "world" event
// (run again at every world-map start, so each is guarded by a variable) ends with save(), and the
// automatic save is read back with the dump tool.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One scenario: name labels failures, script becomes events.dat, words follow every harness option
// on the command line, and each inSave string must appear somewhere in the dumped save.
struct EventRunCase {
    const char* name;
    std::string script;
    std::vector<std::string> words;   // the game's own command-line words
    std::vector<std::string> inSave;  // lines of the dumped save
    // False only in the lenient case, which also passes its own words; every other case writes the
    // debug_paper file.
    bool debugPaper = true;           // debug mode, where unknown command names are errors
    std::string input = "";           // the harness's input lines; none when empty
};

// Runs the scenario for 120 frames; its save's dump, or "" when none was written.
std::string runEventScenario(const e2e::TempDir& work, const EventRunCase& c, e2e::RunResult& r) {
    // The file names the scenario folder "mine", the same folder that the script and the automatic
    // save use below.
    if (c.debugPaper)
        work.write("data/debug_paper.txt", "mine\n");
    work.write("data/mine/script/events.dat", c.script);
    // Seed 3 and difficulty 0 are fixed for every scenario; the 120 frames must be enough for the
    // longest script, the 90,000-pass loop spread over several frames.
    std::vector<std::string> args = {"--data", "data", "--seed", "3", "--new-game", "0", "--frames", "120"};
    // An empty input means no --input option at all, not an empty input file.
    if (!c.input.empty()) {
        work.write("input.txt", c.input);
        args.insert(args.end(), {"--input", "input.txt"});
    }
    args.insert(args.end(), c.words.begin(), c.words.end());
    r = e2e::runGame(work.path(), args);
    // The dump tool runs only when the save exists and is not empty, so a script that never
    // reached save() yields "" and the tests can compare against it directly.
    const std::string save = work.path() + "/data/mine/auto.sav";
    return e2e::readFile(save).empty() ? std::string() : e2e::runSavedump(work.path(), {save}).out;
}

TEST(EventRun, WorldEventsRunOnTheWorldMapOfANewGame) {
    const std::vector<EventRunCase> cases = {
        {"loops, arithmetic and lists",
         "event world {\n if (done == 0) {\n  set(done, 1)\n  while (i < 5) {\n   add(i, 1)\n   add(sum, i)\n"
         "  }\n  set(m, -7)\n  mod(m, 3)\n  set(d, -7)\n  div(d, 2)\n  set(p, 10)\n  per(p, 150)\n"
         "  setVar(l, a)\n  addVar(l, b+1)\n  addVar(l, a)\n  pushVar(l, a, cnt)\n  save()\n }\n}\n",
         {},
         {"  \"sum\" = \"\", 15\n", "  \"m\" = \"\", -1\n", "  \"d\" = \"\", -3\n", "  \"p\" = \"\", 15\n", "  \"cnt\" = \"\", 2\n"}},
        {"named events run before the rest of their caller",
         "event world {\n if (done == 0) {\n  set(done, 1)\n  event(second)\n  add(order, 1)\n  set(mine, order)\n"
         "  set(ended, @evtend_second)\n  save()\n }\n}\nevent second {\n add(order, 1)\n set(theirs, order)\n}\n",
         {},
         {"  \"theirs\" = \"\", 1\n", "  \"mine\" = \"\", 2\n", "  \"ended\" = \"\", 1\n"}},
        {"return skips the stories after it",
         "event world {\n if (done == 0) {\n  set(done, 1)\n  save()\n  return()\n }\n}\nstory s {\n set(story, 1)\n}\n",
         {},
         {"  \"done\" = \"\", 1\n"}},
        {"a background scene there and back",
         "event world {\n if (done == 0) {\n  set(done, 1)\n  event(scene)\n  set(back, there)\n  save()\n }\n}\n"
         "event scene {\n bcg = nothing.png\n set(there, 1)\n}\n",
         {},
         {"  \"back\" = \"\", 1\n"}},
        {"a loop of 270,000 steps ends over several frames",
         "event world {\n if (done == 0) {\n  set(done, 1)\n  while (i < 90000) {\n   add(i, 1)\n  }\n  save()\n }\n}\n",
         {},
         {"  \"i\" = \"\", 90000\n"}},
        {"lenient scripts ignore a faulty flow command",
         "event world {\n if (done == 0) {\n  set(done, 1)\n  endBattle()\n  save()\n }\n}\n",
         {"w", "800", "600", "old"},
         {"  \"done\" = \"\", 1\n"},
         false},
    };
    // A fresh TempDir for each case keeps one scenario's save and data from being read by the
    // next.
    for (const auto& c : cases) {
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump = runEventScenario(work, c, r);
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        // Script errors reach stderr as "message:" lines (see the error test below), so none may
        // show even when the exit code is 0.
        EXPECT_EQ(r.err.find("message:"), std::string::npos) << c.name << "\n" << r.err;
        for (const std::string& line : c.inSave)
            EXPECT_NE(dump.find(line), std::string::npos) << c.name << ": " << line << "\n" << dump;
        // Tied to the case's name: renaming that case silently drops this absence check.
        if (std::string(c.name) == "return skips the stories after it") {
            EXPECT_EQ(dump.find("  \"story\""), std::string::npos) << dump;
        }
    }
}

TEST(EventRun, AScriptErrorNamesItsFileAndLine) {
    e2e::TempDir work;
    e2e::RunResult r;
    const EventRunCase c{"error", "event world {\n set(done, 1)\n\n set(1, 2)\n}\n", {}, {}};
    EXPECT_EQ(runEventScenario(work, c, r), "");
    EXPECT_NE(r.err.find(e2e::utf8(u8"message: set：関数でエラーが発生しました\n引数の指定が間違ってます\n"
                                   u8"（数値と文字列の指定違い）\n\nファイル名：")),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(u8"events.dat\n行：4")), std::string::npos) << r.err;
}

// The loop body is empty and never ends; a screenshot at frame 39, the last of 40 counted from 0,
// proves the frames still advance.
TEST(EventRun, AnEmptyEndlessLoopStillReachesTheLastFrame) {
    e2e::TempDir work;
    const std::string shot = work.path() + "/last.png";
    work.write("data/debug_paper.txt", "mine\n");
    work.write("data/mine/script/events.dat", "event world {\n while (1 == 1) {\n }\n}\n");
    const auto r = e2e::runGame(work.path(), {"--data", "data", "--new-game", "0", "--frames", "40", "--screenshot",
                                              "39:" + shot});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(e2e::readFile(shot).empty());
}

// The caption holds the script until a click; without one the script never reaches its save.
TEST(EventRun, ACaptionWaitsForAClick) {
    const char* const script = "event world {\n if (done == 0) {\n  set(done, 1)\n  title(Hello, -50)\n"
                               "  set(after, 1)\n  save()\n }\n}\n";
    // The same script is run with and without the click, so the only difference in outcome comes
    // from the click at frame 70.
    for (const bool click : {true, false}) {
        e2e::TempDir work;
        e2e::RunResult r;
        EventRunCase c{"caption", script, {}, {}};
        if (click)
            c.input = "70 click left 400 300\n";
        const std::string dump = runEventScenario(work, c, r);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (click) {
            EXPECT_NE(dump.find("  \"after\" = \"\", 1\n"), std::string::npos) << dump;
        } else {
            // Without the click the caption never lets go, so no auto.sav is written and the dump
            // stays empty.
            EXPECT_EQ(dump, "");
        }
    }
}

TEST(EventRun, ANewGameNeedsADifficultyFromZeroToThree) {
    // Above the range, below it, and not a number: each must end with exit code 2 and a message
    // naming the option.
    for (const char* value : {"4", "-1", "x"}) {
        e2e::TempDir work;
        const auto r = e2e::runGame(work.path(), {"--new-game", value, "--frames", "1"});
        EXPECT_EQ(r.exitCode, 2) << value;
        EXPECT_NE(r.err.find("--new-game"), std::string::npos) << value << r.err;
    }
}

} // namespace
