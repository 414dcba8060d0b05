#pragma once
// Mouse events queued for a game mouse in tests that drive the player's real input handling.
#include "platform/InputQueue.h"
#include "platform/Window.h"

#include <cstdint>

namespace ptrtest {

inline void pushPointer(plat::InputQueue& queue, plat::EventType type, int32_t x, int32_t y,
                        plat::MouseButton button, uint32_t timeMs) {
    plat::Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    e.timeMs = timeMs;
    queue.push(e);
}

// The pointer moved to the point, then the left button pressed (1), released (-1) or kept (0).
inline void pushMoveAndPress(plat::InputQueue& queue, int32_t x, int32_t y, int pressChange, uint32_t timeMs) {
    pushPointer(queue, plat::EventType::MouseMove, x, y, plat::MouseButton::Left, timeMs);
    if (pressChange != 0)
        pushPointer(queue, pressChange > 0 ? plat::EventType::MouseDown : plat::EventType::MouseUp, x, y,
                    plat::MouseButton::Left, timeMs);
}

} // namespace ptrtest
