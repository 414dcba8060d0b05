// The window's side of SDL: events stamped with the time they happened, the renderer's vsync and
// where the window is placed.
#include "engine/GameMouse.h"
#include "base/Globals.h"
#include "platform/InputQueue.h"
#include "platform/SdlContext.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

SDL_Event sdlButtonEvent(Uint32 type, Uint32 timestamp) {
    SDL_Event se{};
    se.type = type;
    se.button.timestamp = timestamp;
    se.button.button = SDL_BUTTON_LEFT;
    se.button.clicks = 1;
    se.button.x = 10;
    se.button.y = 20;
    return se;
}

TEST(SdlWindowEvents, AnEventCarriesTheTimeItHappenedNotTheTimeItWasRead) {
    const struct {
        Uint32 type;
        Uint32 stamp;    // SDL's clock when it happened
        uint32_t sdlNow; // SDL's clock when it is read
        uint32_t now;    // the game's clock when it is read
        uint32_t timeMs;
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, 1000, 1100, 70000, 69900},
        {SDL_MOUSEBUTTONUP, 1000, 1000, 70000, 70000},
        {SDL_KEYDOWN, 5, 45, 65536, 65496},
        {SDL_MOUSEMOTION, 0xFFFFFFF0u, 0x10, 70000, 69968}, // SDL's clock wrapped in between
        {SDL_MOUSEBUTTONDOWN, 1200, 1100, 70000, 70000},    // stamped after the read: now
    };
    for (const auto& c : cases) {
        SDL_Event se = sdlButtonEvent(c.type, c.stamp);
        if (c.type == SDL_KEYDOWN) {
            se.key.keysym.scancode = SDL_SCANCODE_Z;
            se.key.repeat = 0;
        }
        plat::Event e;
        ASSERT_TRUE(plat::translateSdlEvent(se, c.sdlNow, c.now, e)) << c.type;
        EXPECT_EQ(e.timeMs, c.timeMs) << c.type << " stamped " << c.stamp;
    }
}

// The 150 ms rule of a window run: a release and a press read in the same poll still count by the
// times they happened.
TEST(SdlWindowEvents, TheDoubleClickRuleHoldsForEventsReadTogether) {
    const struct {
        uint32_t release, press;
        bool dbl;
    } cases[] = {{1000, 1149, true}, {1000, 1150, false}, {1000, 1300, false}};
    for (const auto& c : cases) {
        plat::InputQueue queue;
        for (const auto& [type, stamp] : {std::pair<Uint32, uint32_t>{SDL_MOUSEBUTTONDOWN, 900},
                                          {SDL_MOUSEBUTTONUP, c.release},
                                          {SDL_MOUSEBUTTONDOWN, c.press}}) {
            plat::Event e;
            ASSERT_TRUE(plat::translateSdlEvent(sdlButtonEvent(type, stamp), 1400, 90000, e));
            queue.push(e);
        }
        windowActive = true;
        GameMouse mouse(800, 600, &queue);
        mouse.poll();
        windowActive = false;
        EXPECT_EQ(mouse.isLeftDoubleClick(), c.dbl) << c.press - c.release << " ms";
    }
}

TEST(SdlWindowRenderer, AWindowRunAsksForVsyncAHeadlessRunNever) {
    for (const bool software : {false, true}) {
        EXPECT_TRUE(plat::rendererFlags(false, software) & SDL_RENDERER_PRESENTVSYNC) << software;
        EXPECT_FALSE(plat::rendererFlags(true, software) & SDL_RENDERER_PRESENTVSYNC) << software;
        EXPECT_TRUE(plat::rendererFlags(false, software) & SDL_RENDERER_TARGETTEXTURE) << software;
    }
    EXPECT_TRUE(plat::rendererFlags(true, true) & SDL_RENDERER_SOFTWARE);
    EXPECT_TRUE(plat::rendererFlags(false, false) & SDL_RENDERER_ACCELERATED);
}

TEST(SdlWindowPlacement, TheOuterWindowIsCentredAcrossAndAQuarterDown) {
    const struct {
        SDL_Rect desktop;
        int width, height, top, left, bottom, right;
        SDL_Point client;
    } cases[] = {
        // No borders: the client area itself is placed.
        {{0, 0, 1920, 1080}, 1024, 768, 0, 0, 0, 0, {448, 78}},
        // A 30-pixel title bar and 4-pixel frame: the outer 1032 x 802 is placed at (444, 69).
        {{0, 0, 1920, 1080}, 1024, 768, 30, 4, 4, 4, {448, 99}},
        // A second display to the right.
        {{1920, 0, 1280, 1024}, 1024, 768, 30, 4, 4, 4, {2048, 85}},
        // Larger than the desktop: the outer window starts left of and above it.
        {{0, 0, 1024, 768}, 1024, 768, 30, 4, 4, 4, {0, 22}},
        {{0, 0, 800, 600}, 1024, 768, 30, 4, 4, 4, {-112, -20}},
    };
    for (const auto& c : cases) {
        const SDL_Point p =
            plat::windowClientPosition(c.desktop, c.width, c.height, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(p.x, c.client.x) << c.desktop.w << " x " << c.desktop.h << ", top " << c.top;
        EXPECT_EQ(p.y, c.client.y) << c.desktop.w << " x " << c.desktop.h << ", top " << c.top;
    }
}

// A real headless window: its presents never wait for a retrace, even when the environment asks
// SDL for vsync, and the events it reads keep their SDL time stamps.
class SdlWindowHeadless : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = plat::session();
        plat::SessionOptions headless = saved_;
        headless.headless = true;
        plat::setSession(headless);
        wasFixed_ = plat::fixedClock();
        plat::setFixedClock(false); // a window run's clock follows real time, as SDL's does
        setenv("SDL_RENDER_VSYNC", "1", 1);
        std::string error;
        ASSERT_TRUE(plat::startVideo(error)) << error;
        window_ = plat::Window::create(320, 240, false);
        ASSERT_TRUE(window_);
    }
    void TearDown() override {
        window_.reset();
        plat::stopVideo();
        unsetenv("SDL_RENDER_VSYNC");
        plat::setSession(saved_);
        plat::setFixedClock(wasFixed_);
        windowActive = false;
    }

    plat::SessionOptions saved_;
    bool wasFixed_ = false;
    std::unique_ptr<plat::Window> window_;
};

TEST_F(SdlWindowHeadless, PresentsDoNotWaitForTheRetrace) {
    // Sixty presents would take a second at 60 Hz.
    const Uint32 start = SDL_GetTicks();
    for (int i = 0; i < 60; ++i)
        window_->endFrame();
    EXPECT_LT(SDL_GetTicks() - start, 500u);
}

TEST_F(SdlWindowHeadless, ClicksReadInOnePollAreTimedByWhenTheyHappened) {
    window_->setInputBuffered(true);
    // The window's own messages (a headless run starts active) go first, as the frame loop takes them.
    plat::Event message;
    while (window_->pollEvent(message)) {
    }
    GameMouse mouse(320, 240, &window_->input());
    const struct {
        uint32_t gap; // between the release and the second press
        bool dbl;
    } cases[] = {{60, true}, {400, false}};
    for (const auto& c : cases) {
        // Stamped in SDL's past, as events waiting in its queue since an earlier frame are; nothing
        // else waits before them.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        const Uint32 t = SDL_GetTicks();
        SDL_Event events[] = {sdlButtonEvent(SDL_MOUSEBUTTONDOWN, t - c.gap - 520),
                              sdlButtonEvent(SDL_MOUSEBUTTONUP, t - c.gap - 500),
                              sdlButtonEvent(SDL_MOUSEBUTTONDOWN, t - 500),
                              sdlButtonEvent(SDL_MOUSEBUTTONUP, t - 480)};
        ASSERT_EQ(SDL_PeepEvents(events, 4, SDL_ADDEVENT, 0, 0), 4) << SDL_GetError();
        windowActive = true;
        mouse.reset();
        window_->input();
        mouse.poll();
        EXPECT_EQ(mouse.isLeftDoubleClick(), c.dbl) << c.gap << " ms";
    }
}

} // namespace
