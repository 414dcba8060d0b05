// 出撃 on the world map's menu, headless: the caption "戦場へ出撃します", the battle stage on the
// scenario's only test map with its opening caption, and after the player's click the battle running
// with its clock in the top-left corner; without a test map the empty battle stage gives way to
// the world map at once.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// 30 x 30 cells of grass with the start point in the middle.
std::string entryRunMap() {
    std::string out{30, 30};
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c) {
            out += '\0';
            out += "grass";
            if (c == 15 && r == 15)
                out += "\xFE\x16@";
            out += '\xFF';
        }
    return out;
}

// A person is played, so that the main menu stands (a watched world shows none); the world is held
// so that no turn end closes the menu.
const std::string kEntryRunScript = "field grass {\n image = grass\n color = 60, 140, 60\n}\n"
                                    "unit e_me {\n name = ミー\n initial = on\n player = on\n}\n"
                                    "event world {\n if (laid == 0) {\n  set(laid, 1)\n  setGameClear()\n }\n}\n";

// 出撃 is the menu's first button (640..700, 704..736); the click at 150 ends the opening caption.
const char* const kEntryRunInput = "40 click left 670 720\n150 click left 512 500\n";

int64_t entryRunCount(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, bool (*match)(uint32_t)) {
    int64_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(shot.pixel(x, y));
    return n;
}

bool entryRunWhite(uint32_t p) {
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
}

bool entryRunYellow(uint32_t p) {
    return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) < 100;
}

bool entryRunNotGrass(uint32_t p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return !(g > r + 30 && g > b + 30);
}

plat::Bitmap entryRunShot(const e2e::TempDir& work, const std::string& name) {
    plat::Bitmap shot;
    std::string error;
    EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, shot, error)) << error;
    return shot;
}

TEST(BattleEntryRun, TheMenusEntryCaptionsThenFightsOnTheTestMap) {
    e2e::TempDir work;
    work.write("data/mine/stage/Test1.map", entryRunMap());
    e2e::RunResult r;
    const std::string dump = e2e::runWorldEvent(work, kEntryRunScript, kEntryRunInput, 300, r,
                                                {"--screenshot", "50:entry.png", "--screenshot", "120:opening.png",
                                                 "--screenshot", "290:battle.png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The pointer rests on 出撃 before the click: its help comes first.
    EXPECT_NE(r.err.find(e2e::utf8(u8"stage: 1\nhelp: 戦場に出撃します\nstage: 2")), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("stage: 2\nstage: 1"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;

    const plat::Bitmap entry = entryRunShot(work, "entry.png");
    ASSERT_EQ(entry.width(), 1024);
    // "戦場へ出撃します" around 0.4 of the screen's height.
    EXPECT_GT(entryRunCount(entry, 312, 280, 712, 334, entryRunWhite), 500);
    EXPECT_EQ(entryRunCount(entry, 312, 400, 712, 500, entryRunWhite), 0);

    const plat::Bitmap opening = entryRunShot(work, "opening.png");
    ASSERT_EQ(opening.width(), 1024);
    // "第1回戦闘" 90 pixels above the middle, over the field; no clock yet.
    EXPECT_GT(entryRunCount(opening, 362, 270, 662, 320, entryRunWhite), 300);
    EXPECT_EQ(entryRunCount(opening, 0, 0, 230, 170, entryRunYellow), 0);

    const plat::Bitmap battle = entryRunShot(work, "battle.png");
    ASSERT_EQ(battle.width(), 1024);
    // The clock's window stands in the corner, its time left in yellow; the captions are gone.
    EXPECT_GT(entryRunCount(battle, 0, 0, 230, 170, entryRunNotGrass), 20000);
    EXPECT_GT(entryRunCount(battle, 0, 0, 230, 170, entryRunYellow), 50);
    EXPECT_EQ(entryRunCount(battle, 362, 270, 662, 320, entryRunWhite), 0);
}

TEST(BattleEntryRun, WithoutATestMapTheWorldMapComesBack) {
    e2e::TempDir work;
    work.write("data/mine/stage/other.map", entryRunMap());
    e2e::RunResult r;
    e2e::runWorldEvent(work, kEntryRunScript, kEntryRunInput, 160, r, {"--screenshot", "150:back.png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(u8"stage: 1\nhelp: 戦場に出撃します\nstage: 2\nstage: 1")), std::string::npos)
        << r.err;
    const plat::Bitmap back = entryRunShot(work, "back.png");
    ASSERT_EQ(back.width(), 1024);
    // The main menu's 出撃 button is lit again.
    EXPECT_GT(entryRunCount(back, 640, 704, 700, 736, entryRunNotGrass), 1000);
}

} // namespace
