// The player commands a battle entered by 出撃 with mouse and keys, headless: a drag draws the
// yellow rectangle and selects the troops under it, a right-drag stretches the arrow and its
// release sets the troops in line, a click plants the lock-on flag, a double-click's rectangle
// selects single units, the wheel zooms, Z then Space pauses at the fastest speed, X makes every
// unit automatic, a coward's retreat shows its board; and in a watched battle the defenders march
// in the first frames.
#include "battle/GrassMap.h"
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The player's power holds a knight with a troop of two pikemen; the generated armies are troops
// of three pikemen a side, or cowards without members that retreat at once. The armies' lists come
// from the case.
std::string inputRunScript(const std::string& atkArmy, const std::string& defArmy) {
    return R"(
field grass {
 image = grass
 color = 60, 140, 60
}
class bi_pike {
 image = soldier
 hp = 60
 attack = 10
 defense = 10
 speed = 6
 dext = 10
 move = 200
}
unit bi_band {
 class = bi_pike
 member = bi_pike, bi_pike
}
class bi_coward {
 image = soldier
 hp = 60
 speed = 6
 move = 200
 brave = 0
}
unit bi_runner {
 class = bi_coward
 name = 臆病者
 retreat = もう駄目だ、退くぞ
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
 class = bi_pike
 actor = on
 member = bi_pike, bi_pike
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
 member = u_home, u_aide
}
spot s_foe {
 name = 南の城
 x = 600
 y = 400
 image = castle
 member = u_foe
}

context {
 bi_own = )" +
           atkArmy + R"(
 bi_foes = )" +
           defArmy + R"(
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_home) addSpot(s_foe)
  addPower(p_home) addPower(p_foe)
  changePlayer(u_home)
  setGameClear()
  set(battle_limit, 500)
  setud(atk_power, p_home)
  setud(def_power, p_foe)
  setud(atk_army, bi_own)
  set(atk_min, 2)
  set(atk_max, 2)
  setud(def_army, bi_foes)
  set(def_min, 2)
  set(def_max, 2)
 }
 showSpot(s_home) showSpot(s_foe)
}
)";
}

// The watched battle: an event leads into the map with the same armies before any entry; the
// opening waits for the click at 100.
std::string inputRunWatchedScript() {
    const std::string full = inputRunScript("bi_band", "bi_band");
    return full.substr(0, full.find("event world {")) + R"(
event world {
 if (done == 0) {
  set(done, 1)
  set(battle_limit, 500)
  setud(atk_army, bi_own)
  set(atk_min, 2)
  set(atk_max, 2)
  setud(def_army, bi_foes)
  set(def_min, 2)
  set(def_max, 2)
  event(fight_here)
 }
}
event fight_here {
 map = Test1
 battle {
 }
}
)";
}

// 出撃 is the menu's first button; the click at 150 ends the battle's opening caption. The view
// scrolls to the knight's troop at the start: on the 24-cell map of seed 3 it stands around
// (605, 485) on the screen.
const std::string kInputRunEnter = "40 click left 670 720\n150 click left 512 500\n";

struct InputRun {
    e2e::TempDir work;
    e2e::RunResult r;

    void play(const std::string& script, const std::string& input, int frames, const std::vector<int>& shots,
              int mapCells = 24) {
        work.write("data/mine/stage/Test1.map", battletest::grassMapBytes(mapCells));
        std::vector<std::string> extra;
        for (const int frame : shots) {
            extra.push_back("--screenshot");
            extra.push_back(std::to_string(frame) + ":" + std::to_string(frame) + ".png");
        }
        e2e::runWorldEvent(work, script, input, frames, r, extra);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    plat::Bitmap shot(int frame) const {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + std::to_string(frame) + ".png", picture, error))
            << error;
        return picture;
    }
};

using InputRunMatch = bool (*)(uint32_t);

int64_t inputRunCount(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, InputRunMatch match) {
    int64_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(shot.pixel(x, y));
    return n;
}

struct InputRunSpot {
    int64_t count = 0;
    double x = 0, y = 0;
};

// The battle windows on the 1024 x 768 screen, with a margin: the clock, the life panel, the troop
// command window, the corps strip, the life-level slider and the group window with the minimap
// and the pause window above them. Their bars and frames are no marks on the field.
struct InputRunArea {
    int x0, y0, x1, y1;
};
constexpr InputRunArea kInputRunWindows[] = {
    {0, 0, 236, 176}, {860, 0, 1024, 60}, {0, 444, 366, 700}, {0, 692, 148, 768}, {688, 614, 750, 768},
    {744, 484, 1024, 768},
};

bool inputRunOnWindow(int x, int y) {
    for (const InputRunArea& a : kInputRunWindows)
        if (x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1)
            return true;
    return false;
}

// Where the matching pixels of the field lie, on a grid of every second pixel.
InputRunSpot inputRunCentre(const plat::Bitmap& shot, InputRunMatch match) {
    InputRunSpot out;
    int64_t sx = 0, sy = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (!inputRunOnWindow(x, y) && match(shot.pixel(x, y))) {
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

int inputRunR(uint32_t p) {
    return int(p >> 16 & 0xFF);
}
int inputRunG(uint32_t p) {
    return int(p >> 8 & 0xFF);
}
int inputRunB(uint32_t p) {
    return int(p & 0xFF);
}
bool inputRunYellow(uint32_t p) {
    return inputRunR(p) > 200 && inputRunG(p) > 200 && inputRunB(p) < 100;
}
bool inputRunPureGreen(uint32_t p) {
    return inputRunR(p) < 100 && inputRunG(p) > 200 && inputRunB(p) < 100;
}
// A selected troop's circle: full green over the grass.
bool inputRunVividGreen(uint32_t p) {
    return inputRunG(p) > inputRunR(p) + 90 && inputRunG(p) > inputRunB(p) + 90;
}
// A selected unit's circle: yellow over the grass.
bool inputRunYellowCircle(uint32_t p) {
    const int r = inputRunR(p), g = inputRunG(p), b = inputRunB(p);
    return r > 120 && g > 150 && b < 90 && r > g - 60 && g - r < 50;
}
// An automatic unit's circle: pale cyan over the grass.
bool inputRunCyanish(uint32_t p) {
    const int r = inputRunR(p), g = inputRunG(p), b = inputRunB(p);
    return g > r + 30 && g > b + 30 && b > 90;
}
bool inputRunArrow(uint32_t p) {
    const int r = inputRunR(p), g = inputRunG(p), b = inputRunB(p);
    return r > 200 && b < 100 && g < 230 && r > g + 20;
}
bool inputRunNotGrass(uint32_t p) {
    const int r = inputRunR(p), g = inputRunG(p), b = inputRunB(p);
    return !(g > r + 30 && g > b + 30);
}
bool inputRunBlack(uint32_t p) {
    return inputRunR(p) < 12 && inputRunG(p) < 12 && inputRunB(p) < 12;
}
bool inputRunCyanLabel(uint32_t p) {
    const int r = inputRunR(p), g = inputRunG(p), b = inputRunB(p);
    return r > 150 && r < 235 && g > 235 && b > 235;
}
bool inputRunBlue(uint32_t p) {
    return inputRunB(p) > inputRunG(p) + 15 && inputRunB(p) > inputRunR(p) + 30;
}

TEST(BattleInputRun, TheMouseSelectsTroopsOrdersThemInLineAndPlantsTheLockOnFlag) {
    InputRun run;
    run.play(inputRunScript("bi_band", "bi_band"),
             kInputRunEnter + "200 down left 600 420\n205 move 800 560\n210 up left 800 560\n"
                              "220 down right 440 250\n225 move 590 250\n230 up right 590 250\n"
                              "340 click left 700 350\n",
             510, {195, 206, 215, 228, 330, 345, 500});
    // The yellow rectangle mid-drag, its top edge from (600, 420) to (800, 420).
    EXPECT_EQ(inputRunCount(run.shot(195), 600, 418, 801, 423, inputRunYellow), 0);
    EXPECT_GT(inputRunCount(run.shot(206), 600, 418, 801, 423, inputRunYellow), 150);
    // The released rectangle is gone and the knight's troop under it shows the full green of a
    // selected troop.
    const plat::Bitmap marks = run.shot(215);
    EXPECT_EQ(inputRunCount(marks, 600, 418, 801, 423, inputRunYellow), 0);
    EXPECT_EQ(inputRunCentre(run.shot(195), inputRunVividGreen).count, 0);
    const InputRunSpot before = inputRunCentre(marks, inputRunVividGreen);
    EXPECT_GT(before.count, 200);
    EXPECT_GT(before.x, 600);
    EXPECT_GT(before.y, 420);
    // The arrow of the right-drag along y = 250, from 440 to 590 and its rear rank's bar.
    EXPECT_EQ(inputRunCount(marks, 280, 245, 600, 256, inputRunArrow), 0);
    EXPECT_GT(inputRunCount(run.shot(228), 280, 245, 600, 256, inputRunArrow), 150);
    // The troop has walked to the arrow's origin and stands there in its line.
    const InputRunSpot after = inputRunCentre(run.shot(500), inputRunVividGreen);
    EXPECT_GT(after.count, 200);
    EXPECT_LT(std::hypot(after.x - 440, after.y - 250), 90) << after.x << ", " << after.y;
    // The click plants the lock-on flag above the point.
    EXPECT_EQ(inputRunCount(run.shot(330), 650, 230, 750, 360, inputRunNotGrass), 0);
    EXPECT_GT(inputRunCount(run.shot(345), 650, 230, 750, 360, inputRunNotGrass), 300);
}

// The speed the frame loop takes back after a modal would clear the buttons of every frame: a drag
// over several frames selects at the normal and at the fastest speed alike.
TEST(BattleInputRun, ADragOverSeveralFramesSelectsAtEitherSpeed) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "100 frames per second" : "25 frames per second");
        InputRun run;
        run.play(inputRunScript("bi_band", "bi_band"),
                 kInputRunEnter + (fast ? "195 key Z\n" : "") +
                     "200 down left 600 420\n203 move 700 480\n206 move 800 560\n210 up left 800 560\n",
                 220, {207, 215});
        EXPECT_GT(inputRunCount(run.shot(207), 600, 418, 801, 423, inputRunYellow), 150);
        EXPECT_GT(inputRunCentre(run.shot(215), inputRunVividGreen).count, 200);
    }
}

TEST(BattleInputRun, ADoubleClicksGreenRectangleSelectsSingleUnits) {
    InputRun run;
    run.play(inputRunScript("bi_band", "bi_band"),
             kInputRunEnter + "200 down left 600 420\n201 up left 600 420\n202 down left 600 420\n"
                              "205 move 800 560\n210 up left 800 560\n",
             220, {195, 206, 215});
    EXPECT_GT(inputRunCount(run.shot(206), 600, 418, 801, 423, inputRunPureGreen), 150);
    EXPECT_EQ(inputRunCount(run.shot(206), 600, 418, 801, 423, inputRunYellow), 0);
    // The units under it wear the yellow circles of single units, not a troop's green.
    EXPECT_EQ(inputRunCount(run.shot(195), 525, 425, 765, 575, inputRunYellowCircle), 0);
    EXPECT_GT(inputRunCount(run.shot(215), 525, 425, 765, 575, inputRunYellowCircle), 500);
    EXPECT_EQ(inputRunCentre(run.shot(215), inputRunVividGreen).count, 0);
}

TEST(BattleInputRun, ABackwardWheelTurnZoomsOut) {
    InputRun run;
    run.play(inputRunScript("bi_band", "bi_band"), kInputRunEnter + "200 wheel -1\n", 245, {195, 240}, 48);
    // Beyond the map's corners more black comes into sight; the view centred on the knight's troop
    // near the map's bottom corner shows some of it already.
    const int64_t shown = inputRunCount(run.shot(195), 240, 0, 1024, 768, inputRunBlack);
    EXPECT_GT(inputRunCount(run.shot(240), 240, 0, 1024, 768, inputRunBlack), shown + 5000);
}

TEST(BattleInputRun, ZThenSpacePausesAtTheFastestSpeed) {
    InputRun run;
    run.play(inputRunScript("bi_band", "bi_band"), kInputRunEnter + "200 key Z\n205 key Space\n", 220, {215});
    const plat::Bitmap paused = run.shot(215);
    ASSERT_EQ(paused.width(), 1024);
    // 高速 lit light cyan, 中速 and 標準 white, on the pause window above the group window.
    EXPECT_GT(inputRunCount(paused, 880, 514, 925, 566, inputRunCyanLabel), 50);
    EXPECT_EQ(inputRunCount(paused, 930, 514, 975, 566, inputRunCyanLabel), 0);
    EXPECT_EQ(inputRunCount(paused, 970, 514, 1015, 566, inputRunCyanLabel), 0);
}

TEST(BattleInputRun, XMakesTheKnightsTroopAutomatic) {
    InputRun run;
    run.play(inputRunScript("bi_band", "bi_band"), kInputRunEnter + "200 key X\n", 215, {198, 210});
    const int64_t before = inputRunCount(run.shot(198), 545, 435, 745, 555, inputRunCyanish);
    const int64_t after = inputRunCount(run.shot(210), 545, 435, 745, 555, inputRunCyanish);
    EXPECT_GT(after, before + 1000) << before << " " << after;
}

TEST(BattleInputRun, ACowardsRetreatShowsItsWordsOnABoard) {
    InputRun plain, coward;
    plain.play(inputRunScript("bi_band", "bi_band"), kInputRunEnter, 185, {180});
    coward.play(inputRunScript("bi_band", "bi_runner"), kInputRunEnter, 185, {180});
    // Two 400 x 80 boards of the two cowards, dark behind their white words.
    const int64_t dark = inputRunCount(coward.shot(180), 0, 0, 1024, 768, inputRunBlack);
    const int64_t without = inputRunCount(plain.shot(180), 0, 0, 1024, 768, inputRunBlack);
    EXPECT_GT(dark, without + 30000) << dark << " " << without;
}

TEST(BattleInputRun, TheDefendersOfAWatchedBattleMarchInItsFirstFrames) {
    InputRun run;
    run.play(inputRunWatchedScript(), "100 click left 512 500\n", 135, {90, 130});
    const InputRunSpot opening = inputRunCentre(run.shot(90), inputRunBlue);
    const InputRunSpot marched = inputRunCentre(run.shot(130), inputRunBlue);
    ASSERT_GT(opening.count, 200);
    EXPECT_GT(std::hypot(marched.x - opening.x, marched.y - opening.y), 20.0)
        << opening.x << "," << opening.y << " -> " << marched.x << "," << marched.y;
}

} // namespace
