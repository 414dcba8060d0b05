#pragma once
// Points and rectangles with their tests, colour fills and frames, and the picture container every
// window and picture is composed in.
#include "engine/MemoryDC.h"
#include "platform/Raster.h"

#include <cstdint>

using Rect = plat::Rect;
using Point = plat::Point;
// A colour as the classic 0x00BBGGRR value.
using ColorRef = uint32_t;

constexpr ColorRef makeColorRef(uint8_t r, uint8_t g, uint8_t b) {
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
// To the raster's 0x00RRGGBB.
constexpr uint32_t colorRefToRgb(ColorRef c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

bool samePoint(const Point& a, const Point& b);
Point rectCentre(const Rect& r);
// left <= x < right and top <= y < bottom.
bool pointInRect(const Rect& r, const Point& p);
void fillRectColour(ColorRef colour, MemoryDC& picture, const Rect& r);
// A one-pixel frame along the inside edge.
void frameRectColour(ColorRef colour, MemoryDC& picture, const Rect& r);
