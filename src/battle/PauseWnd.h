#pragma once
// The window that shows while a battle is paused, with the three battle speeds. The speed chosen
// there is the battle's frame rate whenever nothing holds the frame loop at the normal speed.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>

class BattleState;
class GameTask;

class PauseWnd : public FrameWnd {
  public:
    static constexpr int32_t kWidth = 120;
    static constexpr int32_t kHeight = 54;
    static constexpr int32_t kButtonCount = 3;
    // The button of the normal speed, 25 frames per second.
    static constexpr int32_t kNormalButton = 2;

    void setup();
    // Every battle's preparation: the normal speed highlighted and chosen, the caption drawn.
    void reset(GameWindow* window, Player* player);
    // Opens at the screen's right edge above its neighbour, or comes to the front when open.
    void show();
    // With present only an open window is drawn, then shown.
    void drawButtons(bool present);
    // Only while a battle runs with nothing modal and no message waiting.
    void setSpeed(int32_t framesPerSecond);
    // The speed key: from the normal speed to the fastest, from any other back to normal.
    void toggleSpeed();
    // Where the window's bottom edge goes: the top of the window it sits on.
    static int32_t neighbourTop();

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // The button of a content point, or kNoneValue.
    static int32_t buttonAt(const Point& content);
    static int32_t buttonSpeed(int32_t button);
    static Rect buttonRect(int32_t button);
    static const char* helpText(int32_t button);

    int32_t speedIndex = kNormalButton;
    int32_t hoveredButton = kNoneValue;
    int32_t chosenSpeed = 25;

  private:
    const BattleState& event() const;
    GameTask* frameLoop() const;
    // A help text shown for a button goes.
    void dropHelp();
};

extern PauseWnd pauseWnd;
