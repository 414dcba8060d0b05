// The world-map information windows played by the mouse at 1024 x 768, headless, with the frame
// skins: the bundled scenario's selection map with its powers list, and a power's game continued
// from the title through the load window (two bad files marked, the automatic save loaded), a
// save into a row that a folder holds, the turn's end, the politics window at the next turn's
// start, its spot's politics units (one refused, one sent away, one hired from) and a save from
// the function window read back with the dump tool.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The north plays; its hall, off the map, holds a clerk who stays, a guard and a runner.
const char* const kInfoRunScript = R"(
context {
 politics = 評議の間, s_hall, d_hall, @, @, @, 軍資金, money, d_money
 info_hires = f_foot
}
detail {
 d_hall = 評議の間に詰める者たち。;
 d_money = 兵を雇うための軍資金。;
}
race f_folk {
 name = 平原の民
}
class f_foot {
 name = 歩兵
 image = soldier
 race = f_folk
 hp = 40
 attack = 10
 defense = 8
 speed = 5
 move = 60
 price = 50
}
power p_north {
 name = 北の国
 master = u_north
 flag = blue
 member = s_keep, s_mill
}
power p_south {
 name = 南の国
 master = u_south
 flag = red
 member = s_port
}
unit u_north {
 name = ノルド
 face = king.png
 class = f_foot
 race = f_folk
 talent = on
}
unit u_south {
 name = スード
 face = queen.png
 class = f_foot
 race = f_folk
 talent = on
}
spot s_keep {
 name = 北の城
 x = 200
 y = 200
 image = castle
 member = u_north
}
spot s_mill {
 name = 北の里
 x = 450
 y = 200
 image = town
}
spot s_port {
 name = 南の港
 x = 700
 y = 300
 image = town
 member = u_south
}
spot s_hall {
 name = 評議の間
 politics = on
 member = pu_clerk, pu_guard, pu_runner
}
unit pu_clerk {
 name = 書記
 class = f_foot
 race = f_folk
 politics = fix
}
unit pu_guard {
 name = 衛士
 class = f_foot
 race = f_folk
}
unit pu_runner {
 name = 使い走り
 class = f_foot
 race = f_folk
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_keep) addSpot(s_mill) addSpot(s_port) addSpot(s_hall)
  addPower(p_north) addPower(p_south)
  changePlayer(u_north)
  set(money, 1000)
  setud(mercenary, info_hires)
  save()
 }
 showSpot(s_keep) showSpot(s_mill) showSpot(s_port)
 linkSpot(s_keep, s_mill) linkSpot(s_mill, s_port)
}
)";

struct InfoRun {
    e2e::TempDir work;
    e2e::RunResult r;

    std::string folder() const { return work.path() + "/data/mine"; }
    bool traced(const char8_t* line) const { return r.err.find(e2e::utf8(line)) != std::string::npos; }
    size_t tracedAt(const char8_t* line, size_t from = 0) const { return r.err.find(e2e::utf8(line), from); }
    plat::Bitmap shot(const std::string& name) const {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << name << ": " << error;
        return picture;
    }
    // Runs the program from the title on the input with a screenshot at each listed frame.
    void play(const std::string& input, int frames, const std::vector<std::string>& shots) {
        work.write("input.txt", input);
        std::vector<std::string> args = {"--data",  "data",      "--seed",   "3",
                                         "--input", "input.txt", "--frames", std::to_string(frames)};
        for (const std::string& s : shots)
            args.insert(args.end(), {"--screenshot", s});
        args.insert(args.end(), {"s", "1024", "768"});
        r = e2e::runGame(work.path(), args);
    }
};

uint32_t infoRunRed(uint32_t p) {
    return p >> 16 & 0xFF;
}
uint32_t infoRunGreen(uint32_t p) {
    return p >> 8 & 0xFF;
}
uint32_t infoRunBlue(uint32_t p) {
    return p & 0xFF;
}

// Pixels of the box that the test accepts.
int infoRunCount(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, bool (*match)(uint32_t)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(shot.pixel(x, y));
    return n;
}

bool infoRunWhite(uint32_t p) {
    return infoRunRed(p) > 230 && infoRunGreen(p) > 230 && infoRunBlue(p) > 230;
}
bool infoRunYellow(uint32_t p) {
    return infoRunRed(p) > 200 && infoRunGreen(p) >= 180 && infoRunBlue(p) < 80;
}
// The soldiers' red coats in the unit window's grid.
bool infoRunCoat(uint32_t p) {
    return infoRunRed(p) > 130 && infoRunGreen(p) < 90 && infoRunBlue(p) < 90;
}
// The pale violet of a load row's notes.
bool infoRunViolet(uint32_t p) {
    return infoRunBlue(p) > 230 && infoRunRed(p) > 170 && infoRunRed(p) < 225 && infoRunGreen(p) > 170 &&
           infoRunGreen(p) < 225;
}
// The blue line that frames a row without a file.
bool infoRunRowFrame(uint32_t p) {
    return infoRunRed(p) < 40 && infoRunGreen(p) > 100 && infoRunGreen(p) < 160 && infoRunBlue(p) > 170;
}
bool infoRunFlagBlue(uint32_t p) {
    return infoRunBlue(p) > 150 && infoRunRed(p) * 2 < infoRunBlue(p);
}
bool infoRunFlagGreen(uint32_t p) {
    return infoRunGreen(p) > 120 && infoRunRed(p) * 3 < infoRunGreen(p) * 2 && infoRunBlue(p) * 3 < infoRunGreen(p) * 2;
}
bool infoRunFlagPurple(uint32_t p) {
    return infoRunRed(p) > 90 && infoRunBlue(p) > 90 && infoRunGreen(p) * 2 < infoRunRed(p);
}
bool infoRunCyan(uint32_t p) {
    return infoRunRed(p) < 60 && infoRunGreen(p) > 200 && infoRunBlue(p) > 200;
}
bool infoRunLit(uint32_t p) {
    return (p & 0xFFFFFF) != 0;
}

// Bytes that no save begins with, the same in every run.
std::string infoRunNoise(size_t length) {
    std::string bytes(length, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

TEST(InfoWindowsRun, TheBundledSelectionMapOpensWithThePowersList) {
    InfoRun run;
    e2e::copyBundledWithoutMaps(run.work);
    // NORMAL on the title, the prologue's text, the first scenario; the selection map's notice is
    // answered before the second screenshot.
    run.play("20 move 512 531\n30 click left 512 531\n120 click left 512 350\n180 move 334 273\n"
             "185 click left 334 273\n260 move 512 404\n265 click left 512 404\n",
             320, {"250:select.png", "310:list.png"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    const size_t selection = run.tracedAt(u8"stage: 5\n");
    ASSERT_NE(selection, std::string::npos) << run.r.err;
    // The list opens with the selection map, its three powers sorted by the first column, ties in
    // reverse id order.
    EXPECT_NE(run.tracedAt(u8"powerinfo: p_verdance p_hollow p_ardent\n", selection), std::string::npos) << run.r.err;
    for (const char* name : {"select.png", "list.png"}) {
        const plat::Bitmap shot = run.shot(name);
        // The rows' flags in that order: the forest's green, the duchy's purple, the kingdom's blue.
        EXPECT_GT(infoRunCount(shot, 250, 252, 276, 270, infoRunFlagGreen), 40) << name;
        EXPECT_GT(infoRunCount(shot, 250, 276, 276, 294, infoRunFlagPurple), 40) << name;
        EXPECT_GT(infoRunCount(shot, 250, 300, 276, 318, infoRunFlagBlue), 40) << name;
        EXPECT_EQ(infoRunCount(shot, 250, 252, 276, 270, infoRunFlagBlue), 0) << name;
        // The column heads in yellow along the top of the window.
        EXPECT_GT(infoRunCount(shot, 250, 204, 770, 228, infoRunYellow), 100) << name;
    }
    // The notice is gone and the list stays: the money of the kingdom's row is still written.
    const plat::Bitmap list = run.shot("list.png");
    EXPECT_GT(infoRunCount(list, 600, 296, 650, 318, infoRunWhite), 20);
}

TEST(InfoWindowsRun, APowersGameGoesOnFromTheLoadWindowThroughPoliticsToASave) {
    InfoRun run;
    e2e::RunResult prep;
    e2e::runWorldEvent(run.work, kInfoRunScript, "", 20, prep, {"--new-game", "1"});
    ASSERT_EQ(prep.exitCode, 0) << prep.err;
    const std::string fixture = e2e::readFile(run.folder() + "/auto.sav");
    ASSERT_FALSE(fixture.empty()) << prep.err;
    EXPECT_EQ(e2e::dumpNumber(e2e::runSavedump(run.work.path(), {run.folder() + "/auto.sav"}).out, "[turn]", "turn"),
              0);
    run.work.write("data/mine/save1.sav", infoRunNoise(3000));
    run.work.write("data/mine/save2.sav", fixture.substr(0, fixture.size() / 2));
    fs::create_directory(run.folder() + "/save6.sav");

    // Title: 続き; the load window's rows 1 and 2 (both bad), then row 0. Turn 1: the main menu's 保存,
    // row 6 (the folder), its notice's 確認, the save window's close box; the turn window and 決定.
    // Turn 2: the politics window's spot; in the unit window a right click on the clerk, its notice,
    // a right click on the guard and 決定, a left click on the runner, the formation and hiring
    // windows closed; a right click on the map, the function window's セーブ, row 5.
    run.play("20 move 512 631\n30 click left 512 631\n"
             "60 move 505 301\n65 click left 505 301\n80 move 505 337\n85 click left 505 337\n"
             "90 move 505 230\n100 move 505 265\n105 click left 505 265\n"
             "200 move 910 720\n205 click left 910 720\n240 move 505 481\n245 click left 505 481\n"
             "280 move 512 404\n285 click left 512 404\n300 move 711 227\n305 click left 711 227\n"
             "330 move 960 16\n335 click left 960 16\n380 move 462 408\n385 click left 462 408\n"
             "600 move 502 583\n605 click left 502 583\n"
             "660 move 360 268\n665 click right 360 268\n720 move 512 404\n725 click left 512 404\n"
             "760 move 400 268\n765 click right 400 268\n810 move 462 408\n815 click left 462 408\n"
             "860 move 400 268\n865 click left 400 268\n"
             "920 move 496 156\n925 click left 496 156\n940 move 808 156\n945 click left 808 156\n"
             "980 click right 150 500\n1040 move 790 635\n1045 click left 790 635\n"
             "1080 move 505 445\n1085 click left 505 445\n",
             1130,
             {"50:load.png", "95:bad.png", "190:turn1.png", "260:failed.png", "590:politics.png", "650:units.png",
              "700:fixed.png", "790:ask.png", "850:erased.png", "910:hire.png", "1030:tool.png", "1075:save.png",
              "1120:saved.png"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;

    // The bad files are marked and the title stays until the automatic save loads.
    const size_t badRandom = run.tracedAt(u8"load: save1.sav このデータは不正です\n");
    const size_t badShort = run.tracedAt(u8"load: save2.sav このデータは不正です\n");
    const size_t loaded = run.tracedAt(u8"load: auto.sav\n");
    ASSERT_NE(loaded, std::string::npos) << run.r.err;
    EXPECT_LT(badRandom, loaded) << run.r.err;
    EXPECT_LT(badShort, loaded) << run.r.err;
    EXPECT_EQ(run.r.err.find("stage: 1\n"), run.r.err.find("stage: 1\n", loaded)) << run.r.err;
    const plat::Bitmap load = run.shot("load.png");
    const plat::Bitmap bad = run.shot("bad.png");
    // Row 0 in yellow, rows 1 and 2 summed up before the clicks and marked after them, without the
    // frame of row 3, which has no file.
    EXPECT_GT(infoRunCount(load, 316, 254, 694, 276, infoRunYellow), 50);
    EXPECT_EQ(infoRunCount(load, 316, 290, 694, 348, infoRunViolet), 0);
    EXPECT_GT(infoRunCount(bad, 316, 290, 694, 312, infoRunViolet), 20);
    EXPECT_GT(infoRunCount(bad, 316, 326, 694, 348, infoRunViolet), 20);
    EXPECT_EQ(infoRunCount(bad, 310, 286, 700, 352, infoRunRowFrame), 0);
    EXPECT_GT(infoRunCount(bad, 310, 358, 700, 388, infoRunRowFrame), 700);

    // Turn 1 with the main menu; the folder in row 6 refuses the save and nothing is written.
    EXPECT_GT(infoRunCount(run.shot("turn1.png"), 896, 0, 1024, 32, infoRunWhite), 30);
    const size_t failed = run.tracedAt(u8"save: save6.sav failed\n", loaded);
    ASSERT_NE(failed, std::string::npos) << run.r.err;
    EXPECT_NE(run.tracedAt(u8"dialog: セーブに失敗しました\\nファイル名：save6.sav\\n理由：Is a directory [確認]\n", failed), std::string::npos) << run.r.err;
    EXPECT_LT(failed, run.tracedAt(u8"dialog: プレイヤーのターンを終了します [決定|取消]\n")) << run.r.err;
    EXPECT_GT(infoRunCount(run.shot("failed.png"), 340, 330, 690, 440, infoRunLit), 30000);

    // The next turn opens the politics window beside where the menu stands: the power's flag, its
    // caption, the spot's button and the money line.
    const size_t politics = run.tracedAt(u8"politics: politics: 評議の間 軍資金\n");
    ASSERT_NE(politics, std::string::npos) << run.r.err;
    const plat::Bitmap side = run.shot("politics.png");
    EXPECT_GT(infoRunCount(side, 410, 534, 442, 560, infoRunFlagBlue), 100);
    EXPECT_GT(infoRunCount(side, 444, 536, 540, 558, infoRunCyan), 20);
    EXPECT_GT(infoRunCount(side, 416, 620, 600, 642, infoRunYellow), 10);

    // The hall's units; the clerk cannot be sent away, the guard can; the runner hires.
    const size_t units = run.tracedAt(u8"poli: s_hall: pu_clerk pu_guard pu_runner\n", politics);
    ASSERT_NE(units, std::string::npos) << run.r.err;
    const size_t refused = run.tracedAt(u8"dialog: この内政ユニットは削除できません [確認]\n", units);
    const size_t asked = run.tracedAt(u8"dialog: この内政ユニットを削除しますか？ [決定|取消]\n", units);
    const size_t erased = run.tracedAt(u8"poli: s_hall: pu_clerk pu_runner\n", units);
    const size_t hiring = run.tracedAt(u8"merce: 使い走りの雇用 1\n", units);
    EXPECT_LT(refused, asked) << run.r.err;
    EXPECT_LT(asked, erased) << run.r.err;
    EXPECT_LT(erased, hiring) << run.r.err;
    ASSERT_NE(hiring, std::string::npos) << run.r.err;
    // Three pictures in the grid's first row, then two.
    const plat::Bitmap before = run.shot("units.png");
    const plat::Bitmap after = run.shot("erased.png");
    for (int cell = 0; cell < 3; ++cell)
        EXPECT_GT(infoRunCount(before, 344 + 40 * cell, 252, 376 + 40 * cell, 288, infoRunCoat), 20) << cell;
    EXPECT_GT(infoRunCount(after, 384, 252, 416, 288, infoRunCoat), 20);
    EXPECT_EQ(infoRunCount(after, 424, 252, 456, 288, infoRunCoat), 0);

    // The function window's セーブ writes row 5, read back without the guard.
    const size_t saved = run.tracedAt(u8"save: save5.sav\n", hiring);
    ASSERT_NE(saved, std::string::npos) << run.r.err;
    EXPECT_NE(run.tracedAt(u8"save row: 5 [NRML]", saved), std::string::npos) << run.r.err;
    const e2e::RunResult dumped = e2e::runSavedump(run.work.path(), {run.folder() + "/save5.sav"});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(dumped.out, "s_hall"), "members"),
              "[\"pu_clerk\", \"pu_runner\"]")
        << dumped.out;
    EXPECT_EQ(e2e::dumpNumber(dumped.out, "[turn]", "turn"), 1);
    // Nothing else was written: the folder is still a folder and the bad files are as they were.
    EXPECT_TRUE(fs::is_directory(run.folder() + "/save6.sav"));
    EXPECT_EQ(e2e::readFile(run.folder() + "/save1.sav"), infoRunNoise(3000));
    EXPECT_EQ(e2e::readFile(run.folder() + "/save2.sav"), fixture.substr(0, fixture.size() / 2));
    for (int n = 3; n <= 30; ++n) {
        if (n != 5 && n != 6) {
            EXPECT_FALSE(fs::exists(run.folder() + "/save" + std::to_string(n) + ".sav")) << n;
        }
    }
}

} // namespace
