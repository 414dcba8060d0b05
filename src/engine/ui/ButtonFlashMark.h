#pragma once
// The single blinking yellow highlight the windows lay over the button under the mouse.
#include "engine/ui/Actionable.h"
#include "engine/ui/FrontView.h"
#include "engine/ui/NoDeletedObject.h"

#include <cstdint>

class GameWindow;

class ButtonFlashMark : public FrontView, public Actionable, public NoDeletedObject {
  public:
    ButtonFlashMark() = default;

    // Start-up: the 128 x 128 yellow texture the mark stretches over its rectangle.
    void createTexture();
    // Lays the mark over (x, y, width, height) on top of every window and restarts its blink; a
    // mark already shown is moved, never doubled.
    void show(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, bool strong);
    // Nothing happens when the mark is not shown.
    void hide(GameWindow* window);

    void act() override;
    bool needsAct() const override { return true; }
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }
    bool isOwnedElsewhere() const override { return false; }

    // The blink phase 0..80.
    int32_t counter = 0;
    bool strong = false;
};

// Built before the program entry, lives for the whole run.
extern ButtonFlashMark buttonFlashMark;
