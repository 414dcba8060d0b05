// Messages, captions and screen texts of a new game's world event at 1024 x 768, headless, in a
// small scenario beside the bundled one (its skins, faces and sounds). Each step of the event is
// followed by save(), so the dumped automatic save shows how far the script went on.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The player's person: without it the game is watched and pages turn by themselves.
const std::string kMsgRunHero = "unit hero_x {\n name = ハル\n help = 旅人\n face = hero.png\n initial = on\n"
                                " player = on\n}\n";

struct MessageRunCase {
    const char* name;
    bool played;
    std::string steps; // the event's body, run once
    std::string input; // the harness's input lines
    int frames;
    std::vector<std::string> reached; // variables the script set (each to 1) before its last save
    std::vector<std::string> missed;  // variables it must not have reached
    std::string trace;                // expected on standard error, UTF-8
};

// The tiny scenario "mine" with the bundled folders beside it; the run's dump, or "" without save.
std::string runMessageScenario(const e2e::TempDir& work, const MessageRunCase& c, e2e::RunResult& r,
                               const std::vector<std::string>& extraArgs = {}) {
    return e2e::runWorldEvent(work,
                              (c.played ? kMsgRunHero : std::string()) +
                                  "event world {\n if (done == 0) {\n  set(done, 1)\n" + c.steps + " }\n}\n",
                              c.input, c.frames, r, extraArgs);
}

std::string msgRunVar(const std::string& name) {
    return "  \"" + name + "\" = \"\", 1\n";
}

TEST(MessageRun, PagesEndByClickEnterCtrlOrByThemselvesAndTheScriptGoesOn) {
    const std::vector<MessageRunCase> cases = {
        {"a pause mid-line, then the whole text",
         true,
         "  msg(Hello#World)\n  set(a, 1)\n  save()\n",
         "60 click left 500 650\n80 click left 500 650\n",
         120,
         {"a"},
         {},
         "msg: Hello\nmsg: HelloWorld\n"},
        {"one click leaves the last page waiting",
         true,
         "  msg(Hello#World)\n  set(a, 1)\n  save()\n",
         "60 click left 500 650\n",
         120,
         {},
         {"a"},
         "msg: Hello\nmsg: HelloWorld\n"},
        {"an at sign pauses and breaks, a dollar only breaks",
         true,
         "  msg(One@Two$Three)\n  set(a, 1)\n  save()\n",
         "60 click left 500 650\n80 click left 500 650\n",
         120,
         {"a"},
         {},
         "msg: One\nmsg: One@Two$Three\n"},
        {"the ideographic space is no pause",
         true,
         "  msg(あ　い)\n  set(a, 1)\n  save()\n",
         "60 click left 500 650\n",
         120,
         {"a"},
         {},
         e2e::utf8(u8"msg: あ　い\n")},
        {"a click on the frame outside the content does nothing",
         true,
         "  msg(Hello)\n  set(a, 1)\n  save()\n",
         "60 click left 104 650\n70 click left 500 760\n",
         120,
         {},
         {"a"},
         "msg: Hello\n"},
        {"Enter pages once per press",
         true,
         "  msg(a#b)\n  set(a, 1)\n  save()\n  msg(c)\n  set(b, 1)\n  save()\n",
         "60 key Return\n70 key Return\n",
         120,
         {"a"},
         {"b"},
         "msg: a\nmsg: ab\nmsg: c\n"},
        {"Ctrl held pages one page per frame",
         true,
         "  msg(a#b#c#d)\n  set(a, 1)\n  save()\n  msg(e#f)\n  set(b, 1)\n  save()\n",
         "60 keydown Left_Ctrl\n80 keyup Left_Ctrl\n",
         120,
         {"a", "b"},
         {},
         "msg: a\nmsg: ab\nmsg: abc\nmsg: abcd\nmsg: e\nmsg: ef\n"},
        {"a watched game pages by itself",
         false,
         "  msg(a#b)\n  set(a, 1)\n  save()\n",
         "",
         500,
         {"a"},
         {},
         "msg: a\nmsg: ab\n"},
        {"a played game waits", true, "  msg(a#b)\n  set(a, 1)\n  save()\n", "", 500, {}, {"a"}, "msg: a\n"},
        {"a caption waits for a click",
         true,
         "  title(Hi,-50)\n  set(a, 1)\n  save()\n",
         "100 click left 500 300\n",
         160,
         {"a"},
         {},
         ""},
        {"a caption without a click holds the script",
         true,
         "  title(Hi,-50)\n  set(a, 1)\n  save()\n",
         "",
         160,
         {},
         {"a"},
         ""},
        {"a screen text closes on a left click inside it",
         true,
         "  stext(遠い国の物語$二行目)\n  set(a, 1)\n  save()\n",
         "100 click right 512 384\n110 click left 190 160\n120 click left 512 384\n",
         180,
         {"a"},
         {},
         e2e::utf8(u8"stext: 遠い国の物語$二行目\n")},
        {"a right click and a click on its frame leave it open",
         true,
         "  stext(遠い国の物語$二行目)\n  set(a, 1)\n  save()\n",
         "100 click right 512 384\n110 click left 190 160\n",
         180,
         {},
         {"a"},
         ""},
    };
    for (const auto& c : cases) {
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump = runMessageScenario(work, c, r);
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.trace), std::string::npos) << c.name << "\n" << r.err;
        for (const std::string& v : c.reached)
            EXPECT_NE(dump.find(msgRunVar(v)), std::string::npos) << c.name << ": " << v << "\n" << dump;
        for (const std::string& v : c.missed)
            EXPECT_EQ(dump.find(msgRunVar(v)), std::string::npos) << c.name << ": " << v << "\n" << dump;
    }
}

// Every wait of the game's windows, watched and played: in a watched game those that only a click
// ends end by themselves once they have stood 151 frames, unless a press is held; a played game
// keeps them. Notices end by their time either way; questions and choices are the scenario's
// business and wait in both.
TEST(MessageRun, AWatchedGameEndsEveryClickOnlyWaitByItself) {
    const struct {
        const char* name;
        std::string steps;
        std::string input;
        int frames;
        bool endsWatched;
        bool endsPlayed;
    } cases[] = {
        {"message pages", "  msg(a#b)\n", "", 400, true, false},
        {"a caption", "  title(Hi,-50)\n", "", 300, true, false},
        {"the battle opening caption", "  pb2()\n", "", 300, true, false},
        {"a screen text", "  stext(遠い国の物語)\n", "", 300, true, false},
        {"a screen text held pressed", "  stext(遠い国の物語)\n", "100 down left 512 384\n", 380, false, false},
        {"a screen text released off it", "  stext(遠い国の物語)\n",
         "100 down left 512 384\n400 up left 512 700\n", 440, true, false},
        {"a notice", "  dialog(Hi)\n", "", 400, true, true},
        {"a question", "  select(ask, Hi?)\n", "", 600, false, false},
        {"a choice", "  choice(pick, one, two)\n", "", 600, false, false},
    };
    for (const auto& c : cases) {
        for (const bool played : {false, true}) {
            const MessageRunCase run = {c.name, played, c.steps + "  set(a, 1)\n  save()\n", c.input, c.frames,
                                        {}, {}, ""};
            e2e::TempDir work;
            e2e::RunResult r;
            const std::string dump = runMessageScenario(work, run, r);
            const std::string how = std::string(c.name) + (played ? ", played" : ", watched");
            EXPECT_EQ(r.exitCode, 0) << how << "\n" << r.err;
            const bool ended = dump.find(msgRunVar("a")) != std::string::npos;
            EXPECT_EQ(ended, played ? c.endsPlayed : c.endsWatched) << how << "\n" << r.err;
        }
    }
}

bool msgRunLit(const plat::Bitmap& shot, int32_t x, int32_t y) {
    return (shot.row(y)[x] & 0xFFFFFF) != 0;
}

TEST(MessageRun, TheWindowSitsAtTheBottomAndTheLabelOverItsTopRightCorner) {
    const MessageRunCase c = {"talk",
                              true,
                              "  talk(hero_x, こんにちは。)\n  set(a, 1)\n  save()\n",
                              "100 click left 500 650\n",
                              120,
                              {"a"},
                              {},
                              ""};
    e2e::TempDir work;
    e2e::RunResult r;
    const std::string dump = runMessageScenario(work, c, r, {"--screenshot", "90:talk.png"});
    EXPECT_NE(dump.find(msgRunVar("a")), std::string::npos) << dump;
    EXPECT_NE(r.err.find(e2e::utf8(u8"msg: こんにちは。\nname: ハル\n")), std::string::npos) << r.err;
    plat::Bitmap shot;
    std::string error;
    ASSERT_TRUE(e2e::decodeFile(work.path() + "/talk.png", shot, error)) << error;
    // The message window fills (96, 536)-(928, 768).
    EXPECT_TRUE(msgRunLit(shot, 96, 650));
    EXPECT_FALSE(msgRunLit(shot, 95, 650));
    // Probed above the main menu, which stands at the bottom right.
    EXPECT_TRUE(msgRunLit(shot, 927, 545));
    EXPECT_FALSE(msgRunLit(shot, 928, 545));
    EXPECT_TRUE(msgRunLit(shot, 300, 536));
    EXPECT_FALSE(msgRunLit(shot, 300, 535));
    // The label's right edge is at 916 and its bottom at 560, 52 pixels below its top.
    EXPECT_TRUE(msgRunLit(shot, 915, 530));
    EXPECT_FALSE(msgRunLit(shot, 916, 530));
    EXPECT_TRUE(msgRunLit(shot, 880, 508));
    EXPECT_FALSE(msgRunLit(shot, 880, 507));
}

} // namespace
