// The battle harness on a small map: the stage start loads it into the manager's stage, files its
// blocking objects in the spatial index, builds the route tables and draws the raised ground.
#include "battle/BattleHarness.h"
#include "battle/Block.h"
#include "battle/FieldData.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "flow/GameManager.h"
#include "gamedata/ContextSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kHarnessScript = "context {\n}\n"
                                   "field grass {\n image = grass\n}\n"
                                   "field hill {\n image = stone\n alt = 48\n smooth = off\n}\n"
                                   "object rock {\n image = castle\n type = coll\n w = 64\n h = 64\n}\n";

// 20 x 20 grass with a 4 x 4 hill, a rock and a wall of "#" across column 12 but for one gap.
std::string harnessMapBytes() {
    std::string out{20, 20};
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) {
            const bool hill = c >= 4 && c <= 7 && r >= 4 && r <= 7;
            out += '\0';
            out += hill ? "hill" : "grass";
            if (c == 15 && r == 5)
                out += "\xFE\x01rock";
            if (c == 12 && r != 10)
                out += "\xFE\x02#";
            if (c == 2 && r == 15)
                out += "\xFE\x16@";
            out += '\xFF';
        }
    return out;
}

TEST(BattleHarness, AMapBattleStartsOnTheLoadedStage) {
    battletest::BattleHarness harness;
    harness.write("stage/field.map", harnessMapBytes());
    ASSERT_TRUE(harness.startUp(kHarnessScript));
    ASSERT_TRUE(quotaView);
    harness.setMapBattle("field");
    harness.startBattleStage();
    harness.runFrames(10);

    NewGameStage& stage = harness.stage();
    ASSERT_EQ(stage.width, 20);
    EXPECT_EQ(stage.cell(5, 5).altitude, 48);
    EXPECT_EQ(stage.startDirection, 5);
    EXPECT_EQ(stage.placedObjects.size(), 20u);
    EXPECT_EQ(harness.manager().gameEvent.battleBounds.right, stage.displayRect.right);

    // Every blocking object is filed under its anchor.
    NewGameModel* index = harness.index();
    ASSERT_NE(index, nullptr);
    for (Chara* object : stage.placedObjects) {
        const auto* block = dynamic_cast<Block*>(object);
        ASSERT_TRUE(block && block->coll);
        bool filed = false;
        for (const NewGameModel::Entry& entry : index->bucketAt(block->anchorX, block->anchorY))
            filed = filed || entry.object == object;
        EXPECT_TRUE(filed);
    }
    // The wall's cells are blocked for routes, its gap is not.
    EXPECT_TRUE(index->isBlocked(12, 3));
    EXPECT_FALSE(index->isBlocked(12, 10));
    EXPECT_TRUE(index->routes.hasAreas());
    EXPECT_TRUE(harness.units().empty());
    EXPECT_EQ(harness.commanders().size(), 3u);

    // The ground is drawn: the view shows several colours around the start.
    const plat::Bitmap shot = harness.screenshot();
    ASSERT_EQ(shot.width(), 640);
    int32_t ground = 0;
    for (int32_t y = 0; y < 480; y += 16)
        for (int32_t x = 0; x < 640; x += 16)
            ground += (shot.pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_GT(ground, 300);
}

} // namespace

namespace {

// A map file is outside input: one larger than 16 MiB is not read and counts as missing, with a
// message naming it; a map that is not there is the empty field without one.
TEST(BattleHarness, AnOversizedMapIsRefusedByName) {
    battletest::BattleHarness harness;
    std::string huge = harnessMapBytes();
    huge.resize((size_t(16) << 20) + 1, '\xFF');
    harness.write("stage/huge.map", huge);
    ASSERT_TRUE(harness.startUp(kHarnessScript));
    for (const char* name : {"huge", "absent"}) {
        harness.setMapBattle(name);
        harness.startBattleStage();
        EXPECT_EQ(harness.stage().width, 60) << name;
        EXPECT_EQ(harness.stage().height, 60) << name;
        EXPECT_TRUE(harness.stage().placedObjects.empty()) << name;
        harness.manager().endStage();
    }
    harness.setMapBattle("huge");
    harness.startBattleStage();
    ASSERT_EQ(harness.stage().loadMessages.size(), 1u);
    EXPECT_NE(harness.stage().loadMessages[0].find("stage/huge.map"), std::string::npos);
    harness.manager().endStage();
    harness.setMapBattle("absent");
    harness.startBattleStage();
    EXPECT_TRUE(harness.stage().loadMessages.empty());
}

} // namespace
