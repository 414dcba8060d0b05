// The first spot plate or flag over a rectangle, found through the object grid: the ring of cells
// around the rectangle, the walk's order and the strict overlap.
#include "world/SpotSearch.h"

#include "engine/TestSprites.h"
#include "world/SpotFlag.h"
#include "world/SpotLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class SpotSearchTest : public ::testing::Test {
  protected:
    template <class Sprite>
    Sprite* put(int32_t x, int32_t y, int32_t w, int32_t h) {
        auto sprite = std::make_unique<Sprite>(nullptr);
        sprite->left = x;
        sprite->top = y;
        sprite->right = x + w;
        sprite->bottom = y + h;
        Sprite* raw = sprite.get();
        grid.insert(raw);
        owned.push_back(std::move(sprite));
        return raw;
    }
    SpotLabel* label(int32_t x, int32_t y, int32_t w, int32_t h) { return put<SpotLabel>(x, y, w, h); }
    SpotFlag* flag(int32_t x, int32_t y, int32_t w, int32_t h) { return put<SpotFlag>(x, y, w, h); }
    void TearDown() override {
        for (auto& sprite : owned)
            grid.remove(sprite.get());
    }

    GameModel grid{8};
    std::vector<std::unique_ptr<Chara>> owned;
};

TEST_F(SpotSearchTest, APlateIsFoundWhenItOverlapsFromTheRingOfCellsAround) {
    // The rectangle covers cell (2, 2) exactly: 256..384 on both axes.
    const Rect rect{256, 256, 384, 384};
    const struct {
        const char* what;
        int32_t x, y, w, h;
        bool found;
    } cases[] = {
        {"inside the rectangle's cell", 300, 300, 20, 10, true},
        {"centre in the cell before, reaching over the border", 200, 300, 60, 10, true},
        {"centre in the cell after, reaching back over the border", 380, 380, 60, 60, true},
        {"centre diagonally before", 200, 200, 60, 60, true},
        {"touching the left edge only", 196, 300, 60, 10, false},
        {"touching the bottom edge only", 300, 384, 20, 10, false},
        {"centre two cells before, reaching in: outside the ring", -60, 300, 360, 10, false},
        {"far away", 900, 900, 20, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpotLabel* placed = label(c.x, c.y, c.w, c.h);
        EXPECT_EQ(findSpotLabelIn(grid, rect), c.found ? placed : nullptr);
        grid.remove(placed);
    }
}

TEST_F(SpotSearchTest, TheFirstInTheWalkWinsRowByRowThenLeftToRight) {
    const Rect rect{256, 256, 384, 384};
    // Filed first, but its cell (3, 2) comes after (2, 2) in the row.
    SpotLabel* right = label(370, 300, 60, 10);
    SpotLabel* middle = label(300, 300, 20, 10);
    EXPECT_EQ(findSpotLabelIn(grid, rect), middle);
    // A cell of the row above comes before both, wherever it lies across.
    SpotLabel* above = label(370, 200, 60, 100);
    EXPECT_EQ(findSpotLabelIn(grid, rect), above);
    grid.remove(above);
    grid.remove(middle);
    EXPECT_EQ(findSpotLabelIn(grid, rect), right);
}

TEST_F(SpotSearchTest, EachSearchSkipsTheOtherKindAndOtherSprites) {
    const Rect rect{256, 256, 384, 384};
    auto other = std::make_unique<spritetest::Sprite>(300, 300, 40, 40);
    grid.insert(other.get());
    EXPECT_EQ(findSpotLabelIn(grid, rect), nullptr);
    EXPECT_EQ(findSpotFlagIn(grid, rect), nullptr);
    SpotFlag* theFlag = flag(310, 300, 32, 32);
    SpotLabel* thePlate = label(300, 330, 40, 12);
    EXPECT_EQ(findSpotLabelIn(grid, rect), thePlate);
    EXPECT_EQ(findSpotFlagIn(grid, rect), theFlag);
    grid.remove(other.get());
}

TEST_F(SpotSearchTest, PointRectanglesAndCellsOutsideTheGridWork) {
    // The grid is 8 cells wide; spots may lie left of it or beyond it.
    SpotLabel* west = label(-140, 40, 40, 12);
    SpotFlag* east = flag(5000, 5000, 32, 32);
    EXPECT_EQ(findSpotLabelIn(grid, Rect{-120, 45, -120, 45}), west);
    EXPECT_EQ(findSpotFlagIn(grid, Rect{5010, 5010, 5011, 5011}), east);
    // Strict overlap: the pointer on the plate's edge is not over it.
    EXPECT_EQ(findSpotLabelIn(grid, Rect{-140, 45, -140, 45}), nullptr);
}

TEST_F(SpotSearchTest, RectanglesAtTheEdgesOfTheCoordinateRangeEndTheWalk) {
    SpotLabel* corner = label(INT32_MAX - 50, INT32_MAX - 20, 40, 12);
    EXPECT_EQ(findSpotLabelIn(grid, Rect{INT32_MAX - 30, INT32_MAX - 15, INT32_MAX, INT32_MAX}), corner);
    EXPECT_EQ(findSpotLabelIn(grid, Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}), nullptr);
}

} // namespace
