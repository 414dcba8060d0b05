// The bundled scenario from the title to a new game's world map at 1024 x 768, headless, with
// scripted clicks: by a power, by a person alone and as a spectator, back to the prologue for the
// second scenario, and the title's tool button. Each run plays a copy of the bundled folders, so
// that the automatic save the world map writes stays in the test's own folder.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The title buttons stand at x 431..593 from y 461, 50 apart: easy, normal, hard, continue, tool.
std::string newGameTitle(int button) {
    const int y = 481 + 50 * button;
    return "20 move 512 " + std::to_string(y) + "\n30 click left 512 " + std::to_string(y) + "\n";
}

// The prologue text closes with a click; the scenario list's rows are 48 apart from y 273; the
// selection stage's first notice closes with its 確認.
std::string newGameScenario(int row) {
    const int y = 273 + 48 * row;
    return "120 click left 512 350\n180 move 334 " + std::to_string(y) + "\n185 click left 334 " +
           std::to_string(y) + "\n260 click left 512 404\n";
}

struct NewGameRun : e2e::BundledRun {
    e2e::TempDir work;

    void play(const std::string& input, int frames, const std::vector<int>& shotFrames = {}) {
        static_cast<e2e::BundledRun&>(*this) = e2e::playBundled(work, input, frames, {.shots = shotFrames});
    }
    bool traced(const std::string& utf8) const { return r.err.find(utf8) != std::string::npos; }
};

TEST(NewGameRun, TheBundledScenarioReachesTheWorldMapByAPowerAPersonOrAsSpectator) {
    const std::string border = e2e::utf8(u8"シナリオ：  辺境の七王国\\n");
    const struct {
        const char* name;
        std::string input;
        int mode;
        std::vector<std::string> traced;
    } cases[] = {
        {"a power, in hard mode",
         newGameTitle(2) + newGameScenario(0) +
             "280 move 120 340\n300 click left 120 340\n340 move 600 541\n345 click left 600 541\n"
             "400 click left 462 451\n",
         2,
         {e2e::utf8(u8"dialog: ゲームモード：  Hard\\n") + border + e2e::utf8(u8"勢力：  アーデント王国\\n")}},
        {"a person alone",
         newGameTitle(1) + newGameScenario(0) +
             "280 move 600 600\n300 click left 600 600\n360 move 172 234\n365 click left 172 234\n"
             "420 click left 462 451\n",
         1,
         {e2e::utf8(u8"dialog: ゲームモード：  Normal\\n") + border + e2e::utf8(u8"人物：  ")}},
        {"a spectator",
         newGameTitle(0) + newGameScenario(0) + "300 dblclick 600 600\n360 click left 462 451\n",
         0,
         {e2e::utf8(u8"dialog: ゲームモード：  Easy\\n") + border + e2e::utf8(u8"観戦モード\\n")}},
    };
    for (const auto& c : cases) {
        NewGameRun run;
        run.play(c.input, 560, {10, 170, 250, 555});
        EXPECT_EQ(run.r.exitCode, 0) << c.name << "\n" << run.r.err;
        EXPECT_EQ(run.r.err.rfind("stage: 0\n", 0), 0u) << c.name << "\n" << run.r.err;
        EXPECT_TRUE(run.traced("\nstage: 4\n")) << c.name;
        EXPECT_TRUE(run.traced(e2e::utf8(u8"scenario: 辺境の七王国 / 東の辺境\n"))) << c.name;
        EXPECT_TRUE(run.traced("\nstage: 5\n")) << c.name;
        EXPECT_TRUE(run.traced("\nstage: 1\n")) << c.name << "\n" << run.r.err;
        for (const std::string& line : c.traced)
            EXPECT_TRUE(run.traced(line)) << c.name << ": " << line << "\n" << run.r.err;
        // The world map saved its start: the difficulty and the chosen scenario.
        EXPECT_NE(run.autoSave.find("gameMode = " + std::to_string(c.mode) + "\n"), std::string::npos) << c.name;
        EXPECT_NE(run.autoSave.find("\"@scenario\" = \"sc_border\", 0\n"), std::string::npos) << c.name << run.autoSave;

        // The title's picture and buttons, the prologue's picture, the selection map with its
        // spots, the world map with its background and the main menu.
        for (int frame : {10, 170, 250, 555})
            EXPECT_GT(e2e::litPixels(run.shot(frame), 0, 0, 1024, 768), 1024 * 768 * 9 / 10) << c.name << " " << frame;
    }
}

// The king's story (ブラン's report, the choice, the question) is told only when his power is
// played (the title battle run answers it); a roamer played alone gets a line of its own, and a
// watcher only the narration, which passes by itself, and is asked nothing.
TEST(NewGameRun, TheOpeningStoryFitsTheWayOfPlaying) {
    const std::string brann = e2e::utf8(u8"北の砦から便り");
    const std::string narration = e2e::utf8(u8"stext: はじまりの大陸");
    {
        // ヒルド alone; Return turns the message pages, the click closes the narration.
        std::string input = newGameTitle(1) + newGameScenario(0) +
                            "280 move 600 600\n300 click left 600 600\n360 move 172 234\n365 click left 172 234\n"
                            "420 click left 462 451\n";
        for (int frame = 440; frame < 1400; frame += 10) {
            if (frame % 100 == 50)
                input += std::to_string(frame) + " click left 512 384\n";
            else if (frame % 20 == 0)
                input += std::to_string(frame) + " key Return\n";
        }
        NewGameRun run;
        run.play(input, 1400);
        EXPECT_EQ(run.r.exitCode, 0) << run.r.err;
        EXPECT_TRUE(run.traced(narration)) << run.r.err;
        EXPECT_TRUE(run.traced(e2e::utf8(u8"name: ヒルド\nmsg: 雪解けの道がまた開いた。どの旗の下に立つかは、歩きながら決めよう\n")))
            << run.r.err;
        EXPECT_FALSE(run.traced(brann)) << run.r.err;
        EXPECT_FALSE(run.traced("choice:")) << run.r.err;
    }
    {
        NewGameRun run;
        run.play(newGameTitle(0) + newGameScenario(0) + "300 dblclick 600 600\n360 click left 462 451\n", 2000);
        EXPECT_EQ(run.r.exitCode, 0) << run.r.err;
        const size_t world = run.r.err.find("\nstage: 1\n");
        ASSERT_NE(world, std::string::npos) << run.r.err;
        const size_t told = run.r.err.find(narration, world);
        ASSERT_NE(told, std::string::npos) << run.r.err;
        // The world went on after the narration, with nobody's click.
        EXPECT_NE(run.r.err.find("\ndialog: ", told), std::string::npos) << run.r.err;
        EXPECT_FALSE(run.traced(brann)) << run.r.err;
        EXPECT_FALSE(run.traced("choice:")) << run.r.err;
        EXPECT_EQ(run.r.err.find(e2e::utf8(u8"[決定|取消]"), world), std::string::npos) << run.r.err;
    }
}

TEST(NewGameRun, ARightClickOnTheSelectionMapLeadsBackToTheSecondScenario) {
    NewGameRun run;
    run.play(newGameTitle(1) + newGameScenario(0) + "300 click right 600 600\n" +
                 "420 click left 512 350\n480 move 334 321\n485 click left 334 321\n560 click left 512 404\n"
                 "600 dblclick 600 700\n660 click left 462 451\n",
             760);
    EXPECT_EQ(run.r.exitCode, 0) << run.r.err;
    const size_t selection = run.r.err.find("\nstage: 5\n");
    ASSERT_NE(selection, std::string::npos) << run.r.err;
    EXPECT_NE(run.r.err.find("\nstage: 4\n", selection), std::string::npos) << run.r.err;
    EXPECT_TRUE(run.traced(e2e::utf8(u8"scenariotext: 東の辺境\n"))) << run.r.err;
    EXPECT_TRUE(run.traced("\nstage: 1\n")) << run.r.err;
    EXPECT_NE(run.autoSave.find("\"@scenario\" = \"sc_marches\", 0\n"), std::string::npos) << run.autoSave;
}

TEST(NewGameRun, TheTitlesToolButtonOpensTheFunctionWindowInTheMiddle) {
    NewGameRun run;
    run.play(newGameTitle(4), 80, {75});
    EXPECT_EQ(run.r.exitCode, 0) << run.r.err;
    EXPECT_FALSE(run.traced("stage: 4")) << run.r.err;
    // The function window, 300 x 268 inside its frame, centred: its caption band and its buttons
    // differ from the title picture drawn without it.
    NewGameRun plain;
    plain.play("", 80, {75});
    const plat::Bitmap &with = run.shot(75), &without = plain.shot(75);
    int changed = 0;
    for (int y = 384 - 140; y < 384 + 140; ++y)
        for (int x = 512 - 150; x < 512 + 150; ++x)
            changed += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(changed, 280 * 300 / 2);
    EXPECT_EQ(with.pixel(100, 100), without.pixel(100, 100));
}

} // namespace
