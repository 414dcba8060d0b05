// A headless scene on the real frame loop: windows from the bundled skins open (one of them
// animated), one scrolls under the wheel and a page click, one closes through a scripted click on
// its close box, another shrinks away after a right click, then a caption leads into a fade that
// ends the stage. Screenshots show each state.
#include "engine/ui/FrameWndFixture.h"

#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/ImageManager.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "platform/Font.h"
#include "platform/Gfx.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr int32_t kSceneW = 640;
constexpr int32_t kSceneH = 480;

// The frame loop's outside for this scene: the headless window, the fixed clock, the manager's
// game window.
class SceneHost final : public FrameHost {
  public:
    explicit SceneHost(plat::Window& window) : window_(window) {}
    uint32_t now() override { return plat::clockMs(); }
    void sleep(uint32_t ms) override { plat::sleepMs(ms); }
    bool takeMessage(bool& quit) override {
        plat::Event e;
        if (!window_.pollEvent(e))
            return false;
        quit = e.type == plat::EventType::Quit;
        return true;
    }
    bool windowActive() override { return true; }
    void clear() override { plat::gfx::clear(0xFF000000); }
    void draw() override { gameManager.gameWindow.draw(); }
    void present() override { window_.endFrame(); }

  private:
    plat::Window& window_;
};

// Laid out from a skin, with rows of text in its content.
template <class Base>
void buildWindow(wndtest::TestWnd<Base>& w, int32_t style, int32_t skin, int32_t width, int32_t contentHeight,
                 int32_t visible, const plat::Font& font, Player& player) {
    w.frameStyle = style;
    w.frameSkin = skin;
    w.buttonSkin = 3;
    w.skinAlpha = w.configuredSkinAlpha = 200;
    w.hasCloseBox = true;
    w.name = "scene";
    w.layout(width, width, contentHeight, visible, 24, true);
    w.attach(&gameManager.gameWindow, &player);
    plat::fillRect(w.contentDC.bitmap, w.contentRect, kWindowKey);
    for (int32_t row = 0; row * 20 < contentHeight; ++row)
        font.draw(w.contentDC.bitmap, 8, row * 20 + 2, "row " + std::to_string(row + 1), 0xFFFFFF);
    w.windowText.font = &font;
    w.drawButton(
        Rect{w.clientRect.left + 4, w.clientRect.top + 2, w.clientRect.left + 84, w.clientRect.top + 22},
        w.windowText, "OK");
}

// Opens the scene's windows, hands the mouse to them as the player does, and starts the caption.
class SceneDriver : public Actionable, public NoDeletedObject {
  public:
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }

    void act() override {
        const int64_t frame = window->frameNumber();
        if (frame == 2) {
            shadow->open(nullptr);
            tiled->open(nullptr);
            const FadeSpec plan = makeFadeSpec(*wide, 48, true, Point{320, 470}, Point{32, 32}, 8, 8);
            wide->open(&plan);
        }
        if (frame == 40) {
            auto* fade = new FadeOutSheet(&gameManager, 1);
            auto* caption = new MessageSheet(240, 50, &gameManager, "戦場へ出撃します", fade, 20);
            caption->start();
        }
        if (frame > 300)
            gameManager.runState = 2; // never reached when the fade ends the stage
        dispatchMouse();
    }

    void dispatchMouse() {
        GameMouse& mouse = *gameManager.gameWindow.mouse();
        const auto [x, y] = mouse.getPosition();
        if (mouse.isLeftDown() || mouse.isRightDown()) {
            if (captured) {
                captured->mouseDown(mouse.isLeftDown(), x, y);
                return;
            }
            for (FrameWnd* w : player->openWindows) {
                if (w->hidden || !pointInRect(w->visibleRect(), Point{x, y}))
                    continue;
                const int32_t r = w->mouseDown(mouse.isLeftDown(), x, y);
                results.push_back(r);
                if (r == kMouseCapture)
                    captured = w;
                if (r == kMousePaged || r == kMouseClosed)
                    mouse.clearButtons();
                break;
            }
            return;
        }
        if (captured) {
            results.push_back(captured->mouseUp(x, y));
            captured = nullptr;
            return;
        }
        FrameWnd* hovered = nullptr;
        for (FrameWnd* w : player->openWindows)
            if (!w->hidden && pointInRect(w->visibleRect(), Point{x, y}) && w->acceptsMouse()) {
                hovered = w;
                break;
            }
        if (hovered) {
            hovered->mouseMove(x, y);
            hovered->mouseWheel(mouse.takeWheel());
        }
    }

    plat::Window* window = nullptr;
    Player* player = nullptr;
    FrameWnd* shadow = nullptr;
    FrameWnd* tiled = nullptr;
    FrameWnd* wide = nullptr;
    FrameWnd* captured = nullptr;
    std::vector<int32_t> results;
};

class FrameWndSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSession_ = plat::session();
        saved_ = {screenWidth, screenHeight};
        savedPaths_ = {dataRoot, scenarioFolderHost};
        screenWidth = kSceneW;
        screenHeight = kSceneH;
        dataRoot = MARCHLANDS_DATA_DIR;
        scenarioFolderHost = dataRoot + "/a_default";
        plat::forgetDirectoryCache();
    }
    void TearDown() override {
        gameManager.task.setHost(nullptr);
        gameManager.gameWindow.setUp(&gameManager.task, nullptr, nullptr, nullptr);
        gameManager.runState = 0;
        gameManager.gameEvent.stage = 0;
        window_.reset();
        plat::stopVideo();
        releaseImages();
        plat::setSession(savedSession_);
        screenWidth = saved_[0];
        screenHeight = saved_[1];
        dataRoot = savedPaths_[0];
        scenarioFolderHost = savedPaths_[1];
        plat::forgetDirectoryCache();
        windowActive = false;
    }

    plat::Bitmap shot(const std::string& path) {
        plat::Bitmap b;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(path, b, error)) << path << ": " << error;
        return b;
    }

    std::unique_ptr<plat::Window> window_;

  private:
    plat::SessionOptions savedSession_;
    std::vector<int32_t> saved_;
    std::vector<std::string> savedPaths_;
};

// Pixels of the rectangle that are not black.
int lit(const plat::Bitmap& b, const Rect& r) {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += (b.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

// Pixels of the rectangle that differ between two pictures.
int changed(const plat::Bitmap& a, const plat::Bitmap& b, const Rect& r) {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The sum of every channel of the rectangle.
int64_t brightness(const plat::Bitmap& b, const Rect& r) {
    int64_t sum = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t p = b.pixel(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return sum;
}

TEST_F(FrameWndSceneTest, WindowsOpenScrollCloseAndACaptionAndAFadeEndTheStage) {
    const auto font = plat::Font::create(14, 400);
    ASSERT_TRUE(font);
    e2e::TempDir dir;
    // The tiled window stands at (330, 40): its track is x 466..480, y 94..186. The shadow window
    // at (30, 30) has its close box at (232, 46)-(246, 60). The wide one opens at (200, 260).
    const std::string input = dir.write("input.txt", "3 activate\n"
                                                     "16 move 400 120\n"
                                                     "17 wheel -1\n"
                                                     "19 down left 473 180\n"
                                                     "20 up left 473 180\n"
                                                     "23 down left 239 53\n"
                                                     "24 up left 239 53\n"
                                                     "28 down right 300 340\n"
                                                     "29 up right 300 340\n");
    plat::SessionOptions s = plat::session();
    s.headless = true;
    s.fixedClock = true;
    s.inputFile = input;
    const std::map<std::string, int64_t> frames = {{"open", 14},      {"scrolled", 21}, {"closed", 26},
                                                   {"shrinking", 31}, {"caption", 50},  {"fade", 68}};
    for (const auto& [name, frame] : frames)
        s.screenshots.emplace(frame, dir.path() + "/" + name + ".png");
    plat::setSession(s);
    std::string error;
    ASSERT_TRUE(plat::startVideo(error)) << error;
    window_ = plat::Window::create(kSceneW, kSceneH, false);
    ASSERT_TRUE(window_);
    window_->setInputBuffered(true);
    windowActive = true;
    loadSystemImages();
    windowSkin(0);
    windowSkin(1);
    ASSERT_EQ(windowSkinStyles[0], 1);
    ASSERT_EQ(windowSkinStyles[1], 2);

    gameManager.gameWindow.setUp(&gameManager.task, std::make_unique<NewGameModel>(101),
                                 std::make_unique<GameView>(kSceneW, kSceneH),
                                 std::make_unique<NewGameMouse>(kSceneW, kSceneH, &window_->input()));
    gameManager.gameWindow.resetForStage(GameView::kNoBackground);
    gameManager.task.resetForStage();
    SceneHost host(*window_);
    gameManager.task.setHost(&host);

    Player player;
    wndtest::TestWnd<FrameWnd> shadow, tiled;
    wndtest::TestWnd<FadeWnd> wide;
    buildWindow(shadow, kShadowFrame, 0, 200, 100, 100, *font, player);
    buildWindow(tiled, kTiledFrame, 1, 120, 400, 120, *font, player);
    buildWindow(wide, kWideFrame, 2, 200, 60, 60, *font, player);
    shadow.rect = Rect{30, 30, 30 + shadow.windowRect.right, 30 + shadow.windowRect.bottom};
    tiled.rect = Rect{330, 40, 330 + tiled.windowRect.right, 40 + tiled.windowRect.bottom};
    wide.rect = Rect{200, 260, 200 + wide.windowRect.right, 260 + wide.windowRect.bottom};
    ASSERT_TRUE(tiled.hasScrollBar);
    ASSERT_EQ(wndtest::box(tiled.trackRect), wndtest::box(Rect{136, 54, 150, 146}));

    SceneDriver driver;
    driver.window = window_.get();
    driver.player = &player;
    driver.shadow = &shadow;
    driver.tiled = &tiled;
    driver.wide = &wide;
    gameManager.task.addActor(&driver);
    gameManager.task.run();

    // The fade at the end of the caption's chain named stage 1.
    EXPECT_EQ(gameManager.gameEvent.stage, 1);
    EXPECT_EQ(gameManager.runState, 1);
    EXPECT_LT(window_->frameNumber(), 100);
    // Wheel: 24 down; page click below the thumb: 120 / 400 x 92 + 0.5, cut, = 28 more.
    EXPECT_EQ(tiled.thumbRect.top, tiled.trackRect.top + 24 + 28);
    EXPECT_FALSE(shadow.isOpen(false));
    EXPECT_FALSE(wide.isOpen(false));
    EXPECT_TRUE(tiled.isOpen(false));
    EXPECT_EQ(player.openWindows, (std::vector<FrameWnd*>{&tiled}));
    EXPECT_EQ(driver.results, (std::vector<int32_t>{kMousePaged, kMouseCapture, kMouseClosed, kMouseClosed}));

    const plat::Bitmap open = shot(dir.path() + "/open.png");
    const plat::Bitmap scrolled = shot(dir.path() + "/scrolled.png");
    const plat::Bitmap closed = shot(dir.path() + "/closed.png");
    const plat::Bitmap shrinking = shot(dir.path() + "/shrinking.png");
    const plat::Bitmap caption = shot(dir.path() + "/caption.png");
    const plat::Bitmap fade = shot(dir.path() + "/fade.png");
    ASSERT_EQ(open.width(), kSceneW);
    const Rect shadowArea{30, 30, 30 + 240, 30 + 164};
    const Rect tiledContent{330 + 16, 40 + 40, 330 + 136, 40 + 160};
    const Rect wideArea{200, 260, 200 + 280, 260 + 164};
    // Every window shows its skin and frame.
    EXPECT_GT(lit(open, shadowArea), 240 * 164 * 9 / 10);
    EXPECT_GT(lit(open, Rect{330, 40, 330 + 166, 40 + 176}), 166 * 176 * 9 / 10);
    EXPECT_GT(lit(open, wideArea), 280 * 164 / 2);
    // The rows moved up in the tiled window only.
    EXPECT_GT(changed(open, scrolled, tiledContent), 200);
    EXPECT_EQ(changed(open, scrolled, shadowArea), 0);
    // The shadow window is gone: only black where it stood.
    EXPECT_EQ(lit(closed, Rect{30, 30, 200, 200}), 0);
    // The wide window shrinks toward its anchor at the bottom.
    EXPECT_LT(lit(shrinking, wideArea), lit(closed, wideArea));
    // The caption: white letters on a band around y 240 over the tiled window.
    int white = 0;
    for (int32_t y = 200; y < 280; ++y)
        for (int32_t x = 0; x < kSceneW; ++x)
            white += ((caption.pixel(x, y) >> 16) & 0xFF) > 0xD0 &&
                     ((caption.pixel(x, y) >> 8) & 0xFF) > 0xD0 && (caption.pixel(x, y) & 0xFF) > 0xD0;
    EXPECT_GT(white, 500);
    // Half way through the fade the tiled window shows at about half its brightness.
    EXPECT_LT(brightness(fade, tiledContent) * 4, brightness(scrolled, tiledContent) * 3);
    EXPECT_GT(brightness(fade, tiledContent) * 4, brightness(scrolled, tiledContent));
}

} // namespace
