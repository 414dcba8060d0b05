// The spot sprite: its size from the record, its plate and flag going on and off the screen with
// it, and its return after a stage end.
#include "world/SpotTestFixture.h"

#include "engine/ui/SharedFonts.h"
#include "platform/Font.h"

namespace {

using spottest::SpotScene;

// Each case centres a spot on (100, 200): the plain 32-pixel square gives 100 - 16 = 84 and 200 -
// 16 = 184, big 64 sets both sides to 64, and a w or h field then overrides one side, so "wide"
// ends 80 by 64 and "tall" 32 by 48.
TEST_F(SpotScene, SizeComesFromBigThenWidthThenHeightAroundTheCentre) {
    const struct {
        const char* record;
        Rect expected;
    } cases[] = {
        {"home", {84, 184, 116, 216}},  // 32 x 32
        {"big", {68, 168, 132, 232}},   // big 64
        {"wide", {60, 168, 140, 232}},  // big 64, then w 80
        {"tall", {84, 176, 116, 224}},  // h 48
        {nullptr, {84, 184, 116, 216}}, // no record
    };
    for (const auto& c : cases) {
        // make keeps each spot in a vector of unique_ptr, so the reference stays valid while later
        // cases push more spots.
        const Spot& spot = make(c.record, 100, 200);
        // A null record cannot be streamed as a string, so the failure messages use "none" for it.
        const std::string label = c.record ? c.record : "none";
        EXPECT_EQ(spot.left, c.expected.left) << label;
        EXPECT_EQ(spot.top, c.expected.top) << label;
        EXPECT_EQ(spot.right, c.expected.right) << label;
        EXPECT_EQ(spot.bottom, c.expected.bottom) << label;
        EXPECT_EQ(spot.name, c.record ? c.record : "") << label;
        // A new spot is neither marked shown nor filed anywhere until showOnMap is called.
        EXPECT_FALSE(spot.isShown()) << label;
        EXPECT_EQ(onScreen(spot), 0) << label;
        // The ring starts on the spot's own rectangle.
        EXPECT_EQ(spot.mark.width(), spot.width()) << label;
        // Only the ring's width and left edge are checked against the spot here.
        EXPECT_EQ(spot.mark.left, spot.left) << label;
    }
}

TEST_F(SpotScene, ShowingAShownSpotTwicePutsItOnScreenOnce) {
    Spot& spot = make("home");
    spot.showOnMap();
    // The second call must not file the sprite again; onScreen counts the grid cell, the view's
    // overlay lists and the frame loop's lists, and checks that all three agree.
    spot.showOnMap();
    EXPECT_TRUE(spot.isShown());
    EXPECT_EQ(onScreen(spot), 1);
    EXPECT_EQ(onScreen(spot.label), 1);
    EXPECT_EQ(onScreen(spot.flag), 1);
    // The picture's coordinates come from the "town" entry the fixture puts into imageUVs, whose
    // left is 0.25.
    EXPECT_EQ(spot.getImage().uv, &spot.picture);
    EXPECT_EQ(spot.picture.left, 0.25f);
    EXPECT_EQ(spot.drawPass(), -1);

    // The plate hangs centred from the spot's bottom edge.
    EXPECT_EQ(spot.label.top, spot.bottom);
    // The spot was made at the default x of 200, so the plate's left edge plus half its width
    // lands on the spot's centre.
    EXPECT_EQ(spot.label.left + (spot.label.width() >> 1), 200);
    EXPECT_EQ(spot.label.depthKey(), 3);
}

// A route segment as far as a spot sees it.
class SpotTestSegment : public SpotElm {
  public:
    // A zero-sized element with no window and the name "segment", standing in for a route piece
    // that only records what the spot asks of it.
    SpotTestSegment() : SpotElm(nullptr, 0, 0, 0, 0, "segment") {}
    void showOnMap() override { shown = true; }
    void removeFromMap() override {
        shown = false;
        // Counting removals lets the test check that the spot removes each of its segments exactly
        // once.
        ++removals;
    }
    void restoreOnMap() override {}
    int removals = 0;
};

TEST_F(SpotScene, RemovingASpotTakesItsSegmentsButLeavesRingAndGlow) {
    Spot& spot = make("home");
    Spot& other = make("wild", 400, 200);
    SpotTestSegment segment;
    segment.shown = true;
    // The neighbour list mixes a segment with a second Spot, so the test can tell which kind
    // removeFromMap takes down.
    spot.neighbours = {&segment, &other};
    spot.showOnMap();
    other.showOnMap();
    // The ring and the glow go on screen before removal so that the checks below can show removal
    // leaves them in place.
    spot.showMark(0);
    spot.setZoneColor(0x00FF00);

    spot.removeFromMap();
    EXPECT_FALSE(spot.isShown());
    EXPECT_EQ(onScreen(spot), 0);
    EXPECT_EQ(onScreen(spot.label), 0);
    EXPECT_EQ(onScreen(spot.flag), 0);
    EXPECT_EQ(segment.removals, 1);
    EXPECT_TRUE(other.isShown()) << "a neighbouring spot is not a segment";
    EXPECT_TRUE(spot.mark.isShown());
    EXPECT_EQ(onScreen(spot.mark), 1);
    EXPECT_TRUE(spot.bloom.isShown());
    EXPECT_EQ(onScreen(spot.bloom), 1);

    // Shown again, it comes back once.
    spot.showOnMap();
    EXPECT_EQ(onScreen(spot), 1);
    EXPECT_EQ(onScreen(spot.label), 1);
}

// Both the ring and the glow stay hidden while the spot itself has not been shown.
TEST_F(SpotScene, AHiddenSpotIsNotMarked) {
    Spot& spot = make("home");
    spot.showMark(2);
    EXPECT_FALSE(spot.mark.isShown());
    spot.setZoneColor(0xFF0000);
    EXPECT_FALSE(spot.bloom.isShown());
}

TEST_F(SpotScene, ClearShownForgetsTheFlagAndNothingElse) {
    Spot& spot = make("home");
    spot.showOnMap();
    // clearShown only resets the shown flag; the counts below show the sprite and its plate stay
    // filed on screen.
    spot.clearShown();
    EXPECT_FALSE(spot.isShown());
    EXPECT_EQ(onScreen(spot), 1);
    EXPECT_EQ(onScreen(spot.label), 1);
}

TEST_F(SpotScene, ShownObjectsComeBackAfterAStageEnd) {
    Spot& spot = make("home");
    Spot& hidden = make("wild", 400, 300);
    spot.showOnMap();
    spot.showMark(1);
    spot.setZoneColor(0x0000FF);
    // The fire is explicitly hidden here, so the restore below must keep it hidden.
    spot.fire.show(false);
    endStage();
    // The restore checks below rely on endStage having emptied the grid and the lists first.
    ASSERT_EQ(onScreen(spot), 0);

    spot.restoreOnMap();
    hidden.restoreOnMap();
    EXPECT_EQ(onScreen(spot), 1);
    EXPECT_EQ(onScreen(spot.label), 1);
    EXPECT_EQ(onScreen(spot.flag), 1);
    EXPECT_EQ(onScreen(spot.bloom), 1);
    EXPECT_TRUE(spot.bloom.isShown());
    // Unlike the glow, the ring is not brought back by restoreOnMap.
    EXPECT_FALSE(spot.mark.isShown());
    EXPECT_EQ(onScreen(spot.mark), 0);
    EXPECT_FALSE(spot.fire.isShown());
    // This spot was never shown, so restoring it leaves it off screen.
    EXPECT_EQ(onScreen(hidden), 0);
    EXPECT_EQ(onScreen(hidden.label), 0);

    // The ring can be shown again, once.
    spot.showMark(1);
    EXPECT_EQ(onScreen(spot.mark), 1);
    // A second restore does not double anything.
    endStage();
    spot.restoreOnMap();
    // Restoring twice in a row must still leave each sprite filed only once.
    spot.restoreOnMap();
    EXPECT_EQ(onScreen(spot), 1);
    EXPECT_EQ(onScreen(spot.flag), 1);
}

TEST_F(SpotScene, ASpotWithoutAWindowStillKeepsItsFlags) {
    // Built on the stack with a null window, so nothing can be filed; the shown flags must still
    // follow each call.
    Spot spot(nullptr, 50, 50, "town", world->data->findSpot("home"));
    spot.showOnMap();
    EXPECT_TRUE(spot.isShown());
    spot.showMark(4);
    EXPECT_TRUE(spot.mark.isShown());
    // act is called on the ring here with no window behind the spot.
    spot.mark.act();
    spot.fire.show(true);
    EXPECT_TRUE(spot.fire.isShown());
    spot.setZoneColor(0x123456);
    EXPECT_TRUE(spot.bloom.isShown());
    spot.removeFromMap();
    EXPECT_FALSE(spot.isShown());
    spot.mark.hide();
    EXPECT_FALSE(spot.mark.isShown());
}

TEST_F(SpotScene, AMissingPictureDrawsNothing) {
    Spot& spot = make("home");
    QuadVertex quad[6];
    // With a picture found, buildQuad fills all six vertices of the buffer.
    EXPECT_EQ(spot.buildQuad(quad), 6);
    // An unknown picture name leaves the picture empty, and buildQuad then writes no vertices.
    spot.setPicture("no_such_picture");
    EXPECT_TRUE(spot.picture.isEmpty());
    EXPECT_EQ(spot.buildQuad(quad), 0);
}

class SpotPlate : public SpotScene {
  protected:
    void SetUp() override {
        // Fonts are created after the base SetUp and deleted after the base TearDown, which has
        // already cleared the spots and their plates.
        SpotScene::SetUp();
        createSharedFonts();
    }
    void TearDown() override {
        SpotScene::TearDown();
        deleteSharedFonts();
    }
    static uint32_t plateTexel(const Spot& spot, int32_t x, int32_t y) {
        const TextureHolder* plate = spot.label.getImage().texture;
        // Returns 0 when the plate has no texture holder or the holder has no texture.
        return plate && plate->texture ? plate->texture->shownTexel(x, y) : 0;
    }
};

TEST_F(SpotPlate, TheNamePlateIsTheNameInTheSmallFontWithABorderOfFour) {
    const plat::Font* font = sharedFont(10, false);
    if (!font)
        GTEST_SKIP() << "no font file";
    const Spot& named = make("home");
    EXPECT_EQ(named.displayName(), "王都");
    EXPECT_EQ(named.label.text(), "王都");
    // The plate is the measured name plus 4 pixels in each direction.
    EXPECT_EQ(named.label.width(), font->measure("王都") + 4);
    EXPECT_EQ(named.label.height(), font->height() + 4);

    const Spot& bare = make(nullptr);
    EXPECT_EQ(bare.displayName(), "");
    EXPECT_EQ(bare.label.text(), "");
    // An empty name leaves a plate that is the 4-pixel border alone.
    EXPECT_EQ(bare.label.width(), 4);
}

TEST_F(SpotPlate, HighlightingSwapsBlackAndWhite) {
    Spot& spot = make("home");
    ASSERT_TRUE(spot.label.getImage().texture);
    // Without textures there are no texels to read, so the test is skipped.
    if (!spot.label.getImage().texture->texture)
        GTEST_SKIP() << "no textures";
    // The plate's corner texel is black normally and white while highlighted.
    EXPECT_EQ(plateTexel(spot, 0, 0), 0xFF000000u);
    spot.label.drawHighlighted();
    EXPECT_EQ(plateTexel(spot, 0, 0), 0xFFFFFFFFu);
    spot.label.drawNormal();
    EXPECT_EQ(plateTexel(spot, 0, 0), 0xFF000000u);
}

TEST_F(SpotPlate, ALongNameIsCutBetweenCharactersToFitTheWidth) {
    const plat::Font* font = sharedFont(10, false);
    if (!font)
        GTEST_SKIP() << "no font file";
    const std::string wide(400, 'W');
    const std::string kanji = [] {
        std::string s;
        for (int i = 0; i < 200; ++i)
            s += "国";
        return s;
    }();
    const struct {
        std::string text;
        int32_t limit;
        size_t unit; // bytes per character
    } cases[] = {
        {"short", 1020, 1},
        {wide, 1020, 1},
        {kanji, 1020, 2},
        {kanji, 15, 2},
        {"ab" + std::string(1, '\x82'), 1, 1}, // a lead byte left last
    };
    // Each case checks that the cut fits the limit, is a prefix of the input and ends on a whole
    // character of the case's unit size.
    for (const auto& c : cases) {
        const std::string cut = fitTextToWidth(*font, c.text, c.limit);
        EXPECT_LE(font->measure(cut), c.limit) << c.text.size();
        EXPECT_EQ(cut, c.text.substr(0, cut.size())) << c.text.size();
        EXPECT_EQ(cut.size() % c.unit, 0u) << c.text.size();
        if (cut.size() < c.text.size()) {
            // When text was dropped, adding one more character must overflow the limit, which
            // shows the cut keeps as much text as it can.
            EXPECT_GT(font->measure(c.text.substr(0, cut.size() + c.unit)), c.limit) << c.text.size();
        }
    }
    EXPECT_EQ(fitTextToWidth(*font, "short", 1020), "short");

    // A plate never grows past 1024 pixels.
    const Spot& spot = make("long");
    // This precondition guarantees the name is too wide, so the plate has to be cut.
    ASSERT_GT(font->measure(spot.displayName()), 1020);
    EXPECT_LE(spot.label.width(), 1024);
    // A width above 1000 shows the cut stops near the limit instead of dropping the whole name.
    EXPECT_GT(spot.label.width(), 1000);
    EXPECT_EQ(spot.label.text(), spot.displayName().substr(0, spot.label.text().size()));
}

} // namespace
