// Screenshots of the real frame loop on a headless window: a picture of wrapped text with the
// colour switch, then a caption that chains into a fade to black which ends the stage.
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "engine/ui/WindowText.h"

#include "battle/NewGameModel.h"
#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/GameView.h"
#include "base/Globals.h"
#include "engine/TextureHolder.h"
#include "platform/Gfx.h"
#include "platform/Image.h"
#include "platform/Session.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTextScreenW = 320;
constexpr int32_t kTextScreenH = 240;
constexpr uint32_t kGround = 0x406080;
constexpr uint32_t kPanel = 0x000040;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr Rect kPanelRect{10, 10, 210, 130};
constexpr int32_t kLineHeight = 18;

// The frame loop's outside on the test's window: a clock that never makes it wait.
class WindowHost : public FrameHost {
  public:
    WindowHost(plat::Window& window, GameWindow& game) : window_(window), game_(game) {}
    uint32_t now() override { return clock_ += 40; }
    void sleep(uint32_t) override {}
    bool takeMessage(bool&) override { return false; }
    bool windowActive() override { return true; }
    void clear() override { plat::gfx::clear(0xFF000000); }
    void draw() override { game_.draw(); }
    void present() override { window_.endFrame(); }

  private:
    plat::Window& window_;
    GameWindow& game_;
    uint32_t clock_ = 0;
};

class Panel : public FrontView {
  public:
    Panel(const Rect& r, const MemoryDC& picture) {
        texture = createTextureFromDC(Rect{0, 0, r.right - r.left, r.bottom - r.top}, picture, kNoneValue,
                                      true, true);
        rect = r;
    }
};

MemoryDC flatPicture(int32_t w, int32_t h, uint32_t rgb) {
    MemoryDC dc;
    plat::fillRect(createMemoryDC(dc, w, h), Rect{0, 0, w, h}, rgb);
    return dc;
}

plat::Bitmap readPng(const std::string& path) {
    plat::Bitmap b;
    std::string error;
    EXPECT_TRUE(e2e::decodeFile(path, b, error)) << path << ": " << error;
    return b;
}

int32_t countPixels(const plat::Bitmap& b, const Rect& r, uint32_t rgb) {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += (b.pixel(x, y) & 0xFFFFFF) == rgb;
    return n;
}

int channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Text of the colour over under at coverage a (1..255), as the antialiased fonts blend it.
uint32_t textEdgeOver(uint32_t under, uint32_t colour, uint32_t a) {
    const auto mix = [&](int shift) {
        return ((under >> shift & 0xFF) * (255 - a) + (colour >> shift & 0xFF) * a + 127) / 255;
    };
    return mix(16) << 16 | mix(8) << 8 | mix(0);
}

// The coverage at which text of the colour over under shows as the pixel; 0 when it does not.
uint32_t textCoverage(uint32_t pixel, uint32_t under, uint32_t colour) {
    for (uint32_t a = 255; a >= 1; --a)
        if (textEdgeOver(under, colour, a) == (pixel & 0xFFFFFF))
            return a;
    return 0;
}

// Pixels that show text of the colour over under at a coverage from low to high.
int32_t countText(const plat::Bitmap& b, const Rect& r, uint32_t under, uint32_t colour, uint32_t low,
                  uint32_t high) {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t a = textCoverage(b.pixel(x, y), under, colour);
            n += a >= low && a <= high;
        }
    }
    return n;
}

class WindowTextScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSession_ = plat::session();
        saved_ = {screenWidth, screenHeight};
        screenWidth = kTextScreenW;
        screenHeight = kTextScreenH;
        plat::SessionOptions s = savedSession_;
        s.headless = true;
        plat::setSession(s);
        std::string error;
        ASSERT_TRUE(plat::startVideo(error)) << error;
        window_ = plat::Window::create(kTextScreenW, kTextScreenH, false);
        ASSERT_TRUE(window_);
        manager_ = std::make_unique<GameManager>();
        manager_->gameWindow.setUp(&manager_->task, std::make_unique<NewGameModel>(101),
                                   std::make_unique<GameView>(kTextScreenW, kTextScreenH), nullptr);
        manager_->gameWindow.resetForStage(GameView::kNoBackground);
        manager_->task.resetForStage();
        host_ = std::make_unique<WindowHost>(*window_, manager_->gameWindow);
        manager_->task.setHost(host_.get());
    }
    void TearDown() override {
        manager_->gameWindow.view()->clearLists();
        manager_->task.deleteActors();
        manager_.reset();
        window_.reset();
        plat::stopVideo();
        plat::setSession(savedSession_);
        screenWidth = saved_[0];
        screenHeight = saved_[1];
        for (auto t :
             {plat::TransformKind::World, plat::TransformKind::View, plat::TransformKind::Projection})
            plat::gfx::setTransform(t, plat::identityMatrix());
    }
    // Screenshots of the frames the loop presents as its n-th, counted from 1.
    void shootFrames(const std::vector<std::pair<int64_t, std::string>>& shots) {
        plat::SessionOptions s = plat::session();
        // The loop presents one cleared frame before its first.
        for (const auto& [n, path] : shots)
            s.screenshots.emplace(window_->frameNumber() + n, path);
        plat::setSession(s);
    }

    std::unique_ptr<plat::Window> window_;
    std::unique_ptr<GameManager> manager_;
    std::unique_ptr<WindowHost> host_;

  private:
    plat::SessionOptions savedSession_;
    std::vector<int32_t> saved_;
};

TEST_F(WindowTextScreenTest, WrappedTextCaptionAndFadeInTheFrames) {
    auto font = plat::Font::create(14, 400);
    ASSERT_TRUE(font);
    MemoryDC ground = flatPicture(kTextScreenW, kTextScreenH, kGround);
    Panel background(Rect{0, 0, kTextScreenW, kTextScreenH}, ground);
    MemoryDC panelPicture =
        flatPicture(kPanelRect.right - kPanelRect.left, kPanelRect.bottom - kPanelRect.top, kPanel);
    TextDC dc{&panelPicture.bitmap, font.get(), kWhite};
    drawText(dc, "#王国の記録$遠い昔、この地には七つの国があり、互いに領土を求めて長い争いを続けていた。",
             Rect{4, 4, panelPicture.width() - 4, panelPicture.height()}, kLineHeight, false);
    Panel panel(kPanelRect, panelPicture);
    manager_->gameWindow.addFrontView(&background);
    manager_->gameWindow.addFrontView(&panel);

    auto* fade = new FadeOutSheet(manager_.get(), 1);
    auto* caption = new MessageSheet(180, 30, manager_.get(), "第一章　旅立ち", fade, 30);
    caption->start();

    e2e::TempDir dir;
    const std::string textShot = dir.path() + "/text.png";
    const std::string captionShot = dir.path() + "/caption.png";
    const std::string fadeShot = dir.path() + "/fade.png";
    // Caption steps lag the frames by one (it joins in the first); the fade starts in the caption's
    // 30th step and joins in that frame, so its 8th step (alpha 128) is frame 39.
    shootFrames({{1, textShot}, {20, captionShot}, {39, fadeShot}});
    // The stage's end deletes the sheets and clears the view's lists.
    manager_->task.run();
    EXPECT_EQ(manager_->runState, 1);
    EXPECT_EQ(manager_->gameEvent.stage, 1);
    if (const char* keep = std::getenv("MARCHLANDS_KEEP_SCREENSHOTS"))
        for (const std::string& shot : {textShot, captionShot, fadeShot})
            std::filesystem::copy_file(shot,
                                       std::filesystem::path(keep) / std::filesystem::path(shot).filename(),
                                       std::filesystem::copy_options::overwrite_existing);

    const plat::Bitmap text = readPng(textShot);
    ASSERT_EQ(text.width(), kTextScreenW);
    // The heading is yellow, the rest white and wrapped over several lines.
    const Rect firstLine{kPanelRect.left + 4, kPanelRect.top + 4, kPanelRect.right,
                         kPanelRect.top + 4 + kLineHeight};
    EXPECT_GT(countPixels(text, firstLine, 0xFFFF00), 20);
    EXPECT_EQ(countPixels(text, firstLine, kWhite), 0);
    EXPECT_EQ(countText(text, firstLine, kPanel, kWhite, 1, 255), 0);
    int32_t whiteLines = 0;
    for (int32_t line = 1; line < 6; ++line) {
        const Rect r{firstLine.left, firstLine.top + line * kLineHeight, firstLine.right,
                     firstLine.bottom + line * kLineHeight};
        EXPECT_EQ(countText(text, r, kPanel, 0xFFFF00, 1, 255), 0) << line;
        // Kana alone may cover no pixel fully; a line counts by its pixels covered half or more.
        whiteLines += countText(text, r, kPanel, kWhite, 128, 255) > 0;
    }
    EXPECT_GE(whiteLines, 3);
    // Antialiased: the letters' outlines give grey edges, the text colour blended into the panel,
    // and every pixel of the panel is the panel or its text at some coverage.
    EXPECT_GT(countText(text, kPanelRect, kPanel, kWhite, 1, 254), 200);
    EXPECT_GT(countText(text, firstLine, kPanel, 0xFFFF00, 1, 254), 20);
    for (int32_t y = kPanelRect.top; y < kPanelRect.bottom; ++y)
        for (int32_t x = kPanelRect.left; x < kPanelRect.right; ++x)
            ASSERT_TRUE((text.pixel(x, y) & 0xFFFFFF) == kPanel ||
                        textCoverage(text.pixel(x, y), kPanel, kWhite) ||
                        textCoverage(text.pixel(x, y), kPanel, 0xFFFF00))
                << x << "," << y << " " << std::hex << text.pixel(x, y);
    EXPECT_EQ(text.pixel(300, 200) & 0xFFFFFF, kGround);
    // Nothing of the caption yet.
    EXPECT_EQ(countPixels(text, Rect{0, 140, kTextScreenW, 220}, kWhite), 0);

    const plat::Bitmap shotCaption = readPng(captionShot);
    const Rect band{0, 140, kTextScreenW, 220};
    EXPECT_GT(countPixels(shotCaption, band, kWhite), 50);
    EXPECT_GT(countPixels(shotCaption, band, 0x000000), 50); // the shadow
    // The band's key colour lets the ground through around the letters.
    EXPECT_EQ(shotCaption.pixel(2, 142) & 0xFFFFFF, kGround);
    // The caption is antialiased: its white edges are grey over the shadow and over the band's key
    // colour, which they leave opaque. The shadow's own edges are black where covered half or more
    // and keep the key (show the ground) below that: nothing else is in the band.
    const uint32_t key = 0x000001;
    EXPECT_GT(countText(shotCaption, band, 0x000000, kWhite, 1, 254), 20);
    EXPECT_GT(countText(shotCaption, band, key, kWhite, 1, 254), 20);
    for (int32_t y = band.top; y < band.bottom; ++y) {
        for (int32_t x = band.left; x < band.right; ++x) {
            const uint32_t p = shotCaption.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(p == kGround || p == 0x000000 || textCoverage(p, key, kWhite) ||
                        textCoverage(p, 0x000000, kWhite))
                << x << "," << y << " " << std::hex << p;
        }
    }
    EXPECT_EQ(countPixels(shotCaption, Rect{0, 0, kTextScreenW, 140}, 0x000000), 0);

    const plat::Bitmap shotFade = readPng(fadeShot);
    // Half way to black: alpha 128 over the ground.
    const uint32_t p = shotFade.pixel(300, 20);
    EXPECT_NEAR(channel(p, 8), 0x60 * 127 / 255, 2);
    EXPECT_NEAR(channel(p, 0), 0x80 * 127 / 255, 2);
}

} // namespace
