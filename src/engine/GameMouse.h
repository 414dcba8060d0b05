#pragma once
// Per-frame mouse and keyboard states read from the buffered input events: cursor, wheel, three
// buttons with held, pressed-this-frame and double-click states, Space and Escape.
#include <cstdint>
#include <utility>

namespace plat {
class InputQueue;
struct Event;
} // namespace plat

class GameMouse {
public:
    // input may be null: every poll then finds no events.
    GameMouse(int32_t screenWidth, int32_t screenHeight, plat::InputQueue* input);
    virtual ~GameMouse() = default;

    virtual void reset();
    virtual void poll();
    virtual void onKey(const plat::Event& e);

    // Window deactivation: buffered events go, and no button stays held.
    void flush();
    void setAcquired(bool acquired);
    void release();

    std::pair<int32_t, int32_t> getPosition() const { return {cursorX_, cursorY_}; }
    int32_t takeWheel();
    bool isLeftDown() const { return leftHeld_ || leftPressed_; }
    bool isRightDown() const { return rightHeld_ || rightPressed_; }
    bool isMiddleDown() const { return middleHeld_ || middlePressed_; }
    bool isSpaceDown() const { return spaceHeld_ || spacePressed_; }
    bool isEscapeDown() const { return escapeDown_; }
    // A left or right button went down in this frame's events: a new press, not one held on.
    bool isNewPress() const { return leftPressed_ || rightPressed_; }
    bool isLeftDoubleClick() const { return leftDouble_; }
    bool isRightDoubleClick() const { return rightDouble_; }

    bool consumeLeft();
    bool consumeRight();
    bool consumeMiddle();
    bool consumeSpace();
    void clearLeft();
    void clearRight();
    void clearMiddle();
    void clearSpace();
    void clearButtons();

protected:
    static constexpr int32_t kWheelPerNotch = 120;

private:
    plat::InputQueue* input_;
    bool acquired_ = false;
    int32_t screenWidth_;
    int32_t screenHeight_;
    int32_t cursorX_ = 0;
    int32_t cursorY_ = 0;
    int32_t wheelDelta_ = 0;
    bool leftHeld_ = false, leftPressed_ = false;
    bool rightHeld_ = false, rightPressed_ = false;
    bool middleHeld_ = false, middlePressed_ = false;
    bool spaceHeld_ = false, spacePressed_ = false;
    bool escapeDown_ = false;
    bool leftDouble_ = false;
    uint32_t leftReleaseTime_ = 0;
    bool rightDouble_ = false;
    uint32_t rightReleaseTime_ = 0;
};

// The game's reader: ten key latches for the battle controls on top.
class NewGameMouse : public GameMouse {
public:
    using GameMouse::GameMouse;

    void reset() override;
    void poll() override;
    void onKey(const plat::Event& e) override;

    bool consumeZ() { return consume(Z); }
    bool consumeX() { return consume(X); }
    bool consumeC() { return consume(C); }
    bool consumeV() { return consume(V); }
    bool consumeA() { return consume(A); }
    bool consumeS() { return consume(S); }
    bool consumeUp() { return consume(Up); }
    bool consumeDown() { return consume(Down); }
    bool consumeEnter() { return consume(Enter); }
    bool isModifierDown() const { return latches_[Modifier].down || latches_[Modifier].pressed; }

private:
    enum Latch { Z, X, C, V, A, S, Modifier, Up, Down, Enter, LatchCount };
    struct State {
        bool down = false;
        bool pressed = false;
    };
    bool consume(Latch l);

    State latches_[LatchCount];
};
