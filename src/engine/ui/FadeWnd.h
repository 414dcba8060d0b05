#pragma once
// The base of most windows: it opens by growing out of an anchor point (usually where the player
// clicked) while fading in, and closes by shrinking back to it while fading out, one step per
// frame on the frame loop, so the animation runs on while the game is paused or a sheet runs.
#include "engine/ui/FrameWnd.h"

#include <cstdint>
#include <optional>

struct FadeSpec {
    // Frames of the opening and of the closing; 0 opens or closes at once.
    int32_t openSteps = 0;
    int32_t closeSteps = 0;
    // Alpha at the small end, 0..255.
    int32_t startAlpha = 255;
    // The window grows from and shrinks to its own centre.
    bool noAnchor = true;
    // The anchor is a screen point; otherwise a map point that follows the map's scrolling.
    bool absolute = false;
    Point anchor;
    // The window zooms out of a box smaller than itself at the anchor (not a slide of the whole
    // window): the box is kept wholly on the screen.
    bool fromPoint = false;
    // The small end's centre on screen.
    Point start;
    double distance = 0;
    double angle = 0;
    int32_t startWidth = 0;
    int32_t startHeight = 0;
    int32_t openGrowWidth = 0;
    int32_t openGrowHeight = 0;
    int32_t closeGrowWidth = 0;
    int32_t closeGrowHeight = 0;

    // The start point, distance and angle for the window's present place, before it closes.
    void retarget(const FrameWnd& window);
};

// A missing anchor grows the window in place; a missing start size keeps the full size.
FadeSpec makeFadeSpec(const FrameWnd& window, int32_t startAlpha, bool absolute, std::optional<Point> anchor,
                      std::optional<Point> startSize, int32_t openSteps, int32_t closeSteps);

class FadeWnd : public FrameWnd {
  public:
    bool isOpen(bool flag) const override;
    int32_t close(bool animate) override;
    void hide() override;
    void restore() override;
    void open(const FadeSpec* plan) override;

    void act() override;
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }

    FadeSpec fade;

  private:
    // The rectangle of step k of n, growth (gw, gh).
    void placeStep(int32_t k, int32_t n, int32_t gw, int32_t gh);
    // A cut-off animation leaves the window at its full rectangle.
    void stopAnimation();
};
