#pragma once
// The narrow panel left of the minimap: a slider that sets a hit-point percentage and a button
// that selects every unit of the player at or below it (left click) or at or above it (right
// click). The slider is back at 100 at every battle's start.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <optional>

class LifeLevelWnd : public FrameWnd {
  public:
    static constexpr int32_t kWidth = 24;
    static constexpr int32_t kHeight = 118;
    // The handle's top runs from kTrackTop (100 %) to kTrackTop + kTravel (0 %).
    static constexpr int32_t kTrackTop = 34;
    static constexpr int32_t kTrackBottom = 116;
    static constexpr int32_t kHandleHeight = 16;
    static constexpr int32_t kTravel = kTrackBottom - kTrackTop - kHandleHeight;
    static constexpr Rect kTrackRect{10, kTrackTop, 14, kTrackBottom};
    static constexpr Rect kSelectRect{0, 4, kWidth, 28};
    // What pressedPart and hoveredPart name besides kNoneValue.
    static constexpr int32_t kHandlePart = 0;
    static constexpr int32_t kPanelPart = 0;
    static constexpr int32_t kSelectPart = 1;

    void setup();
    // Every battle's start: the handle at the top, nothing held.
    void reset(GameWindow* window, Player* player);
    // Opens in the bottom-right corner against the minimap's left edge, or comes to the front.
    void show();
    // With present only an open window is drawn, then shown.
    void draw(bool present);
    // 1.0 with the handle at the top, 0.0 at the bottom.
    double threshold() const;
    // The percentage the button shows.
    static int32_t percentLabel(double value);
    // The handle's top for a pointer's content y while it is dragged, within the track.
    int32_t dragTop(int32_t contentY) const;

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    int32_t pressedPart = kNoneValue;
    int32_t hoveredPart = kNoneValue;
    bool pressLeft = true;
    Rect handleRect{0, kTrackTop, kWidth, kTrackTop + kHandleHeight};
    // The handle where the running drag began.
    std::optional<Rect> dragStart;
    int32_t grabOffset = 0;

  private:
    // The content y of a screen point, also off the window: a drag goes on when the pointer
    // leaves the narrow panel.
    int32_t contentY(int32_t y) const;
    void drawSelectEdge(uint32_t edge);
};

extern LifeLevelWnd lifeLevelWnd;
