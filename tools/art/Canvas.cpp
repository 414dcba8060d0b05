/*
 * Drawing primitives for Bitmap. Colours are kept as doubles and packed into 32-bit pixels with
 * alpha in the top byte. Every antialiased shape scans a bounding box around itself and hands each
 * pixel to blend with a coverage between 0 and 1, and blend clips to the bitmap. The shapes get
 * that coverage from a signed distance, except polygon, which counts 16 samples per pixel. The
 * erase functions and fill write pixels directly instead of blending.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Mixes the seed and coordinates into 32 bits with multiplies and xor-shifts. The same inputs
// always give the same value, which keeps the noise repeatable.
uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h =
        seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double smooth(double t) {
    // Smoothstep: 0 gives 0, 0.5 gives 0.5 and 1 gives 1, with zero slope at both ends, so the
    // lattice cells of noise join without creases.
    return t * t * (3 - 2 * t);
}

uint8_t toByte(double v) {
    // Rounds to the nearest integer and clamps: 254.6 gives 255 and -3 gives 0.
    return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// Coverage of a pixel by a shape given as a signed distance (negative inside).
double coverageOf(double distance) {
    // A one-pixel ramp centred on the edge. A distance of -0.5 gives full coverage, 0 gives half
    // and +0.5 gives none.
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

} // namespace

uint32_t pack(const Colour& c) {
    return (uint32_t(toByte(c.a)) << 24) | (uint32_t(toByte(c.r)) << 16) | (uint32_t(toByte(c.g)) << 8) |
           toByte(c.b);
}

Colour unpack(uint32_t p) {
    return Colour{double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF), double(p >> 24)};
}

Colour mix(const Colour& a, const Colour& b, double t) {
    // The weight t is not clamped. Each of the four channels is interpolated the same way, alpha
    // included.
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour shade(const Colour& c, double factor) {
    // A factor up to 1 scales the colour toward black. A factor above 1 moves it toward white by
    // factor - 1, capped at 1, so 1.35 on 200 gives 219.25 and any factor of 2 or more gives
    // white. Alpha is kept in both cases.
    if (factor <= 1)
        return Colour{c.r * factor, c.g * factor, c.b * factor, c.a};
    const double t = std::min(factor - 1, 1.0);
    return Colour{c.r + (255 - c.r) * t, c.g + (255 - c.g) * t, c.b + (255 - c.b) * t, c.a};
}

double noise(double x, double y, uint32_t seed, double scale, int32_t period) {
    const double fx = x / scale, fy = y / scale;
    const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    const double tx = smooth(fx - ix), ty = smooth(fy - iy);
    // With a positive period the lattice repeats every period cells, and negative indices wrap
    // too: -1 with period 3 gives 2. A period of zero or less turns off wrapping.
    auto wrap = [period](int32_t v) { return period > 0 ? ((v % period) + period) % period : v; };
    auto v = [&](int32_t dx, int32_t dy) {
        // Each lattice value keeps 16 bits of the hash, scaled to 0..1.
        return (hash(wrap(ix + dx), wrap(iy + dy), seed) & 0xFFFF) / 65535.0;
    };
    const double top = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
    const double bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
    // Bilinear interpolation of the four corners with smoothed weights, so the result stays within
    // 0..1.
    return top + (bottom - top) * ty;
}

double fractal(double x, double y, uint32_t seed, double scale, int octaves) {
    double sum = 0, weight = 0, w = 1;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets a new seed, half the weight and half the scale of the one before. The
        // sum is divided by the total weight, so two octaves divide by 1.5.
        sum += noise(x, y, seed + 31 * i, scale) * w;
        weight += w;
        w *= 0.5;
        scale *= 0.5;
    }
    return sum / weight;
}

void blend(Bitmap& b, int32_t x, int32_t y, const Colour& c, double coverage) {
    if (x < 0 || y < 0 || x >= b.width() || y >= b.height() || coverage <= 0)
        return;
    // Source-over compositing with straight alpha. For example, an opaque colour at coverage 0.5
    // over a clear pixel gives a = 0.5, outA = 0.5 and k = 0, so the result is the source colour
    // at alpha 128.
    const double a = std::clamp(c.a / 255.0 * coverage, 0.0, 1.0);
    const Colour d = unpack(b.pixel(x, y));
    const double outA = a + d.a / 255.0 * (1 - a);
    // Guards the divisions below. A fully clear result is written as 0.
    if (outA <= 0) {
        b.setPixel(x, y, 0);
        return;
    }
    const double k = d.a / 255.0 * (1 - a);
    const Colour o{(c.r * a + d.r * k) / outA, (c.g * a + d.g * k) / outA, (c.b * a + d.b * k) / outA,
                   outA * 255};
    b.setPixel(x, y, pack(o));
}

void fill(Bitmap& b, const Colour& c) {
    // Replaces every pixel without blending.
    const uint32_t p = pack(c);
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            b.setPixel(x, y, p);
}

void fillRect(Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Colour& c) {
    // Half-open: x0 and y0 are drawn, x1 and y1 are not. The rectangle is clipped and each pixel
    // blended.
    for (int32_t y = std::max(y0, 0); y < std::min(y1, b.height()); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min(x1, b.width()); ++x)
            blend(b, x, y, c);
}

void disc(Bitmap& b, double cx, double cy, double r, const Colour& c) {
    ellipse(b, cx, cy, r, r, c);
}

void ellipse(Bitmap& b, double cx, double cy, double rx, double ry, const Colour& c) {
    // A shape shrunk to nothing covers nothing; its distances would divide by zero.
    if (!(rx > 0) || !(ry > 0))
        return;
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - rx - 1)),
                  x1 = static_cast<int32_t>(std::ceil(cx + rx + 1));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - ry - 1)),
                  y1 = static_cast<int32_t>(std::ceil(cy + ry + 1));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            // Scaling the normalised distance by the smaller radius is exact for circles and an
            // approximation for other ellipses.
            const double d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
            blend(b, x, y, c, coverageOf(d));
        }
}

void ring(Bitmap& b, double cx, double cy, double r, double width, const Colour& c) {
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - r - width)),
                  x1 = static_cast<int32_t>(std::ceil(cx + r + width));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - r - width)),
                  y1 = static_cast<int32_t>(std::ceil(cy + r + width));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // Distance to a band of the given width centred on the circle of radius r.
            const double d = std::fabs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r) - width / 2;
            blend(b, x, y, c, coverageOf(d));
        }
}

void line(Bitmap& b, double x0, double y0, double x1, double y1, double width, const Colour& c) {
    // len2 has a floor so that a zero-length line divides safely and is drawn as a disc of the
    // given width.
    const double dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-9);
    const int32_t minX = static_cast<int32_t>(std::floor(std::min(x0, x1) - width)),
                  maxX = static_cast<int32_t>(std::ceil(std::max(x0, x1) + width));
    const int32_t minY = static_cast<int32_t>(std::floor(std::min(y0, y1) - width)),
                  maxY = static_cast<int32_t>(std::ceil(std::max(y0, y1) + width));
    for (int32_t y = minY; y <= maxY; ++y)
        for (int32_t x = minX; x <= maxX; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // The pixel centre is projected onto the segment and clamped to its ends, so the
            // stroke gets round caps.
            const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
            const double d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - width / 2;
            blend(b, x, y, c, coverageOf(d));
        }
}

// xy holds points pairs of x then y.
void polygon(Bitmap& b, const double* xy, int points, const Colour& c) {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < points; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    for (int32_t y = static_cast<int32_t>(std::floor(minY)); y <= static_cast<int32_t>(std::ceil(maxY)); ++y)
        for (int32_t x = static_cast<int32_t>(std::floor(minX)); x <= static_cast<int32_t>(std::ceil(maxX));
             ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
                    bool in = false;
                    for (int i = 0, j = points - 1; i < points; j = i++) {
                        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                        // Even-odd crossing test. The first condition skips horizontal edges, so
                        // the division never meets yi == yj.
                        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                            in = !in;
                    }
                    inside += in;
                }
            // 4 x 4 samples per pixel, so coverage moves in steps of 1/16.
            blend(b, x, y, c, inside / 16.0);
        }
}

void eraseRect(Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = std::max(y0, 0); y < std::min(y1, b.height()); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min(x1, b.width()); ++x)
            b.setPixel(x, y, 0);
}

void eraseDisc(Bitmap& b, double cx, double cy, double r) {
    // Scans the whole bitmap and clears every pixel whose centre lies inside the circle, with a
    // hard edge.
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r)
                b.setPixel(x, y, 0);
}

void paste(Bitmap& dst, const Bitmap& src, int32_t x, int32_t y) {
    // Copies the whole of src with its top-left corner at (x, y) in dst.
    plat::copyBits(dst, x, y, src, 0, 0, src.width(), src.height());
}

} // namespace art
