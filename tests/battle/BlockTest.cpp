/*
 * Tests the Block pool and how blocks are placed from map object definitions. Blocks come from a
 * fixed pool that grows when it runs out and rewinds on reset. spawnForObject turns a definition
 * into a positioned block with its type's flags, placeAt and reverseImage move and mirror the
 * cached quad, and liftToTerrain raises a block by the ground height under its anchor. The fixture
 * recreates the pool, registers three pictures and restores the view mode, so each test starts
 * alike.
 */
#include "battle/Block.h"
#include "battle/FieldData.h"
#include "battle/NewGameStage.h"
#include "engine/ImageAtlas.h"
#include "gamedata/ContextSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class BlockTest : public ::testing::Test {
  protected:
    // The pool is deleted and created again so that handedOut starts at 0. The quarter-view flag
    // is saved because tests change it, and the same picture rect and UVs are registered under
    // three names.
    void SetUp() override {
        Block::deletePool();
        Block::createPool();
        savedQuarterView_ = quotaView;
        for (const char* name : {"blk_rock", "blk_tree1", "blk_tree2"}) {
            imageRects[name] = Rect{0, 0, 40, 60};
            imageUVs[name] = ImageUV{0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f};
        }
    }
    // Removes the three pictures and the pool, and restores the view flag SetUp saved.
    void TearDown() override {
        quotaView = savedQuarterView_;
        for (const char* name : {"blk_rock", "blk_tree1", "blk_tree2"}) {
            imageRects.erase(name);
            imageUVs.erase(name);
        }
        Block::deletePool();
    }

  private:
    bool savedQuarterView_ = true;
};

// Equal only when all four edges match.
bool sameBlockRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The radius is always 12, so placement tests can check that it carries over.
MapObjectDef blockDefinition(int32_t type, const std::string& image, int32_t w = 40, int32_t h = 60) {
    MapObjectDef d;
    d.type = type;
    d.image = image;
    d.width = w;
    d.height = h;
    d.radius = 12;
    return d;
}

// The pool holds 5000 blocks, and the 5001st acquire grows it by one. resetPool rewinds to the
// first block without shrinking, and only deletePool empties it.
TEST_F(BlockTest, ThePoolHandsOutInOrderGrowsPastItsSizeAndStartsAgainAfterTheStage) {
    ASSERT_EQ(Block::poolSize(), 5000u);
    Block* first = Block::acquire();
    for (int32_t i = 1; i < Block::kPoolSize; ++i)
        Block::acquire();
    EXPECT_EQ(Block::handedOut(), 5000);
    Block* extra = Block::acquire();
    EXPECT_EQ(Block::poolSize(), 5001u);
    EXPECT_NE(extra, first);

    Block::resetPool();
    EXPECT_EQ(Block::handedOut(), 0);
    EXPECT_EQ(Block::acquire(), first);
    EXPECT_EQ(Block::poolSize(), 5001u) << "the grown pool keeps its length";
    Block::deletePool();
    EXPECT_EQ(Block::poolSize(), 0u);
}

TEST_F(BlockTest, AnObjectStandsOnItsPointWithTheFlagsOfItsType) {
    const struct {
        int32_t type;
        bool floor, coll, wall, wall2;
    } cases[] = {
        {kPlainObject, false, false, false, false}, {kFloorObject, true, false, false, false},
        {kCollObject, false, true, false, false},   {kWallObject, false, true, true, false},
        {kWall2Object, false, true, true, true},    {kBreakObject, false, false, false, false},
    };
    // The bottom lift is 16 in flat view and 17 in quarter view. With width 41, left is 100 − 41 /
    // 2 = 80 and right is 80 + 41 = 121. The top is the bottom minus the height of 60.
    for (const bool quarter : {false, true}) {
        quotaView = quarter;
        const int32_t lift = quarter ? 17 : 16;
        for (const auto& c : cases) {
            // Each case rewinds the pool so every spawn gets a fresh block.
            Block::resetPool();
            Block* b = Block::spawnForObject(blockDefinition(c.type, "blk_rock", 41, 60), nullptr, 100, 200);
            ASSERT_TRUE(b) << c.type;
            EXPECT_EQ(b->left, 80) << c.type;
            EXPECT_EQ(b->right, 121) << c.type;
            EXPECT_EQ(b->bottom, 200 + lift) << c.type;
            EXPECT_EQ(b->top, 200 + lift - 60) << c.type;
            EXPECT_EQ(b->depth, b->bottom) << c.type;
            EXPECT_EQ(b->anchorX, 100) << c.type;
            EXPECT_EQ(b->anchorY, 200) << c.type;
            EXPECT_EQ(b->radius, 12) << c.type;
            EXPECT_TRUE(sameBlockRect(b->collisionBox, Rect{b->left, b->top, b->right, b->bottom})) << c.type;
            EXPECT_TRUE(b->indexed) << c.type;
            EXPECT_EQ(b->floor, c.floor) << c.type;
            EXPECT_EQ(b->coll, c.coll) << c.type;
            EXPECT_EQ(b->wall, c.wall) << c.type;
            EXPECT_EQ(b->wall2, c.wall2) << c.type;
            // A floor object sorts above its own height, so that what stands on it covers it.
            EXPECT_EQ(b->depthKey(), c.floor ? 200 - 60 - 1 : 200) << c.type;
        }
    }
}

// An alpha of 0 in the definition means fully opaque (255), while any other alpha is used as
// given. With no image and a member list, the block still gets a picture from the list.
TEST_F(BlockTest, AlphaZeroIsOpaqueAndAMemberListPicksOneOfItsPictures) {
    MapObjectDef d = blockDefinition(kPlainObject, "");
    d.alpha = 0;
    d.members = {"blk_tree1", "blk_tree2"};
    Block* b = Block::spawnForObject(d, nullptr, 0, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->alpha(), 255);
    EXPECT_FALSE(b->picture.isEmpty());
    d.alpha = 100;
    EXPECT_EQ(Block::spawnForObject(d, nullptr, 0, 0)->alpha(), 100);
}

// A floor object with an unknown picture is refused and its block goes back to the pool. A
// collision object is placed anyway and draws no vertices.
TEST_F(BlockTest, WithoutAPictureOnlyABlockingObjectIsPlaced) {
    Block* missingFloor = Block::spawnForObject(blockDefinition(kFloorObject, "no_such"), nullptr, 50, 50);
    EXPECT_EQ(missingFloor, nullptr);
    EXPECT_EQ(Block::handedOut(), 0) << "the block went back for the next object";
    Block* wall = Block::spawnForObject(blockDefinition(kCollObject, "no_such"), nullptr, 50, 50);
    ASSERT_TRUE(wall);
    EXPECT_EQ(Block::handedOut(), 1);
    QuadVertex out[6];
    EXPECT_EQ(wall->buildQuad(out), 0) << "an invisible obstacle";
    EXPECT_TRUE(wall->coll);
}

// showChara centres the bottom edge on the point: x 100 with width 40 gives 80 to 120, and y 80
// with height 60 gives top 20. The cached quad must match what Chara::buildQuad builds, with
// vertices offset by half a pixel: 80 − 0.5 = 79.5.
TEST_F(BlockTest, TheCachedQuadIsTheSpriteQuadAndFollowsPlacingAndMirroring) {
    Block* b = Block::showChara(nullptr, 100, 80, 40, 60, "blk_rock");
    ASSERT_TRUE(b);
    // The bottom edge is centred on the point.
    EXPECT_EQ(b->left, 80);
    EXPECT_EQ(b->top, 20);
    EXPECT_EQ(b->right, 120);
    EXPECT_EQ(b->bottom, 80);
    QuadVertex cached[6], fresh[6];
    ASSERT_EQ(b->buildQuad(cached), 6);
    ASSERT_EQ(b->Chara::buildQuad(fresh), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cached[i].x, fresh[i].x);
        EXPECT_EQ(cached[i].u, fresh[i].u);
    }
    EXPECT_FLOAT_EQ(cached[0].x, 79.5f);
    EXPECT_FLOAT_EQ(cached[0].u, 0.25f);

    // placeAt sets the top-left corner and keeps the size, so the last vertex's y is 400 + 60 −
    // 0.5 = 459.5.
    Block::placeAt(b, 300, 400);
    EXPECT_EQ(b->left, 300);
    EXPECT_EQ(b->top, 400);
    EXPECT_EQ(b->width(), 40);
    EXPECT_EQ(b->height(), 60);
    b->buildQuad(cached);
    EXPECT_FLOAT_EQ(cached[0].x, 299.5f);
    EXPECT_FLOAT_EQ(cached[5].y, 459.5f);

    // Mirroring swaps the u coordinates without moving the quad, and mirroring twice restores
    // them.
    Block::reverseImage(b);
    b->buildQuad(cached);
    EXPECT_FLOAT_EQ(cached[0].u, 0.75f) << "the left edge shows the picture's right";
    EXPECT_FLOAT_EQ(cached[1].u, 0.25f);
    EXPECT_FLOAT_EQ(cached[0].x, 299.5f);
    Block::reverseImage(b);
    b->buildQuad(cached);
    EXPECT_FLOAT_EQ(cached[0].u, 0.25f);
}

// The anchor 48,40 lies on the cell raised to altitude 30, as the 30-pixel rise checked below
// shows. The block moves up while anchorY keeps the ground point. The collision box becomes a
// square centred on the block, with a half-side that depends on the size; a negative width gives
// the same half-side as the positive one.
TEST_F(BlockTest, LiftingRaisesTheBlockByTheGroundUnderItsAnchor) {
    quotaView = false;
    NewGameStage stage;
    stage.cells = std::make_unique<FieldData[]>(4);
    stage.width = stage.height = 2;
    stage.setSize(true, 64, 64);
    stage.cell(1, 1).altitude = 30;
    const struct {
        int32_t w, h, half;
    } cases[] = {{40, 60, 4}, {100, 90, 29}, {-100, 90, 29}};
    for (const auto& c : cases) {
        Block::resetPool();
        Block* b = Block::spawnForObject(blockDefinition(kCollObject, "blk_rock", c.w, c.h), nullptr, 48, 40);
        ASSERT_TRUE(b);
        const int32_t top = b->top, bottom = b->bottom;
        Block::liftToTerrain(b, &stage);
        EXPECT_EQ(b->top, top - 30) << c.w;
        EXPECT_EQ(b->bottom, bottom - 30) << c.w;
        EXPECT_EQ(b->anchorY, 40) << "the index keeps the ground point";
        const int32_t cx = b->left + (b->right - b->left) / 2, cy = b->top + (b->bottom - b->top) / 2;
        EXPECT_TRUE(sameBlockRect(b->collisionBox, Rect{cx - c.half, cy - c.half, cx + c.half, cy + c.half})) << c.w;
        QuadVertex quad[6];
        ASSERT_EQ(b->buildQuad(quad), 6);
        // The quad follows the lifted top, with the same half-pixel offset.
        EXPECT_FLOAT_EQ(quad[0].y, static_cast<float>(b->top) - 0.5f);
    }
}

} // namespace
