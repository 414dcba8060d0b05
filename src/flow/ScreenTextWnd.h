#pragma once
// A long text in large letters in the middle of the screen, shown until the player clicks it: the
// event command "stext" and the prologue, after which the scenario's world starts.
#include "engine/ui/FadeWnd.h"

#include <cstdint>
#include <string_view>

class ScreenTextWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 600;
    static constexpr int32_t kMaxHeight = 800;
    static constexpr int32_t kLineHeight = 32;

    void setup();
    // Every stage start: attached, nothing held, not the prologue.
    void reset(GameWindow* window, Player* player);
    void open(bool prologue, std::string_view text);
    using FadeWnd::open;
    bool acceptsInputWhileBusy() const override { return true; }
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    void act() override;
    // The click's effect: the text closes and the game goes on.
    void dismiss();

    // 0 while a left press on the window is held.
    int32_t held = kNoneValue;
    bool prologue = false;

  private:
    void layoutText(std::string_view text);
};
