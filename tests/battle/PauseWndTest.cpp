// The pause window: where it opens, the speed buttons' presses and help texts, the speed setter's
// conditions, the speed key, and the speed the frame loop takes back after a modal.
#include "battle/PauseWnd.h"

#include "battle/BattleStatusWnd.h"
#include "flow/GameManager.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "platform/InputQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PauseWndTest : public wndtest::WndFixture {
  protected:
    // The player reads this battle event: mode 2 and in battle, so speed changes are allowed. The
    // fixture's 25 fps is the normal speed, which matches button index 2.
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        player.gameEvent = &battle;
        battle.gameMode = 2;
        battle.inBattle = true;
        task.setFrameRate(25);
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        pauseWnd.setup();
        pauseWnd.reset(&game, &player);
    }
    // Both windows are closed and cut loose from the game and player; attached is cleared by hand
    // because setSpeed checks it.
    void TearDown() override {
        pauseWnd.close(false);
        helpWnd.close(false);
        pauseWnd.reset(nullptr, nullptr);
        pauseWnd.attached = false;
        helpWnd.reset(nullptr, nullptr);
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    // The screen point of the middle of a button.
    static Point pauseButtonPoint(int32_t button) {
        // buttonRect is in content coordinates; adding the window's origin and its content view's
        // offset gives the button's centre in screen coordinates.
        const Rect r = PauseWnd::buttonRect(button);
        return Point{pauseWnd.rect.left + pauseWnd.contentViewRect.left + (r.left + r.right) / 2,
                     pauseWnd.rect.top + pauseWnd.contentViewRect.top + (r.top + r.bottom) / 2};
    }
    // Counts pixels in the content bitmap whose RGB equals colour; the top byte is masked off.
    static int32_t pausePixels(const Rect& r, uint32_t colour) {
        const plat::Bitmap& b = pauseWnd.contentDC.bitmap;
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    }

    GameEvent battle;
};

// show puts the window's right edge on the screen edge and its bottom on PauseWnd::neighbourTop(),
// keeping its size. A second show while open neither moves the window nor lists it again.
TEST_F(PauseWndTest, OpensFlushWithTheRightEdgeOnTheNeighboursTop) {
    const int64_t w = rectWidth(pauseWnd.windowRect), h = rectHeight(pauseWnd.windowRect);
    pauseWnd.show();
    EXPECT_TRUE(pauseWnd.isOpen(false));
    EXPECT_TRUE(inView(&pauseWnd));
    EXPECT_EQ(listed(&pauseWnd), 1);
    EXPECT_EQ(pauseWnd.rect.right, screenWidth);
    EXPECT_EQ(pauseWnd.rect.bottom, PauseWnd::neighbourTop());
    EXPECT_EQ(rectWidth(pauseWnd.rect), w);
    EXPECT_EQ(rectHeight(pauseWnd.rect), h);
    // Shown again while open it stays where it is.
    pauseWnd.rect = Rect{5, 5, static_cast<int32_t>(5 + w), static_cast<int32_t>(5 + h)};
    pauseWnd.show();
    EXPECT_EQ(pauseWnd.rect.left, 5);
    EXPECT_EQ(listed(&pauseWnd), 1);
}

// answer is what onPress returns; index, fps and msPerFrame are the expected state after the
// press.
struct PausePressCase {
    const char* name;
    int32_t button; // kNoneValue: the caption
    bool left;
    bool modal;
    int32_t answer;
    int32_t index;
    int32_t fps;
    int32_t msPerFrame;
};

// Button 0 gives 100 fps (10 ms a frame), 1 gives 50 (20 ms) and 2 gives 25 (40 ms), so ms = 1000
// / fps. The point (60, 10) in content coordinates falls on the caption, which ignores presses.
// Unlike setSpeed, a press is not blocked by a running modal.
TEST_F(PauseWndTest, APressOnAnotherButtonSetsItsSpeedAtOnce) {
    const std::vector<PausePressCase> cases = {
        {"高速", 0, true, false, kMouseHandled, 0, 100, 10},
        {"中速", 1, true, false, kMouseHandled, 1, 50, 20},
        {"the highlighted button changes nothing", 2, true, false, kMouseHandled, 2, 25, 40},
        {"a right press changes nothing", 0, false, false, kMouseHandled, 2, 25, 40},
        {"the caption is no button", kNoneValue, true, false, kMouseIgnored, 2, 25, 40},
        {"a press applies even while something modal runs", 0, true, true, kMouseHandled, 0, 100, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from index 2 at 25 fps with no modal.
        pauseWnd.reset(&game, &player);
        task.setFrameRate(25);
        task.resetForStage();
        if (c.modal)
            task.beginModal("message");
        pauseWnd.show();
        const Point p = c.button == kNoneValue
                            ? Point{pauseWnd.rect.left + pauseWnd.contentViewRect.left + 60,
                                    pauseWnd.rect.top + pauseWnd.contentViewRect.top + 10}
                            : pauseButtonPoint(c.button);
        EXPECT_EQ(pauseWnd.onPress(c.left, p.x, p.y), c.answer);
        // The speed is set on the press alone; the release is never handled.
        EXPECT_EQ(pauseWnd.onRelease(p.x, p.y), kMouseIgnored);
        EXPECT_EQ(pauseWnd.speedIndex, c.index);
        EXPECT_EQ(pauseWnd.chosenSpeed, c.fps);
        EXPECT_EQ(task.framesPerSecond(), c.fps);
        EXPECT_EQ(task.msPerFrame(), c.msPerFrame);
        pauseWnd.close(false);
    }
    task.resetForStage();
}

struct PauseSpeedCase {
    const char* name;
    bool attached, inBattle, modal, messageWait;
    int32_t request;
    int32_t index;
    int32_t fps;
};

// setSpeed acts only when attached, in battle, with no modal and no message waiting. A refused
// request leaves the 30 fps set just before and the chosen speed of 25. Of the accepted requests,
// only 100 moves the highlight, to index 0; 50 and 25 keep index 2.
TEST_F(PauseWndTest, TheSpeedSetterWorksOnlyInARunningBattleWithNothingWaiting) {
    const std::vector<PauseSpeedCase> cases = {
        {"100", true, true, false, false, 100, 0, 100},
        {"50 keeps the highlight", true, true, false, false, 50, 2, 50},
        {"25", true, true, false, false, 25, 2, 25},
        {"not attached", false, true, false, false, 100, 2, 30},
        {"no battle", true, false, false, false, 100, 2, 30},
        {"a modal runs", true, true, true, false, 100, 2, 30},
        {"a message waits", true, true, false, true, 100, 2, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pauseWnd.reset(&game, &player);
        pauseWnd.attached = c.attached;
        battle.inBattle = c.inBattle;
        battle.messageWait = c.messageWait;
        task.resetForStage();
        if (c.modal)
            task.beginModal("btlevent");
        // 30 is set after any modal begins, so a refused request can be told apart from every
        // accepted value.
        task.setFrameRate(30);
        pauseWnd.setSpeed(c.request);
        EXPECT_EQ(pauseWnd.speedIndex, c.index);
        EXPECT_EQ(task.framesPerSecond(), c.fps);
        // A refusal shows as 30 fps still running, and chosenSpeed then stays at the 25 the reset
        // gave.
        EXPECT_EQ(pauseWnd.chosenSpeed, c.fps == 30 ? 25 : c.request);
    }
    battle.inBattle = true;
    battle.messageWait = false;
    task.resetForStage();
}

// toggleSpeed turns 25 into 100 with index 0; any other rate, whether 50 or 100, becomes 25 with
// index 2.
TEST_F(PauseWndTest, TheSpeedKeyGoesFromNormalToFastAndFromAnyOtherBackToNormal) {
    const struct {
        int32_t from;
        int32_t to;
        int32_t index;
    } cases[] = {{25, 100, 0}, {50, 25, 2}, {100, 25, 2}};
    for (const auto& c : cases) {
        pauseWnd.reset(&game, &player);
        task.setFrameRate(c.from);
        pauseWnd.toggleSpeed();
        EXPECT_EQ(task.framesPerSecond(), c.to) << c.from;
        EXPECT_EQ(pauseWnd.speedIndex, c.index) << c.from;
    }
}

// A hovered button is recorded and its help opens; moving to another button switches the record.
// Hovering the caption, at (60, 10) in content coordinates, clears the record and closes help, as
// does leaving the window, which returns kMouseIgnored.
TEST_F(PauseWndTest, HoveringAButtonShowsItsHelpOnceAndLeavingTakesItAway) {
    pauseWnd.show();
    const Point fast = pauseButtonPoint(0);
    EXPECT_EQ(pauseWnd.onHover(fast.x, fast.y), kMouseHandled);
    EXPECT_EQ(pauseWnd.hoveredButton, 0);
    EXPECT_TRUE(helpWnd.isOpen(false));
    const Point normal = pauseButtonPoint(2);
    pauseWnd.onHover(normal.x, normal.y);
    EXPECT_EQ(pauseWnd.hoveredButton, 2);
    const Point caption{pauseWnd.rect.left + pauseWnd.contentViewRect.left + 60,
                        pauseWnd.rect.top + pauseWnd.contentViewRect.top + 10};
    EXPECT_EQ(pauseWnd.onHover(caption.x, caption.y), kMouseHandled);
    EXPECT_EQ(pauseWnd.hoveredButton, kNoneValue);
    EXPECT_FALSE(helpWnd.isOpen(true));
    pauseWnd.onHover(fast.x, fast.y);
    EXPECT_EQ(pauseWnd.onLeave(), kMouseIgnored);
    EXPECT_EQ(pauseWnd.hoveredButton, kNoneValue);
    EXPECT_FALSE(helpWnd.isOpen(true));
}

// The caption is drawn white somewhere in (0, 4, 120, 22). Only the chosen button holds pale cyan
// 0xC8FFFF pixels, and pressing the fast button moves them from button 2 to button 0.
TEST_F(PauseWndTest, TheChosenSpeedIsDrawnPaleCyanWithoutAnEdge) {
    pauseWnd.show();
    EXPECT_GT(pausePixels(Rect{0, 4, 120, 22}, 0xFFFFFF), 0) << "the caption";
    EXPECT_GT(pausePixels(PauseWnd::buttonRect(2), 0xC8FFFF), 0);
    EXPECT_EQ(pausePixels(PauseWnd::buttonRect(0), 0xC8FFFF), 0);
    const Point fast = pauseButtonPoint(0);
    pauseWnd.onPress(true, fast.x, fast.y);
    EXPECT_GT(pausePixels(PauseWnd::buttonRect(0), 0xC8FFFF), 0);
    EXPECT_EQ(pausePixels(PauseWnd::buttonRect(2), 0xC8FFFF), 0);
    EXPECT_NE(pauseWnd.contentDC.bitmap.pixel(80, 26), pauseWnd.contentDC.bitmap.pixel(1, 26))
        << "the edge only around the other buttons";
}

// The manager's pause in a battle opens the window; its end closes it with the status window, and
// the frame loop takes the chosen speed back after a modal.
TEST_F(PauseWndTest, TheManagersPauseAndConfiguredSpeedGoThroughTheWindow) {
    // Pressing the middle button chooses 50 fps before the window closes. enterPause opens the
    // window again, and leavePause closes it together with the status window. setConfiguredSpeed
    // then restores the chosen 50 on the manager's task.
    GameManager manager;
    manager.gameEvent.gameMode = 2;
    manager.gameEvent.inBattle = true;
    pauseWnd.show();
    const Point middle = pauseButtonPoint(1);
    pauseWnd.onPress(true, middle.x, middle.y);
    pauseWnd.close(false);
    manager.enterPause();
    EXPECT_TRUE(pauseWnd.isOpen(false));
    battleStatusWnd.open(nullptr);
    manager.leavePause();
    EXPECT_FALSE(pauseWnd.isOpen(true));
    EXPECT_FALSE(battleStatusWnd.isOpen(false));
    manager.setConfiguredSpeed();
    EXPECT_EQ(manager.task.framesPerSecond(), 50);
}

struct PauseRequestCase {
    const char* name;
    bool paused;
    bool modal;
    int32_t key; // a key code, or 0
    bool middle; // the middle button pressed
    bool requested;
};

// Space (key code 0x39) or the middle button asks the frame loop for the pause, also while paused;
// a running battle hears it only while nothing modal runs.
TEST_F(PauseWndTest, SpaceOrTheMiddleButtonAsksForThePause) {
    const std::vector<PauseRequestCase> cases = {
        {"space", false, false, 0x39, false, true},
        {"the middle button", false, false, 0, true, true},
        {"space while paused ends the pause", true, false, 0x39, false, true},
        {"space while a modal runs", false, true, 0x39, false, false},
        {"another key", false, false, 0x2C, false, false},
    };
    // windowActive is global: it is saved and forced on here and put back at the end, so later
    // tests see the old value.
    const bool wasActive = windowActive;
    windowActive = true;
    plat::InputQueue queue;
    // The mouse reads events from this queue; the player is given the mouse and the game window to
    // read input through.
    NewGameMouse mouse(screenWidth, screenHeight, &queue);
    player.gameWindow = &game;
    player.mouse = &mouse;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        task.resetForStage();
        // Each case starts from a fresh stage, then sets the paused state and an optional modal.
        task.setPaused(c.paused);
        if (c.modal)
            task.beginModal("btlevent");
        // One event is reused; the second push overwrites its type and sets the button.
        plat::Event e;
        if (c.key != 0) {
            e.type = plat::EventType::KeyDown;
            e.keyCode = c.key;
            queue.push(e);
        }
        if (c.middle) {
            e.type = plat::EventType::MouseDown;
            e.button = plat::MouseButton::Middle;
            queue.push(e);
        }
        // poll takes in the queued events, act lets the player turn them into pauseRequested, and
        // reset clears the mouse state before the next case.
        mouse.poll();
        player.act();
        EXPECT_EQ(player.pauseRequested, c.requested);
        mouse.reset();
    }
    // Leaves the task, the player and windowActive as they were before the test.
    task.resetForStage();
    player.mouse = nullptr;
    player.gameWindow = nullptr;
    windowActive = wasActive;
}

} // namespace
