// The player's view over a 2048 x 1536 picture, drawn headless in this process: a smooth scroll,
// a zoom around the screen centre, an edge scroll and a jump into the far corner. Every picture
// pixel carries its own position, so a screenshot tells which map point each screen pixel shows.
#include "e2e/RunGame.h"
#include "engine/GameMouse.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/MemoryDC.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "platform/Gfx.h"
#include "platform/HeadlessScene.h"
#include "platform/Session.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kPvsW = 640;
constexpr int32_t kPvsH = 480;
constexpr int32_t kPvsPictureW = 2048;
constexpr int32_t kPvsPictureH = 1536;

// Low bytes of x and y in red and green, their high parts in blue.
uint32_t pvsColourAt(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(x >> 8) << 4 |
           uint32_t(y >> 8);
}

std::pair<int32_t, int32_t> pvsMapPoint(uint32_t pixel) {
    const int32_t b = pixel & 0xFF;
    return {(b >> 4) << 8 | ((pixel >> 16) & 0xFF), (b & 15) << 8 | ((pixel >> 8) & 0xFF)};
}

std::unique_ptr<MemoryDC> pvsPicture() {
    auto dc = std::make_unique<MemoryDC>();
    createMemoryDC(*dc, kPvsPictureW, kPvsPictureH);
    for (int32_t y = 0; y < kPvsPictureH; ++y)
        for (int32_t x = 0; x < kPvsPictureW; ++x)
            dc->bitmap.setPixel(x, y, pvsColourAt(x, y));
    return dc;
}

class PlayerViewSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedScreen_ = {screenWidth, screenHeight};
        screenWidth = kPvsW;
        screenHeight = kPvsH;
    }
    void TearDown() override {
        game_.reset();
        scene_.close();
        std::tie(screenWidth, screenHeight) = savedScreen_;
        for (auto t :
             {plat::TransformKind::World, plat::TransformKind::View, plat::TransformKind::Projection})
            plat::gfx::setTransform(t, plat::identityMatrix());
    }

    // One frame as the player's act runs the view: zoom, smooth scroll, else the edge scroll. A
    // named frame is shot, and the view's top-left kept under its name.
    void frame(int32_t pointerX, int32_t pointerY, const std::string& shotPath = "") {
        player_.screenX = pointerX;
        player_.screenY = pointerY;
        player_.stepZoom();
        if (!player_.stepScroll())
            player_.edgeScroll();
        if (!shotPath.empty()) {
            scene_.shootNextFrame(shotPath);
            corners_[shotPath] = {game_->rect().left, game_->rect().top};
        }
        game_->draw();
        scene_.window().endFrame();
    }

    scenetest::HeadlessScene scene_;
    std::unique_ptr<GameWindow> game_;
    GameEvent state_;
    Player player_;
    std::map<std::string, std::pair<int32_t, int32_t>> corners_;

  private:
    std::pair<int32_t, int32_t> savedScreen_;
};

TEST_F(PlayerViewSceneTest, TheViewScrollsZoomsAndJumpsOverAPicture) {
    e2e::TempDir dir;
    scene_.open(kPvsW, kPvsH);
    game_ = std::make_unique<GameWindow>();
    game_->setUp(nullptr, nullptr, std::make_unique<GameView>(kPvsW, kPvsH), nullptr);
    game_->resetForStage(GameView::kPicture, nullptr, pvsPicture());
    state_.viewBounds = plat::Rect{0, 0, kPvsPictureW, kPvsPictureH};
    state_.gameMode = 2;
    player_.gameWindow = game_.get();
    player_.gameEvent = &state_;
    player_.resetView();

    auto shoot = [&](const std::string& name) {
        frame(kPvsW / 2, kPvsH / 2, dir.path() + "/" + name + ".png");
    };
    auto corner = [&](const std::string& name) { return corners_[dir.path() + "/" + name + ".png"]; };
    shoot("start");

    player_.scrollTo(1000, 600);
    shoot("moving");
    int frames = 0;
    while (player_.isViewMoving() && ++frames < 100)
        frame(kPvsW / 2, kPvsH / 2);
    EXPECT_LT(frames, 30);
    shoot("scrolled");

    player_.setZoomTarget(50);
    for (int i = 0; i < 5; ++i)
        frame(kPvsW / 2, kPvsH / 2);
    ASSERT_EQ(player_.zoom, 50);
    shoot("zoomed");
    const plat::Rect m = game_->view()->getViewMargins();
    ASSERT_GT(m.left, 0);

    // Ten frames on the left edge: eight at 16 pixels and two at 20.
    for (int i = 0; i < 10; ++i)
        frame(0, kPvsH / 2);
    shoot("edge");

    player_.jumpTo(5000, 5000);
    shoot("corner");

    auto shot = [&](const std::string& name) {
        plat::Bitmap b;
        std::string decodeError;
        EXPECT_TRUE(e2e::decodeFile(dir.path() + "/" + name + ".png", b, decodeError)) << decodeError;
        return b;
    };
    // At the base distance each screen pixel shows the map pixel at the view's top-left plus it.
    for (const std::string name : {"start", "moving", "scrolled"}) {
        SCOPED_TRACE(name);
        const plat::Bitmap b = shot(name);
        ASSERT_EQ(b.width(), kPvsW);
        const auto [left, top] = corner(name);
        for (int32_t sy = 0; sy < kPvsH; sy += 37)
            for (int32_t sx = 0; sx < kPvsW; sx += 41)
                ASSERT_EQ(pvsMapPoint(b.pixel(sx, sy)), std::make_pair(left + sx, top + sy))
                    << sx << "," << sy;
    }
    EXPECT_EQ(corner("start"), std::make_pair(0, 0));
    EXPECT_EQ(corner("moving"), std::make_pair(82, 49));
    EXPECT_EQ(corner("scrolled"), std::make_pair(1000, 600));
    EXPECT_EQ(corner("edge"), std::make_pair(1000 - 8 * 16 - 2 * 20, 600));

    // Zoomed out the screen centre keeps its map point and the corners reach out by the margins.
    for (const std::string name : {"zoomed", "edge", "corner"}) {
        SCOPED_TRACE(name);
        const plat::Bitmap b = shot(name);
        const auto [left, top] = corner(name);
        const auto centre = pvsMapPoint(b.pixel(kPvsW / 2, kPvsH / 2));
        EXPECT_LE(std::abs(centre.first - (left + kPvsW / 2)), 1);
        EXPECT_LE(std::abs(centre.second - (top + kPvsH / 2)), 1);
        const auto topLeft = pvsMapPoint(b.pixel(0, 0));
        EXPECT_LE(std::abs(topLeft.first - (left - m.left)), 2);
        EXPECT_LE(std::abs(topLeft.second - (top - m.top)), 2);
        // No ground beyond the picture comes into sight, but for the last screen row and column
        // that the view's whole-pixel margins leave out.
        for (int32_t sx = 0; sx < kPvsW - 1; ++sx)
            ASSERT_NE(b.pixel(sx, kPvsH - 2) & 0xFFFFFF, 0u) << sx;
        for (int32_t sy = 0; sy < kPvsH - 1; ++sy)
            ASSERT_NE(b.pixel(kPvsW - 2, sy) & 0xFFFFFF, 0u) << sy;
    }
    // In the far corner the screen's last pixel shows the picture's last one.
    const auto last = pvsMapPoint(shot("corner").pixel(kPvsW - 2, kPvsH - 2));
    EXPECT_GE(last.first, kPvsPictureW - 3);
    EXPECT_GE(last.second, kPvsPictureH - 3);
    EXPECT_EQ(corner("corner"),
              std::make_pair(kPvsPictureW - m.right - kPvsW, kPvsPictureH - m.bottom - kPvsH));
}

} // namespace
