/*
 * Tests of the camera and draw lists of GameView. The camera tests check the base distance at
 * which one map pixel falls on one screen pixel, how zooming widens or narrows the margins and the
 * visible rectangle, which distances are refused, and how shake frames count down. The list tests
 * check how front windows and overlay sprites are ordered. Each test builds its own 800 x 600
 * view. The camera fixture resets the renderer transforms afterwards, because draw() leaves them
 * set.
 */
#include "TestSprites.h"

#include "engine/Device.h"
#include "engine/GameView.h"
#include "engine/ui/FrontView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The view size every test here uses; margins and the visible rectangle are checked against it.
constexpr int32_t kGameViewW = 800;
constexpr int32_t kGameViewH = 600;

// Drawing leaves the renderer's transforms set; they go back to identities for the next test.
class GameViewCamera : public ::testing::Test {
  protected:
    // All three transform kinds are reset, since draw() may have set any of them.
    void TearDown() override {
        for (auto t :
             {plat::TransformKind::World, plat::TransformKind::View, plat::TransformKind::Projection})
            plat::gfx::setTransform(t, plat::identityMatrix());
    }
};

TEST_F(GameViewCamera, BaseDistanceIsWhereTheScreenSpansExactlyTheUnitSquare) {
    fitCamera();
    EXPECT_FLOAT_EQ(cameraBaseDistance, -2.4142136f);
    // 0.017453293 turns degrees into radians, so this is -1 / tan(22.5°) = -1 / 0.41421 = -2.41421
    // for a 45-degree field of view; at that distance the ground is 2 units wide and 2 high.
    EXPECT_FLOAT_EQ(cameraBaseDistance, static_cast<float>(-1.0 / std::tan(45.0 * 0.017453293 / 2)));
    EXPECT_EQ(worldWidth, 2.0f);
    EXPECT_EQ(worldHalfHeight, 1.0f);
}

TEST_F(GameViewCamera, AtTheBaseDistanceAMapPixelLandsOnTheSameScreenPixel) {
    GameView view(kGameViewW, kGameViewH);
    // The cameras include negative and large positions, and the pixels include (800, 600), one
    // past the last pixel.
    const struct { int32_t camX, camY; } cameras[] = {{0, 0}, {1000, 37}, {-50, 12000}};
    const struct {
        int32_t sx, sy;
    } pixels[] = {{0, 0}, {1, 1}, {799, 0}, {0, 599}, {400, 300}, {123, 457}, {800, 600}};
    // At the base distance nothing beyond the screen is shown, so all four margins are zero.
    EXPECT_EQ(view.getViewMargins().left, 0);
    EXPECT_EQ(view.getViewMargins().top, 0);
    EXPECT_EQ(view.getViewMargins().right, 0);
    EXPECT_EQ(view.getViewMargins().bottom, 0);
    for (const auto& c : cameras) {
        view.setCameraPosition(c.camX, c.camY);
        for (const auto& p : pixels) {
            const Point s = view.worldToScreen(c.camX + p.sx, c.camY + p.sy);
            EXPECT_EQ(s.x, p.sx) << c.camX << " " << p.sx;
            EXPECT_EQ(s.y, p.sy) << c.camY << " " << p.sy;
            // screenToWorld answers relative to the visible corner, so a screen pixel comes back
            // as itself and not as camera plus pixel.
            const Point back = view.screenToWorld(p.sx, p.sy);
            EXPECT_EQ(back.x, p.sx);
            EXPECT_EQ(back.y, p.sy);
        }
        // visibleRect is only brought up to date by draw().
        view.draw();
        const Rect& v = view.visibleRect();
        EXPECT_EQ(v.left, c.camX);
        EXPECT_EQ(v.top, c.camY);
        EXPECT_EQ(v.right, c.camX + kGameViewW);
        EXPECT_EQ(v.bottom, c.camY + kGameViewH);
    }
}

TEST_F(GameViewCamera, ZoomChangesTheMarginsAndTheGroundShown) {
    // The base distance is about -2.414, so -4 and -3 lie farther away (positive margins) and -2
    // and -1 nearer (negative margins).
    for (const float d : {-4.0f, -3.0f, -2.0f, -1.0f}) {
        GameView view(kGameViewW, kGameViewH);
        view.setCameraPosition(500, 400);
        view.setCameraDistance(d);
        EXPECT_EQ(view.cameraDistance(), d);
        // The ground half-width in world units grows with the distance; margins round with +0.5
        // cut toward zero.
        const double half = d / cameraBaseDistance;
        const Rect m = view.getViewMargins();
        EXPECT_NEAR(m.left, (half - 1) * kGameViewW / 2, 1.5) << d;
        EXPECT_EQ(m.right, m.left);
        EXPECT_NEAR(m.top, (half - 1) * kGameViewH / 2, 1.5) << d;
        // Top and bottom may differ by one pixel, while left and right must match exactly.
        EXPECT_NEAR(m.bottom, m.top, 1.0) << d;
        EXPECT_EQ(m.left > 0, d < cameraBaseDistance);
        // The widened rectangle is what fills the screen.
        const Point topLeft = view.worldToScreen(500 - m.left, 400 - m.top);
        const Point bottomRight = view.worldToScreen(500 + kGameViewW + m.right, 400 + kGameViewH + m.bottom);
        EXPECT_NEAR(topLeft.x, 0, 1);
        EXPECT_NEAR(topLeft.y, 0, 1);
        EXPECT_NEAR(bottomRight.x, kGameViewW, 1);
        EXPECT_NEAR(bottomRight.y, kGameViewH, 1);
        view.draw();
        EXPECT_EQ(view.visibleRect().left, 500 - m.left);
        EXPECT_EQ(view.visibleRect().bottom, 400 + kGameViewH + m.bottom);
        // A screen pixel goes back to the ground point shown there, from the visible corner.
        for (const auto& [mx, my] : {std::pair{700, 500}, {500, 400}, {1111, 333}}) {
            const Point s = view.worldToScreen(mx, my);
            const Point back = view.screenToWorld(s.x, s.y);
            EXPECT_NEAR(back.x + view.visibleRect().left, mx, 2.0) << d;
            EXPECT_NEAR(back.y + view.visibleRect().top, my, 2.0) << d;
        }
    }
}

// Distances from -4 to -1 are accepted above; zero, positive, too near (-0.4), too far (-11), NaN
// and -infinity each leave the earlier -3 and its margins in place.
TEST_F(GameViewCamera, DistancesOffTheGroundAreRefused) {
    GameView view(kGameViewW, kGameViewH);
    view.setCameraDistance(-3.0f);
    const Rect before = view.getViewMargins();
    for (const float d : {0.0f, 1.0f, -0.4f, -11.0f, std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity()}) {
        view.setCameraDistance(d);
        EXPECT_EQ(view.cameraDistance(), -3.0f) << d;
        EXPECT_EQ(view.getViewMargins().left, before.left);
    }
}

// Each draw() takes one frame off the shake: 12 frames, then 7 after five draws.
TEST_F(GameViewCamera, ShakeLengthKeepsThePhaseOfARunningShake) {
    GameView view(kGameViewW, kGameViewH);
    view.shake(12, 6);
    EXPECT_EQ(view.shakeFramesLeft(), 12);
    for (int i = 0; i < 5; ++i)
        view.draw();
    EXPECT_EQ(view.shakeFramesLeft(), 7);
    // Shaking again with 7 frames left gives 14 rather than a fresh 12, so the running shake keeps
    // the phase it had reached.
    view.shake(12, 6);
    EXPECT_EQ(view.shakeFramesLeft(), 14);
    for (int i = 0; i < 20; ++i)
        view.draw();
    EXPECT_EQ(view.shakeFramesLeft(), 0);
    view.shake(-5, 6); // nothing to shake
    view.draw();
    EXPECT_LE(view.shakeFramesLeft(), 0);
}

// Only sets the layer, which is what the sort key reads.
class View : public FrontView {
  public:
    explicit View(int32_t layer) { this->layer = layer; }
};

TEST(GameViewLists, WindowsSortByLayerThenByTheOrderOfAddingOrRaising) {
    GameView view(kGameViewW, kGameViewH);
    // Layers 1, 0, 1, 0 in the order a, b, c, d: the lower layer comes first, then the order of
    // adding.
    View a(1), b(0), c(1), d(0);
    for (FrontView* v : {static_cast<FrontView*>(&a), static_cast<FrontView*>(&b),
                         static_cast<FrontView*>(&c), static_cast<FrontView*>(&d)})
        view.addFrontView(v);
    EXPECT_EQ(view.frontViews(), (std::vector<FrontView*>{&b, &d, &a, &c}));
    // Adding a second time gives a the next order, 4, after the four first adds, and moves it
    // behind c.
    view.addFrontView(&a); // listed once, with its new order
    EXPECT_EQ(view.frontViews(), (std::vector<FrontView*>{&b, &d, &c, &a}));
    EXPECT_EQ(a.order, 4);
    view.raiseFrontView(&b);
    EXPECT_EQ(view.frontViews(), (std::vector<FrontView*>{&d, &b, &c, &a}));
    EXPECT_EQ(b.order, 5);
    view.removeFrontView(&c);
    // Removing a view that is no longer listed leaves the list as it is.
    view.removeFrontView(&c);
    EXPECT_EQ(view.frontViews(), (std::vector<FrontView*>{&d, &b, &a}));
    view.clearLists();
    EXPECT_TRUE(view.frontViews().empty());
}

TEST(GameViewLists, OverlaySpritesGoUnderOrOverTheGridByTheSignOfTheirKey) {
    GameView view(kGameViewW, kGameViewH);
    // The last constructor argument is the depth: a -1, b 0, c -5, d 0, e 3.
    spritetest::Sprite a(0, 0, 1, 1, 0, -1), b(0, 0, 1, 1, 0, 0), c(0, 0, 1, 1, 0, -5), d(0, 0, 1, 1, 0, 0),
        e(0, 0, 1, 1, 0, 3);
    for (Chara* s : {static_cast<Chara*>(&a), static_cast<Chara*>(&b), static_cast<Chara*>(&c),
                     static_cast<Chara*>(&d), static_cast<Chara*>(&e)})
        view.addOverlayChara(s);
    // Negative depths go to the back list and zero or positive to the front; each list runs by
    // rising depth and then by serial, so c (-5) comes before a (-1), and b before d.
    EXPECT_EQ(view.backOverlays(), (std::vector<Chara*>{&c, &a}));
    EXPECT_EQ(view.frontOverlays(), (std::vector<Chara*>{&b, &d, &e}));
    // Serials are stamped 1 to 5 in the order of adding.
    EXPECT_EQ(a.serial, 1);
    EXPECT_EQ(e.serial, 5);
    // The lists are sorted on insertion only.
    b.depth = 10;
    EXPECT_EQ(view.frontOverlays(), (std::vector<Chara*>{&b, &d, &e}));
    view.removeOverlayChara(&b);
    view.removeOverlayChara(&a);
    EXPECT_EQ(view.backOverlays(), (std::vector<Chara*>{&c}));
    EXPECT_EQ(view.frontOverlays(), (std::vector<Chara*>{&d, &e}));
    view.clearLists();
    EXPECT_TRUE(view.backOverlays().empty());
    EXPECT_TRUE(view.frontOverlays().empty());
}

} // namespace
