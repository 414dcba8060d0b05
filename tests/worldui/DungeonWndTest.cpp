// The dungeon window: how many floors it offers, its title and captions, the question a floor's
// button asks and what it leaves for the answer, the hover mark, and where it opens from.
#include "worldui/DungeonWnd.h"

#include "flow/GameManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GlobalWindows.h"
#include "flow/Player.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"
#include "worldui/WorldWndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using worldwndtest::pixelsOf;

// Three dungeons cover a small max, a max above the two-hundred-floor limit and no max at all;
// dw_village is the spot the window opens from.
const char* const kDungeonWndWorld = R"(
dungeon dw_cave
{
	name = 古い洞窟
	max = 5
}
dungeon dw_deep
{
	name = 深淵
	max = 500
}
dungeon dw_nomax
{
	name = 底なし
}
spot dw_village
{
	name = 村
}
)";

using DwWindow = worldwndtest::Recorded<DungeonWnd>;

class DungeonWndTest : public worldwndtest::WorldWndFixture<DwWindow> {
  protected:
    std::string worldText() const override { return kDungeonWndWorld; }
    void setUpOthers() override { gdtest::buildRecords(data(), {"dw_village"}, {}); }
    // Stores a cleared-floor count in the dungeon's "@dun_" variable, which the window reads when
    // it opens.
    void cleared(const char* tag, int32_t floors) {
        world->data->setVariableInt(std::string("@dun_") + tag, floors, true);
    }
    // Opened and grown to its full size.
    void openOn(const char* tag) {
        window.open("dw_village", tag);
        finishOpening();
    }
    // A screen point inside floor k's button (k from 1), the list scrolled as it is.
    Point onFloor(int32_t k) const { return at(DungeonWnd::buttonRect(k)); }
    // A point 4 pixels inside the top-left corner of the content view; with the list unscrolled it
    // lies above and left of the first button, which starts at 16, 16.
    Point offButtons() const {
        return Point{window.rect.left + window.contentViewRect.left + 4,
                     window.rect.top + window.contentViewRect.top + 4};
    }
};

// The content bitmap is 201 rows of 32 pixels, enough for 200 floor buttons, the last of which
// ends at 6408; floors and both indices stay empty until a dungeon is opened.
TEST_F(DungeonWndTest, SetUpMakesACentredFramedWindowWithRoomForTwoHundredFloors) {
    EXPECT_EQ(window.name, "dungeon");
    EXPECT_TRUE(window.hasCloseBox);
    EXPECT_TRUE(window.movable);
    EXPECT_EQ(window.frameSkin, 0);
    EXPECT_EQ(window.skinAlpha, 255);
    EXPECT_EQ(window.headerHeight(), 32);
    EXPECT_EQ(window.contentDC.width(), 300);
    EXPECT_EQ(window.contentDC.height(), 201 * 32);
    EXPECT_EQ(window.floors, 0);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(window.hovered, kNoneValue);
}

// One floorCount case: the saved cleared count, the dungeon's max and the expected number of
// floors.
struct DwCountCase {
    const char* note;
    int64_t cleared;
    int64_t max;
    int32_t floors;
};

// floorCount offers one floor past the deepest cleared, capped by max and by 200: 0 of 5 gives 1,
// 4 gives 5, 5 gives min(6, 5) = 5, and 300 of 500 gives 200. A max of 0 or below, or a negative
// count, gives none, and INT32_MAX cleared still gives 200 instead of wrapping when one is added.
TEST(DungeonWndFloors, FloorsRunToOneBelowTheDeepestClearedWithinMaxAndTwoHundred) {
    const std::vector<DwCountCase> cases = {
        {"nothing cleared of five", 0, 5, 1},
        {"four of five cleared", 4, 5, 5},
        {"all five cleared", 5, 5, 5},
        {"no max", 3, 0, 0},
        {"a negative max", 3, -4, 0},
        {"a negative cleared count", -7, 5, 0},
        {"cleared far beyond two hundred", 300, 500, 200},
        {"the largest saved count does not wrap", INT32_MAX, INT32_MAX, 200},
        {"the smallest saved count", INT32_MIN, INT32_MAX, 0},
    };
    for (const DwCountCase& c : cases)
        EXPECT_EQ(DungeonWnd::floorCount(c.cleared, c.max), c.floors) << c.note;
}

struct DwListCase {
    const char* note;
    const char* tag;
    int32_t cleared; // below 0: the variable is never set
    int32_t floors;
};

// Opening reads the same counts through the "@dun_" variable; dw_deep shows the 200 cap and
// dw_nomax shows that no max means no floors.
TEST_F(DungeonWndTest, TheListHasOneButtonPerFloorCaptionedWithItsNumber) {
    const std::vector<DwListCase> cases = {
        {"never visited", "dw_cave", -1, 1},
        {"four of five cleared", "dw_cave", 4, 5},
        {"all cleared", "dw_cave", 5, 5},
        {"without max", "dw_nomax", 2, 0},
        {"a deep dungeon stops at two hundred", "dw_deep", 300, 200},
    };
    for (const DwListCase& c : cases) {
        SCOPED_TRACE(c.note);
        // Erased first so the never-visited case really starts without the variable.
        world->data->eraseVariable(std::string("@dun_") + c.tag);
        if (c.cleared >= 0)
            cleared(c.tag, c.cleared);
        openOn(c.tag);
        EXPECT_EQ(window.floors, c.floors);
        EXPECT_EQ(window.dungeonTag, c.tag);
        // Looking at a dungeon never visited leaves no variable behind.
        EXPECT_EQ(world->data->variableExists(std::string("@dun_") + c.tag), c.cleared >= 0);
        // Content height is one 32-pixel row more than the floors, at least kVisibleHeight: 5
        // floors give 192. A scroll bar appears only when that height exceeds the visible height.
        EXPECT_EQ(window.contentRect.bottom, std::max((c.floors + 1) * 32, DungeonWnd::kVisibleHeight));
        EXPECT_EQ(window.hasScrollBar, (c.floors + 1) * 32 > DungeonWnd::kVisibleHeight);
        // Button k spans x 16 to 284 and y 32k − 16 to 32k + 8: floor 1 covers 16 to 40 and floor
        // 2 covers 48 to 72, leaving 8 pixels between buttons.
        for (int32_t k = 1; k <= c.floors; ++k)
            EXPECT_EQ(wndtest::box(window.buttons[k - 1]),
                      (std::array<int32_t, 4>{16, 32 * k - 16, 284, 32 * k + 8}));
        // Closed so the next case opens afresh.
        window.close(false);
    }
    // buttonCaption takes the one-based floor number.
    EXPECT_EQ(DungeonWnd::buttonCaption(1), "B 1 階");
    EXPECT_EQ(DungeonWnd::buttonCaption(200), "B 200 階");
}

TEST_F(DungeonWndTest, TheTitleAndTheCaptionsAreDrawn) {
    // Pixel counts need a real font, so the test is skipped without one.
    if (!sharedFont(16, true))
        GTEST_SKIP() << "no font";
    // One floor cleared gives two buttons.
    cleared("dw_cave", 1);
    openOn("dw_cave");
    const Rect& c = window.clientRect;
    const Rect titleBand{c.left, c.top, c.right, c.top + 32};
    // More than 20 pixels in the title colour 0xC8C8FF show that the name was drawn in the
    // 32-pixel header band, and white pixels in each button show its caption.
    EXPECT_GT(pixelsOf(window.windowPicture().bitmap, titleBand, 0xC8C8FF), 20);
    for (int32_t k = 1; k <= 2; ++k)
        EXPECT_GT(pixelsOf(window.contentDC.bitmap, DungeonWnd::buttonRect(k), 0xFFFFFF), 20) << k;
    // No third button, nothing below the second.
    EXPECT_EQ(pixelsOf(window.contentDC.bitmap, DungeonWnd::buttonRect(3), 0xFFFFFF), 0);

    // A dungeon without a name leaves the band empty.
    openOn("dw_unknown");
    // An unknown dungeon tag opens with no floors and no title text.
    EXPECT_EQ(window.floors, 0);
    EXPECT_EQ(pixelsOf(window.windowPicture().bitmap, titleBand, 0xC8C8FF), 0);
}

TEST_F(DungeonWndTest, ItOpensCentredGrowingOutOfTheSpotWithTheArmySound) {
    // A Spot object at 120, 90 is registered under dw_village so the fade anchors on it.
    auto object = std::make_unique<Spot>(nullptr, 120, 90, "", world->data->findSpot("dw_village"));
    world->event.spotObjects["dw_village"] = std::move(object);
    cleared("dw_cave", 2);
    window.open("dw_village", "dw_cave");
    EXPECT_EQ(window.sounds, std::vector<std::string>{"army"});
    EXPECT_TRUE(window.isOpen(true));
    EXPECT_EQ(listed(&window), 1);
    EXPECT_EQ(window.openingStep, 0);
    // The window grows from a 32 by 32 box at the spot, starting at alpha 48, over 8 steps, and
    // shrinks back over 8.
    EXPECT_EQ(window.fade.startAlpha, 48);
    EXPECT_FALSE(window.fade.absolute);
    EXPECT_FALSE(window.fade.noAnchor);
    EXPECT_EQ(window.fade.anchor.x, 120);
    EXPECT_EQ(window.fade.anchor.y, 90);
    EXPECT_EQ(window.fade.startWidth, 32);
    EXPECT_EQ(window.fade.startHeight, 32);
    EXPECT_EQ(window.fade.openSteps, 8);
    EXPECT_EQ(window.fade.closeSteps, 8);
    const int32_t w = window.windowRect.right, h = window.windowRect.bottom;
    // The final rectangle centres the window's own width and height on the screen.
    const std::array<int32_t, 4> centred{(screenWidth - w) / 2, (screenHeight - h) / 2,
                                         (screenWidth - w) / 2 + w, (screenHeight - h) / 2 + h};
    EXPECT_EQ(wndtest::box(window.finalRect), centred);
    // Twelve frames are more than the 8 opening steps, so the window ends at its final rectangle.
    for (int i = 0; i < 12; ++i)
        window.act();
    EXPECT_EQ(wndtest::box(window.rect), centred);

    // Opened again while open: at once closed, then grown again for the other dungeon.
    window.open("dw_village", "dw_deep");
    // openingStep back at 0 shows that the growth restarted, while the window is still listed only
    // once.
    EXPECT_EQ(window.openingStep, 0);
    EXPECT_EQ(window.dungeonTag, "dw_deep");
    EXPECT_EQ(listed(&window), 1);
    // An unknown spot grows the window in place.
    window.open("dw_nowhere", "dw_cave");
    // Without a spot object there is nothing to anchor on, so noAnchor is set.
    EXPECT_TRUE(window.fade.noAnchor);
    EXPECT_TRUE(window.isOpen(true));
}

TEST_F(DungeonWndTest, AReleaseOnTheButtonAsksTheDungeonQuestion) {
    // Four floors cleared gives five; pressing floor 2 records its zero-based index 1.
    cleared("dw_cave", 4);
    openOn("dw_cave");
    const Point second = onFloor(2);
    EXPECT_EQ(window.onPress(true, second.x, second.y), kMouseCapture);
    EXPECT_EQ(window.pressed, 1);
    // A second press while one is pending is only taken.
    EXPECT_EQ(window.onPress(true, onFloor(3).x, onFloor(3).y), kMouseHandled);
    EXPECT_EQ(window.pressed, 1);
    EXPECT_EQ(window.onRelease(second.x, second.y), kMouseHandled);
    EXPECT_EQ(window.pressed, kNoneValue);
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    const DialogEntry& e = dialogWnd.queue.front();
    // The question joins the dungeon name with the floor caption; it is queued under the tag
    // "dungeon" with 2 buttons and 50 frames.
    EXPECT_EQ(e.text, "古い洞窟 B 2 階$を探索しますか？");
    EXPECT_EQ(e.tag, "dungeon");
    EXPECT_EQ(e.buttons, 2);
    EXPECT_EQ(e.frames, 50);
    // floorIndex keeps the chosen floor zero-based for the answer to read.
    EXPECT_EQ(window.floorIndex, 1);
    EXPECT_EQ(window.sounds, std::vector<std::string>{"army"});
    // The window stays open for another choice.
    EXPECT_TRUE(window.isOpen(true));
    // question takes the zero-based index, so 0 reads as B 1.
    EXPECT_EQ(DungeonWnd::question("洞", 0), "洞 B 1 階$を探索しますか？");
}

TEST_F(DungeonWndTest, AReleaseOffThePressedButtonOrAPressOffTheButtonsAsksNothing) {
    cleared("dw_cave", 4);
    openOn("dw_cave");
    // floorIndex is preset to 3 so any new choice would show up as a change.
    window.floorIndex = 3;
    const Point first = onFloor(1), second = onFloor(2), off = offButtons();
    // A press away from the buttons is ignored; a press on floor 1 captures even with the right
    // button, but releasing on floor 2 or off the buttons asks nothing.
    EXPECT_EQ(window.onPress(true, off.x, off.y), kMouseIgnored);
    EXPECT_EQ(window.onRelease(off.x, off.y), kMouseIgnored);
    EXPECT_EQ(window.onPress(true, first.x, first.y), kMouseCapture);
    EXPECT_EQ(window.onRelease(second.x, second.y), kMouseHandled);
    EXPECT_EQ(window.onPress(false, first.x, first.y), kMouseCapture);
    EXPECT_EQ(window.onRelease(off.x, off.y), kMouseHandled);
    EXPECT_TRUE(dialogWnd.queue.empty());
    EXPECT_EQ(window.floorIndex, 3);
    EXPECT_TRUE(window.sounds.empty());
}

TEST_F(DungeonWndTest, TheLastOfTwoHundredFloorsIsReachedByScrolling) {
    // 400 cleared of a max of 500 hits the 200-floor cap.
    cleared("dw_deep", 400);
    openOn("dw_deep");
    ASSERT_EQ(window.floors, 200);
    // Scrolling by INT32_MAX brings the list to its end, so floor 200's button is on screen for
    // the click.
    window.scrollBy(INT32_MAX);
    clickAt(onFloor(200));
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().text, "深淵 B 200 階$を探索しますか？");
    // Floor 200 is stored as index 199.
    EXPECT_EQ(window.floorIndex, 199);
}

TEST_F(DungeonWndTest, HoverFlashesTheButtonAndLeavingHidesIt) {
    cleared("dw_cave", 4);
    openOn("dw_cave");
    const Point first = onFloor(1), off = offButtons();
    // hovered is zero-based: floor 1 is 0 and floor 3 is 2.
    EXPECT_EQ(window.onHover(first.x, first.y), kMouseHandled);
    EXPECT_EQ(window.hovered, 0);
    EXPECT_TRUE(inView(&buttonFlashMark));
    EXPECT_EQ(window.onHover(off.x, off.y), kMouseHandled);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_FALSE(inView(&buttonFlashMark));
    window.onHover(onFloor(3).x, onFloor(3).y);
    EXPECT_EQ(window.hovered, 2);
    // Leaving clears the hover and hides the flash mark while reporting the mouse as ignored.
    EXPECT_EQ(window.onLeave(), kMouseIgnored);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_FALSE(inView(&buttonFlashMark));
}

TEST_F(DungeonWndTest, ResetForgetsTheFloorsAndTheIndices) {
    cleared("dw_cave", 4);
    openOn("dw_cave");
    const Point first = onFloor(1);
    window.onPress(true, first.x, first.y);
    window.onHover(first.x, first.y);
    // A stage start finds the windows of the last stage gone.
    window.close(false);
    // reset, called after the close, drops the floor count and both pending indices.
    window.reset(&game, &player);
    EXPECT_EQ(window.floors, 0);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(window.hovered, kNoneValue);
}

TEST_F(DungeonWndTest, EveryStageStartAttachesTheGlobalWindow) {
    player.gameWindow = &game;
    // For each game mode from 0 to 5, the global window is first detached; player.clearUnits must
    // attach it again to game and player.
    for (int32_t mode = 0; mode <= 5; ++mode) {
        dungeonWnd.attach(nullptr, nullptr);
        world->event.gameMode = mode;
        player.clearUnits();
        EXPECT_EQ(dungeonWnd.gameWindow, &game) << mode;
        EXPECT_EQ(dungeonWnd.controller, &player) << mode;
    }
    // Detached again so later tests find the global window unbound.
    dungeonWnd.reset(nullptr, nullptr);
}

// The global window is the one the "dungeon" answer reads.
TEST_F(DungeonWndTest, TheGlobalWindowKeepsTheDungeonAndFloorForTheAnswer) {
    cleared("dw_cave", 4);
    // The global dungeonWnd is separate from the fixture's window, so it is set up, bound and
    // opened here, then grown with 12 frames.
    dungeonWnd.setup();
    dungeonWnd.reset(&game, &player);
    dungeonWnd.open("dw_village", "dw_cave");
    for (int i = 0; i < 12; ++i)
        dungeonWnd.act();
    const Rect r = DungeonWnd::buttonRect(3);
    // A point 8 pixels inside floor 3's button, in screen coordinates.
    const Point third{dungeonWnd.rect.left + dungeonWnd.contentViewRect.left + r.left + 8,
                      dungeonWnd.rect.top + dungeonWnd.contentViewRect.top + r.top + 8};
    dungeonWnd.onPress(true, third.x, third.y);
    dungeonWnd.onRelease(third.x, third.y);
    EXPECT_EQ(dungeonWnd.dungeonTag, "dw_cave");
    // The answer finds the dungeon and the zero-based floor 2 on the global window.
    EXPECT_EQ(dungeonWnd.floorIndex, 2);
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().tag, "dungeon");
    // Closes, unbinds and clears the global window so other tests start from empty values.
    dungeonWnd.close(false);
    dungeonWnd.reset(nullptr, nullptr);
    dungeonWnd.dungeonTag.clear();
    dungeonWnd.floorIndex = 0;
}

} // namespace
