#pragma once
// Small drawing helpers for the generated art, on 0xAARRGGBB bitmaps.
#include "platform/Raster.h"

#include <cstdint>

namespace art {

using plat::Bitmap;

struct Colour {
    double r = 0, g = 0, b = 0, a = 255;
};

uint32_t pack(const Colour& c);
Colour unpack(uint32_t p);
Colour mix(const Colour& a, const Colour& b, double t);
Colour shade(const Colour& c, double factor); // factor 1 keeps it, below darkens, above lightens

// Deterministic value noise in 0..1, smooth over about `scale` pixels; with a period (in cells of
// `scale` pixels) it repeats, so tiles made from it join without seams.
double noise(double x, double y, uint32_t seed, double scale, int32_t period = 0);
// Several octaves of it.
double fractal(double x, double y, uint32_t seed, double scale, int octaves);

// Source-over painting with the colour's alpha times coverage (0..1).
void blend(Bitmap& b, int32_t x, int32_t y, const Colour& c, double coverage = 1.0);
void fill(Bitmap& b, const Colour& c);
void fillRect(Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Colour& c);
// Anti-aliased discs, rings, ellipses and thick lines.
void disc(Bitmap& b, double cx, double cy, double r, const Colour& c);
void ellipse(Bitmap& b, double cx, double cy, double rx, double ry, const Colour& c);
void ring(Bitmap& b, double cx, double cy, double r, double width, const Colour& c);
void line(Bitmap& b, double x0, double y0, double x1, double y1, double width, const Colour& c);
// A filled polygon (even-odd), anti-aliased by 4 x 4 supersampling.
void polygon(Bitmap& b, const double* xy, int points, const Colour& c);
// Makes pixels fully transparent.
void eraseRect(Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void eraseDisc(Bitmap& b, double cx, double cy, double r);
// Copies src into dst at (x, y), all four bytes.
void paste(Bitmap& dst, const Bitmap& src, int32_t x, int32_t y);

} // namespace art
