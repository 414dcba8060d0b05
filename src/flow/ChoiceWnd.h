#pragma once
// The choice window: a column of option buttons in the middle of the screen; a click writes the
// option's index into a script variable. The frame loop stays modal under "choice" meanwhile.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class ChoiceWnd : public FrameWnd {
  public:
    static constexpr int32_t kMaxOptions = 50;
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kVisibleHeight = 300;

    void setup();
    // Every stage start: attached, nothing held or hovered, white text.
    void reset(GameWindow* window, Player* player);
    // Options beyond the fiftieth are dropped; without options nothing opens, since an empty modal
    // window could never be closed.
    void open(std::span<const std::string> options, std::string_view variable);
    void redraw();
    // Option i's rectangle in content coordinates.
    static Rect optionRect(int32_t i);
    // The option under a content point, else none.
    int32_t optionAt(int32_t x, int32_t y) const;

    bool acceptsInputWhileBusy() const override { return true; }
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    int32_t held = kNoneValue;
    int32_t hovered = kNoneValue;
    int32_t optionCount = 0;
    std::string variable;
    std::array<std::string, kMaxOptions> options;

  private:
    void drawOption(int32_t i, bool sunken);
};

extern ChoiceWnd choiceWnd;
