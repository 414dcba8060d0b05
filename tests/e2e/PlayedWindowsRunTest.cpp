// The bundled scenario played from its title at 1024 x 768, headless, by the mouse, for the world-map
// windows: a title button clicked without a move before, a member of a talent's troop dragged onto an
// empty row of 編成 and kept by the window and the save, a second click on a closing status window's
// close box that reaches nothing under it, and a watched game that shows no power's main menu.
#include "e2e/RunGame.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The title's easy button clicked at once (the pointer arrives with the click); the prologue's text;
// the first scenario; the selection notice's 確認; Bellmoor's flag and the power window's button;
// 決定. Then the story as the title battle run answers it, and 編成 on the main menu of the first
// phase.
std::string playedWindowsOpening() {
    return "30 click left 512 481\n120 click left 512 350\n180 move 334 273\n"
           "185 click left 334 273\n260 click left 512 404\n280 move 120 340\n"
           "300 click left 120 340\n340 move 600 541\n345 click left 600 541\n"
           "400 click left 462 451\n440 click left 512 650\n480 click left 512 650\n520 click left 512 650\n"
           "560 click left 512 650\n600 click left 512 650\n700 click left 512 360\n760 move 512 262\n"
           "765 click left 512 262\n820 click left 512 650\n860 click left 512 650\n920 move 462 408\n"
           "925 click left 462 408\n1000 move 512 438\n1005 click left 512 438\n"
           "1240 move 730 720\n1245 click left 730 720\n";
}

struct PlayedRun : e2e::BundledRun {
    e2e::TempDir work;

    void play(const std::string& input, int frames, const std::vector<int>& shotFrames, bool maps = true) {
        static_cast<e2e::BundledRun&>(*this) =
            e2e::playBundled(work, input, frames, {.shots = shotFrames, .maps = maps, .seed = 1});
    }
    std::string dump(const std::string& file) const {
        return e2e::runSavedump(work.path(), {data + "/a_default/" + file}).out;
    }
};

// Pixels of the box whose red, green and blue add up to more than the limit.
int playedBright(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, int limit = 360) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            n += static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) > limit;
        }
    return n;
}

// Yellow text pixels of the box: the main menu's "所持金" line is written in yellow.
int playedYellow(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            n += (p >> 16 & 0xFF) > 220 && (p >> 8 & 0xFF) > 220 && (p & 0xFF) < 80;
        }
    return n;
}

// 編成 shows Vald's troop (Sera, two pikemen) alone: Wren serves the forest realm, not the king. Sera,
// a soldier of the talent and no actor herself, is dragged with the right button onto the empty second
// row: she leads a troop of her own, the window lists it, and the save of the save window's first row
// keeps her as its leader.
TEST(PlayedWindowsRun, AMemberDraggedOntoAnEmptyRowLeadsATroopThatTheWindowAndTheSaveKeep) {
    PlayedRun run;
    run.play(playedWindowsOpening() +
                 "1300 move 175 210\n1310 down right 175 210\n1314 move 160 260\n1318 move 140 320\n"
                 "1322 move 128 286\n1326 up right 128 286\n1340 move 300 450\n"
                 "1400 click left 910 720\n1460 click left 505 301\n",
             1480, {1290, 1390});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    const std::string& err = run.r.err;
    const size_t one = err.find(e2e::utf8(u8"chara: プレイヤーの部隊　　1/4\n"));
    ASSERT_NE(one, std::string::npos) << err;
    EXPECT_NE(err.find(e2e::utf8(u8"chara: プレイヤーの部隊　　2/4\n"), one), std::string::npos) << err;
    EXPECT_NE(err.find("save: save1.sav\n"), std::string::npos) << err;

    // Sera's picture and her "lv 5" leave the first row for the second, which stood empty.
    const plat::Bitmap &before = run.shot(1290), &after = run.shot(1390);
    const int seraBefore = playedBright(before, 152, 190, 200, 262);
    EXPECT_GT(seraBefore, 60);
    EXPECT_EQ(playedBright(before, 104, 262, 152, 334), 0);
    EXPECT_GT(playedBright(after, 104, 262, 152, 334), 60);
    // The third row stays empty.
    EXPECT_EQ(playedBright(after, 104, 334, 152, 406), 0);

    const std::string dump = run.dump("save1.sav");
    const std::vector<std::string> sera = e2e::dumpRecord(dump, "u_sera");
    ASSERT_FALSE(sera.empty()) << dump;
    EXPECT_EQ(e2e::dumpRecordField(sera, "isLeader"), "1");
    EXPECT_EQ(e2e::dumpRecordField(sera, "isActor"), "1");
    EXPECT_EQ(e2e::dumpRecordField(sera, "troopMembers"), "[]");
    EXPECT_EQ(e2e::dumpRecordField(sera, "sortPriority"), "1");
    const std::vector<std::string> vald = e2e::dumpRecord(dump, "u_vald");
    EXPECT_EQ(e2e::dumpRecordField(vald, "troopMembers"), "[\"c_pikeman\", \"c_pikeman+1\"]");
    EXPECT_EQ(e2e::dumpRecordField(vald, "sortPriority"), "0");
}

// Vald's status window stands at the top right over the turn window. Its close box is clicked, and
// clicked again while the window shrinks away: the second click falls on the closing window and asks
// nothing. Later a click on the turn window itself asks to end the turn.
TEST(PlayedWindowsRun, AClickOnAClosingWindowReachesNoWindowUnderIt) {
    PlayedRun run;
    run.play(playedWindowsOpening() +
                 "1300 move 128 210\n1305 click left 128 210\n1355 move 1008 14\n1360 click left 1008 14\n"
                 "1362 click left 1008 14\n1364 click left 1008 14\n1420 move 960 20\n1425 click left 960 20\n",
             1440, {1340, 1361, 1410});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    const std::string& err = run.r.err;
    const std::string question = e2e::utf8(u8"dialog: プレイヤーのターンを終了します [決定|取消]\n");
    EXPECT_EQ(e2e::count(err, question), 1u) << err;
    // The status window covered the turn window's corner; once closed, "turn 1" shows there.
    EXPECT_EQ(playedBright(run.shot(1340), 920, 4, 1000, 28, 600), 0);
    EXPECT_GT(playedBright(run.shot(1410), 920, 4, 1000, 28, 600), 20);
}

// A watched game of the bundled scenario, its battles fought without maps so that the world map
// comes back at once: no power is played, so no main menu stands at the bottom right, neither at the
// start nor after a battle.
TEST(PlayedWindowsRun, AWatchedGameShowsNoMainMenu) {
    PlayedRun run;
    run.play("20 move 512 481\n30 click left 512 481\n120 click left 512 350\n180 move 334 273\n"
             "185 click left 334 273\n260 click left 512 404\n300 dblclick 600 600\n360 click left 462 451\n",
             1600, {700, 1000, 1300, 1590}, false);
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    EXPECT_GE(e2e::count(run.r.err, "stage: 1\n"), 2u) << run.r.err;
    for (int frame : {700, 1000, 1300, 1590}) {
        SCOPED_TRACE(frame);
        // The menu's money line: 8 pixels from the right and bottom edges, 360 x 136, the line 48..96.
        EXPECT_EQ(playedYellow(run.shot(frame), 656, 672, 1016, 720), 0);
    }
}

// HARD, the duchy played (seed 4: the persons phase and the forest realm's phase come before the
// duchy's in the first turn), the opening's pages clicked through. While the forest realm takes its
// phase the main menu shows the duchy's 2500 as in the duchy's own phase, not the 0 and the front
// it was opened with before the world's scripts set them.
TEST(PlayedWindowsRun, TheMainMenuShowsThePurseWhileTheComputerPowersTakeTheirPhases) {
    e2e::InputScript in;
    in.hardDuchy();
    for (int frame = 460; frame < 600; frame += 40) {
        in.at(frame, "click left 512 650");
        in.at(frame + 20, "click left 512 360");
    }
    e2e::TempDir work;
    const e2e::BundledRun run = e2e::playBundled(work, in.text(), 700, {.shots = {550, 690}, .seed = 4});
    const std::string& err = run.r.err;
    ASSERT_EQ(run.r.exitCode, 0) << err;
    const size_t forest = err.find(e2e::utf8(u8"dialog: ヴェルダンス森国の\\nシルウェン（射手）が"));
    const size_t turn = err.find("politics: ");
    ASSERT_NE(forest, std::string::npos) << err;
    ASSERT_NE(turn, std::string::npos) << err;
    ASSERT_LT(forest, turn) << err;
    const int during = playedYellow(run.shot(550), 656, 672, 1016, 720);
    EXPECT_GT(during, 200);
    EXPECT_EQ(during, playedYellow(run.shot(690), 656, 672, 1016, 720));
}

// The title's buttons act on a press only once the pointer has rested on them; a script's click
// brings the pointer there a frame before, as a hand does.
TEST(PlayedWindowsRun, AClickOnATitleButtonWithoutAMoveBeforeActs) {
    PlayedRun run;
    run.play("30 click left 512 681\n", 90, {80});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    // The title's TOOL button opens the function window in the middle of the screen.
    EXPECT_GT(playedYellow(run.shot(80), 362, 250, 662, 520), 20);
}

} // namespace
