// The ring around a marked spot: its picture, its tint by kind, its pulse and its coming on and
// off the screen.
#include "world/SpotTestFixture.h"

#include "scriptlang/NoneValue.h"

namespace {

using spottest::SpotScene;

// makePicture returns a 256 x 256 ring. At 64 px out, the alpha under 70 percent is held at 179,
// that is 0.7 * 255 = 178.5, while under 100 percent it reaches 249. At 32 px out both give 33,
// which is below either cap. The grey does not depend on the percentage.
TEST(SpotMarkPicture, AlphaIsTheCubeHeldAtThePercentageAndGreyRisesHalfWayOut) {
    // Pixel centres at distances of about 0, 32, 64, 128 and beyond the rim.
    const struct {
        int32_t percent, x, y;
        uint32_t alpha, grey;
    } cases[] = {
        {70, 128, 128, 0, 3},  {70, 160, 128, 33, 130},  {70, 192, 128, 179, 253},  {70, 255, 128, 0, 2},
        {70, 0, 0, 0, 0},      {100, 160, 128, 33, 130}, {100, 192, 128, 249, 253}, {100, 255, 128, 0, 2},
        {0, 160, 128, 0, 130}, {0, 192, 128, 0, 253},
    };
    for (const auto& c : cases) {
        const plat::Bitmap ring = SpotMark::makePicture(c.percent);
        ASSERT_EQ(ring.width(), 256);
        ASSERT_EQ(ring.height(), 256);
        const uint32_t p = ring.pixel(c.x, c.y);
        EXPECT_EQ(p >> 24, c.alpha) << c.percent << " at " << c.x << "," << c.y;
        EXPECT_EQ(p & 0xFFFFFF, c.grey << 16 | c.grey << 8 | c.grey)
            << c.percent << " at " << c.x << "," << c.y;
    }
    // With 0 nothing of the ring shows anywhere.
    const plat::Bitmap none = SpotMark::makePicture(0);
    // Samples every fifth row and every third column to show that percentage 0 leaves every alpha
    // at 0.
    for (int32_t y = 0; y < 256; y += 5)
        for (int32_t x = 0; x < 256; x += 3)
            ASSERT_EQ(none.pixel(x, y) >> 24, 0u) << x << "," << y;
}

using SpotMarkScene = SpotScene;

// Kinds 0 and 2 pulse by the same sizes, and kinds 1, 3 and 4 pulse slightly larger. Kinds 5 and 6
// stay at 128 extra. Every ring stays centred on the spot at (300, 240).
TEST_F(SpotMarkScene, RingsGrowAndShrinkOverSixtyFramesExceptThePowerMarks) {
    // Extra pixels beyond the 32-pixel spot after n frames of acting.
    const struct {
        int32_t kind;
        int32_t extra[6]; // after 0, 1, 16, 31, 46, 60 frames
    } cases[] = {
        {0, {128, 192, 144, 96, 144, 189}},  {1, {128, 202, 149, 96, 149, 198}},
        {2, {128, 192, 144, 96, 144, 189}},  {3, {128, 202, 149, 96, 149, 198}},
        {4, {128, 202, 149, 96, 149, 198}},  {5, {128, 128, 128, 128, 128, 128}},
        {6, {128, 128, 128, 128, 128, 128}},
    };
    const int frames[] = {0, 1, 16, 31, 46, 60};
    for (const auto& c : cases) {
        Spot& spot = make("home", 300, 240);
        spot.showOnMap();
        spot.showMark(c.kind);
        int done = 0;
        for (size_t i = 0; i < std::size(frames); ++i) {
            for (; done < frames[i]; ++done)
                spot.mark.act();
            // For example, kind 0 after one frame has a side of 32 + 192 = 224, so its left edge
            // is 300 - 112 = 188.
            const int32_t side = 32 + c.extra[i];
            EXPECT_EQ(spot.mark.width(), side) << "kind " << c.kind << " frame " << frames[i];
            EXPECT_EQ(spot.mark.height(), side) << "kind " << c.kind << " frame " << frames[i];
            EXPECT_EQ(spot.mark.left + (side >> 1), 300) << "kind " << c.kind << " frame " << frames[i];
            EXPECT_EQ(spot.mark.top + (side >> 1), 240) << "kind " << c.kind << " frame " << frames[i];
            EXPECT_EQ(onScreen(spot.mark), 1) << "kind " << c.kind << " frame " << frames[i];
        }
    }
}

// Kinds 7 and -1 have no tint of their own and keep the previous one, here 6's green. Each
// showMark resets the counter to 29 and the ring to 128 px beyond the 64 px big spot.
TEST_F(SpotMarkScene, EachKindHasItsTintAndAnotherKeepsThePrevious) {
    const struct {
        int32_t kind;
        uint32_t tint;
    } cases[] = {{0, 0x2020FF}, {1, 0xFF0000}, {2, 0xFFFF00}, {3, 0xA040FF}, {4, 0xFFA000},
                 {5, 0x00FFFF}, {6, 0x00FF00}, {7, 0x00FF00}, {-1, 0x00FF00}};
    Spot& spot = make("big");
    spot.showOnMap();
    // Before any mark is shown, the kind is kNoneValue.
    EXPECT_EQ(spot.mark.kind(), kNoneValue);
    for (const auto& c : cases) {
        spot.showMark(c.kind);
        EXPECT_EQ(spot.mark.kind(), c.kind);
        EXPECT_EQ(spot.mark.colour(), c.tint) << c.kind;
        EXPECT_EQ(spot.mark.width(), 64 + 128) << c.kind;
        EXPECT_EQ(spot.mark.counter(), 29) << c.kind;
    }
}

TEST_F(SpotMarkScene, ShowingTwiceIsOnScreenOnceAndHidingAHiddenRingDoesNothing) {
    Spot& spot = make("home");
    spot.showOnMap();
    spot.mark.hide();
    EXPECT_FALSE(spot.mark.isShown());
    EXPECT_EQ(onScreen(spot.mark), 0);

    spot.showMark(0);
    spot.mark.act();
    // Showing kind 5 over a shown kind 0 ring, after a frame of pulsing, replaces the kind and
    // tint without a second listing. It also resets the size to 32 + 128.
    spot.showMark(5);
    EXPECT_TRUE(spot.mark.isShown());
    EXPECT_EQ(onScreen(spot.mark), 1);
    EXPECT_EQ(spot.mark.kind(), 5);
    EXPECT_EQ(spot.mark.colour(), 0x00FFFFu);
    EXPECT_EQ(spot.mark.width(), 32 + 128);
    // The ring sorts at depth 1, acts while paused and during a sheet, and draws from the shared
    // texture.
    EXPECT_EQ(spot.mark.depthKey(), 1);
    EXPECT_TRUE(spot.mark.actsWhilePaused());
    EXPECT_TRUE(spot.mark.actsDuringSheet());
    EXPECT_EQ(spot.mark.getImage().texture, SpotMark::sharedTexture());

    spot.mark.hide();
    // A second hide changes nothing.
    spot.mark.hide();
    EXPECT_FALSE(spot.mark.isShown());
    EXPECT_EQ(onScreen(spot.mark), 0);
}

} // namespace
