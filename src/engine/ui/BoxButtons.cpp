/*
 * Tracks one held box among a window's content boxes. Press stores the box under the mouse in the
 * caller's slot and sinks it; release clears the slot, raises the box and returns its index only
 * if the mouse is still over it.
 */
#include "engine/ui/BoxButtons.h"

#include "platform/Raster.h"
#include "scriptlang/NoneValue.h"

int32_t BoxButtons::at(int32_t x, int32_t y) const {
    const Point p = wnd_.screenToContent(x, y);
    for (int32_t i = 0; i < count_; ++i)
        if (pointInRect(box_(i), p))
            return i;
    return kNoneValue;
}

void BoxButtons::drawEdge(int32_t index, uint32_t edge) const {
    Rect r = box_(index);
    plat::drawEdge(wnd_.contentDC.bitmap, r, edge, plat::BorderRect);
    wnd_.present(false);
}

int32_t BoxButtons::press(int32_t& pressed, int32_t x, int32_t y, const Pressable& pressable) const {
    // A second press while a box is held is swallowed, not retargeted.
    if (pressed != kNoneValue)
        return kMouseHandled;
    const int32_t i = at(x, y);
    if (i == kNoneValue)
        return kMouseIgnored;
    if (pressable && !pressable(i))
        return kMouseHandled;
    pressed = i;
    drawEdge(i, plat::EdgeBump);
    return kMouseCapture;
}

int32_t BoxButtons::release(int32_t& pressed, int32_t x, int32_t y) const {
    const int32_t i = pressed;
    // The slot is cleared before the range check, so no index stays held.
    pressed = kNoneValue;
    if (i < 0 || i >= count_)
        return kNoneValue;
    drawEdge(i, plat::EdgeRaised);
    return pointInRect(box_(i), wnd_.screenToContent(x, y)) ? i : kNoneValue;
}
