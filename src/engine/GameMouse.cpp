/*
 * Turns the buffered input events into per-frame states. poll first clears the one-frame flags
 * (pressed and double click), then takes the queued events and updates the cursor, wheel, buttons,
 * Space and Escape. Other keys go to onKey, which NewGameMouse overrides to latch its battle keys.
 * Readers either peek with the is getters or consume, which clears a state so that one press is
 * acted on once.
 */
#include "engine/GameMouse.h"

#include "base/Globals.h"
#include "platform/InputQueue.h"

#include <vector>

namespace {

constexpr int32_t kEscape = 0x01;
constexpr int32_t kSpace = 0x39;
constexpr uint32_t kDoubleClickMs = 150;

} // namespace

// The reader is acquired only when a queue is given. The cursor starts at the screen centre, for
// example (320, 240) for 640 by 480.
GameMouse::GameMouse(int32_t screenWidth, int32_t screenHeight, plat::InputQueue* input)
    : input_(input), acquired_(input != nullptr), screenWidth_(screenWidth), screenHeight_(screenHeight),
      cursorX_(screenWidth / 2), cursorY_(screenHeight / 2) {}

void GameMouse::reset() {
    cursorX_ = screenWidth_ / 2;
    cursorY_ = screenHeight_ / 2;
    wheelDelta_ = 0;
    leftHeld_ = leftPressed_ = rightHeld_ = rightPressed_ = false;
    middleHeld_ = middlePressed_ = spaceHeld_ = spacePressed_ = false;
    escapeDown_ = leftDouble_ = rightDouble_ = false;
    leftReleaseTime_ = rightReleaseTime_ = 0;
    acquired_ = input_ != nullptr;
}

void GameMouse::poll() {
    leftPressed_ = rightPressed_ = middlePressed_ = spacePressed_ = false;
    leftDouble_ = rightDouble_ = false;
    // When inactive, without a queue or not acquired, no event is taken: the one-frame flags stay
    // cleared and the held ones keep their values.
    if (!windowActive || !input_ || !acquired_)
        return;
    std::vector<plat::Event> events;
    input_->take(events);
    auto press = [](const plat::Event& e, bool& held, bool& pressed, bool& dbl, uint32_t& releaseTime) {
        if (e.type == plat::EventType::MouseDown) {
            held = pressed = true;
            // The difference from the last release is unsigned. A release at 1000 ms and a press
            // at 1100 ms give 100 < 150, which counts as a double click.
            if (e.timeMs - releaseTime < kDoubleClickMs)
                dbl = true;
            // Cleared on press, so a further press needs a new release before it can count as a
            // double click.
            releaseTime = 0;
        } else {
            held = false;
            releaseTime = e.timeMs;
        }
    };
    for (const plat::Event& e : events) {
        switch (e.type) {
        case plat::EventType::MouseMove:
            cursorX_ = e.x;
            cursorY_ = e.y;
            break;
        case plat::EventType::Wheel:
            // The delta is replaced, not added: the last wheel event of a poll wins, and two
            // notches give 240.
            wheelDelta_ = static_cast<int32_t>(static_cast<int64_t>(e.wheel) * kWheelPerNotch);
            break;
        case plat::EventType::MouseDown:
        case plat::EventType::MouseUp:
            if (e.button == plat::MouseButton::Left) {
                press(e, leftHeld_, leftPressed_, leftDouble_, leftReleaseTime_);
            } else if (e.button == plat::MouseButton::Right) {
                press(e, rightHeld_, rightPressed_, rightDouble_, rightReleaseTime_);
            } else if (e.type == plat::EventType::MouseDown) {
                middleHeld_ = middlePressed_ = true;
            } else {
                middleHeld_ = false;
            }
            break;
        case plat::EventType::KeyDown:
        case plat::EventType::KeyUp: {
            const bool down = e.type == plat::EventType::KeyDown;
            if (e.keyCode == kEscape) {
                escapeDown_ = down;
            } else if (e.keyCode == kSpace) {
                spaceHeld_ = down;
                // Once any press arrives, this flag stays set for the frame, so a press and
                // release within one poll still reads as down; Escape keeps only its last level.
                spacePressed_ = spacePressed_ || down;
            } else {
                onKey(e);
            }
            break;
        }
        default:
            break;
        }
    }
}

void GameMouse::onKey(const plat::Event&) {}

void GameMouse::flush() {
    if (input_)
        input_->clear();
    // The cursor, wheel and Escape are kept.
    leftDouble_ = rightDouble_ = false;
    leftHeld_ = leftPressed_ = rightHeld_ = rightPressed_ = false;
    middleHeld_ = middlePressed_ = spaceHeld_ = spacePressed_ = false;
}

void GameMouse::setAcquired(bool acquired) {
    // A reader without a queue, or one that was released, can't be acquired again.
    acquired_ = acquired && input_ != nullptr;
}

void GameMouse::release() {
    acquired_ = false;
    input_ = nullptr;
}

int32_t GameMouse::takeWheel() {
    const int32_t d = wheelDelta_;
    wheelDelta_ = 0;
    return d;
}

bool GameMouse::consumeLeft() {
    const bool r = isLeftDown();
    // Held is cleared too, so a button still held down reads up until a new press event arrives.
    leftHeld_ = leftPressed_ = leftDouble_ = false;
    return r;
}

bool GameMouse::consumeRight() {
    const bool r = isRightDown();
    rightHeld_ = rightPressed_ = rightDouble_ = false;
    return r;
}

bool GameMouse::consumeMiddle() {
    const bool r = isMiddleDown();
    middleHeld_ = middlePressed_ = false;
    return r;
}

bool GameMouse::consumeSpace() {
    const bool r = isSpaceDown();
    spaceHeld_ = spacePressed_ = false;
    return r;
}

void GameMouse::clearLeft() {
    // The pressed flag stays, so a press from this frame still reads as down.
    leftHeld_ = leftDouble_ = false;
}

void GameMouse::clearRight() {
    rightHeld_ = rightDouble_ = false;
}

void GameMouse::clearMiddle() {
    middleHeld_ = false;
}

void GameMouse::clearSpace() {
    spaceHeld_ = false;
}

void GameMouse::clearButtons() {
    leftHeld_ = leftDouble_ = rightDouble_ = middleHeld_ = false;
}

void NewGameMouse::reset() {
    GameMouse::reset();
    for (State& s : latches_)
        s = State{};
}

void NewGameMouse::poll() {
    for (State& s : latches_)
        s.pressed = false;
    GameMouse::poll();
}

void NewGameMouse::onKey(const plat::Event& e) {
    Latch latch;
    switch (e.keyCode) {
    case 0x2C: latch = Z; break;
    case 0x2D: latch = X; break;
    case 0x2E: latch = C; break;
    case 0x2F: latch = V; break;
    case 0x1E: latch = A; break;
    case 0x1F: latch = S; break;
    // Several codes share one latch; a code with no case leaves every latch as it is.
    case 0x1D: case 0x2A: case 0x36: case 0x9D: latch = Modifier; break;
    case 0xC8: latch = Up; break;
    case 0xD0: latch = Down; break;
    case 0x1C: case 0x9C: latch = Enter; break;
    default: return;
    }
    if (e.type == plat::EventType::KeyDown) {
        latches_[latch].down = true;
        latches_[latch].pressed = true;
    } else {
        // A release clears only down, so a key pressed and released within one poll is still seen
        // through pressed.
        latches_[latch].down = false;
    }
}

bool NewGameMouse::consume(Latch l) {
    // As with the buttons, both flags are reset, so a key held down reads false until its next
    // key-down.
    const bool r = latches_[l].down || latches_[l].pressed;
    latches_[l] = State{};
    return r;
}
