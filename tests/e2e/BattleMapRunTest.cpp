// A world event of a small scenario leads by event() into its battle maps, headless: a raised hill,
// water, a rock and the start point in the quarter view and flat, a map that is not there and one
// that ends early.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kBattleMapRunDefs = "field grass {\n image = grass\n color = 60, 140, 60\n}\n"
                                      "field hill {\n image = stone\n alt = 64\n smooth = off\n}\n"
                                      "field water {\n image = water\n type = coll\n}\n"
                                      "object rock {\n image = castle\n type = coll\n w = 64\n h = 64\n}\n";

std::string battleMapRunCell(const std::vector<std::pair<char, std::string>>& layers) {
    std::string out;
    for (size_t i = 0; i < layers.size(); ++i) {
        out += layers[i].first;
        out += layers[i].second;
        out += static_cast<char>(i + 1 < layers.size() ? 0xFE : 0xFF);
    }
    return out;
}

// 40 x 40 cells of grass: a 6 x 6 hill, a rock beside it, a stretch of water and the start point
// in front of the hill.
std::string battleMapRunHill() {
    std::string out{40, 40};
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) {
            if (c >= 10 && c <= 15 && r >= 18 && r <= 23)
                out += battleMapRunCell({{0, "hill"}});
            else if (c == 18 && r == 20)
                out += battleMapRunCell({{0, "grass"}, {1, "rock"}});
            else if (c == 14 && r == 26)
                out += battleMapRunCell({{0, "grass"}, {0x16, "@"}});
            else if (r == 29 && c >= 6 && c <= 22)
                out += battleMapRunCell({{0, "water"}});
            else
                out += battleMapRunCell({{0, "grass"}});
        }
    return out;
}

struct BattleMapRunCase {
    const char* name;
    std::string context; // the scenario's context items
    std::string map;     // the map the event names
    std::string bytes;   // written as stage/<map>.map unless empty
    std::string message; // expected on standard error, UTF-8; empty: no message at all
    bool groundAtBottomLeft;
    bool groundInTheMiddle;
    // The bundled scenario's ground and objects in place of the small ones above.
    bool bundledDefinitions = false;
};

struct BattleMapRunShot {
    e2e::RunResult result;
    plat::Bitmap shot;
};

BattleMapRunShot runBattleMapEvent(const BattleMapRunCase& c) {
    e2e::TempDir work;
    if (!c.bytes.empty())
        work.write("data/mine/stage/" + c.map + ".map", c.bytes);
    if (c.bundledDefinitions)
        work.write("data/mine/script/battlefield.dat",
                   e2e::readFile(std::string(MARCHLANDS_DATA_DIR) + "/a_default/script/70_battlefield.dat"));
    const std::string script =
        (c.bundledDefinitions ? std::string() : kBattleMapRunDefs) + "context {\n" + c.context + "}\n" +
        "event world {\n if (done == 0) {\n  set(done, 1)\n  event(fight_here)\n }\n}\n" +
        "event fight_here {\n map = " + c.map + "\n}\n";
    BattleMapRunShot out;
    e2e::runWorldEvent(work, script, "", 90, out.result, {"--screenshot", "35:battle.png"});
    std::string error;
    EXPECT_TRUE(e2e::decodeFile(work.path() + "/battle.png", out.shot, error)) << error;
    return out;
}

int32_t battleMapRunDistinctColours(const plat::Bitmap& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<uint32_t> seen;
    for (int32_t y = y0; y < y1; y += 3)
        for (int32_t x = x0; x < x1; x += 3) {
            const uint32_t p = s.pixel(x, y) & 0xFFFFFF;
            if (std::find(seen.begin(), seen.end(), p) == seen.end())
                seen.push_back(p);
        }
    return static_cast<int32_t>(seen.size());
}

bool battleMapRunGround(const plat::Bitmap& s, int32_t x, int32_t y) {
    return (s.pixel(x, y) & 0xFFFFFF) != 0;
}

TEST(BattleMapRun, MapsOfTheScenarioAreFoughtOnInBothViews) {
    const std::string hill = battleMapRunHill();
    const BattleMapRunCase cases[] = {
        // The diamond's lower left edge crosses the screen; the flat map covers it.
        {"quarter view", "", "hill", hill, "", false, true},
        {"flat", " quota_view = off\n", "hill", hill, "", true, true},
    };
    for (const BattleMapRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BattleMapRunShot run = runBattleMapEvent(c);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_EQ(run.result.err.find("message:"), std::string::npos) << run.result.err;
        ASSERT_EQ(run.shot.width(), 1024);
        // Ground of several pictures covers the middle of the screen.
        EXPECT_GT(battleMapRunDistinctColours(run.shot, 312, 234, 712, 534), 8);
        EXPECT_EQ(battleMapRunGround(run.shot, 4, 763), c.groundAtBottomLeft);
        EXPECT_EQ(battleMapRunGround(run.shot, 512, 384), c.groundInTheMiddle);
    }
}

// The world-map battles pick from these: woods, roads, rivers with their borders, hills, tents and
// walls, read from the bundled folder.
TEST(BattleMapRun, TheBundledBattlefieldsAreFoughtOn) {
    const BattleMapRunCase cases[] = {
        {"first", "", "test01", "", "", false, true, true},
        {"second", "", "test02", "", "", false, true, true},
        {"third", "", "test03", "", "", false, true, true},
        {"first flat", " quota_view = off\n", "test01", "", "", true, true, true},
    };
    for (const BattleMapRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BattleMapRunShot run = runBattleMapEvent(c);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_EQ(run.result.err.find("message:"), std::string::npos) << run.result.err;
        ASSERT_EQ(run.shot.width(), 1024);
        EXPECT_GT(battleMapRunDistinctColours(run.shot, 312, 234, 712, 534), 20);
        EXPECT_EQ(battleMapRunGround(run.shot, 4, 763), c.groundAtBottomLeft);
    }
}

TEST(BattleMapRun, AMissingMapIsASilentFieldAndABrokenOneIsNamed) {
    const std::string hill = battleMapRunHill();
    const BattleMapRunCase cases[] = {
        {"missing", "", "nowhere", "", "", false, false},
        // The rows read stand; the rest of the map has no ground.
        {"broken", "", "broken", hill.substr(0, hill.size() / 2),
         e2e::utf8(u8"message: stage/broken.map\nマップデータが途中で終わっています"), false, false},
    };
    for (const BattleMapRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BattleMapRunShot run = runBattleMapEvent(c);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        if (c.message.empty()) {
            EXPECT_EQ(run.result.err.find("message:"), std::string::npos) << run.result.err;
        } else {
            EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
            // The battle script's opening zoom-out leaves the screen's corner off the map.
            EXPECT_TRUE(battleMapRunGround(run.shot, 200, 200));
        }
        ASSERT_EQ(run.shot.width(), 1024);
        EXPECT_EQ(battleMapRunGround(run.shot, 512, 700), c.groundInTheMiddle);
    }
}

} // namespace
