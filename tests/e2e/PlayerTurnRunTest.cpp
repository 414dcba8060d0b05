// The player's world turn at 1024 x 768, headless, in a small scenario beside the bundled one:
// the played power saves at the start of each of its turns and ends its phase through a click on
// the turn window, followed by the salary notice alone; a watched game names the watched person
// under the turn; a person played alone is told that it governs its spot and what its rank allows.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// West holds a castle and a fort with a clerk and a knight, east a town; in a row.
const std::string kPlayerTurnRunWorld = R"(
power p_west {
 name = 西の国
 master = u_west
 member = s_wa, s_wb
}
power p_east {
 name = 東の国
 master = u_east
 member = s_ea
}
unit u_west {
 name = ウェス
}
unit u_east {
 name = イース
}
unit u_clerk {
 name = 書記
 talent = on
 cost = 5
}
unit u_knight {
 name = 騎士
 talent = on
 loyal = u_west
}
spot s_wa {
 name = 西の城
 x = 200
 y = 200
 member = u_west, u_clerk
}
spot s_wb {
 name = 西の砦
 x = 450
 y = 200
 member = u_knight
}
spot s_ea {
 name = 東の町
 x = 700
 y = 200
 member = u_east
}
)";

std::string playerTurnRunScript(const std::string& opening) {
    return kPlayerTurnRunWorld + R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wa) addSpot(s_wb) addSpot(s_ea)
  addPower(p_west) addPower(p_east)
  )" + opening +
           R"(
 }
 showSpot(s_wa) showSpot(s_wb) showSpot(s_ea)
 linkSpot(s_wa, s_wb) linkSpot(s_wb, s_ea)
}
)";
}

int playerTurnRunLit(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return n;
}

struct PlayerTurnRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;
    void play(const std::string& opening, const std::string& input, int frames,
              const std::vector<std::string>& extra = {}) {
        dump = e2e::runWorldEvent(work, playerTurnRunScript(opening), input, frames, r, extra);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    plat::Bitmap shot(const std::string& name) {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << error;
        return picture;
    }
    size_t count(const char8_t* line) const { return e2e::count(r.err, e2e::utf8(line)); }
};

// The turn window at the top right; the question's 決定.
const std::string kTurnWindowClick = "100 move 960 16\n105 click left 960 16\n";
const std::string kConfirmClick = "150 move 462 408\n155 click left 462 408\n";

TEST(PlayerTurnRun, TheMainMenuOpenAtTheFirstPhaseHoldsNothingBack) {
    // The world map opened the main menu before the first phase came: the turn start runs all the
    // same and saves once, in the power's phase of the first turn.
    PlayerTurnRun run;
    run.play("changePlayer(u_west)", "", 300, {"--screenshot", "90:turn1.png"});
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "turn"), 0) << run.dump;
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "phase"), 2) << run.dump;
    EXPECT_EQ(run.count(u8"dialog: プレイヤーのターンを終了します"), 0u) << run.r.err;
    // "turn 1" in white at the top right corner, nothing under it.
    const plat::Bitmap shot = run.shot("turn1.png");
    EXPECT_GT(playerTurnRunLit(shot, 896, 0, 1024, 32), 30);
    EXPECT_EQ(playerTurnRunLit(shot, 896, 34, 1024, 64), 0);
}

TEST(PlayerTurnRun, TheTurnWindowsClickEndsThePhaseWithTheSalaryNoticeAlone) {
    const struct {
        const char* note;
        std::string input;
        size_t questions;
        int64_t turn; // of the last save
    } cases[] = {
        {"confirmed", kTurnWindowClick + kConfirmClick, 1, 1},
        // The first turn's start saved; nothing after it.
        {"cancelled", kTurnWindowClick + "150 move 562 408\n155 click left 562 408\n", 1, 0},
        {"a second click while the question shows asks nothing more",
         kTurnWindowClick + "130 click left 960 16\n" + kConfirmClick, 1, 1},
    };
    for (const auto& c : cases) {
        PlayerTurnRun run;
        run.play("changePlayer(u_west)", c.input, 700, {"--screenshot", "690:turn2.png"});
        EXPECT_EQ(run.count(u8"dialog: プレイヤーのターンを終了します [決定|取消]\n"), c.questions)
            << c.note << "\n"
            << run.r.err;
        const bool ended = c.turn == 1;
        EXPECT_EQ(run.count(u8"dialog: 各人材に合計5の維持費を支払いました [確認]\n"), ended ? 1u : 0u)
            << c.note << "\n"
            << run.r.err;
        EXPECT_EQ(run.count(u8"未満の未行動の兵士たちが訓練され"), 0u) << c.note;
        EXPECT_EQ(run.count(u8"を国庫に納めました"), 0u) << c.note;
        // The next turn's start saved again, with the clerk paid.
        EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "turn"), c.turn) << c.note << "\n" << run.dump;
        if (!ended)
            continue;
        EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "phase"), 2) << c.note;
        EXPECT_EQ(e2e::dumpNumber(run.dump, "\"p_west\"\n", "money"), -5) << c.note << "\n" << run.dump;
        // "turn 2" once the next turn began.
        EXPECT_GT(playerTurnRunLit(run.shot("turn2.png"), 896, 0, 1024, 32), 30) << c.note;
    }
}

TEST(PlayerTurnRun, EveryWayBackToTheWorldMapBringsBackTheTurnWindowAndItsQuestion) {
    // The main menu's 出撃 and 保存, the function window's ロード, the load window's first slot.
    const std::string sortie = "60 move 670 718\n65 click left 670 718\n";
    const std::string saveAndLoad = "60 move 910 718\n65 click left 910 718\n120 move 505 301\n"
                                    "125 click left 505 301\n200 move 711 226\n205 click left 711 226\n"
                                    "250 move 300 650\n255 click right 300 650\n300 move 925 635\n"
                                    "305 click left 925 635\n360 move 505 301\n365 click left 505 301\n";
    const std::string endTurn = "500 move 960 16\n505 click left 960 16\n550 move 462 408\n555 click left 462 408\n";
    const struct {
        const char* note;
        std::string input;
        const char8_t* wayBack;
    } cases[] = {
        // Without battle maps the battle stage is empty and fades back at once.
        {"the fade from an empty battle stage", sortie + endTurn, u8"stage: 2\nstage: 1\n"},
        {"a load in the middle of the turn", saveAndLoad + endTurn, u8"load: save1.sav\nstage: 1\n"},
    };
    for (const auto& c : cases) {
        PlayerTurnRun run;
        run.play("changePlayer(u_west)", c.input, 900, {"--screenshot", "490:back.png"});
        EXPECT_EQ(run.count(c.wayBack), 1u) << c.note << "\n" << run.r.err;
        // "turn 1" stands at the top right again, the power's two spots are ringed and the main
        // menu is open at the bottom right.
        const plat::Bitmap shot = run.shot("back.png");
        EXPECT_GT(playerTurnRunLit(shot, 896, 0, 1024, 32), 30) << c.note;
        const auto drawn = [&shot](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    n += (shot.pixel(x, y) & 0xFFFFFF) != 0;
            return n;
        };
        // Above each spot's name and route: the rings of the west, nothing at the east's town.
        EXPECT_GT(drawn(140, 130, 260, 190), 200) << c.note;
        EXPECT_GT(drawn(390, 130, 510, 190), 200) << c.note;
        EXPECT_EQ(drawn(640, 130, 760, 190), 0) << c.note;
        EXPECT_GT(drawn(640, 610, 1000, 700), 360 * 90 / 2) << c.note;
        // Its click asks, and 決定 ends the phase: the next turn's salaries are paid.
        EXPECT_EQ(run.count(u8"dialog: プレイヤーのターンを終了します [決定|取消]\n"), 1u) << c.note << "\n"
                                                                                        << run.r.err;
        EXPECT_EQ(run.count(u8"dialog: 各人材に合計5の維持費を支払いました [確認]\n"), 1u) << c.note;
        EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "turn"), 1) << c.note << "\n" << run.dump;
    }
}

TEST(PlayerTurnRun, AWatchedGameNamesTheWatchedPersonUnderTheTurn) {
    PlayerTurnRun run;
    run.play("setud(@hero, u_east)", "", 40, {"--screenshot", "30:watch.png"});
    const plat::Bitmap shot = run.shot("watch.png");
    EXPECT_GT(playerTurnRunLit(shot, 896, 0, 1024, 32), 30);
    EXPECT_GT(playerTurnRunLit(shot, 896, 32, 1024, 64), 20);
}

TEST(PlayerTurnRun, APersonPlayedAloneIsToldItGovernsAndWhatItsRankAllows) {
    PlayerTurnRun run;
    run.play("changePlayer(u_knight)", "", 300, {"--screenshot", "100:person.png"});
    EXPECT_EQ(run.count(u8"dialog: この領地の太守に任じられました\\n独自の出陣と部隊移動が可能です [確認]\n"),
              1u)
        << run.r.err;
    EXPECT_EQ(run.count(u8"dialog: "
                        u8"「宿将」身分ですので\\n領内の移動と陪臣の雇用が可能です。\\n所属勢力の部隊移動が可"
                        u8"能です。 [確認]\n"),
              1u)
        << run.r.err;
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "turn"), 0) << run.dump;
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "phase"), 0) << run.dump;
    // The turn window and the notice in the middle of the screen.
    const plat::Bitmap shot = run.shot("person.png");
    EXPECT_GT(playerTurnRunLit(shot, 896, 0, 1024, 32), 30);
}

} // namespace
