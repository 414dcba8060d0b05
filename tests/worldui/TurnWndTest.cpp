// The turn window: a frameless 128 x 64 label at the top-right corner, the turn line with its
// shadow, the watched person's line only while "@hero" names one, and a long name in the smallest
// font.
#include "worldui/TurnWnd.h"

#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/Player.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One unit has a one-character name, and the other has a name long enough to need the smallest
// font.
const char* const kTurnWndWorld = R"(
unit tw_short
{
	name = 静
}
unit tw_long
{
	name = とても長い名前を持つ旅の剣士
}
)";

// Both persons are created so that "@hero" can name them. The player is wired to the world's data
// and event, and the turn window is then attached to it. TearDown undoes these steps in reverse
// order.
class TurnWndTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        world = gdtest::load(kTurnWndWorld);
        for (const char* id : {"tw_short", "tw_long"})
            world->data->createPerson(id, false, false);
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        turnWnd.setup();
        turnWnd.reset(&game, &player);
    }
    void TearDown() override {
        turnWnd.close(false);
        turnWnd.reset(nullptr, nullptr);
        deleteSharedFonts();
        WndFixture::TearDown();
    }
    // Pixels of the colour inside a content rectangle.
    static int32_t turnWndPixels(const Rect& r, uint32_t colour) {
        const plat::Bitmap& b = turnWnd.contentDC.bitmap;
        int32_t n = 0;
        // The loops stop at the bitmap's edges, so parts of a rectangle past them count nothing.
        // The mask drops the top byte of each pixel before the comparison.
        for (int32_t y = r.top; y < r.bottom && y < b.height(); ++y)
            for (int32_t x = r.left; x < r.right && x < b.width(); ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    }
    // Sets the "@hero" text variable that the turn window reads to choose its lower line.
    void watch(const char* id) { world->data->setVariableText("@hero", id, true); }

    std::unique_ptr<gdtest::World> world;
};

TEST_F(TurnWndTest, ItIsAFramelessLabelAtTheTopRightCorner) {
    EXPECT_EQ(turnWnd.frameStyle, kPlainFrame);
    EXPECT_FALSE(turnWnd.hasCloseBox);
    EXPECT_FALSE(turnWnd.movable);
    EXPECT_EQ(turnWnd.skinAlpha, 128);
    EXPECT_EQ(wndtest::box(turnWnd.windowRect), (std::array<int32_t, 4>{0, 0, 128, 64}));
    EXPECT_FALSE(turnWnd.isOpen(false));
    // refresh opens the window and places it 128 pixels in from the right edge, in a single list
    // entry.
    turnWnd.refresh();
    EXPECT_TRUE(turnWnd.isOpen(false));
    EXPECT_EQ(listed(&turnWnd), 1);
    EXPECT_EQ(wndtest::box(turnWnd.rect), (std::array<int32_t, 4>{screenWidth - 128, 0, screenWidth, 64}));
    // A second refresh redraws the open window in place.
    turnWnd.refresh();
    EXPECT_EQ(listed(&turnWnd), 1);
    EXPECT_EQ(turnWnd.rect.left, screenWidth - 128);
}

// The shown turn is the stored turn plus one, so 0 shows "turn 1" and 41 shows "turn 42".
// tw_nobody was never created, so it gets no lower line. A short name uses the 16-pixel font and a
// long one the 12-pixel font.
TEST_F(TurnWndTest, TheTurnLineAndTheWatchedPersonsLine) {
    const struct {
        const char* note;
        int32_t turn;
        const char* hero;
        const char* turnText;
        bool lowerLine;
        int32_t fontHeight; // of the lower line; 0 without one
    } cases[] = {
        {"the first turn, nobody watched", 0, "", "turn 1", false, 0},
        {"a later turn", 41, "", "turn 42", false, 0},
        {"a short name", 3, "tw_short", "turn 4", true, 16},
        {"a long name falls back to the smallest font", 0, "tw_long", "turn 1", true, 12},
        {"a name of nobody", 0, "tw_nobody", "turn 1", false, 0},
    };
    // The 64-pixel window is split into the turn line (upper) and the watched person's line
    // (lower).
    const Rect upper{0, 0, 128, 32}, lower{0, 32, 128, 64};
    for (const auto& c : cases) {
        world->ctrl.turn = c.turn;
        watch(c.hero);
        turnWnd.refresh();
        EXPECT_EQ(TurnWnd::turnText(c.turn), c.turnText) << c.note;
        EXPECT_GT(turnWndPixels(upper, 0xFFFFFF), 20) << c.note;
        // The shadow lies two pixels below and right of the white text.
        EXPECT_GT(turnWndPixels(Rect{2, 2, 128, 34}, 0x000000), 20) << c.note;
        EXPECT_EQ(turnWndPixels(lower, 0xFFFFFF) > 0, c.lowerLine) << c.note;
        if (!c.lowerLine) {
            // With no lower line, nothing black may appear below y 36, so the shadow is confined
            // to the turn line.
            EXPECT_EQ(turnWndPixels(Rect{0, 36, 128, 64}, 0x000000), 0) << c.note;
            continue;
        }
        EXPECT_EQ(turnWnd.contentText.font, sharedFont(c.fontHeight, false)) << c.note;
    }
}

// After reset with null pointers, refresh leaves the window closed.
TEST_F(TurnWndTest, ADetachedWindowDrawsNothing) {
    turnWnd.reset(nullptr, nullptr);
    turnWnd.refresh();
    EXPECT_FALSE(turnWnd.isOpen(false));
}

} // namespace
