// The map view the player moves: smooth scroll steps, the two clamps of a scroll and a jump, the
// edge scroll's speeds and limits, and the zoom with its undo.
#include "engine/Device.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using PvPoint = std::pair<int32_t, int32_t>;

// The map most cases use: 2048 by 1536, so on a 640 by 480 screen at zoom 0 the view's top-left
// can go no further than 2048 - 640 = 1408 and 1536 - 480 = 1056.
const plat::Rect kPvPicture{0, 0, 2048, 1536};

// Wires a GameWindow with its GameView and GameTask to a Player and its GameEvent. build rewrites
// the global screen size, so SetUp keeps the old size and TearDown puts it back.
class PlayerViewTest : public ::testing::Test {
  protected:
    void SetUp() override { savedScreen_ = {screenWidth, screenHeight}; }
    void TearDown() override {
        // A case may leave the global flash mark shown on window_, so it is taken off that window
        // before the fixture destroys it.
        buttonFlashMark.hide(&window_);
        std::tie(screenWidth, screenHeight) = savedScreen_;
    }

    // Sets the globals first, then the window with a view of the same size. resetView comes last,
    // once gameWindow and gameEvent both point at this fixture, so zoom, scroll and counters start
    // at rest for every case.
    void build(int32_t width, int32_t height, const plat::Rect& bounds) {
        screenWidth = width;
        screenHeight = height;
        window_.setUp(&task_, nullptr, std::make_unique<GameView>(width, height), nullptr);
        game_.viewBounds = bounds;
        game_.gameMode = 2;
        player_.gameWindow = &window_;
        player_.gameEvent = &game_;
        player_.resetView();
    }
    // The view's top-left in map pixels, which the scroll, jump and edge cases compare.
    PvPoint at() const { return {window_.rect().left, window_.rect().top}; }
    // The pending smooth-scroll target as Player stored it, already clamped into the bounds.
    PvPoint target() const { return {player_.scrollTargetX, player_.scrollTargetY}; }
    // How far past each screen edge the zoomed camera shows ground. The clamps take these off the
    // bounds.
    plat::Rect margins() const { return window_.view()->getViewMargins(); }

    GameTask task_;
    GameWindow window_;
    GameEvent game_;
    Player player_;

  private:
    PvPoint savedScreen_;
};

// The start is set directly on the window, while the target goes through Player::scrollTo and so
// gets clamped.
struct PvScrollCase {
    PvPoint start, target;
    // The view's top-left after each frame that moved it, then no more movement.
    std::vector<PvPoint> steps;
};

// Traced from 0 to 1000: a third of 1000 is over 96, so the first eight frames move 96 each,
// reaching 768. The next frame takes a third of the remaining 232, which is 77, giving 845. Near
// the end a third drops below 4, so 991 goes to 995 and then 999, and the final frame takes only
// the 1 left. In the clamped case the target is 1408, so the 8 pixels left go in two steps of 4.
TEST_F(PlayerViewTest, SmoothScrollStepsAThirdOfTheDistanceWithin4To96) {
    const std::vector<PvScrollCase> cases = {
        {{0, 0}, {3, 0}, {{3, 0}}},
        // 96 a frame while a third of the distance is 96 or more, then a third, at least 4.
        {{0, 0},
         {1000, 0},
         {{96, 0},
          {192, 0},
          {288, 0},
          {384, 0},
          {480, 0},
          {576, 0},
          {672, 0},
          {768, 0},
          {845, 0},
          {896, 0},
          {930, 0},
          {953, 0},
          {969, 0},
          {979, 0},
          {986, 0},
          {991, 0},
          {995, 0},
          {999, 0},
          {1000, 0}}},
        // Parts cut toward zero: up and left the last pixel is never taken.
        {{100, 100},
         {0, 0},
         {{68, 68},
          {46, 46},
          {32, 32},
          {22, 22},
          {16, 16},
          {12, 12},
          {9, 9},
          {7, 7},
          {5, 5},
          {3, 3},
          {1, 1}}},
        {{0, 0}, {1, 0}, {{1, 0}}},
        {{1, 0}, {0, 0}, {}},
        {{0, 0}, {0, 0}, {}},
        // Beyond the right edge the target was clamped to 2048 - 640.
        {{1400, 0}, {5000, 0}, {{1404, 0}, {1408, 0}}},
    };
    // Each case rebuilds the fixture so that no target, zoom or counter carries over.
    for (const PvScrollCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.first << "," << c.start.second << " -> " << c.target.first
                                        << "," << c.target.second);
        build(640, 480, kPvPicture);
        window_.scrollTo(c.start.first, c.start.second);
        player_.scrollTo(c.target.first, c.target.second);
        // Even a target equal to the start counts as moving until stepScroll first finds nothing
        // to do and returns false.
        EXPECT_TRUE(player_.isViewMoving());
        std::vector<PvPoint> steps;
        // The cap of 100 keeps a scroll that never ends from hanging; the longest expected list
        // has 19 steps.
        while (steps.size() < 100 && player_.stepScroll())
            steps.push_back(at());
        EXPECT_EQ(steps, c.steps);
        EXPECT_FALSE(player_.isViewMoving());
        // kNoneValue in the target is how a finished scroll is marked.
        EXPECT_EQ(player_.scrollTargetX, kNoneValue);
        // The visible rectangle keeps the screen's size.
        EXPECT_EQ(window_.rect().right - window_.rect().left, 640);
        EXPECT_EQ(window_.rect().bottom - window_.rect().top, 480);
    }
}

TEST_F(PlayerViewTest, ADiagonalScrollSplitsTheStepAlongTheDirection) {
    build(640, 480, kPvPicture);
    player_.scrollTo(300, 400);
    ASSERT_TRUE(player_.stepScroll());
    EXPECT_EQ(at(), PvPoint(58, 77));
    ASSERT_TRUE(player_.stepScroll());
    EXPECT_EQ(at(), PvPoint(116, 154));
    // Runs the scroll out; whatever the rounding of earlier steps, it must end exactly on the
    // target.
    for (int i = 0; i < 100 && player_.stepScroll(); ++i) {
    }
    EXPECT_EQ(at(), PvPoint(300, 400));
}

// The scrolls only set a target and the jumps move the view at once. The Centre forms take the map
// point meant for the screen's centre, so 1024, 768 becomes 704, 528 after taking off half the
// screen, 320 and 240.
enum class PvOp { Scroll, ScrollCentre, Jump, JumpCentre };

struct PvClampCase {
    plat::Rect bounds;
    PvOp op;
    int32_t x, y;
    // The scroll target, or the view's top-left after a jump.
    PvPoint expected;
};

// The extreme values show that clamping does not wrap around: INT32_MAX, INT32_MIN ends at 1408,
// 0, and ScrollCentre from INT32_MIN ends at 0 even after half a screen is subtracted.
TEST_F(PlayerViewTest, ScrollAndJumpClampIntoTheBoundsEachItsOwnWay) {
    // Narrower and lower than the screen: a scroll clamps to the left and top bounds, 0, 0. A jump
    // clamps to the far bounds, 400 - 640 = -240 and 300 - 480 = -180, and an in-range point lands
    // at -240, -180 either way.
    const plat::Rect small{0, 0, 400, 300};
    // Bounds that do not start at 0: x -600 clamps to the left bound -500, and y 2000 clamps to
    // 1000 - 480 = 520.
    const plat::Rect shifted{-500, -500, 1500, 1000};
    const std::vector<PvClampCase> cases = {
        {kPvPicture, PvOp::Scroll, 5000, 5000, {1408, 1056}},
        {kPvPicture, PvOp::Scroll, -50, -70, {0, 0}},
        {kPvPicture, PvOp::Scroll, 1408, 1056, {1408, 1056}},
        {kPvPicture, PvOp::Scroll, INT32_MAX, INT32_MIN, {1408, 0}},
        {kPvPicture, PvOp::ScrollCentre, 1024, 768, {704, 528}},
        {kPvPicture, PvOp::ScrollCentre, INT32_MIN, INT32_MAX, {0, 1056}},
        {kPvPicture, PvOp::Jump, 5000, 5000, {1408, 1056}},
        {kPvPicture, PvOp::Jump, -50, -70, {0, 0}},
        {kPvPicture, PvOp::Jump, INT32_MIN, INT32_MAX, {0, 1056}},
        {kPvPicture, PvOp::JumpCentre, 1024, 768, {704, 528}},
        {kPvPicture, PvOp::JumpCentre, 0, 0, {0, 0}},
        // On a map smaller than the screen a scroll keeps the left bound, a jump the right one.
        {small, PvOp::Scroll, -300, -300, {0, 0}},
        {small, PvOp::Jump, -300, -300, {-240, -180}},
        {small, PvOp::Scroll, 100, 100, {-240, -180}},
        {small, PvOp::Jump, 100, 100, {-240, -180}},
        {shifted, PvOp::Scroll, -600, 2000, {-500, 520}},
        {shifted, PvOp::Jump, -600, 2000, {-500, 520}},
    };
    for (const PvClampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.op) << ": " << c.x << "," << c.y << " in "
                                        << c.bounds.right << "x" << c.bounds.bottom);
        // Rebuilt per case because the bounds differ.
        build(640, 480, c.bounds);
        switch (c.op) {
        case PvOp::Scroll:
            player_.scrollTo(c.x, c.y);
            EXPECT_EQ(target(), c.expected);
            break;
        case PvOp::ScrollCentre:
            player_.scrollToCentre(c.x, c.y);
            EXPECT_EQ(target(), c.expected);
            break;
        case PvOp::Jump:
            player_.jumpTo(c.x, c.y);
            EXPECT_EQ(at(), c.expected);
            break;
        case PvOp::JumpCentre:
            player_.jumpToCentre(c.x, c.y);
            EXPECT_EQ(at(), c.expected);
            break;
        }
    }
}

// A jump clears the edge counter and puts the view marker's centre half a screen inside the
// top-left: 100 + 320 = 420 and 200 + 240 = 440.
TEST_F(PlayerViewTest, AJumpWaitsForASmoothScrollAndMovesTheMarkerAtOnce) {
    build(640, 480, kPvPicture);
    player_.edgeScrollCounter = 40;
    player_.jumpTo(100, 200);
    EXPECT_EQ(at(), PvPoint(100, 200));
    EXPECT_EQ(player_.edgeScrollCounter, 0);
    EXPECT_EQ(PvPoint(player_.viewMarkerCentreX, player_.viewMarkerCentreY), PvPoint(420, 440));
    EXPECT_FALSE(player_.isViewMoving());

    // While a smooth scroll runs, a jump is dropped. The view stays at 100, 200, the next step
    // still heads for 1000 at 96 a frame, and the marker follows to 196 + 320 = 516.
    player_.scrollTo(1000, 200);
    player_.jumpTo(0, 0);
    EXPECT_EQ(at(), PvPoint(100, 200));
    ASSERT_TRUE(player_.stepScroll());
    EXPECT_EQ(at(), PvPoint(196, 200));
    EXPECT_EQ(PvPoint(player_.viewMarkerCentreX, player_.viewMarkerCentreY), PvPoint(516, 440));
}

// The first scroll step takes the flash mark off the window and zeroes the edge counter.
TEST_F(PlayerViewTest, ASmoothScrollHidesTheFlashMarkAndStopsTheEdgeCounter) {
    build(640, 480, kPvPicture);
    auto flashShown = [this] {
        const auto& views = window_.view()->frontViews();
        return std::find(views.begin(), views.end(), &buttonFlashMark) != views.end();
    };
    buttonFlashMark.show(&window_, 10, 10, 40, 20, false);
    ASSERT_TRUE(flashShown());
    player_.edgeScrollCounter = 30;
    player_.scrollTo(500, 0);
    ASSERT_TRUE(player_.stepScroll());
    EXPECT_FALSE(flashShown());
    EXPECT_EQ(player_.edgeScrollCounter, 0);
}

// Zoom 50 takes five steps of 10. Scrolling far right and down stops where the view plus its
// margins meets 2048 and 1536. Scrolling back aims at m.left, m.top rather than 0, 0, so the
// margins never show ground outside the bounds.
TEST_F(PlayerViewTest, WithMarginsTheViewStopsWhereTheGroundEndsAtTheBounds) {
    build(640, 480, kPvPicture);
    player_.setZoomTarget(50);
    for (int i = 0; i < 5; ++i)
        player_.stepZoom();
    ASSERT_EQ(player_.zoom, 50);
    const plat::Rect m = margins();
    ASSERT_GT(m.right, 0);
    ASSERT_GT(m.bottom, 0);
    player_.scrollTo(5000, 5000);
    for (int i = 0; i < 100 && player_.stepScroll(); ++i) {
    }
    EXPECT_EQ(window_.rect().right, 2048 - m.right);
    EXPECT_EQ(window_.rect().bottom, 1536 - m.bottom);
    player_.scrollTo(-5000, -5000);
    EXPECT_EQ(target(), PvPoint(m.left, m.top));
}

// One edge-scroll case: the frame rate, the pointer in screen pixels, the counter to start from
// and the number of frames to run.
struct PvEdgeCase {
    int32_t fps;
    int32_t pointerX, pointerY;
    int32_t startCounter;
    int32_t frames;
    // The view's movement over the frames, the counter after them and the last result.
    PvPoint moved;
    int32_t counter;
    bool onEdge;
};

// At 25 fps from counter 0, the first eight frames move 16 and the ninth 20: 8 × 16 + 20 = 148.
// The pointer counts as on an edge at x 0 or 1, 638 or 639, y 0, 1 or 478, 479, but not at 2, 637
// or 477. Higher frame rates move less per frame: nine frames give 74 at 50 fps and 46 at 100 fps.
// The counter stops at 160, which gives 96 a frame at 25 fps, 48 at 50 and 32 at 100. A pointer
// away from the edges zeroes the counter and returns false.
TEST_F(PlayerViewTest, EdgeScrollSpeedsUpWithTheCounterAndSlowsAtHigherFrameRates) {
    const std::vector<PvEdgeCase> cases = {
        {25, 0, 240, 0, 1, {-16, 0}, 1, true},
        {25, 1, 240, 0, 1, {-16, 0}, 1, true},
        {25, 2, 240, 0, 1, {0, 0}, 0, false},
        // Eight frames at 16, the ninth at 20.
        {25, 0, 240, 0, 9, {-148, 0}, 9, true},
        {25, 638, 240, 0, 1, {16, 0}, 1, true},
        {25, 637, 240, 0, 1, {0, 0}, 0, false},
        {25, 320, 0, 0, 1, {0, -16}, 1, true},
        {25, 320, 478, 0, 1, {0, 16}, 1, true},
        {25, 320, 477, 0, 1, {0, 0}, 0, false},
        {25, 0, 0, 0, 1, {-16, -16}, 1, true},
        {25, 639, 479, 0, 1, {16, 16}, 1, true},
        {50, 0, 240, 0, 9, {-74, 0}, 9, true},
        {100, 0, 240, 0, 9, {-46, 0}, 9, true},
        // The counter stops at 160: 96 pixels a frame at 25 frames per second.
        {25, 0, 240, 159, 1, {-92, 0}, 160, true},
        {25, 0, 240, 160, 2, {-192, 0}, 160, true},
        {50, 0, 240, 160, 1, {-48, 0}, 160, true},
        {100, 0, 240, 160, 1, {-32, 0}, 160, true},
        {25, 320, 240, 100, 1, {0, 0}, 0, false},
    };
    for (const PvEdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps at " << c.pointerX << "," << c.pointerY << " from "
                                        << c.startCounter << " for " << c.frames);
        build(640, 480, kPvPicture);
        task_.setFrameRate(c.fps);
        // 1000, 500 leaves room in every direction for the largest expected move, 192.
        window_.scrollTo(1000, 500);
        player_.edgeScrollCounter = c.startCounter;
        player_.screenX = c.pointerX;
        player_.screenY = c.pointerY;
        bool onEdge = false;
        for (int32_t i = 0; i < c.frames; ++i)
            onEdge = player_.edgeScroll();
        // Diagonal corners move on both axes in the same frame.
        EXPECT_EQ(at(), PvPoint(1000 + c.moved.first, 500 + c.moved.second));
        EXPECT_EQ(player_.edgeScrollCounter, c.counter);
        EXPECT_EQ(onEdge, c.onEdge);
    }
    task_.setFrameRate(25);
}

// From x 10 a step of 16 would reach -6, so the view stops at 0 and stays there while edgeScroll
// keeps returning true. At the bottom-right, 1416, 1066 clamps to 1408, 1056.
TEST_F(PlayerViewTest, EdgeScrollStopsAtTheBoundsButStillReportsTheEdge) {
    build(640, 480, kPvPicture);
    window_.scrollTo(10, 500);
    player_.screenX = 0;
    player_.screenY = 240;
    EXPECT_TRUE(player_.edgeScroll());
    EXPECT_EQ(at(), PvPoint(0, 500));
    EXPECT_TRUE(player_.edgeScroll());
    EXPECT_EQ(at(), PvPoint(0, 500));

    window_.scrollTo(1400, 1050);
    player_.screenX = 639;
    player_.screenY = 479;
    EXPECT_TRUE(player_.edgeScroll());
    EXPECT_EQ(at(), PvPoint(1408, 1056));
}

// While the edge scroll is not armed, a pointer on an edge neither scrolls nor counts, and the
// counter drops to 0. Moving the pointer off the edges re-arms it, and the next visit to the edge
// scrolls 16 from a counter of 0.
TEST_F(PlayerViewTest, AfterAMapDragTheEdgesWaitUntilThePointerLeftThem) {
    build(640, 480, kPvPicture);
    window_.scrollTo(1000, 500);
    player_.edgeScrollArmed = false;
    player_.edgeScrollCounter = 5;
    player_.screenX = 0;
    player_.screenY = 240;
    EXPECT_FALSE(player_.edgeScroll());
    EXPECT_EQ(at(), PvPoint(1000, 500));
    EXPECT_EQ(player_.edgeScrollCounter, 0);
    player_.screenX = 320;
    EXPECT_FALSE(player_.edgeScroll());
    EXPECT_TRUE(player_.edgeScrollArmed);
    player_.screenX = 0;
    EXPECT_TRUE(player_.edgeScroll());
    EXPECT_EQ(at(), PvPoint(984, 500));
}

// With a script frame pending, mode 1 holds the edge scroll and reports no edge, while mode 2
// still moves 16.
TEST_F(PlayerViewTest, OnTheWorldMapARunningEventHoldsTheEdgeScroll) {
    for (const int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        build(640, 480, kPvPicture);
        game_.gameMode = mode;
        game_.scriptFrames.emplace_back();
        window_.scrollTo(1000, 500);
        player_.screenX = 0;
        player_.screenY = 240;
        EXPECT_EQ(player_.edgeScroll(), mode == 2);
        EXPECT_EQ(at(), PvPoint(mode == 2 ? 984 : 1000, 500));
        // Emptied so the next mode starts with no script frame.
        game_.scriptFrames.clear();
    }
}

struct PvAdjustCase {
    int32_t from, delta, expected;
};

// The result is 0 or lies in 40 to 100. 45 - 5 = 40 is kept, but 40 - 1 = 39 drops to 0, and so
// does 39 with no change. Extreme deltas saturate instead of wrapping: 100 + INT32_MAX stays 100
// and 0 + INT32_MIN stays 0.
TEST_F(PlayerViewTest, AdjustZoomTargetGivesZeroOrFortyToAHundred) {
    const std::vector<PvAdjustCase> cases = {
        {60, -50, 0}, {0, 50, 50},           {90, 50, 100},     {40, -1, 0}, {45, -5, 40},
        {0, -10, 0},  {100, INT32_MAX, 100}, {0, INT32_MIN, 0}, {39, 0, 0},  {70, 30, 100},
    };
    for (const PvAdjustCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.delta);
        player_.zoomTarget = c.from;
        player_.adjustZoomTarget(c.delta);
        EXPECT_EQ(player_.zoomTarget, c.expected);
    }
}

struct PvZoomCase {
    int32_t screenW, screenH;
    plat::Rect bounds;
    int32_t target;
    // The zoom after each frame, and the target at the end.
    std::vector<int32_t> zooms;
    int32_t finalTarget;
};

// Each frame moves the zoom by at most 10 toward the target. If a step would make the shown area
// too large, it is undone: both the zoom and the target return to 0. The camera distance shrinks
// by 0.01 per point of zoom, and the screen plus both margins never exceeds 1600 pixels.
TEST_F(PlayerViewTest, TheZoomStepsTowardItsTargetAndUndoesAStepThatShowsTooMuch) {
    const std::vector<PvZoomCase> cases = {
        // Never more than 10, so 45 is reached and held.
        {640, 480, kPvPicture, 45, {10, 20, 30, 40, 45, 45}, 45},
        {640, 480, kPvPicture, 100, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}, 100},
        // Wider than 1600 pixels at the first step.
        {1600, 1200, plat::Rect{0, 0, 4096, 3072}, 50, {0, 0}, 0},
        // Higher than three quarters of the bounds.
        {640, 480, plat::Rect{0, 0, 800, 600}, 30, {0, 0}, 0},
    };
    for (const PvZoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " to " << c.target);
        // build uses each case's own screen size, which also sets the global that the view and the
        // clamps read.
        build(c.screenW, c.screenH, c.bounds);
        player_.setZoomTarget(c.target);
        std::vector<int32_t> zooms;
        for (size_t i = 0; i < c.zooms.size(); ++i) {
            player_.stepZoom();
            zooms.push_back(player_.zoom);
        }
        EXPECT_EQ(zooms, c.zooms);
        EXPECT_EQ(player_.zoomTarget, c.finalTarget);
        EXPECT_FALSE(player_.isViewMoving());
        EXPECT_NEAR(window_.view()->cameraDistance(), cameraBaseDistance - player_.zoom * 0.01, 1e-5);
        const plat::Rect m = margins();
        EXPECT_LE(int64_t(c.screenW) + m.left + m.right, 1600);
    }
}

// Starting in the far corner, each zoom step widens the margins, so the view is pulled back until
// view plus margin again meets 2048 and 1536. The marker keeps half a screen inside the top-left.
TEST_F(PlayerViewTest, ZoomingOutAtTheCornerPullsTheViewBackInsideTheBounds) {
    build(640, 480, kPvPicture);
    player_.jumpTo(1408, 1056);
    player_.setZoomTarget(60);
    // isViewMoving also covers the zoom, so the loop ends once the zoom reaches 60 and no scroll
    // is pending.
    while (player_.isViewMoving())
        player_.stepZoom();
    const plat::Rect m = margins();
    EXPECT_EQ(window_.rect().right + m.right, 2048);
    EXPECT_EQ(window_.rect().bottom + m.bottom, 1536);
    EXPECT_EQ(player_.viewMarkerCentreX, window_.rect().left + 320);
    EXPECT_EQ(player_.viewMarkerCentreY, window_.rect().top + 240);
}

// resetView must stop a pending scroll and clear zoom, zoom target and edge counter. It re-arms
// the edge scroll and returns the camera to the base distance.
TEST_F(PlayerViewTest, AResetBringsTheViewToRest) {
    build(640, 480, kPvPicture);
    player_.setZoomTarget(50);
    player_.stepZoom();
    player_.scrollTo(900, 900);
    player_.edgeScrollArmed = false;
    player_.edgeScrollCounter = 12;
    player_.resetView();
    EXPECT_FALSE(player_.isViewMoving());
    EXPECT_EQ(player_.zoom, 0);
    EXPECT_EQ(player_.zoomTarget, 0);
    EXPECT_EQ(player_.edgeScrollCounter, 0);
    EXPECT_TRUE(player_.edgeScrollArmed);
    EXPECT_EQ(window_.view()->cameraDistance(), cameraBaseDistance);
}

} // namespace
