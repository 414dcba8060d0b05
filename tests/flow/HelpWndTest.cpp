// The help window's text, spot summary sizes and see-through hover, and the detail window's
// height and place.
#include "flow/HelpWnd.h"

#include "flow/GameManager.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// helpWnd is a global, so each test sets it up and resets it. TearDown closes it without animation
// so the next test starts with the window closed.
class HelpWndTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        helpWnd.setup();
        helpWnd.reset(&game, &player);
    }
    void TearDown() override {
        helpWnd.close(false);
        deleteSharedFonts();
        WndFixture::TearDown();
    }
};

TEST_F(HelpWndTest, ATextShowsAtTheScreenCornerAndAnEmptyOneCloses) {
    // The rect is placed away from the corner first, so the checks below show that showText moves
    // it to (0, 0).
    helpWnd.rect = Rect{300, 200, 400, 300};
    helpWnd.showText("Start the game");
    ASSERT_TRUE(helpWnd.isOpen(false));
    EXPECT_EQ(helpWnd.rect.left, 0);
    EXPECT_EQ(helpWnd.rect.top, 0);
    EXPECT_EQ(helpWnd.layer, -1);
    // The text with 8 pixels on every side: one 18-pixel line measures 22 high.
    EXPECT_EQ(rectHeight(helpWnd.contentRect), 22 + 16);
    // An empty text closes the window rather than showing an empty box.
    helpWnd.showText("");
    EXPECT_FALSE(helpWnd.isOpen(false));
}

TEST_F(HelpWndTest, ATextTallerThanTheWindowIsCutAt480) {
    // Forty '$' separators give 41 lines. At 18 pixels or more each, that far exceeds kMaxSide, so
    // the content height is capped at it.
    std::string tall = "line";
    for (int i = 0; i < 40; ++i)
        tall += "$line";
    helpWnd.showText(tall);
    EXPECT_EQ(rectHeight(helpWnd.contentRect), HelpWnd::kMaxSide);
}

TEST_F(HelpWndTest, HoverMakesItSeeThroughAndLeaveBringsTheSkinBack) {
    helpWnd.showText("tip");
    // The alpha set by layout is kept to check that leave restores it. It must differ from 64, or
    // the test could not tell that hover changed anything.
    const int32_t laidOut = helpWnd.configuredSkinAlpha;
    ASSERT_NE(laidOut, 64);
    // Both hover and leave return kMouseIgnored; the only change they make is to the skin alpha.
    EXPECT_EQ(helpWnd.onHover(1, 1), kMouseIgnored);
    EXPECT_EQ(helpWnd.skinAlpha, 64);
    EXPECT_EQ(helpWnd.onLeave(), kMouseIgnored);
    EXPECT_EQ(helpWnd.skinAlpha, laidOut);
}

TEST_F(HelpWndTest, TheTooltipHasNoClosingFadeSoEveryCloseIsAtOnce) {
    // The windows that close it on leave without the animation and those that ask for it meet the
    // same window: gone from the list and the view in the same call.
    for (const bool animate : {false, true}) {
        helpWnd.showText("tip");
        ASSERT_EQ(listed(&helpWnd), 1) << animate;
        helpWnd.close(animate);
        EXPECT_FALSE(helpWnd.isOpen(false)) << animate;
        EXPECT_FALSE(helpWnd.isOpen(true)) << animate;
        EXPECT_EQ(listed(&helpWnd), 0) << animate;
        EXPECT_FALSE(inView(&helpWnd)) << animate;
    }
}

// The expected row height and total height for one leader count.
struct SpotSummaryCase {
    int32_t leaders;
    int32_t rowHeight;
    int32_t height;
};

TEST(HelpSpotSummary, RowsShare180PixelsAtMost24EachAndNoLeadersCountAsOne) {
    // These follow row = min(24, 180 / leaders) and height = 48 + rows * row, with 0 leaders
    // counted as one row. For example, 8 leaders give 180/8 = 22 and 48 + 176 = 224, and 30
    // leaders give 6 and 228. With 181 leaders the row height drops to 0, leaving 48.
    const std::vector<SpotSummaryCase> cases = {
        {0, 24, 72},  {1, 24, 72},   {3, 24, 120}, {7, 24, 216},    {8, 22, 224},
        {30, 6, 228}, {180, 1, 228}, {181, 0, 48}, {100000, 0, 48},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpWnd::summaryRowHeight(c.leaders), c.rowHeight) << c.leaders;
        EXPECT_EQ(HelpWnd::summaryHeight(c.leaders), c.height) << c.leaders;
    }
}

struct SpotRoamerCase {
    const char* name;
    const char* roamerSpot; // null: nobody roams
    bool shown;
};

// Pixels of the roamers' orange in the right half of the summary's first line.
int32_t helpRoamerPixels(const plat::Bitmap& b) {
    int32_t n = 0;
    for (int32_t y = 8; y < 24 && y < b.height(); ++y)
        for (int32_t x = 150; x < 300 && x < b.width(); ++x)
            n += (b.pixel(x, y) & 0xFFFFFF) == 0xFFC800;
    return n;
}

TEST_F(HelpWndTest, TheSpotSummaryCountsTheRoamersStandingAtThatSpot) {
    const std::vector<SpotRoamerCase> cases = {
        {"nobody roams", nullptr, false},
        {"a roamer at the spot", "hlp_spot", true},
        {"a roamer elsewhere", "hlp_other", false},
    };
    // The spot and the roamer are built by hand and tied to the manager's data, so only the roamer
    // table decides each case.
    GameData& data = gameManager.gameData;
    SpotData spot;
    spot.id = "hlp_spot";
    spot.gameData = &data;
    UnitData roamer;
    roamer.id = "hlp_roamer";
    roamer.gameData = &data;
    for (const auto& c : cases) {
        if (c.roamerSpot)
            data.addRoamer(roamer, c.roamerSpot);
        helpWnd.showSpotSummary(spot);
        // The roamer is removed right after each draw, so every case starts with no roamers. The
        // check reads the bitmap drawn while the roamer was present.
        data.removeRoamer("hlp_roamer");
        EXPECT_EQ(helpRoamerPixels(helpWnd.contentDC.bitmap) > 0, c.shown) << c.name;
    }
}

struct DetailHeightCase {
    int64_t textHeight;
    int32_t height;
};

TEST(DetailWndSize, TheHeightIsTheTextPlus36Between128And480) {
    // The height is text + 36, clamped to 128..480. So 92 gives exactly 128, 93 gives 129, 200
    // gives 236, 444 reaches 480, and 0 stays at 128.
    const std::vector<DetailHeightCase> cases = {
        {0, 128}, {32, 128}, {92, 128}, {93, 129}, {200, 236}, {444, 480}, {100000, 480},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetailWnd::contentHeight(c.textHeight), c.height) << c.textHeight;
}

// The class guard has a one-line detail entry, and the unit u_guard has ten lines separated by
// '$'. This lets the two cases differ in both key and height.
const char* const kDetailScript = R"(
class guard
{
	name = 衛兵
	help = 兵種
}
unit u_guard
{
	class = guard
	name = ガイ
	help = 門番
}
detail
{
	guard = 一行;
	u_guard = 一$二$三$四$五$六$七$八$九$十;
}
)";

struct DetailFillCase {
    bool unitFirst;
    std::string key;
    int32_t height;
};

TEST_F(HelpWndTest, TheDetailTextComesFromTheUnitOrItsClassAndSetsTheHeight) {
    auto world = gdtest::load(kDetailScript);
    UnitData* guard = world->data->createPerson("u_guard", false, false);
    ASSERT_TRUE(guard);
    DetailWnd detail;
    detail.setup();
    // One 28-pixel line measures 32, which stays at the least height; ten lines 284 + 36.
    const std::vector<DetailFillCase> cases = {{false, "guard", 128}, {true, "u_guard", 320}};
    for (const auto& c : cases) {
        EXPECT_EQ(detail.fill(*guard, c.unitFirst, *world->data), c.key) << c.key;
        EXPECT_EQ(rectHeight(detail.contentRect), c.height) << c.key;
    }
}

// The heading reads from the left like the text below it: the name in white at the text's left
// edge, its short help in orange after it, and nothing at the far right.
TEST_F(HelpWndTest, TheDetailHeadingStartsWithTheNameAtTheLeft) {
    auto world = gdtest::load(kDetailScript);
    UnitData* guard = world->data->createPerson("u_guard", false, false);
    ASSERT_TRUE(guard);
    DetailWnd detail;
    detail.setup();
    detail.fill(*guard, true, *world->data);
    const plat::Bitmap& b = detail.contentDC.bitmap;
    // Only the heading band, rows 4..23, is scanned. INT32_MAX and -1 mark "not found", which the
    // assertions below check before comparing positions.
    int32_t firstWhite = INT32_MAX, lastWhite = -1, firstOrange = INT32_MAX, right = 0;
    for (int32_t y = 4; y < 24; ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            const uint32_t p = b.pixel(x, y) & 0xFFFFFF;
            if (p == 0xFFFFFF) {
                firstWhite = std::min(firstWhite, x);
                lastWhite = std::max(lastWhite, x);
            }
            if (p == 0xFFC800)
                firstOrange = std::min(firstOrange, x);
            // Counts any pixel at x 240 or beyond that is not the text key colour, meaning
            // anything drawn at the far right.
            right += x >= 240 && p != plat::kTextKeyColour;
        }
    ASSERT_GE(lastWhite, 0);
    EXPECT_GE(firstWhite, 8);
    EXPECT_LT(firstWhite, 16);
    ASSERT_NE(firstOrange, INT32_MAX);
    // The orange help must start more than 16 pixels past the last white pixel of the name.
    EXPECT_GT(firstOrange, lastWhite + 16);
    EXPECT_EQ(right, 0);
}

struct DetailPlaceCase {
    const char* name;
    std::optional<Rect> anchor;
    int32_t width, height;
    int32_t x, y;
};

TEST(DetailWndPlace, BelowTheAnchorPushedBackOnScreen) {
    const int32_t sw = screenWidth, sh = screenHeight;
    // With no anchor, x = screen width - width and y = 0. Otherwise the window goes at the
    // anchor's left edge and under its bottom, then is pushed back inside the screen. For example,
    // an anchor ending at sh with height 200 lands at sh - 200, and an anchor at (-50, -10) clamps
    // to (0, 0).
    const std::vector<DetailPlaceCase> cases = {
        {"no anchor: top right", std::nullopt, 480, 128, sw - 480, 0},
        {"under the anchor", Rect{100, 50, 400, 250}, 480, 128, 100, 250},
        {"anchor at the bottom: pushed up", Rect{100, sh - 200, 400, sh}, 480, 200, 100, sh - 200},
        {"bottom reached exactly", Rect{100, 0, 400, sh - 128}, 480, 128, 100, sh - 128},
        {"right edge: pushed left", Rect{sw - 100, 0, sw, 50}, 480, 128, sw - 480, 50},
        {"left of the screen", Rect{-50, -300, 100, -10}, 480, 128, 0, 0},
    };
    for (const auto& c : cases) {
        const Point p = DetailWnd::place(c.anchor, c.width, c.height);
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
    }
}

} // namespace
