/*
 * Paints pixel lines by stepping a rectangular pen point by point with an integer error term,
 * builds centred square pens for it, and draws a double frame as two nested one-pixel frames. Each
 * routine paints only through the platform raster calls and keeps no state between calls.
 */
#include "engine/ui/WndLines.h"

#include <cstdlib>

namespace wndlines {

void drawLine(plat::Bitmap& dst, plat::Point from, plat::Point to, const plat::Rect& pen, bool withEnd,
              uint32_t colour) {
    int32_t x = from.x, y = from.y;
    const int32_t dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
    const int32_t sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        const bool atEnd = x == to.x && y == to.y;
        if (atEnd && !withEnd)
            break;
        plat::fillRect(dst, plat::Rect{x + pen.left, y + pen.top, x + pen.right, y + pen.bottom}, colour);
        if (atEnd)
            break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

plat::Rect squarePen(int32_t side) {
    // For side 3 the pen is (-1, -1, 2, 2); for side 4 it is (-2, -2, 2, 2), two pixels before the
    // point and one after.
    const int32_t before = side / 2;
    return plat::Rect{-before, -before, side - before, side - before};
}

void frameTwice(plat::Bitmap& dst, const plat::Rect& r, uint32_t colour) {
    plat::frameRect(dst, r, colour);
    plat::frameRect(dst, plat::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, colour);
}

} // namespace wndlines
