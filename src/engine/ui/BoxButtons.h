#pragma once
// Boxes in a window's content picture that press like buttons: a box sinks while it is held, rises
// again on the release, and the release is a click only over the box that was pressed.
#include "engine/Picture.h"
#include "engine/ui/FrameWnd.h"

#include <cstdint>
#include <functional>
#include <utility>

class BoxButtons {
  public:
    // Box i of the count, in content coordinates; no two overlap.
    using BoxOf = std::function<Rect(int32_t)>;
    using Pressable = std::function<bool(int32_t)>;

    BoxButtons(FrameWnd& wnd, int32_t count, BoxOf box) : wnd_(wnd), count_(count), box_(std::move(box)) {}

    // The box under a screen point, or kNoneValue.
    int32_t at(int32_t x, int32_t y) const;
    // The box's edge drawn into the content picture, and the window presented.
    void drawEdge(int32_t index, uint32_t edge) const;
    // Handled while a box is held, ignored off the boxes, handled on a box that may not be pressed;
    // else the box sinks, `pressed` holds it and the mouse is captured.
    int32_t press(int32_t& pressed, int32_t x, int32_t y, const Pressable& pressable = nullptr) const;
    // With a box held: it is let go and rises again; the answer is its index when the release is
    // over it, else kNoneValue (also for a box no longer listed, which is left as it is).
    int32_t release(int32_t& pressed, int32_t x, int32_t y) const;

  private:
    FrameWnd& wnd_;
    int32_t count_;
    BoxOf box_;
};
