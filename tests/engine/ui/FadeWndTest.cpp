// Animated opening and closing: the fade description, the steps' rectangles and alphas, anchors
// that follow the map, and the actor list.
#include "engine/ui/FrameWndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using wndtest::box;
using wndtest::TestWnd;
using wndtest::WndFixture;

// 200 x 100.
const Rect kFull{300, 200, 500, 300}; // centre (400, 250)

class FadeWndTest : public WndFixture {
  protected:
    // Every test starts from the same box because rect is forced to kFull after layout and attach.
    void SetUp() override {
        WndFixture::SetUp();
        w.name = "fade_test";
        w.layout(200, 200, 100, 100, 0, true);
        w.attach(&game, &player);
        w.rect = kFull;
    }
    // Acts until the window stands still; the number of frames.
    int settle() {
        int frames = 0;
        // The 1000-frame cap stops the loop if a window never stops animating, so a failing test
        // still ends.
        while (w.isAnimating() && frames < 1000) {
            w.act();
            ++frames;
        }
        return frames;
    }

    TestWnd<FadeWnd> w;
};

TEST_F(FadeWndTest, OpeningGrowsFromTheAnchorInEightStepsOfAlpha) {
    // Start size 32 x 32 over 8 open steps grows (200 - 32) / 8 = 21 wide and (100 - 32) / 8 = 8
    // high per step. Integer division drops the remainder.
    const FadeSpec plan = makeFadeSpec(w, 48, true, Point{100, 100}, Point{32, 32}, 8, 8);
    EXPECT_EQ(plan.openGrowWidth, 21); // 168 / 8
    EXPECT_EQ(plan.openGrowHeight, 8); // 68 / 8
    // The distance runs from the anchor (100, 100) to the window centre (400, 250).
    EXPECT_NEAR(plan.distance, std::sqrt(300.0 * 300 + 150 * 150), 1e-9);
    w.open(&plan);
    EXPECT_EQ(w.alpha, 48);
    // Opening starts at alpha 48, with the 32 x 32 start box centred on the anchor: 100 ± 16.
    EXPECT_EQ(box(w.rect), box(Rect{84, 84, 116, 116}));
    EXPECT_EQ(box(w.finalRect), box(kFull));
    EXPECT_TRUE(pending(&w));
    EXPECT_TRUE(inView(&w));
    // Opening puts the window once each on the task's pending list, the view's front views and the
    // player's open windows.
    EXPECT_EQ(listed(&w), 1);

    std::vector<int32_t> alphas;
    std::vector<Rect> rects;
    for (int k = 1; k <= 9; ++k) {
        w.act();
        alphas.push_back(w.alpha);
        rects.push_back(w.rect);
    }
    // Alpha climbs by 25 per act from 48 and is capped at 255 on the ninth act.
    EXPECT_EQ(alphas, (std::vector<int32_t>{73, 98, 123, 148, 173, 198, 223, 248, 255}));
    // Half way: 116 x 64 around the point half way from the anchor to the centre; the upward
    // offset -75 rounds (+0.5, toward zero) to -74.
    EXPECT_EQ(box(rects[3]), box(Rect{192, 142, 308, 206}));
    // After eight steps the box is 32 + 8 * 21 = 200 wide but only 32 + 8 * 8 = 96 high. The ninth
    // act snaps it to the full rectangle.
    EXPECT_EQ(box(rects[7]), box(Rect{300, 201, 500, 297}));
    EXPECT_EQ(box(rects[8]), box(kFull));
    EXPECT_FALSE(w.isAnimating());
}

// Opened from a point at an edge (a click near the screen's corner), the zoom starts wholly on the
// screen and no step of the opening or the closing runs off it.
TEST_F(FadeWndTest, AZoomFromAPointAtTheEdgeStaysOnTheScreen) {
    const Rect screen{0, 0, screenWidth, screenHeight};
    const auto inside = [&](const Rect& r) {
        return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom;
    };
    const auto text = [](const Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    // The anchors are near the bottom-right corner, at the left edge, and off the screen
    // altogether.
    for (const Point at : {Point{screenWidth - 2, screenHeight - 2}, Point{1, screenHeight / 2}, Point{-40, -40}}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        const FadeSpec plan = makeFadeSpec(w, 48, true, at, Point{32, 32}, 8, 8);
        w.open(&plan);
        // The start box keeps its 32-pixel width even at an edge, so it is moved onto the screen
        // rather than cut.
        EXPECT_EQ(rectWidth(w.rect), 32);
        EXPECT_TRUE(inside(w.rect)) << text(w.rect);
        while (w.isAnimating()) {
            w.act();
            EXPECT_TRUE(inside(w.rect)) << text(w.rect);
        }
        EXPECT_EQ(box(w.rect), box(kFull));
        w.close(true);
        while (w.isAnimating()) {
            w.act();
            // The act that ends the close restores the full rectangle, so only the steps still
            // animating are checked.
            if (w.isAnimating()) {
                EXPECT_TRUE(inside(w.rect)) << text(w.rect);
            }
        }
        // Puts the rectangle back for the next anchor.
        w.rect = kFull;
    }
}

TEST_F(FadeWndTest, WithoutAnAnchorTheWindowGrowsInPlace) {
    // With no anchor the distance is 0 and every step keeps the centre at (400, 250).
    const FadeSpec plan = makeFadeSpec(w, 0, false, std::nullopt, Point{20, 10}, 4, 4);
    EXPECT_TRUE(plan.noAnchor);
    EXPECT_EQ(plan.distance, 0);
    EXPECT_EQ(plan.anchor.x, 400); // the centre plus the map origin (0, 0)
    w.open(&plan);
    for (int k = 0; k < 5; ++k) {
        // The centre is checked on opening and before each of the next four acts.
        EXPECT_EQ(w.rect.left + (w.rect.right - w.rect.left) / 2, 400) << k;
        EXPECT_EQ(w.rect.top + (w.rect.bottom - w.rect.top) / 2, 250) << k;
        w.act();
    }
    EXPECT_EQ(box(w.rect), box(kFull));
}

TEST_F(FadeWndTest, ClosingShrinksToWhereTheAnchorIsNow) {
    const struct {
        bool absolute;
        Point end;
    } cases[] = {{false, {400, 350}}, {true, {500, 400}}};
    for (const auto& c : cases) {
        game.scrollTo(0, 0);
        w.rect = kFull;
        const FadeSpec plan = makeFadeSpec(w, 48, c.absolute, Point{500, 400}, Point{32, 32}, 8, 4);
        w.open(&plan);
        settle();
        game.scrollTo(100, 50);
        // close returns 1 when it starts a close and 0 while a close is already running.
        EXPECT_EQ(w.close(true), 1);
        EXPECT_EQ(w.close(true), 0); // already closing
        EXPECT_FALSE(w.isOpen(true));
        EXPECT_TRUE(w.isOpen(false));
        EXPECT_EQ(listed(&w), 0); // no input while it shrinks
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(inView(&w));
            w.act();
        }
        // The last step is the start size around the anchor's screen point.
        EXPECT_EQ(box(w.rect), box(Rect{c.end.x - 16, c.end.y - 16, c.end.x + 16, c.end.y + 16}))
            << c.absolute;
        // After the four close steps alpha is back at the opening 48. One more act ends the close:
        // the window leaves the view and the pending list, and alpha and rect are reset.
        EXPECT_EQ(w.alpha, 48);
        w.act();
        EXPECT_FALSE(w.isOpen(false));
        EXPECT_FALSE(inView(&w));
        EXPECT_FALSE(pending(&w));
        EXPECT_EQ(w.alpha, 255);
        EXPECT_EQ(box(w.rect), box(kFull)); // ready to open again in its place
    }
}

TEST_F(FadeWndTest, ClosingWithoutStepsOrAnimationIsImmediate) {
    for (const bool animate : {true, false}) {
        // With animation, zero close steps; without animation, eight steps. Either way the close
        // finishes at once.
        const FadeSpec plan = makeFadeSpec(w, 48, true, Point{0, 0}, Point{32, 32}, 8, animate ? 0 : 8);
        w.open(&plan);
        w.act();
        EXPECT_EQ(w.close(animate), 1);
        EXPECT_FALSE(w.isOpen(false));
        EXPECT_FALSE(w.isAnimating());
        EXPECT_FALSE(pending(&w));
        EXPECT_FALSE(inView(&w));
        EXPECT_EQ(listed(&w), 0);
        EXPECT_EQ(w.alpha, 255);
        EXPECT_EQ(box(w.rect), box(kFull));
    }
}

TEST_F(FadeWndTest, OpeningAClosingWindowEndsTheClosingAndOpensAgain) {
    const FadeSpec plan = makeFadeSpec(w, 48, true, Point{0, 0}, Point{32, 32}, 8, 8);
    w.open(&plan);
    settle();
    w.close(true);
    // Two close steps run before the window is opened again partway through the close.
    w.act();
    w.act();
    w.open(&plan);
    EXPECT_EQ(w.openingStep, 0);
    EXPECT_EQ(w.closingStep, kNoneValue);
    EXPECT_TRUE(w.isOpen(true));
    EXPECT_EQ(listed(&w), 1);
    // Reopening must not put the window on the pending list a second time.
    EXPECT_EQ(std::count(task.pendingList().begin(), task.pendingList().end(), &w), 1);
    // Nine acts, as in the first test: eight steps plus the one that snaps to full size.
    EXPECT_EQ(settle(), 9);
    EXPECT_EQ(box(w.rect), box(kFull));
}

TEST_F(FadeWndTest, WithoutADescriptionTheWindowOpensAtOnceButJoinsTheActors) {
    w.open(nullptr);
    EXPECT_EQ(w.alpha, 255);
    EXPECT_FALSE(w.isAnimating());
    EXPECT_TRUE(pending(&w));
    EXPECT_EQ(box(w.rect), box(kFull));
    w.close(true); // no close steps
    EXPECT_FALSE(w.isOpen(false));
    EXPECT_FALSE(pending(&w));
}

TEST_F(FadeWndTest, HidingCutsTheAnimationAndRestoreShowsTheWholeWindow) {
    const FadeSpec plan = makeFadeSpec(w, 48, true, Point{0, 0}, Point{32, 32}, 8, 8);
    w.open(&plan);
    w.act();
    // Hiding only takes the window out of the view. It stays on the player's list and the pending
    // list.
    w.hide();
    EXPECT_TRUE(w.hidden);
    EXPECT_FALSE(inView(&w));
    EXPECT_EQ(listed(&w), 1);
    EXPECT_TRUE(pending(&w)); // stays on the actor list
    // restore drops the remaining steps and shows the final rectangle at full alpha.
    w.restore();
    EXPECT_TRUE(inView(&w));
    EXPECT_EQ(box(w.rect), box(kFull));
    EXPECT_EQ(w.alpha, 255);
    EXPECT_FALSE(w.isAnimating());
}

TEST_F(FadeWndTest, ZeroStepsGiveNoGrowth) {
    // Zero open and close steps give zero growth in both directions.
    const FadeSpec plan = makeFadeSpec(w, 48, true, Point{0, 0}, Point{32, 32}, 0, 0);
    EXPECT_EQ(plan.openGrowWidth, 0);
    EXPECT_EQ(plan.closeGrowHeight, 0);
    // Without a start size the window starts at its full 200 x 100, so there is nothing to grow.
    const FadeSpec full = makeFadeSpec(w, 48, true, Point{0, 0}, std::nullopt, 8, 8);
    EXPECT_EQ(full.startWidth, 200);
    EXPECT_EQ(full.startHeight, 100);
    EXPECT_EQ(full.openGrowWidth, 0);
}

} // namespace
