// The battle windows of a battle the player commands at 800 x 600, headless, photographed after each
// step: the corps strip frames the troops that left and right clicks select, the troop command
// window frames 手動, 密集 and 横隊 and crosses a blocked skill, the minimap closes and opens by the
// strip's first button, shows the dots and the yellow view frame, moves the view by a drag and marches
// the selection by a right click; while paused the slider at 50 % selects the units the enemy has hurt,
// whose life bars changed, and a unit under the pointer slides in its status window; a group stored in
// one battle is recalled in the next of the same run, and 退却 with 決定 sends the troop away.
#include "battle/GrassMap.h"
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

// Two troops of the player (アイデ's and スカウト's, three pikemen each) against two troops of strong
// brutes that come for them. The first battle lasts `firstLimit` ticks, every later one 500.
std::string windowsRunScript(int firstLimit) {
    return R"(field grass {
 image = grass
 color = 60, 140, 60
}
skill bw_thrust {
 name = 突き
 func = sword
 str = attack*100
 range = 32
}
class bw_pike {
 image = soldier
 hp = 200
 attack = 10
 defense = 10
 speed = 6
 dext = 10
 move = 200
 skill = bw_thrust
}
unit bw_band {
 class = bw_pike
 member = bw_pike, bw_pike
}
class bw_brute {
 image = soldier
 hp = 200
 attack = 90
 defense = 10
 speed = 10
 dext = 40
 move = 300
 skill = bw_thrust
}
unit bw_brutes {
 class = bw_brute
 member = bw_brute, bw_brute
}
power p_home {
 name = 北の国
 master = u_home
 flag = blue
 member = s_home
}
power p_foe {
 name = 南の国
 master = u_foe
 flag = red
 member = s_foe
}
unit u_home {
 name = ホーム
 image = knight
}
unit u_aide {
 name = アイデ
 class = bw_pike
 actor = on
 member = bw_pike, bw_pike
}
unit u_scout {
 name = スカウト
 class = bw_pike
 actor = on
 member = bw_pike, bw_pike
}
unit u_foe {
 name = フォー
 image = knight
}
spot s_home {
 name = 北の城
 x = 200
 y = 200
 image = castle
 member = u_home, u_aide, u_scout
}
spot s_foe {
 name = 南の城
 x = 600
 y = 400
 image = castle
 member = u_foe
}
context {
 bw_own = bw_band
 bw_foes = bw_brutes
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_home) addSpot(s_foe)
  addPower(p_home) addPower(p_foe)
  changePlayer(u_home)
  setGameClear()
  set(battle_limit, )" +
           std::to_string(firstLimit) + R"()
  setud(atk_power, p_home)
  setud(def_power, p_foe)
  setud(atk_army, bw_own)
  set(atk_min, 0)
  set(atk_max, 0)
  setud(def_army, bw_foes)
  set(def_min, 2)
  set(def_max, 2)
 }
 if (fought == 1) {
  set(battle_limit, 500)
 }
 showSpot(s_home) showSpot(s_foe)
}
event fight {
 set(fought, 1)
 battleEvent(fight_end)
}
event fight_end {
 if (isTimeOver()) {
  endBattle(2)
 }
}
)";
}

// 出撃 is the menu's first button at 800 x 600; the click at 150 ends the opening caption.
const std::string kWindowsRunEnter = "40 click left 446 551\n150 click left 400 300\n";

// Where the windows sit at 800 x 600 with the bundled skins (16-pixel tiled frames): the strip's
// content starts at (16, 544), the troop window's header at (20, 296) and its skill cells at
// (32, 364), the life window's bars at (688, 16), the minimap at (524, 462).
struct WindowsRunBox {
    int x0, y0, x1, y1;
};
// Corps button k (3 and up) on the screen.
WindowsRunBox windowsRunCorpsButton(int k) {
    const int left = 16 + 76 + 36 * (k - 3);
    return {left, 548, left + 32, 580};
}
// The life bar of member k of row r.
WindowsRunBox windowsRunBar(int row, int k) {
    return {688 + 12 * k, 16 + 24 * row, 700 + 12 * k, 40 + 24 * row};
}
const WindowsRunBox kWindowsRunAuto{24, 298, 64, 322};
const WindowsRunBox kWindowsRunManual{68, 298, 108, 322};
const WindowsRunBox kWindowsRunRow{160, 298, 200, 322};
const WindowsRunBox kWindowsRunDense{204, 298, 244, 322};
const WindowsRunBox kWindowsRunSquare{244, 326, 284, 350};
const WindowsRunBox kWindowsRunLine{288, 326, 328, 350};
const WindowsRunBox kWindowsRunSkill{32, 364, 64, 396};
const WindowsRunBox kWindowsRunMiniMap{524, 462, 800, 600};
// The part of the field that no window covers before the pause.
const WindowsRunBox kWindowsRunField{360, 80, 800, 400};

struct WindowsRun {
    e2e::TempDir work;
    e2e::RunResult r;

    // As the other runs of a world event, at 800 x 600.
    void play(int firstLimit, const std::string& input, int frames, const std::vector<int>& shots) {
        work.write("data/mine/stage/Test1.map", battletest::grassMapBytes(24));
        work.write("data/debug_paper.txt", "mine\n");
        work.write("data/mine/script/events.dat", windowsRunScript(firstLimit));
        work.write("input.txt", kWindowsRunEnter + input);
        std::filesystem::create_directory_symlink(std::filesystem::path(MARCHLANDS_DATA_DIR) / "a_default",
                                                  std::filesystem::path(work.path()) / "data" / "a_default");
        std::filesystem::copy(std::filesystem::path(MARCHLANDS_DATA_DIR) / "a_system",
                              std::filesystem::path(work.path()) / "data" / "a_system",
                              std::filesystem::copy_options::recursive);
        std::vector<std::string> args = {"--data",    "data",  "--seed",    "3",
                                         "--new-game", "0",    "--input",   "input.txt",
                                         "--frames",  std::to_string(frames)};
        for (const int frame : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(frame) + ":" + std::to_string(frame) + ".png");
        }
        args.insert(args.end(), {"s", "800", "600"});
        r = e2e::runGame(work.path(), args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    plat::Bitmap shot(int frame) const {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + std::to_string(frame) + ".png", picture, error))
            << error;
        EXPECT_EQ(picture.width(), 800);
        return picture;
    }
    size_t traced(const std::string& utf8Line) const { return r.err.find(utf8Line); }
};

int windowsRunR(uint32_t p) {
    return int(p >> 16 & 0xFF);
}
int windowsRunG(uint32_t p) {
    return int(p >> 8 & 0xFF);
}
int windowsRunB(uint32_t p) {
    return int(p & 0xFF);
}

using WindowsRunMatch = bool (*)(uint32_t);

bool windowsRunFrameBlue(uint32_t p) {
    return windowsRunR(p) < 40 && windowsRunG(p) < 40 && windowsRunB(p) > 170 && windowsRunB(p) < 230;
}
bool windowsRunCyan(uint32_t p) {
    return windowsRunR(p) < 60 && windowsRunG(p) > 200 && windowsRunB(p) > 200;
}
bool windowsRunYellow(uint32_t p) {
    return windowsRunR(p) > 200 && windowsRunG(p) > 200 && windowsRunB(p) < 60;
}
bool windowsRunYellowGreen(uint32_t p) {
    return windowsRunR(p) > 100 && windowsRunR(p) < 160 && windowsRunG(p) > 200 && windowsRunB(p) < 60;
}
bool windowsRunGreen(uint32_t p) {
    return windowsRunR(p) < 60 && windowsRunG(p) > 200 && windowsRunB(p) < 60;
}
bool windowsRunMagenta(uint32_t p) {
    return windowsRunR(p) > 200 && windowsRunG(p) < 60 && windowsRunB(p) > 200;
}
// The minimap's unit triangles: pale cyan, pale blue or pale red.
bool windowsRunDot(uint32_t p) {
    const int r = windowsRunR(p), g = windowsRunG(p), b = windowsRunB(p);
    return (r > 180 && g > 180 && b > 180) && !(r > 240 && g > 240 && b > 240);
}
// A selected troop's circle: full green over the grass.
bool windowsRunVividGreen(uint32_t p) {
    return windowsRunG(p) > windowsRunR(p) + 90 && windowsRunG(p) > windowsRunB(p) + 90;
}

int64_t windowsRunCount(const plat::Bitmap& shot, const WindowsRunBox& box, WindowsRunMatch match) {
    int64_t n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            n += match(shot.pixel(x, y));
    return n;
}

// The pixels matching around a box: its outline and the two pixels on either side of it.
int64_t windowsRunFrame(const plat::Bitmap& shot, const WindowsRunBox& box, WindowsRunMatch match) {
    int64_t n = 0;
    for (int y = box.y0 - 2; y < box.y1 + 2; ++y)
        for (int x = box.x0 - 2; x < box.x1 + 2; ++x) {
            const bool inner = x >= box.x0 + 3 && x < box.x1 - 3 && y >= box.y0 + 3 && y < box.y1 - 3;
            if (!inner)
                n += match(shot.pixel(x, y));
        }
    return n;
}

// Neighbouring bars share their frame lines: a bar is framed when all four lines round it are yellow.
bool windowsRunBarFramed(const plat::Bitmap& shot, const WindowsRunBox& b) {
    const WindowsRunBox lines[] = {{b.x0 + 2, b.y0 - 1, b.x1 - 2, b.y0 + 2},
                                   {b.x0 + 2, b.y1 - 1, b.x1 - 2, b.y1 + 2},
                                   {b.x0 - 1, b.y0 + 3, b.x0 + 2, b.y1 - 3},
                                   {b.x1 - 1, b.y0 + 3, b.x1 + 2, b.y1 - 3}};
    for (const WindowsRunBox& line : lines)
        if (windowsRunCount(shot, line, windowsRunYellow) < (line.y1 - line.y0 > 3 ? 15 : 6))
            return false;
    return true;
}

int64_t windowsRunChanged(const plat::Bitmap& a, const plat::Bitmap& b, const WindowsRunBox& box) {
    int64_t n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

struct WindowsRunSpot {
    int64_t count = 0;
    double x = 0, y = 0;
};

// Where the matching pixels of a box lie, leaving out those under the skipped boxes.
WindowsRunSpot windowsRunCentre(const plat::Bitmap& shot, const WindowsRunBox& box, WindowsRunMatch match,
                                std::span<const WindowsRunBox> skipped = {}) {
    WindowsRunSpot out;
    int64_t sx = 0, sy = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            bool covered = false;
            for (const WindowsRunBox& w : skipped)
                covered = covered || (x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1);
            if (covered || !match(shot.pixel(x, y)))
                continue;
            ++out.count;
            sx += x;
            sy += y;
        }
    if (out.count) {
        out.x = double(sx) / double(out.count);
        out.y = double(sy) / double(out.count);
    }
    return out;
}

// Where a selected troop's circles lie on the field, leaving out the windows of a battle with the
// troop window open.
WindowsRunSpot windowsRunFieldCentre(const plat::Bitmap& shot) {
    static constexpr WindowsRunBox kWindows[] = {{0, 280, 360, 530},   {0, 0, 232, 172},   {640, 0, 800, 80},
                                                 {468, 406, 800, 600}, {0, 528, 180, 600}, {572, 320, 800, 410}};
    return windowsRunCentre(shot, WindowsRunBox{0, 0, shot.width(), shot.height()}, windowsRunVividGreen, kWindows);
}

TEST(BattleWindowsRun, TheStripTheTroopWindowAndTheMinimapAnswerTheMouse) {
    WindowsRun run;
    run.play(500,
             "200 click left 108 564\n210 click right 144 564\n220 click right 108 564\n"
             "240 click left 88 310\n250 click left 224 310\n260 click left 308 338\n270 click right 48 380\n"
             "280 click right 36 564\n295 click right 36 564\n"
             "310 down left 700 540\n313 move 685 540\n316 move 670 540\n319 up left 670 540\n"
             "340 click right 640 530\n",
             400, {199, 205, 215, 225, 235, 245, 255, 265, 275, 290, 305, 325, 343, 345, 360, 399});

    // The strip: blue double frames on both troop buttons; a left click frames the first cyan, a
    // right click adds the second, a right click on the first takes it away again.
    const struct {
        int frame;
        bool first, second;
    } strip[] = {{199, false, false}, {205, true, false}, {215, true, true}, {225, false, true}};
    for (const auto& s : strip) {
        SCOPED_TRACE(s.frame);
        const plat::Bitmap shot = run.shot(s.frame);
        for (const int k : {3, 4}) {
            const bool cyan = k == 3 ? s.first : s.second;
            EXPECT_GT(windowsRunFrame(shot, windowsRunCorpsButton(k), cyan ? windowsRunCyan : windowsRunFrameBlue),
                      150)
                << k;
            EXPECT_EQ(windowsRunFrame(shot, windowsRunCorpsButton(k), cyan ? windowsRunFrameBlue : windowsRunCyan),
                      0)
                << k;
        }
    }
    EXPECT_NE(run.traced(e2e::utf8(u8"help: 左クリックで各部隊を選択します")), std::string::npos) << run.r.err;

    // The troop window opens above the strip with the selection: 手動 framed yellow, then the
    // army's 密集 green instead of 横列, the troop's 横隊 yellow-green instead of 方隊, and the
    // blocked skill's magenta cross.
    EXPECT_EQ(windowsRunFrame(run.shot(199), kWindowsRunManual, windowsRunYellow), 0);
    const struct {
        int frame;
        WindowsRunBox lit, dark;
        WindowsRunMatch colour;
    } settings[] = {
        {245, kWindowsRunManual, kWindowsRunAuto, windowsRunYellow},
        {245, kWindowsRunRow, kWindowsRunDense, windowsRunGreen},
        {255, kWindowsRunDense, kWindowsRunRow, windowsRunGreen},
        {255, kWindowsRunSquare, kWindowsRunLine, windowsRunYellowGreen},
        {265, kWindowsRunLine, kWindowsRunSquare, windowsRunYellowGreen},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.frame);
        const plat::Bitmap shot = run.shot(s.frame);
        EXPECT_GT(windowsRunFrame(shot, s.lit, s.colour), 60);
        EXPECT_EQ(windowsRunFrame(shot, s.dark, s.colour), 0);
    }
    EXPECT_EQ(windowsRunCount(run.shot(265), kWindowsRunSkill, windowsRunMagenta), 0);
    EXPECT_GT(windowsRunCount(run.shot(275), kWindowsRunSkill, windowsRunMagenta), 40);
    EXPECT_NE(run.traced(e2e::utf8(u8"help: 部隊を横列隊形にします")), std::string::npos) << run.r.err;

    // The minimap, open since the battle's start, closes and opens again by the strip's first
    // button: the terrain, the dots and the yellow view frame.
    const plat::Bitmap closed = run.shot(290), open = run.shot(305);
    EXPECT_EQ(windowsRunCount(closed, kWindowsRunMiniMap, windowsRunYellow), 0);
    EXPECT_EQ(windowsRunCount(closed, kWindowsRunMiniMap, windowsRunDot), 0);
    EXPECT_GT(windowsRunCount(open, kWindowsRunMiniMap, windowsRunYellow), 300);
    EXPECT_GT(windowsRunCount(open, kWindowsRunMiniMap, windowsRunDot), 10);
    EXPECT_NE(run.traced(e2e::utf8(u8"help: ボタンを左クリックで全部隊を選択します")), std::string::npos)
        << run.r.err;

    // The drag moves the frame 30 pixels to the left, and the view with it: the field shifts.
    const WindowsRunSpot before = windowsRunCentre(open, kWindowsRunMiniMap, windowsRunYellow);
    const WindowsRunSpot after = windowsRunCentre(run.shot(325), kWindowsRunMiniMap, windowsRunYellow);
    EXPECT_NEAR(before.x - after.x, 30, 6) << before.x << " -> " << after.x;
    EXPECT_GT(windowsRunChanged(open, run.shot(325), kWindowsRunField), 50000);

    // The right click draws the shrinking triangle at the point for a few frames and sends the
    // selected troop there: on the screen (223, 192).
    const WindowsRunBox marker{620, 500, 660, 535};
    EXPECT_GT(windowsRunChanged(run.shot(325), run.shot(343), marker), 15);
    EXPECT_LT(windowsRunChanged(run.shot(325), run.shot(360), marker), 5);
    const WindowsRunSpot setOff = windowsRunCentre(run.shot(345), kWindowsRunField, windowsRunVividGreen);
    const WindowsRunSpot walked = windowsRunCentre(run.shot(399), kWindowsRunField, windowsRunVividGreen);
    ASSERT_GT(setOff.count, 500);
    ASSERT_GT(walked.count, 500);
    EXPECT_LT(std::hypot(walked.x - 223, walked.y - 192) + 40, std::hypot(setOff.x - 223, setOff.y - 192))
        << setOff.x << "," << setOff.y << " -> " << walked.x << "," << walked.y;
    EXPECT_NE(run.traced(e2e::utf8(u8"help: ミニマップ上を左クリックするとそこに画面が移動します。")),
              std::string::npos)
        << run.r.err;
}

TEST(BattleWindowsRun, WhilePausedTheSliderSelectsTheHurtUnitsAndAHoveredUnitShowsItsStatus) {
    WindowsRun run;
    // X sends everyone at the enemy; the pause comes with the pointer over the field (over a
    // window the key is not the battle's).
    run.play(500,
             "160 key X\n395 move 400 200\n400 key Space\n"
             "410 down left 496 508\n413 move 496 525\n416 move 496 541\n419 up left 496 541\n"
             "430 click left 496 482\n450 move 495 290\n475 move 250 220\n",
             500, {199, 405, 425, 440, 445, 470, 498});

    // The hits show in the life bars: some bars changed their picture since the start.
    const plat::Bitmap start = run.shot(199), paused = run.shot(405);
    std::vector<bool> hurt;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 3; ++k)
            hurt.push_back(windowsRunChanged(start, paused, windowsRunBar(row, k)) > 20);
    int hurtCount = 0;
    for (const bool h : hurt)
        hurtCount += h;
    EXPECT_GE(hurtCount, 2);
    EXPECT_LT(hurtCount, 6);

    // The slider's handle moved down by half its way, and the button selects every unit at or
    // below 50 %: yellow frames only round hurt bars, and not round all of them.
    EXPECT_GT(windowsRunChanged(paused, run.shot(425), WindowsRunBox{484, 466, 508, 584}), 100);
    const plat::Bitmap chosen = run.shot(440);
    int framed = 0;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(k));
            const bool frame = windowsRunBarFramed(chosen, windowsRunBar(row, k));
            if (frame) {
                EXPECT_TRUE(hurt[size_t(row * 3 + k)]);
            }
            framed += frame;
        }
    EXPECT_GE(framed, 1);
    EXPECT_LT(framed, hurtCount);
    EXPECT_NE(run.traced(e2e::utf8(u8"help: 残りＨＰ率を指定した全ユニット選択ボタンです")), std::string::npos)
        << run.r.err;

    // The unit under the pointer slides in its status window at the top-right corner; over the bare
    // field it goes again.
    const WindowsRunBox corner{400, 0, 800, 440};
    EXPECT_GT(windowsRunChanged(run.shot(445), run.shot(470), corner), 40000);
    EXPECT_LT(windowsRunChanged(run.shot(445), run.shot(498), corner), 2000);
}

TEST(BattleWindowsRun, AGroupStoredInOneBattleIsRecalledInTheNextAndItsTroopRetreats) {
    WindowsRun run;
    // The first battle: アイデ's troop selected and stored in the first group; the clock ends it.
    // The second: the group recalled, 退却 and 決定.
    run.play(4,
             "200 click left 108 564\n210 down right 706 434\n212 up right 706 434\n330 click left 400 450\n"
             "400 click left 446 551\n510 click left 400 300\n560 click left 706 434\n580 click left 300 310\n"
             "600 click left 350 323\n",
             900, {555, 565, 590, 605, 890});
    const std::string stored = e2e::utf8(u8"help: アイデ部隊\n");
    const size_t first = run.traced(stored);
    const size_t between = run.traced(e2e::utf8(u8"caption: （引き分け）\n"));
    ASSERT_NE(first, std::string::npos) << run.r.err;
    ASSERT_NE(between, std::string::npos) << run.r.err;
    EXPECT_LT(first, between);
    // The hover in the second battle shows the group kept from the first.
    EXPECT_NE(run.r.err.find(stored, between), std::string::npos) << run.r.err;

    // The recall selects the troop: its button framed cyan, the other blue.
    for (const int frame : {555, 565}) {
        SCOPED_TRACE(frame);
        const plat::Bitmap shot = run.shot(frame);
        EXPECT_EQ(windowsRunFrame(shot, windowsRunCorpsButton(3), windowsRunCyan) > 150, frame == 565);
        EXPECT_GT(windowsRunFrame(shot, windowsRunCorpsButton(4), windowsRunFrameBlue), 150);
    }

    // 退却 asks; 決定 sends the selected troop off the field, away from where it stood.
    EXPECT_NE(run.traced(e2e::utf8(u8"dialog: 選択部隊を退却させますか？ [決定|取消]\n")), std::string::npos)
        << run.r.err;
    const WindowsRunSpot asked = windowsRunFieldCentre(run.shot(605));
    const WindowsRunSpot fled = windowsRunFieldCentre(run.shot(890));
    ASSERT_GT(asked.count, 200);
    ASSERT_GT(fled.count, 200);
    EXPECT_GT(std::hypot(fled.x - asked.x, fled.y - asked.y), 100)
        << asked.x << "," << asked.y << " -> " << fled.x << "," << fled.y;
}

} // namespace
