// A world event of a small scenario leads by event() into a battle map whose armies the script's
// variables describe, headless: the player only watches, so the list of the attacking army goes to
// the second computer commander and the defending one to the first, and the screenshot after the
// stage start shows both armies facing each other across the start point.
#include "battle/GrassMap.h"
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kArmiesRunDefs =
    "field grass {\n image = grass\n color = 60, 140, 60\n}\n"
    "class ar_pike {\n image = soldier\n}\n"
    "class ar_bow {\n image = archer\n}\n"
    "class ar_lord {\n image = lord\n}\n"
    "unit ar_band {\n class = ar_lord\n member = ar_pike, ar_pike, ar_bow\n}\n";

struct ArmiesRun {
    e2e::RunResult result;
    plat::Bitmap shot;
};

ArmiesRun runArmiesBattle(const std::string& context, const std::string& armies) {
    e2e::TempDir work;
    work.write("data/mine/stage/field.map", battletest::grassMapBytes(30));
    const std::string script = kArmiesRunDefs + "context {\n" + context + "}\n" +
                               "event world {\n if (done == 0) {\n  set(done, 1)\n" + armies +
                               "  event(fight_here)\n }\n}\n" + "event fight_here {\n map = field\n}\n";
    ArmiesRun out;
    e2e::runWorldEvent(work, script, "", 90, out.result, {"--screenshot", "35:battle.png"});
    std::string error;
    EXPECT_TRUE(e2e::decodeFile(work.path() + "/battle.png", out.shot, error)) << error;
    return out;
}

// The circles under the units, seen through over the grass: the attacker's red as orange, the
// defender's blue as blue. Counted on a grid of every second pixel, with their centre.
struct ArmiesRunColour {
    int64_t count = 0;
    int64_t sumX = 0;
    int64_t sumY = 0;
    double centreX() const { return count ? double(sumX) / double(count) : 0; }
    double centreY() const { return count ? double(sumY) / double(count) : 0; }
};

struct ArmiesRunColours {
    ArmiesRunColour attacker;
    ArmiesRunColour defender;
    int64_t changed = 0; // pixels that differ from the shot without armies
};

ArmiesRunColours armiesRunColours(const plat::Bitmap& shot, const plat::Bitmap& without) {
    ArmiesRunColours out;
    for (int32_t y = 0; y < shot.height(); y += 2)
        for (int32_t x = 0; x < shot.width(); x += 2) {
            const uint32_t p = shot.pixel(x, y) & 0xFFFFFF;
            out.changed += p != (without.pixel(x, y) & 0xFFFFFF);
            const int32_t r = int32_t(p >> 16), g = int32_t(p >> 8 & 0xFF), b = int32_t(p & 0xFF);
            ArmiesRunColour* side = r > g + 25 && g > b + 25   ? &out.attacker
                                    : b > g + 15 && b > r + 30 ? &out.defender
                                                               : nullptr;
            if (!side)
                continue;
            ++side->count;
            side->sumX += x;
            side->sumY += y;
        }
    return out;
}

TEST(BattleArmiesRun, BothArmiesStandOnTheFieldWhenTheStageStarts) {
    // The watched battle: the attacking list is the player's share, which the defending second
    // computer commander takes: four troops, the first of four units, in blue; the defending list
    // goes to the attacking first one: five single units in red.
    const std::string lists = " ar_blue = ar_band, ar_pike\n ar_red = ar_lord, ar_bow, ar_pike\n";
    const std::string armies = "  setud(atk_army, ar_blue)\n  set(atk_min, 4)\n  set(atk_max, 4)\n"
                               "  setud(def_army, ar_red)\n  set(def_min, 5)\n  set(def_max, 5)\n";
    for (const char* view : {"", " quota_view = off\n"}) {
        SCOPED_TRACE(*view ? "flat" : "quarter view");
        const ArmiesRun battle = runArmiesBattle(lists + view, armies);
        const ArmiesRun empty = runArmiesBattle(lists + view, "");
        for (const ArmiesRun* run : {&battle, &empty}) {
            EXPECT_EQ(run->result.exitCode, 0) << run->result.err;
            EXPECT_EQ(run->result.err.find("message:"), std::string::npos) << run->result.err;
            ASSERT_EQ(run->shot.width(), 1024);
            ASSERT_EQ(run->shot.height(), 768);
        }
        const ArmiesRunColours none = armiesRunColours(empty.shot, empty.shot);
        EXPECT_LT(none.attacker.count + none.defender.count, 10);

        const ArmiesRunColours seen = armiesRunColours(battle.shot, empty.shot);
        EXPECT_GT(seen.changed, 1500);
        // About a hundred grid pixels of circle for each unit: seven blue, five red.
        EXPECT_GT(seen.defender.count, 500);
        EXPECT_GT(seen.attacker.count, 350);
        // The two sides start apart, each from its own end of a line through the centre.
        EXPECT_GT(std::hypot(seen.attacker.centreX() - seen.defender.centreX(),
                             seen.attacker.centreY() - seen.defender.centreY()),
                  120.0);
    }
}

} // namespace
