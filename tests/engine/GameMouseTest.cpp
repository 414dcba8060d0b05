/*
 * Tests of NewGameMouse, which drains a plat::InputQueue on each poll() while the global
 * windowActive is set, and turns the events into mouse position, button and double-click state, a
 * kept wheel value and key latches. Each test pushes events, polls one or more times, then reads
 * the result.
 */
#include "engine/GameMouse.h"
#include "base/Globals.h"
#include "platform/InputQueue.h"

#include <gtest/gtest.h>

namespace {

// The button is filled in even for moves, so a single helper serves every mouse event.
plat::Event mouse(plat::EventType type, plat::MouseButton b, uint32_t t, int32_t x = 0, int32_t y = 0) {
    plat::Event e;
    e.type = type;
    e.button = b;
    e.timeMs = t;
    e.x = x;
    e.y = y;
    return e;
}

// Codes are the classic ones that originalKeyCode produces, not the platform's own numbers.
plat::Event key(bool down, int32_t code) {
    plat::Event e;
    e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
    e.keyCode = code;
    return e;
}

class GameMouseTest : public ::testing::Test {
protected:
    // poll reads nothing unless windowActive is true, and TearDown resets it so the global does
    // not carry into the next test.
    void SetUp() override { windowActive = true; }
    void TearDown() override { windowActive = false; }
    plat::InputQueue queue;
    // A size of 800 by 600 is why the start position is (400, 300).
    NewGameMouse m{800, 600, &queue};
};

using plat::EventType;
using plat::MouseButton;

TEST_F(GameMouseTest, StartsCentredAndTracksMotion) {
    EXPECT_EQ(m.getPosition(), std::make_pair(400, 300));
    queue.push(mouse(EventType::MouseMove, MouseButton::Left, 10, 5, 6));
    queue.push(mouse(EventType::MouseMove, MouseButton::Left, 11, 7, 8));
    // Both moves are read in one poll and the last one sets the position.
    m.poll();
    EXPECT_EQ(m.getPosition(), std::make_pair(7, 8));
}

TEST_F(GameMouseTest, QuickClickIsDownForExactlyOneFrame) {
    queue.push(mouse(EventType::MouseDown, MouseButton::Left, 1000));
    queue.push(mouse(EventType::MouseUp, MouseButton::Left, 1010));
    // A press and release read in the same poll still show the button as down for that poll.
    m.poll();
    EXPECT_TRUE(m.isLeftDown());
    m.poll();
    EXPECT_FALSE(m.isLeftDown());
}

TEST_F(GameMouseTest, DoubleClickNeedsAPressWithin150msOfTheRelease) {
    const struct {
        uint32_t secondPress;
        bool dbl;
    } cases[] = {{1149, true}, {1150, false}, {1000, true}};
    for (const auto& c : cases) {
        m.reset();
        queue.push(mouse(EventType::MouseDown, MouseButton::Right, 900));
        queue.push(mouse(EventType::MouseUp, MouseButton::Right, 1000));
        queue.push(mouse(EventType::MouseDown, MouseButton::Right, c.secondPress));
        m.poll();
        EXPECT_EQ(m.isRightDoubleClick(), c.dbl) << c.secondPress;
        m.poll();
        EXPECT_FALSE(m.isRightDoubleClick()); // cleared at every poll
    }
    // A third quick press starts over: the second press reset the release time.
    m.reset();
    for (uint32_t t : {100000u, 100010u, 100020u, 100030u, 100040u}) {
        // Even multiples of 20 are presses: presses at 100000, 100020 and 100040, releases at
        // 100010 and 100030.
        queue.push(mouse(t % 20 == 0 ? EventType::MouseDown : EventType::MouseUp, MouseButton::Left, t));
    }
    m.poll();
    EXPECT_TRUE(m.isLeftDoubleClick());
}

TEST_F(GameMouseTest, WheelIsKeptUntilTakenAndTheLastOneCounts) {
    plat::Event w;
    w.type = EventType::Wheel;
    w.wheel = 1;
    queue.push(w);
    w.wheel = -2;
    queue.push(w);
    m.poll();
    m.poll();
    // Two polls leave the value in place; the last event's -2 comes back as -240.
    EXPECT_EQ(m.takeWheel(), -240);
    EXPECT_EQ(m.takeWheel(), 0);
}

TEST_F(GameMouseTest, LatchesReportOncePerPress) {
    queue.push(key(true, 0x2C)); // Z held down
    m.poll();
    // The latch reports once while Z stays held, and again only after a release and a new press.
    EXPECT_TRUE(m.consumeZ());
    m.poll();
    EXPECT_FALSE(m.consumeZ());
    queue.push(key(false, 0x2C));
    queue.push(key(true, 0x2C));
    m.poll();
    EXPECT_TRUE(m.consumeZ());

    queue.push(key(true, 0x2A));  // left Shift
    queue.push(key(true, 0x9D));  // right Ctrl
    m.poll();
    // Either Shift or Ctrl sets the one shared modifier latch.
    EXPECT_TRUE(m.isModifierDown());
    queue.push(key(false, 0x2A));
    m.poll();
    EXPECT_FALSE(m.isModifierDown()); // one release clears the shared latch
    queue.push(key(true, 0x9C));
    m.poll();
    EXPECT_TRUE(m.consumeEnter());
}

TEST_F(GameMouseTest, SpaceAndEscape) {
    queue.push(key(true, 0x39));
    queue.push(key(true, 0x01));
    m.poll();
    EXPECT_TRUE(m.isSpaceDown());
    EXPECT_TRUE(m.isEscapeDown());
    // Consuming Space also clears its held state.
    EXPECT_TRUE(m.consumeSpace());
    EXPECT_FALSE(m.isSpaceDown());
    queue.push(key(false, 0x01));
    m.poll();
    EXPECT_FALSE(m.isEscapeDown());
}

TEST_F(GameMouseTest, DeactivationStopsReadingAndFlushClearsHeldButtons) {
    queue.push(mouse(EventType::MouseDown, MouseButton::Left, 500));
    m.poll();
    EXPECT_TRUE(m.isLeftDown());
    // flush drops held buttons without any release event.
    m.flush();
    EXPECT_FALSE(m.isLeftDown());
    windowActive = false;
    queue.push(mouse(EventType::MouseDown, MouseButton::Left, 700));
    // While inactive, poll neither reads nor removes the queued press.
    m.poll();
    EXPECT_FALSE(m.isLeftDown());
    EXPECT_EQ(queue.size(), 1u); // left for when the window is active again
}

TEST_F(GameMouseTest, ManyEventsInOneFrameAreAllRead) {
    for (int i = 0; i < 100; ++i)
        queue.push(mouse(EventType::MouseMove, MouseButton::Left, 10, i, i));
    queue.push(mouse(EventType::MouseDown, MouseButton::Middle, 10));
    m.poll();
    // A hundred moves and a press all fit in one poll.
    EXPECT_EQ(m.getPosition(), std::make_pair(99, 99));
    EXPECT_TRUE(m.isMiddleDown());
}

TEST(KeyCodes, ClassicCodesOfTheKeysTheGameReads) {
    // Maps platform key numbers to the codes the game checks; an unknown key gives 0.
    EXPECT_EQ(plat::originalKeyCode(41 /* Escape */), 0x01);
    EXPECT_EQ(plat::originalKeyCode(44 /* Space */), 0x39);
    EXPECT_EQ(plat::originalKeyCode(29 /* Z */), 0x2C);
    EXPECT_EQ(plat::originalKeyCode(82 /* Up */), 0xC8);
    EXPECT_EQ(plat::originalKeyCode(88 /* keypad Enter */), 0x9C);
    EXPECT_EQ(plat::originalKeyCode(0), 0);
}

} // namespace
