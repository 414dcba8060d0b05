// The zone glow of a world-map spot: its picture, its size around the spot, and its coming on and
// off the screen through the game window.
#include "gamedata/GameDataTestUtil.h"

#include "engine/GameModel.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/NoDeletedObject.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"
#include "world/SpotBloom.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// makePicture(192) gives a 128 x 128 bitmap whose alpha starts at the given value in the middle
// and falls to 0 at the rim and in the corners. Its grey falls from 255 in the middle to 127 in
// the corners.
TEST(SpotBloom, PictureFadesFromTheCentreToTheRim) {
    const plat::Bitmap picture = SpotBloom::makePicture(192);
    ASSERT_EQ(picture.width(), 128);
    ASSERT_EQ(picture.height(), 128);
    struct Case {
        int32_t x, y;
        uint32_t alpha, grey;
    };
    // The middle of an even-sized picture lies between pixels 63 and 64, so both (63,63) and
    // (64,64) get the full 192. (96,63) lies about a quarter of the width out and has dropped to
    // 142. (127,64) at the right edge keeps only 3.
    const Case cases[] = {{63, 63, 192, 255}, {64, 64, 192, 255}, {96, 63, 142, 238},
                          {127, 64, 3, 130},  {0, 0, 0, 127},     {127, 127, 0, 127}};
    for (const Case& c : cases) {
        const uint32_t p = picture.pixel(c.x, c.y);
        // Each pixel packs alpha in the top byte and the same grey value in each of the three low
        // colour bytes.
        EXPECT_EQ(p >> 24, c.alpha) << c.x << "," << c.y;
        EXPECT_EQ(p & 0xFFFFFF, c.grey << 16 | c.grey << 8 | c.grey) << c.x << "," << c.y;
    }
    // An alpha beyond a byte is held at full.
    EXPECT_EQ(SpotBloom::makePicture(1000).pixel(64, 64) >> 24, 255u);
}

// The world sets a zone_radius of 40 in its context block and defines one spot, hill, with an
// empty body.
const char* const kBloomWorld = R"(
context
{
	zone_radius = 40
}
spot hill
{
}
)";

TEST(SpotBloom, SizeComesFromTheZoneRadiusAroundTheSpot) {
    auto w = gdtest::load(kBloomWorld);
    SpotData* hill = w->data->getOrLoadSpot("hill");
    // A spot at (116, 216) with radius 40 gets a bloom from 116 - 40 = 76 and 216 - 40 = 176, and
    // 2 * 40 = 80 on each side.
    const Spot withSetting(nullptr, 116, 216, "", hill);
    EXPECT_EQ(withSetting.bloom.left, 76);
    EXPECT_EQ(withSetting.bloom.top, 176);
    EXPECT_EQ(withSetting.bloom.width(), 80);
    EXPECT_EQ(withSetting.bloom.height(), 80);
    EXPECT_EQ(withSetting.bloom.spot(), &withSetting);

    // A spot with no data falls back to kDefaultRadius. Its bloom starts hidden, sorts at depth -3
    // and asks for no act calls.
    const Spot bare(nullptr, 16, 16, "", nullptr);
    EXPECT_EQ(bare.bloom.width(), 2 * SpotBloom::kDefaultRadius);
    EXPECT_FALSE(bare.bloom.isShown());
    EXPECT_EQ(bare.bloom.depthKey(), -3);
    EXPECT_FALSE(bare.bloom.needsAct());
    EXPECT_TRUE(isNoDeletedObject(&bare.bloom));
}

class SpotGlowOnScreen : public ::testing::Test {
  protected:
    // Each test gets a fresh window with a model made with 101 and a view of the screen size,
    // reset to stage 0.
    void SetUp() override {
        window.setUp(nullptr, std::make_unique<GameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        window.resetForStage(0);
    }
    // Counts the bloom in the view's back overlays and in the model cell under its centre. The two
    // counts must agree, so a bloom that is listed but not filed in the grid, or the reverse,
    // fails. The result is true only for exactly one entry.
    bool onScreen(const SpotBloom& bloom) {
        const auto& back = window.view()->backOverlays();
        const auto listed = std::count(back.begin(), back.end(), &bloom);
        GameModel::Cell* cell = window.model()->cellAt(bloom.left + (bloom.width() >> 1),
                                                       bloom.top + (bloom.height() >> 1), false);
        // cellAt may return null, and then the filed count is 0.
        const auto filed = cell ? std::count(cell->begin(), cell->end(), &bloom) : 0;
        EXPECT_EQ(listed, filed);
        return listed == 1;
    }
    GameWindow window;
};

TEST_F(SpotGlowOnScreen, ShownOnceTintedAndHidden) {
    Spot spot(&window, 316, 316, "", nullptr);
    // A spot that is not on the map shows no glow.
    spot.setZoneColor(0x00FF00);
    EXPECT_FALSE(spot.bloom.isShown());
    EXPECT_FALSE(onScreen(spot.bloom));

    // Once the spot counts as shown, setZoneColor puts the bloom on screen. A second colour only
    // replaces the tint: the bloom stays listed once and reports the last colour.
    spot.shown = true;
    spot.setZoneColor(0x12345678);
    spot.setZoneColor(0xFF0080);
    EXPECT_TRUE(spot.bloom.isShown());
    EXPECT_TRUE(onScreen(spot.bloom));
    EXPECT_EQ(spot.bloom.colour(), 0xFF0080u);
    // All blooms draw from the one texture that sharedTexture returns.
    EXPECT_EQ(spot.bloom.getImage().texture, SpotBloom::sharedTexture());

    spot.bloom.hide();
    // Hiding an already hidden bloom is a no-op.
    spot.bloom.hide();
    EXPECT_FALSE(spot.bloom.isShown());
    EXPECT_FALSE(onScreen(spot.bloom));
}

TEST_F(SpotGlowOnScreen, ASpotThatGoesTakesItsGlowOffTheScreen) {
    {
        Spot spot(&window, 316, 316, "", nullptr);
        spot.shown = true;
        spot.setZoneColor(0x0000FF);
        ASSERT_EQ(window.view()->backOverlays().size(), 1u);
    }
    // When the spot is destroyed at the end of the block, its bloom leaves the view's back
    // overlays with it.
    EXPECT_TRUE(window.view()->backOverlays().empty());
}

} // namespace
