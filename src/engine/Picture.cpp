/*
 * Stretches pictures and fills or frames rectangles through the raster layer, converting colours
 * to its order. It also gives rectangle centres and point tests.
 */
#include "engine/Picture.h"

void MemoryDC::stretchTo(MemoryDC& dst, int32_t x, int32_t y, int32_t width, int32_t height) const {
    // The edges are summed in 64 bits; a rectangle whose far edge would pass INT32_MAX is not
    // drawn at all.
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t bottom = static_cast<int64_t>(y) + height;
    if (right > INT32_MAX || bottom > INT32_MAX)
        return;
    plat::stretchBits(dst.bitmap, Rect{x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)}, bitmap,
                      Rect{0, 0, bitmap.width(), bitmap.height()});
}

bool samePoint(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

Point rectCentre(const Rect& r) {
    // Sizes are computed in 64 bits. Left 10 and right 21 give a centre x of 10 + 11 / 2 = 15.
    const int64_t w = static_cast<int64_t>(r.right) - r.left;
    const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
    return Point{static_cast<int32_t>(r.left + w / 2), static_cast<int32_t>(r.top + h / 2)};
}

bool pointInRect(const Rect& r, const Point& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void fillRectColour(ColorRef colour, MemoryDC& picture, const Rect& r) {
    plat::fillRect(picture.bitmap, r, colorRefToRgb(colour));
}

void frameRectColour(ColorRef colour, MemoryDC& picture, const Rect& r) {
    plat::frameRect(picture.bitmap, r, colorRefToRgb(colour));
}
