// The world map of a new game at 1024 x 768, headless, in a small scenario beside the bundled one:
// spots with their plates, flags, rings and a war fire; the main menu's help, its title question
// and its refusal in hard mode; the function window on a right click; spots back after a scene.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Two powers of two spots and one of one; the "world" event lays them out at every start and
// rings and fires them once.
const std::string kWorldMapRunScript = R"(
power p_west {
 name = 西の国
 master = u_west
 flag = blue
 member = s_wa, s_wb
}
power p_east {
 name = 東の国
 master = u_east
 flag = red
 member = s_ea
}
unit u_west {
 name = ウェス
 face = king.png
}
unit u_east {
 name = イース
 face = queen.png
}
spot s_wa {
 name = 西の城
 x = 200
 y = 200
 image = castle
 member = u_west
}
spot s_wb {
 name = 西の砦
 x = 450
 y = 200
 image = fort
 big = 48
}
spot s_ea {
 name = 東の町
 x = 700
 y = 200
 image = town
 member = u_east
}
spot s_free {
 name = 中立の村
 x = 450
 y = 420
 image = town
}
event ev_scene {
 bcg = field.png
 wait(10)
}
)";

// The "world" event: the spots laid out at every start, rings, a fire and the extra steps once.
// The world is held from the start: a turn end would close the menu these runs look at, and this
// map of unlinked powers is at peace at once.
// A person is played, so that the main menu stands (a watched world shows none); the world is held.
std::string worldMapRunEvent(const std::string& once = std::string()) {
    return kWorldMapRunScript + R"(
unit u_wm_me {
 name = ミー
 initial = on
 player = on
}
event world {
 if (laid == 0) {
  set(laid, 1)
  setGameClear()
  addSpot(s_wa) addSpot(s_wb) addSpot(s_ea) addSpot(s_free)
  addPower(p_west) addPower(p_east)
 }
 showSpot(s_wa) showSpot(s_wb) showSpot(s_ea) showSpot(s_free)
 if (marked == 0) {
  set(marked, 1)
  showSpotMark(s_wb, 1)
  showSpotMark(p_east, -1)
)" + once + R"(
 }
}
)";
}

// The main menu's content starts at (640, 608): 保存 (880..940) and 終了 (940..1000) at y 704..736;
// the question's 決定 is at (422..502, 396..420), 取消 at (522..602, 396..420); the function window
// opened by a right click has タイトルに戻る at (724..992, 652..680).
bool worldRunLit(const plat::Bitmap& shot, int x, int y) {
    return (shot.pixel(x, y) & 0xFFFFFF) != 0;
}

struct WorldRun {
    e2e::TempDir work;
    e2e::RunResult r;
    plat::Bitmap shot(const std::string& name) {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << error;
        return picture;
    }
    bool traced(const char8_t* line) const { return r.err.find(e2e::utf8(line)) != std::string::npos; }
};

// Some pixel of the box is near the colour.
bool worldRunHas(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, bool (*match)(uint32_t)) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (match(shot.pixel(x, y)))
                return true;
    return false;
}

bool worldRunWhite(uint32_t p) {
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
}

bool worldRunRed(uint32_t p) {
    return (p >> 16 & 0xFF) > 60 && (p >> 8 & 0xFF) * 2 < (p >> 16 & 0xFF) && (p & 0xFF) * 2 < (p >> 16 & 0xFF);
}

bool worldRunBlue(uint32_t p) {
    return (p & 0xFF) > 120 && (p >> 16 & 0xFF) * 2 < (p & 0xFF);
}

TEST(WorldMapRun, SpotsComeWithPlatesFlagsRingsAndFire) {
    WorldRun run;
    // The fire is seen once the stage's fade-in has brightened the screen.
    e2e::runWorldEvent(run.work, worldMapRunEvent(), "", 70, run.r,
                       {"--screenshot", "20:fire.png", "--screenshot", "60:map.png"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    const plat::Bitmap fire = run.shot("fire.png");
    const plat::Bitmap map = run.shot("map.png");
    // The spots' pictures, and their plates under them: white letters on black.
    for (const auto& [x, y, bottom] : {std::tuple{200, 200, 216}, {450, 200, 224}, {700, 200, 216}, {450, 420, 436}}) {
        EXPECT_TRUE(worldRunLit(map, x, y + 4)) << x << "," << y;
        EXPECT_TRUE(worldRunHas(map, x - 20, bottom, x + 20, bottom + 14, worldRunWhite)) << x << "," << y;
    }
    // The owners' flags above the spots' tops, left edge 8 pixels left of the centre; the neutral
    // village has none.
    EXPECT_TRUE(worldRunHas(map, 192, 166, 224, 198, worldRunBlue));
    EXPECT_TRUE(worldRunHas(map, 692, 166, 724, 198, worldRunRed));
    EXPECT_FALSE(worldRunHas(map, 442, 386, 474, 404, worldRunRed));
    EXPECT_FALSE(worldRunHas(map, 442, 386, 474, 404, worldRunBlue));
    // The red ring around the big fort, on both sides; none around the castle.
    EXPECT_TRUE(worldRunRed(map.pixel(450 + 48, 200))) << std::hex << map.pixel(498, 200);
    EXPECT_TRUE(worldRunRed(map.pixel(450 - 48, 200)));
    EXPECT_FALSE(worldRunRed(map.pixel(200 + 48, 200)));
    // The attack fire burns over the eastern town at first and is gone later.
    EXPECT_TRUE(worldRunHas(fire, 650, 150, 750, 250, worldRunWhite));
    EXPECT_FALSE(worldRunHas(map, 730, 150, 760, 250, worldRunWhite));
    // The main menu at the bottom right.
    EXPECT_TRUE(worldRunLit(map, 700, 650));
    EXPECT_FALSE(worldRunLit(map, 600, 650));
}

TEST(WorldMapRun, TheMenuHelpsAsksForTheTitleAndRefusesSavingInHardMode) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::vector<const char8_t*> traced;
        std::vector<const char8_t*> absent;
        bool autoSaved;
    } cases[] = {
        {"hovering save helps; end and yes fade to the title",
         {},
         "40 move 910 720\n50 click left 970 720\n100 click left 462 408\n",
         {u8"help: セーブします\n", u8"dialog: タイトル画面に戻りますか？ [決定|取消]\nstage: 0\n"},
         {u8"自動セーブされました"},
         false},
        {"no stays on the world map",
         {},
         "50 click left 970 720\n100 click left 562 408\n",
         {u8"dialog: タイトル画面に戻りますか？ [決定|取消]\n"},
         {u8"stage: 0"},
         false},
        {"hard mode refuses to save",
         {"--new-game", "2"},
         "40 click left 910 720\n",
         {u8"dialog: ハードモードでは自動セーブ以外出来ません [確認]\n"},
         {u8"dialog: タイトル"},
         false},
        {"hard mode saves before it asks",
         {"--new-game", "2"},
         "40 click left 970 720\n",
         {u8"dialog: ハードモードなので自動セーブされました [確認]\n"},
         {},
         true},
        {"a right click opens the function window, whose title button asks",
         {},
         "40 click right 500 500\n80 click left 858 666\n",
         {u8"dialog: ゲームを終了してタイトル画面に戻りますか？ [決定|取消]\n"},
         {},
         false},
    };
    for (const auto& c : cases) {
        WorldRun run;
        const std::string dump = e2e::runWorldEvent(run.work, worldMapRunEvent(), c.input, 170, run.r, c.args);
        EXPECT_EQ(run.r.exitCode, 0) << c.name << "\n" << run.r.err;
        for (const char8_t* line : c.traced)
            EXPECT_TRUE(run.traced(line)) << c.name << ": " << e2e::utf8(line) << "\n" << run.r.err;
        for (const char8_t* line : c.absent)
            EXPECT_FALSE(run.traced(line)) << c.name << ": " << e2e::utf8(line) << "\n" << run.r.err;
        EXPECT_EQ(!dump.empty(), c.autoSaved) << c.name;
    }
}

TEST(WorldMapRun, SpotsAreBackAfterASceneEvent) {
    WorldRun run;
    e2e::runWorldEvent(run.work, worldMapRunEvent("  event(ev_scene)\n"), "", 200, run.r,
                       {"--screenshot", "199:back.png"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    EXPECT_TRUE(run.traced(u8"stage: 1\nstage: 2\nstage: 1\n")) << run.r.err;
    const plat::Bitmap back = run.shot("back.png");
    EXPECT_TRUE(worldRunLit(back, 200, 204));
    EXPECT_TRUE(worldRunHas(back, 180, 216, 220, 230, worldRunWhite));
    EXPECT_TRUE(worldRunHas(back, 692, 166, 724, 198, worldRunRed));
}

} // namespace
