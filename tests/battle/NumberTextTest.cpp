/*
 * Tests the floating numbers spawned over a unit when it is damaged or healed: the text shown, its
 * colour, where it sits, when it is culled, how it rises and fades, and the quads it writes. SetUp
 * clears the pools, prepares a stage, registers twelve glyph pictures and places a 32 x 48 target
 * on the commander's side. Each glyph's left UV is set to its own index, so shownNumber can turn
 * the sprite's glyph list back into a string. TearDown clears the window before deleting the
 * pools, and the window must be cleared first.
 */
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NumberText.h"
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each glyph's picture is told apart by its left texture coordinate.
const char* const kNumberGlyphNames[] = {"t_num_w0", "t_num_w1", "t_num_w2", "t_num_w3", "t_num_w4", "t_num_w5",
                                         "t_num_w6", "t_num_w7", "t_num_w8", "t_num_w9", "t_num_w+", "t_num_w-"};
// The same order as kNumberGlyphNames: the character at index i belongs to the glyph whose left UV
// is i, so index 10 is '+' and 11 is '-'.
const char kNumberGlyphChars[] = "0123456789+-";

class NumberTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts from empty pools, so its first spawn fills a fresh list.
        ObjectPool::deleteAll();
        window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        // The left UV is i, the index of the glyph's character in kNumberGlyphChars; shownNumber
        // relies on this.
        for (int i = 0; i < 12; ++i)
            imageUVs[kNumberGlyphNames[i]] = ImageUV{float(i), 0.5f, float(i) + 0.5f, 1, 0.5f, 0.5f};
        // The target hangs off this window and belongs to the commander; the colour test shows
        // that damage colour follows the commander's sideIndex.
        target.owner = &window;
        target.side = &commander;
        placeTarget(100, 100);
    }
    void TearDown() override {
        for (const char* name : kNumberGlyphNames)
            imageUVs.erase(name);
        // The pooled sprites are deleted below: nothing may point at them afterwards.
        window.clear();
        task.resetForStage();
        ObjectPool::deleteAll();
    }
    // The rectangle is 32 wide and 48 tall from its top-left corner; the culling cases' offsets of
    // 32 and 48 come from these sizes.
    void placeTarget(int32_t x, int32_t y) {
        target.left = x;
        target.top = y;
        target.right = x + 32;
        target.bottom = y + 48;
    }
    // Reads glyphs up to the first zero-width entry, which ends the used part of the glyph array,
    // and casts each left UV back to its character's index.
    static std::string shownNumber(const NumberText& n) {
        std::string text;
        for (const ImageUV& g : n.glyphs) {
            if (g.width == 0)
                break;
            text += kNumberGlyphChars[static_cast<int>(g.left)];
        }
        return text;
    }

    GameTask task;
    GameWindow window;
    Enemy commander{2};
    Unit target;
};

// The sign is always shown, so zero reads "+0"; magnitudes above 9999 clamp to four nines, and
// INT32_MIN, whose negation does not fit in int32_t, still shows "-9999".
TEST_F(NumberTextTest, TheNumberIsSignedClampedAndWithoutLeadingZeros) {
    const struct {
        int32_t value;
        const char* shown;
    } cases[] = {{0, "+0"}, {7, "+7"}, {-120, "-120"}, {1005, "+1005"}, {-12345, "-9999"}, {INT32_MIN, "-9999"},
                 {123456, "+9999"}, {-40, "-40"}};
    for (const auto& c : cases) {
        NumberText* n = NumberText::spawnDamage(c.value, &target);
        ASSERT_TRUE(n) << c.value;
        EXPECT_EQ(shownNumber(*n), c.shown) << c.value;
    }
}

// Positive values are yellow whatever the side; zero and negative values take the side's colour,
// 0xFFC0C0 for side index 0 and 0xC0FFC0 for index 1. Every case gives a 40 x 16 sprite at the
// target's top-left corner.
TEST_F(NumberTextTest, HealingIsYellowAndDamageTakesTheColourOfTheSide) {
    const struct {
        int32_t value;
        uint8_t sideIndex;
        uint32_t colour;
    } cases[] = {{5, 0, 0xFFFF00}, {5, 1, 0xFFFF00}, {0, 1, 0xC0FFC0}, {-5, 1, 0xC0FFC0}, {-5, 0, 0xFFC0C0},
                 {0, 0, 0xFFC0C0}};
    for (const auto& c : cases) {
        commander.sideIndex = c.sideIndex;
        NumberText* n = NumberText::spawnDamage(c.value, &target);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->colour(), c.colour) << c.value << " " << int(c.sideIndex);
        EXPECT_EQ(n->left, 100);
        EXPECT_EQ(n->top, 100);
        EXPECT_EQ(n->width(), 40);
        EXPECT_EQ(n->height(), 16);
    }
}

// Overlap must be strict: at v.left - 32 the 32-wide target's right edge is exactly v.left and no
// number spawns, while at v.left - 31 one pixel overlaps. A top of v.top - 48 puts the bottom edge
// on v.top and is culled likewise.
TEST_F(NumberTextTest, AUnitOutsideTheVisibleAreaGetsNoNumber) {
    const Rect v = window.getVisibleWorldRect();
    const struct {
        int32_t x, y;
        bool shown;
    } cases[] = {{v.left - 32, 100, false}, {v.left - 31, 100, true}, {v.right, 100, false},
                 {v.right - 1, 100, true},  {100, v.top - 48, false}, {100, v.bottom, false}};
    for (const auto& c : cases) {
        placeTarget(c.x, c.y);
        EXPECT_EQ(NumberText::spawnDamage(-3, &target) != nullptr, c.shown) << c.x << " " << c.y;
    }
}

// Each act raises the sprite 2 pixels, 96 in 48 frames. From frame 33 on, alpha drops 12 per
// frame, so frame 48 gives 255 - 12 * 16 = 63, and the 49th act releases the sprite.
TEST_F(NumberTextTest, TheNumberRisesNinetySixPixelsAndFadesOverItsLastSixteenFrames) {
    NumberText* n = NumberText::spawnDamage(-3, &target);
    ASSERT_TRUE(n);
    for (int frame = 1; frame <= 48; ++frame) {
        n->act();
        ASSERT_TRUE(n->inUse) << frame;
        EXPECT_EQ(n->top, 100 - 2 * frame) << frame;
        EXPECT_EQ(n->alpha(), frame > 32 ? 255 - 12 * (frame - 32) : 255) << frame;
    }
    n->act();
    EXPECT_FALSE(n->inUse);
}

// "-120" gives four glyphs of six vertices each. Each quad is 8 pixels wide and 16 tall, shifted
// half a pixel up and left (99.5 for a left edge of 100), and its colour packs alpha 128 (0x80)
// above the side-0 damage colour.
TEST_F(NumberTextTest, EachGlyphIsAnEightPixelQuadOfTheSpritesHeight) {
    NumberText* n = NumberText::spawnDamage(-120, &target);
    ASSERT_TRUE(n);
    n->setAlpha(128);
    n->z = 2;
    // Room for ten quads, more than the four needed.
    std::vector<QuadVertex> out(60);
    // The return value counts vertices written: 4 glyphs x 6 = 24. With room for only 17, two
    // whole quads (12 vertices) fit.
    ASSERT_EQ(n->buildQuads(out), 24);
    for (int g = 0; g < 4; ++g) {
        const QuadVertex* q = &out[static_cast<size_t>(6 * g)];
        EXPECT_FLOAT_EQ(q[0].x, 99.5f + 8 * g) << g;
        EXPECT_FLOAT_EQ(q[5].x, 107.5f + 8 * g) << g;
        EXPECT_FLOAT_EQ(q[0].y, 99.5f) << g;
        EXPECT_FLOAT_EQ(q[5].y, 115.5f) << g;
        EXPECT_FLOAT_EQ(q[0].z, 2.0f) << g;
        EXPECT_EQ(q[0].colour, 0x80FFC0C0u) << g;
    }
    // u carries the glyph's left UV, that is its index: 11 for '-', then 1, 2 and 0.
    EXPECT_FLOAT_EQ(out[0].u, 11.0f) << "the minus sign first";
    EXPECT_FLOAT_EQ(out[6].u, 1.0f);
    EXPECT_FLOAT_EQ(out[12].u, 2.0f);
    EXPECT_FLOAT_EQ(out[18].u, 0.0f);
    // Only whole quads are written where room is short.
    EXPECT_EQ(n->buildQuads(std::span<QuadVertex>(out.data(), 17)), 12);
}

} // namespace
