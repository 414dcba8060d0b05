// A watched game whose script asks "gameover" at 1024 x 768, headless: answered with 決定 it shows
// "Game Over" across the screen until a click, fades to the title, and a new game from the title
// turns again from turn 0; answered with 取消 the game goes on.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Two allied powers; in an easy game the world event of the third turn asks once whether to end.
const std::string kGameOverRunWorld = R"(
power p_west {
 name = 西の国
 master = u_west
 flag = blue
 member = s_wa
}
power p_east {
 name = 東の国
 master = u_east
 flag = red
 member = s_ea
}
unit u_west {
 name = ウェス
}
unit u_east {
 name = イース
}
spot s_wa {
 name = 西の城
 x = 200
 y = 200
 image = castle
 member = u_west
}
spot s_ea {
 name = 東の町
 x = 700
 y = 200
 image = town
 member = u_east
}
event world {
 if (laid == 0) {
  set(laid, 1)
  pushTurn(start)
  addSpot(s_wa) addSpot(s_ea)
  addPower(p_west) addPower(p_east)
  set(@leg_p_eastp_west, 1000)
 }
 showSpot(s_wa) showSpot(s_ea)
 linkSpot(s_wa, s_ea)
 pushTurn(t)
 if (getMode() == 0) {
  if (t >= 3) {
   if (asked == 0) {
    set(asked, 1)
    select(gameover,ここで終わりますか？)
   }
  }
 }
}
)";

struct GameOverRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;
    plat::Bitmap shot(const std::string& name) {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << error;
        return picture;
    }
    size_t at(const std::string& utf8Line) const { return r.err.find(utf8Line); }
};

// The question is up by frame 35: 決定 at (462, 408), 取消 at (562, 408). The caption holds until a
// left click; the title's NORMAL button stands at (512, 531); the prologue closes with a click.
const std::string kGameOverRunAfter =
    "120 click left 512 600\n190 move 512 531\n200 click left 512 531\n290 click left 512 350\n";

TEST(GameOverRun, GameOverLeadsToTheTitleAndANewGameTurnsFromTurnZero) {
    GameOverRun run;
    run.dump = e2e::runWorldEvent(run.work, kGameOverRunWorld, "60 click left 462 408\n" + kGameOverRunAfter,
                                  500, run.r,
                                  {"--screenshot", "55:asked.png", "--screenshot", "100:over.png",
                                   "--screenshot", "180:title.png", "--screenshot", "495:again.png"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    const size_t asked = run.at(e2e::utf8(u8"dialog: ここで終わりますか？ [決定|取消]\n"));
    ASSERT_NE(asked, std::string::npos) << run.r.err;
    // The title, then a new game through the prologue, which does not ask again.
    const size_t title = run.r.err.find("stage: 0\n", asked);
    ASSERT_NE(title, std::string::npos) << run.r.err;
    const size_t prologue = run.r.err.find("stage: 4\n", title);
    ASSERT_NE(prologue, std::string::npos) << run.r.err;
    EXPECT_NE(run.r.err.find("stage: 1\n", prologue), std::string::npos) << run.r.err;
    EXPECT_EQ(run.r.err.find("dialog:", asked + 1), std::string::npos) << run.r.err;

    // The new game began at turn 0 with the variables of the old one gone, in normal mode, and
    // has turned since.
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[header]", "gameMode"), 1) << run.dump;
    EXPECT_NE(run.dump.find("  \"start\" = \"\", 1\n"), std::string::npos) << run.dump;
    EXPECT_EQ(run.dump.find("\"asked\""), std::string::npos) << run.dump;
    EXPECT_GE(e2e::dumpNumber(run.dump, "[turn]", "turn"), 1) << run.dump;
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "stopped"), 0) << run.dump;

    // "Game Over" across the middle at 0.4 of the height, where the question was; the world map
    // above it stays.
    const plat::Bitmap before = run.shot("asked.png");
    const plat::Bitmap over = run.shot("over.png");
    EXPECT_GT(e2e::litPixels(over, 380, 287, 650, 330), 1500);
    EXPECT_EQ(e2e::litPixels(over, 0, 287, 300, 330), 0);
    EXPECT_EQ(e2e::litPixels(over, 330, 340, 700, 440), 0) << "the question is gone";
    EXPECT_GT(e2e::litPixels(before, 330, 340, 700, 440), 10000) << "the question shows";
    EXPECT_GT(e2e::litPixels(over, 180, 160, 230, 230), 200) << "the west castle";
    // The title's five buttons, and the new game's world map with both spots.
    const plat::Bitmap titleShot = run.shot("title.png");
    EXPECT_GT(e2e::litPixels(titleShot, 431, 461, 593, 700), 20000);
    EXPECT_EQ(e2e::litPixels(titleShot, 0, 0, 1024, 300), 0);
    const plat::Bitmap again = run.shot("again.png");
    EXPECT_GT(e2e::litPixels(again, 180, 160, 230, 230), 200);
    EXPECT_GT(e2e::litPixels(again, 680, 160, 730, 230), 200);
}

TEST(GameOverRun, RefusedTheGameGoesOn) {
    GameOverRun run;
    run.dump = e2e::runWorldEvent(run.work, kGameOverRunWorld, "60 click left 562 408\n", 200, run.r,
                                  {"--screenshot", "100:on.png"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    ASSERT_NE(run.at(e2e::utf8(u8"dialog: ここで終わりますか？ [決定|取消]\n")), std::string::npos)
        << run.r.err;
    EXPECT_EQ(run.r.err.find("stage: 0\n"), std::string::npos) << run.r.err;
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[header]", "gameMode"), 0) << run.dump;
    EXPECT_GE(e2e::dumpNumber(run.dump, "[turn]", "turn"), 3) << run.dump;
    EXPECT_NE(run.dump.find("  \"asked\" = \"\", 1\n"), std::string::npos) << run.dump;
    EXPECT_EQ(e2e::litPixels(run.shot("on.png"), 380, 287, 650, 330), 0) << "no caption";
}

} // namespace
