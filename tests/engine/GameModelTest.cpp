#include "TestSprites.h"

#include "engine/GameModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using spritetest::Sprite;

bool holds(GameModel::Cell* cell, const Chara* s) {
    return cell && std::find(cell->begin(), cell->end(), s) != cell->end();
}

// Owns the test's sprites; they leave the grid before they are freed.
class GameModelTest : public ::testing::Test {
  protected:
    Sprite* make(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pass = 0, int32_t key = 0) {
        owned.push_back(std::make_unique<Sprite>(x, y, w, h, pass, key));
        return owned.back().get();
    }
    void TearDown() override {
        for (auto& s : owned)
            model.remove(s.get());
    }
    GameModel model{101};
    std::vector<std::unique_ptr<Sprite>> owned;
    const std::vector<Chara*> none;
};

TEST_F(GameModelTest, SpritesAreFiledByTheCentreOfTheirRectangle) {
    const struct {
        int32_t x, y, w, h;
        int32_t cellX, cellY; // a point of the expected cell
    } cases[] = {
        {0, 0, 32, 32, 16, 16},
        {120, 0, 16, 16, 128, 0},             // centre (128, 8)
        {100, 100, -20, 40, 64, 120},         // centre (90, 120)
        {-10, 0, 18, 10, -1, 5},              // centre (-1, 5): outside, under (-128, 0)
        {12900, 12900, 40, 40, 12920, 12920}, // centre (12920, 12920): the last grid cell
        {12920, 0, 30, 10, 12928, 0},         // centre (12935, 5): outside the grid
    };
    for (const auto& c : cases) {
        Sprite* s = make(c.x, c.y, c.w, c.h);
        model.insert(s);
        EXPECT_TRUE(holds(model.cellAt(c.cellX, c.cellY, false), s)) << c.x << "," << c.y;
    }
    // The outside cell of (-1, 5) is the one of every point rounded down to (-128, 0).
    EXPECT_EQ(model.cellAt(-1, 5, false), model.cellAt(-128, 0, false));
    EXPECT_EQ(model.cellAt(-129, 0, false), nullptr);
    EXPECT_NE(model.cellAt(-129, 0, true), nullptr);
}

TEST_F(GameModelTest, SerialsCountFilingsAndAttachStartsOver) {
    Sprite* a = make(0, 0, 10, 10);
    Sprite* b = make(500, 0, 10, 10);
    model.insert(a);
    model.insert(b);
    EXPECT_EQ(a->serial, 1);
    EXPECT_EQ(b->serial, 2);
    // Within the same cell the serial stays; into another cell a new one is stamped.
    model.moveInCells(a, 100, 100);
    EXPECT_EQ(a->serial, 1);
    model.moveInCells(a, 130, 100);
    EXPECT_EQ(a->serial, 3);
    EXPECT_TRUE(holds(model.cellAt(130, 100, false), a));
    EXPECT_FALSE(holds(model.cellAt(5, 5, false), a));
    // The caller sets the rectangle to match.
    a->left = 125;
    a->right = 135;
    a->top = 95;
    a->bottom = 105;
    model.remove(b);
    model.attach(nullptr);
    model.insert(b);
    EXPECT_EQ(b->serial, 1);
}

TEST_F(GameModelTest, RemoveLooksOnlyInTheCentresCell) {
    Sprite* a = make(0, 0, 10, 10);
    Sprite* b = make(10, 10, 10, 10);
    model.insert(a);
    model.insert(b);
    // The rectangle written directly: the sprite now lies in another cell and cannot be found.
    a->left += 300;
    a->right += 300;
    model.remove(a);
    EXPECT_TRUE(holds(model.cellAt(0, 0, false), a));
    a->left -= 300;
    a->right -= 300;
    model.remove(a);
    EXPECT_FALSE(holds(model.cellAt(0, 0, false), a));
    EXPECT_TRUE(holds(model.cellAt(0, 0, false), b));
    model.remove(a); // already gone
    EXPECT_EQ(model.cellAt(0, 0, false)->size(), 1u);
}

TEST_F(GameModelTest, QueryFindsOverlappingSpritesFromOneRingOfCellsAround) {
    const Rect view{256, 256, 512, 512};
    const struct {
        int32_t x, y, w, h;
        bool found;
    } cases[] = {
        {300, 300, 10, 10, true},    {250, 250, 10, 10, true}, // overlaps by 4 pixels, centre in the ring
        {246, 300, 10, 10, false},                             // touches the left edge only
        {512, 300, 10, 10, false},                             // starts at the right edge
        {0, 300, 400, 10, true},                               // its centre (200) lies in the ring
        {-100, 300, 400, 10, false}, // centre (100) two cells out: missed although it overlaps
        {500, 500, 100, 100, true},
    };
    std::vector<Sprite*> sprites;
    for (const auto& c : cases) {
        sprites.push_back(make(c.x, c.y, c.w, c.h, 1));
        model.insert(sprites.back());
    }
    const auto& found = model.query(view, none)[4];
    for (size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(std::count(found.begin(), found.end(), sprites[i]), cases[i].found ? 1 : 0) << i;
    }
}

TEST_F(GameModelTest, OtherPassesComeBackInScanOrder) {
    // A grid of 2 x 2 cells, so that the scan meets outside cells on every side of it.
    GameModel small(2);
    const struct {
        int32_t x, y;
    } centres[] = {{300, 300}, {-50, 10}, {10, -50},    {200, 10},
                   {10, 10},   {300, 10}, {-200, -200}, {140, 140}};
    std::vector<Sprite*> sprites;
    for (const auto& c : centres) {
        sprites.push_back(make(c.x - 2, c.y - 2, 4, 4, -2));
        small.insert(sprites.back());
    }
    const auto& found = small.query(Rect{-300, -300, 400, 400}, none)[1];
    // Rows top to bottom, columns left to right, whether the cell is in the grid or outside it.
    const std::vector<Chara*> expected = {sprites[6], sprites[2], sprites[1], sprites[4],
                                          sprites[3], sprites[5], sprites[7], sprites[0]};
    EXPECT_EQ(found, expected);
    for (Sprite* s : sprites)
        small.remove(s);
}

TEST_F(GameModelTest, PassZeroIsSortedByDepthKeyThenSerialWithExtraSpritesJoining) {
    Sprite* late = make(10, 10, 4, 4, 0, 5);
    Sprite* early = make(300, 10, 4, 4, 0, 5);
    Sprite* low = make(20, 20, 4, 4, 0, -3);
    Sprite* other = make(30, 30, 4, 4, 3, -100);
    model.insert(early);
    model.insert(late);
    model.insert(low);
    model.insert(other);
    Sprite floor(0, 0, 32, 32);
    floor.drawKey = 5;
    floor.drawSerial = 0;
    const auto& buckets = model.query(Rect{0, 0, 400, 400}, {&floor});
    EXPECT_EQ(buckets[3], (std::vector<Chara*>{low, &floor, early, late}));
    EXPECT_EQ(buckets[6], (std::vector<Chara*>{other}));
    // Keys are copied at each query.
    late->depth = -10;
    EXPECT_EQ(model.query(Rect{0, 0, 400, 400}, none)[3], (std::vector<Chara*>{late, low, early}));
    EXPECT_EQ(late->drawKey, -10);
    EXPECT_EQ(late->drawSerial, late->serial);
}

TEST_F(GameModelTest, HugeAndInvertedRectanglesStayBounded) {
    Sprite* inside = make(100, 100, 10, 10, 2);
    Sprite* far = make(-2000000000, 2000000000, 10, 10, 2);
    model.insert(inside);
    model.insert(far);
    const auto& all = model.query(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, none)[5];
    EXPECT_EQ(all, (std::vector<Chara*>{inside, far}));
    EXPECT_TRUE(model.query(Rect{500, 500, 0, 0}, none)[5].empty());
    // Far-off cells stay distinct from near ones.
    EXPECT_FALSE(holds(model.cellAt(-2000000000 + 65536 * 128, 2000000000, false), far));
}

TEST_F(GameModelTest, ClearFreesPooledKeepsMarkedDeletesTheRestOnce) {
    int deleted = 0, keptDeleted = 0, pooledDeleted = 0;
    auto* plain = new Sprite(0, 0, 10, 10, 0, 0, &deleted);
    auto* outside = new Sprite(-500, -500, 10, 10, 0, 0, &deleted);
    spritetest::KeptSprite kept(0, 0, 10, 10, 0, 0, &keptDeleted);
    spritetest::PooledSprite pooled(0, 0, 10, 10, &pooledDeleted);
    pooled.place(nullptr, 0, 0, 10, 10);
    model.insert(plain);
    model.insert(outside);
    model.insert(&kept);
    model.insert(&pooled);
    // Filed twice through an inconsistent move: deleted once all the same.
    model.cellAt(700, 700, true)->push_back(plain);
    model.cellAt(700, 700, true)->push_back(nullptr);
    model.clear();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(keptDeleted, 0);
    EXPECT_EQ(pooledDeleted, 0);
    EXPECT_FALSE(pooled.inUse);
    for (auto [x, y] : {std::pair{0, 0}, {-500, -500}, {700, 700}})
        EXPECT_TRUE(model.cellAt(x, y, false)->empty());
    EXPECT_TRUE(model.query(Rect{-1000, -1000, 1000, 1000}, none)[3].empty());
}

} // namespace
