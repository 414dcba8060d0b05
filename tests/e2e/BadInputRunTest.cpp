// Faults of the scenario and of the save folder met while playing: a script error ends the run with
// status 1 and leaves nothing behind (the sanitizer build checks for leaks), an automatic save that
// cannot be written is told at once, and what a killed save left is cleaned up.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A script error in the world event's first frame, and one after its fade-in has finished and
// waits for the stage's end.
TEST(BadInputRun, AScriptErrorEndsTheRunWithStatusOneInAnyFrame) {
    for (const char* body : {"  noSuchCommand()\n", "  wait(60)\n  noSuchCommand()\n"}) {
        e2e::TempDir work;
        e2e::RunResult r;
        e2e::runWorldEvent(work, std::string("event world {\n") + body + "}\n", "", 200, r);
        EXPECT_EQ(r.exitCode, 1) << body << r.err;
        EXPECT_NE(r.err.find(e2e::utf8(u8"message: noSuchCommand：関数名が間違ってます")), std::string::npos)
            << r.err;
    }
}

// auto.sav is a folder: the save fails, the player is told the file and the reason, the folder
// stays as it was and the game goes on to its last frame.
TEST(BadInputRun, AnAutomaticSaveThatCannotBeWrittenIsToldAtOnce) {
    e2e::TempDir work;
    work.write("data/mine/auto.sav/keep.txt", "kept");
    e2e::RunResult r;
    e2e::runWorldEvent(work, "event world {\n  save()\n}\n", "", 40, r);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(
                  u8"message: 自動セーブに失敗しました\n\nファイル名：auto.sav\n理由：Is a directory\n")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(e2e::readFile(work.path() + "/data/mine/auto.sav/keep.txt"), "kept");
}

// A save killed part way left its temporary file: gone at the next start, never read as a save;
// another file of a like name stays.
TEST(BadInputRun, TheTemporaryFileOfAKilledSaveGoesAtTheNextStart) {
    e2e::TempDir work;
    const std::string left = work.write("data/mine/auto.sav.tmpK9x2Qa", std::string(4096, 'x'));
    const std::string other = work.write("data/mine/notes.txt.tmpK9x2Qa", "mine");
    e2e::RunResult r;
    e2e::runWorldEvent(work, "event world {\n}\n", "", 10, r);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(e2e::readFile(other), "mine");
}

} // namespace

namespace {

// A played world of one power: its lord knows skills that no script defines, from its unit and from
// its class, and the world event builds its skills again and again.
const std::string kMissingSkillWorld = R"(skill real {
 func = status
 attr = training
 time = 10
}
class c_knight {
 hp = 100
 skill = ghost_c, real
}
unit u_lord {
 name = ロード
 class = c_knight
 talent = on
 skill = real, ghost_u
 leader_skill = ghost_l*2, real*1
}
power p_one {
 name = 一の国
 master = u_lord
 member = s_a
}
spot s_a {
 name = 一の城
 x = 200
 y = 200
 member = u_lord
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_a)
  addPower(p_one)
  changePlayer(u_lord)
 }
 changeClass(u_lord, c_knight)
 setLevel(u_lord, 5)
 changeClass(u_lord, c_knight)
 wait(20)
 changeClass(u_lord, c_knight)
}
)";

// In debug mode a skill that no script defines is told once for its name, with the file and the line
// it was written on, however often the person's skills are built.
TEST(BadInputRun, AMissingSkillIsToldOnceWithItsFileAndLine) {
    e2e::TempDir work;
    e2e::RunResult r;
    e2e::runWorldEvent(work, kMissingSkillWorld, "", 60, r);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string told = e2e::utf8(u8"が記されてます。ユニットのskill欄の記述を見直してください\n\nファイル名：mine/script/events.dat\n行：");
    EXPECT_NE(r.err.find(e2e::utf8(u8"message: 未設定スキルghost_c") + told + "8\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(u8"message: 未設定スキルghost_u") + told + "14\n"), std::string::npos) << r.err;
    // A leader skill is built with the others and told the same way, naming its own item.
    EXPECT_NE(
        r.err.find(e2e::utf8(u8"message: 未設定スキルghost_lが記されてます。ユニットのleader_skill欄の記述を"
                             u8"見直してください\n\nファイル名：mine/script/events.dat\n行：15\n")),
        std::string::npos)
        << r.err;
    EXPECT_EQ(e2e::count(r.err, "message: "), 3u) << r.err;
}

// Faults met while the world event runs end the run with status 1 and a message of their own: a
// bound met inside a command keeps its text, file and line; an event that loops without waiting is
// stopped naming the event and its loop.
TEST(BadInputRun, AFaultInTheWorldEventIsToldWithItsOwnReasonAndPlace) {
    const struct {
        const char* name;
        std::string script;
        std::string told;
    } cases[] = {
        {"over a thousand persons in one spot",
         "class grunt {\n}\nunit u {\n class = grunt\n}\nspot crowd {\n member = u*1001\n}\n"
         "event world {\n addSpot(crowd)\n}\n",
         e2e::utf8(u8"message: 拠点のメンバーから作られる人物が多すぎます（1拠点1000人まで）\n"
                   u8"ファイル名：mine/script/events.dat\n行：7\n")},
        {"a troop of more members than a save holds",
         "class grunt {\n}\nunit band {\n class = grunt\n member = grunt*1001\n}\nspot home {\n}\n"
         "event world {\n addSpot(home)\n addUnit(band, home)\n}\n",
         e2e::utf8(u8"message: 部隊のメンバーが多すぎます（1部隊1000人まで）\n"
                   u8"ファイル名：mine/script/events.dat\n行：5\n")},
        {"a spot's bound met through its leaders' own members: the spot's list is named",
         "class grunt {\n}\nclass band {\n member = grunt*200\n}\nspot crowd {\n member = band*10\n}\n"
         "event world {\n addSpot(crowd)\n}\n",
         e2e::utf8(u8"message: 拠点のメンバーから作られる人物が多すぎます（1拠点1000人まで）\n"
                   u8"ファイル名：mine/script/events.dat\n行：7\n")},
        {"a game mode the game has not", "event world {\n set(@gamemode, 1)\n set(@gamemode, 9)\n}\n",
         e2e::utf8(
             u8"message: "
             u8"@gamemodeの値が範囲外です（0から3まで）\n\nファイル名：mine/script/events.dat\n行：3\n")},
        {"a game mode reached by arithmetic", "event world {\n add(@gamemode, 4)\n}\n",
         e2e::utf8(
             u8"message: "
             u8"@gamemodeの値が範囲外です（0から3まで）\n\nファイル名：mine/script/events.dat\n行：2\n")},
        {"a choice with more answers than game modes",
         "event world {\n choice(@gamemode, a, b, c, d, e)\n}\n",
         e2e::utf8(
             u8"message: "
             u8"@gamemodeの値が範囲外です（0から3まで）\n\nファイル名：mine/script/events.dat\n行：2\n")},
        {"a while without a wait", "event world {\n set(n, 0)\n\n while (n >= 0) {\n  add(n, 1)\n }\n}\n",
         e2e::utf8(
             u8"message: "
             u8"イベント「world」が終わりません\n10000000ステップを過ぎても待つことなく動き続けています\n"
             u8"while文の中に wait "
             u8"などの待つ命令が要るかもしれません\n\nファイル名：mine/script/events.dat\n行：4\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir work;
        e2e::RunResult r;
        e2e::runWorldEvent(work, c.script, "", 400, r);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(e2e::count(r.err, "message: "), 1u) << r.err;
    }
}

} // namespace

namespace {

// A capacity written past 32 bits would be read as the largest int and cut to the cap without a
// word: the start stops naming the value's file and line.
TEST(BadInputRun, ACapacityPastThirtyTwoBitsIsToldWithItsPlace) {
    const struct {
        const char* item;
        const char* value;
    } cases[] = {{"spot_capacity", "4294967320"},
                 {"spot_capacity@hard", "-2147483649"},
                 {"war_capacity", "9999999999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        e2e::TempDir work;
        e2e::RunResult r;
        e2e::runWorldEvent(work,
                           std::string("context {\n ") + c.item + " = " + c.value + "\n}\nevent world {\n}\n",
                           "", 10, r);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("message: " + std::string(c.item) + e2e::utf8(u8"の値") + c.value +
                             e2e::utf8(u8"が大きすぎます（-2147483648から2147483647まで）\n\nファイル名："
                                       u8"mine/script/events.dat\n行：2\n")),
                  std::string::npos)
            << r.err;
    }
    // The largest int itself is a value like any other.
    e2e::TempDir work;
    e2e::RunResult r;
    e2e::runWorldEvent(work, "context {\n spot_capacity = 2147483647\n}\nevent world {\n}\n", "", 10, r);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

} // namespace
