/*
 * Draws the battlefield pictures in code and lays out the four bundled battle maps. Floor
 * materials are functions from a pixel inside a 32-pixel tile to a colour. plainTile, fringeTile
 * and bankTile wrap them into painters, and battleSprites pairs each painter with a name and a
 * size, followed by the object pictures, which all stand their feet at footY. The maps are built
 * on a Draft grid of floor, object and marker names: each builder paints floor regions, places
 * walls, tents and other objects, calls scatter, then clears roads and starting cells so scattered
 * objects never block them, and marks the '@' cell last. writeBattleMaps turns each draft into a
 * BattleMap, encodes it and writes it under the stage folder, carrying on past a file that fails.
 */
#include "BattleArt.h"

#include "BattleMap.h"
#include "platform/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

namespace art {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979;
// Edge of a floor tile in pixels. The wrapping in road and flagstone, and the far sides in
// sideDistance, all assume this size.
constexpr int32_t kTile = 32;
// Translucent black (alpha 80), so a shadow darkens the ground under it instead of hiding it.
const Colour kShadow{0, 0, 0, 80};

// Mixes two coordinates and a seed into 32 bits with multiplies, xors and shifts, and has no
// state. The same inputs always give the same bits, so every picture comes out identical from run
// to run. Using seed + 1 keeps a seed of 0 from dropping out of the mix.
uint32_t battleHash(uint32_t a, uint32_t b, uint32_t seed) {
    uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ (seed + 1) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

double battleUnit(uint32_t a, uint32_t b, uint32_t seed) {
    // Keeps the low 24 bits and divides by 2^24, giving a value in [0, 1). For example, a masked
    // value of 0x800000 gives 0.5, and the largest value, 0xFFFFFF, stays just under 1.
    return (battleHash(a, b, seed) & 0xFFFFFF) / double(0x1000000);
}

// Noise that repeats every tile, so floors join without seams.
double tileNoise(double x, double y, uint32_t seed) {
    // Weights of 1, 2 and 1 add up to 4, so dividing by 4 gives a weighted average that stays
    // within the range of a single noise call, with the middle scale counting twice.
    return (noise(x, y, seed, 16, 2) + 2 * noise(x, y, seed + 1, 8, 4) + noise(x, y, seed + 2, 4, 8)) / 4;
}

Colour opaque(Colour c) {
    // Works on a copy and forces full alpha, so a tile pixel never lets the background show
    // through, whatever the earlier steps left in alpha.
    c.a = 255;
    return c;
}

// ---- floor materials: the colour of a tile pixel ----

using Material = Colour (*)(int32_t x, int32_t y);

// Shared by every grass floor. Noise sets the brightness from 0.8 to 1.2 times the base. A
// per-pixel hash then brightens about one pixel in ten as a lit blade (hash above 0.9, shade 1.18)
// and darkens about one in twelve (below 0.08).
Colour grassBase(int32_t x, int32_t y, uint32_t seed, const Colour& base) {
    const double n = tileNoise(x, y, seed);
    Colour c = shade(base, 0.8 + 0.4 * n);
    const double blade = battleUnit(uint32_t(x), uint32_t(y), seed);
    if (blade > 0.9)
        c = shade(c, 1.18);
    else if (blade < 0.08)
        c = shade(c, 0.8);
    return opaque(c);
}

Colour grass(int32_t x, int32_t y) {
    // Each grass floor gets its own seed and base colour, so neighbouring floors of different
    // kinds don't repeat one pattern.
    return grassBase(x, y, 101, Colour{82, 138, 54});
}

Colour grass2(int32_t x, int32_t y) {
    return grassBase(x, y, 102, Colour{98, 144, 58});
}

// Small flowers kept inside the tile, so none is cut at its edge.
Colour grass3(int32_t x, int32_t y) {
    Colour c = grassBase(x, y, 103, Colour{86, 140, 56});
    const struct {
        double x, y;
        Colour petal;
    } flowers[] = {{7, 9, {240, 236, 210}},
                   {22, 6, {236, 204, 70}},
                   {15, 20, {240, 236, 210}},
                   {26, 25, {200, 120, 190}},
                   {6, 26, {236, 204, 70}}};
    for (const auto& f : flowers) {
        // Distance is taken from the pixel's centre (x + 0.5). Within 0.9 the pixel becomes the
        // yellow heart, and within 1.9 it takes the petal colour. A later flower in the list
        // overwrites an earlier one where they overlap.
        const double d = std::hypot(x + 0.5 - f.x, y + 0.5 - f.y);
        if (d < 0.9)
            c = Colour{250, 230, 120};
        else if (d < 1.9)
            c = f.petal;
    }
    return opaque(c);
}

// Upland grass, drier than the meadow, with a few stones showing through.
Colour hillBase(int32_t x, int32_t y, uint32_t seed) {
    Colour c = grassBase(x, y, seed, Colour{104, 136, 62});
    // Stones appear only where this coarse noise passes 0.84. The blend grows six times as fast as
    // the excess and is capped at 0.7: a value of 0.9 gives a 0.36 blend, and from about 0.957 up
    // the blend stays at 0.7.
    const double rock = noise(x, y, seed + 1, 4, 8);
    if (rock > 0.84)
        c = mix(c, Colour{146, 140, 124}, std::min((rock - 0.84) * 6, 0.7));
    return opaque(c);
}

Colour hillGround(int32_t x, int32_t y) {
    return hillBase(x, y, 104);
}

Colour hillGround2(int32_t x, int32_t y) {
    return hillBase(x, y, 106);
}

Colour dirt(int32_t x, int32_t y) {
    const double n = tileNoise(x, y, 111);
    Colour c = shade(Colour{134, 100, 64}, 0.82 + 0.34 * n);
    // One hash per pixel: above 0.965 (about 3.5%) a light pebble replaces the colour, and below
    // 0.04 the pixel is darkened.
    const double pebble = battleUnit(uint32_t(x), uint32_t(y), 112);
    if (pebble > 0.965)
        c = Colour{170, 150, 120};
    else if (pebble < 0.04)
        c = shade(c, 0.75);
    return opaque(c);
}

// Rows of rounded cobbles, half a stone offset every other row.
Colour road(int32_t x, int32_t y) {
    // Stones are 8 by 8. Odd rows shift by 4 pixels and wrap modulo the tile width, so a stone cut
    // by the right edge goes on at the left edge of the next tile.
    const int32_t row = y / 8;
    const int32_t shifted = (x + (row % 2 ? 4 : 0)) % kTile;
    const int32_t stone = shifted / 8;
    // lx and ly run from -3.5 to 3.5 about the stone's centre.
    const double lx = shifted % 8 + 0.5 - 4, ly = y % 8 + 0.5 - 4;
    // Blends the square (max) distance with the round (hypot) one to round the corners. At an edge
    // pixel (3.5, 0.5), d = 2.1 + 1.41 = 3.51, which is above 3.3 and so mortar. At (2.5, 0.5), d
    // = 1.5 + 1.02 = 2.52, which stays stone.
    const double d = std::max(std::abs(lx), std::abs(ly)) * 0.6 + std::hypot(lx, ly) * 0.4;
    // The tone is hashed from the stone's column and row, so all pixels of one stone share it.
    // Because of the wrap, the column runs only 0 to 3.
    const double tone = 0.85 + 0.3 * battleUnit(uint32_t(stone), uint32_t(row), 121);
    Colour c = shade(Colour{150, 142, 124}, tone);
    if (d > 3.3)
        c = Colour{92, 80, 62};
    else if (lx + ly < -3)
        c = shade(c, 1.15);
    return opaque(shade(c, 0.95 + 0.1 * tileNoise(x, y, 122)));
}

Colour water(int32_t x, int32_t y) {
    const double n = tileNoise(x, y, 131);
    // The sine makes exactly one period across the tile and two down it, so the wave lines line up
    // at tile edges. Noise bends the lines, and only crests above 0.86 are lightened, leaving thin
    // highlights.
    const double wave = std::sin(2 * kPi * (x / 32.0 + 2 * y / 32.0) + 3 * noise(x, y, 132, 8, 4));
    Colour c = shade(Colour{40, 86, 146}, 0.85 + 0.3 * n);
    if (wave > 0.86)
        c = mix(c, Colour{150, 190, 220}, 0.45);
    return opaque(c);
}

Colour ford(int32_t x, int32_t y) {
    const double n = tileNoise(x, y, 141);
    Colour c = shade(Colour{84, 132, 148}, 0.85 + 0.3 * n);
    // Where this coarse noise passes 0.7, the colour is mixed half way toward sand.
    if (noise(x, y, 142, 4, 8) > 0.7)
        c = mix(c, Colour{150, 140, 110}, 0.5); // pebbles under the water
    // Two periods across and one down, the reverse of water, so a ford's ripples run at a
    // different slant.
    const double wave = std::sin(2 * kPi * (2 * x / 32.0 + y / 32.0));
    if (wave > 0.9)
        c = mix(c, Colour{200, 225, 235}, 0.4);
    return opaque(c);
}

// Flagstones of 16 x 16, every other row half a slab aside.
Colour flagstone(int32_t x, int32_t y) {
    // Odd rows shift by 8 pixels and wrap modulo the tile width, just as in road, so slabs
    // continue across tile edges.
    const int32_t row = y / 16;
    const int32_t shifted = (x + (row % 2 ? 8 : 0)) % kTile;
    const int32_t slab = shifted / 16;
    // Each slab's tone (0.86 to 1.10) is hashed from its column (0 or 1) and row. Noise then
    // varies it inside the slab by 0.92 to 1.08.
    const double tone = 0.86 + 0.24 * battleUnit(uint32_t(slab), uint32_t(row), 151);
    Colour c = shade(Colour{150, 144, 132}, tone * (0.92 + 0.16 * tileNoise(x, y, 152)));
    // Each slab's first row and column are dark mortar, and the row and column next to them are
    // lightened. This gives every slab a dark top-left joint with a lit lip just inside it.
    if (y % 16 == 0 || shifted % 16 == 0)
        c = Colour{96, 90, 82};
    else if (y % 16 == 1 || shifted % 16 == 1)
        c = shade(c, 1.12);
    return opaque(c);
}

Colour woodsFloor(int32_t x, int32_t y) {
    const double n = tileNoise(x, y, 161);
    Colour c = shade(Colour{56, 86, 40}, 0.8 + 0.4 * n);
    const double leaf = noise(x, y, 162, 4, 8);
    // Coarse noise above 0.66 mixes in brown leaf litter. Separately, about 7% of pixels are
    // darkened by a hash.
    if (leaf > 0.66)
        c = mix(c, Colour{120, 88, 44}, 0.6);
    if (battleUnit(uint32_t(x), uint32_t(y), 163) > 0.93)
        c = shade(c, 0.7);
    return opaque(c);
}

Colour fen(int32_t x, int32_t y) {
    const double n = tileNoise(x, y, 171);
    Colour c = shade(Colour{92, 108, 62}, 0.82 + 0.36 * n);
    const double pool = noise(x, y, 172, 8, 4);
    if (pool > 0.62)
        c = mix(c, Colour{58, 82, 78}, std::min((pool - 0.62) * 10, 1.0));
    return opaque(c);
}

// ---- border variants ----

// Sides of a border picture: the bits of the neighbours that differ (north 1, west 2, south 4,
// east 8) and the suffix the map loader looks the picture up by.
struct BorderSide {
    int mask;
    const char* suffix;
};
// Eight masks: the four single sides (1, 2, 4, 8) and the four pairs of adjacent sides (3, 6, 9,
// 12). The opposite pairs 5 and 10, and masks with three or four sides, get no picture.
const BorderSide kBorderSides[] = {{1, "N"},  {2, "W"}, {3, "NW"}, {4, "S"},
                                   {6, "SW"}, {8, "E"}, {9, "NE"}, {12, "SE"}};

// Distance in pixels from the nearest side of the mask, wobbled by tile noise so that edges of
// neighbouring cells still meet.
double sideDistance(int32_t x, int32_t y, int mask, uint32_t seed) {
    // Starts far away, so a mask with no bits set leaves every pixel far from any side. For
    // example, with mask 3 (north and west) at pixel (2, 10), the distance is min(10.5, 2.5) = 2.5
    // before the wobble.
    double d = 1e9;
    if (mask & 1)
        d = std::min(d, y + 0.5);
    if (mask & 2)
        d = std::min(d, x + 0.5);
    if (mask & 4)
        d = std::min(d, kTile - y - 0.5);
    if (mask & 8)
        d = std::min(d, kTile - x - 0.5);
    // The wobble uses the pixel's place inside the tile and fixed seeds, so every tile with the
    // same mask gets the same ragged edge.
    return d + (noise(x, y, seed, 4, 8) - 0.5) * 4 + (noise(x, y, seed + 1, 8, 4) - 0.5) * 3;
}

// A path's edge: grass at the border, a ragged fringe, then the path.
Painter fringeTile(Material inner, int mask) {
    // The material is captured by value as a function pointer, so the painter can be called after
    // fringeTile returns.
    return [inner, mask](Bitmap& b) {
        for (int32_t y = 0; y < kTile; ++y)
            for (int32_t x = 0; x < kTile; ++x) {
                const double d = sideDistance(x, y, mask, 181);
                Colour c = inner(x, y);
                if (d < 4)
                    c = grass(x, y);
                else if (d < 7) {
                    const double tuft = battleUnit(uint32_t(x), uint32_t(y), 182);
                    c = tuft < (7 - d) / 3 ? grass(x, y) : shade(c, 0.85);
                }
                b.setPixel(x, y, pack(opaque(c)));
            }
    };
}

// A bank: grass at the border, then sand and mud, a line of foam, then the water.
Painter bankTile(int mask) {
    return [mask](Bitmap& b) {
        for (int32_t y = 0; y < kTile; ++y)
            for (int32_t x = 0; x < kTile; ++x) {
                const double d = sideDistance(x, y, mask, 191);
                Colour c = water(x, y);
                // Bands by distance: grass below 3; sand from 3 to 7, darkening by 0.05 per pixel;
                // mud from 7 to 9, fading linearly into water (half way at 8); foam from 9 to
                // 10.2; water beyond.
                if (d < 3)
                    c = grass(x, y);
                else if (d < 7)
                    c = shade(Colour{176, 152, 104}, 0.9 + 0.15 * tileNoise(x, y, 192) - (d - 3) * 0.05);
                else if (d < 9)
                    c = mix(Colour{110, 96, 70}, water(x, y), (d - 7) / 2);
                else if (d < 10.2)
                    c = mix(water(x, y), Colour{220, 236, 240}, 0.55);
                b.setPixel(x, y, pack(opaque(c)));
            }
    };
}

Painter plainTile(Material m) {
    // Copies the material pixel by pixel. The materials already return opaque colours.
    return [m](Bitmap& b) {
        for (int32_t y = 0; y < kTile; ++y)
            for (int32_t x = 0; x < kTile; ++x)
                b.setPixel(x, y, pack(m(x, y)));
    };
}

// ---- objects: feet lie 17 pixels above the picture's bottom edge (the cell centre) ----

double footY(const Bitmap& b) {
    // The feet line is 17 pixels above the bottom edge. For a picture 96 high, it is at y = 79.
    return b.height() - 17.0;
}

void groundShadow(Bitmap& b, double cx, double cy, double rx, double ry) {
    // Each object draws its shadow first and a little to the right of and below its feet, so the
    // object is painted over the shadow.
    ellipse(b, cx, cy, rx, ry, kShadow);
}

// Draws leaves in three passes so that later discs cover earlier ones: a dark layer pushed down by
// 0.12 r, the main leaf discs, and then five lit discs. The step of 2.39996 radians is the golden
// angle, which spreads the discs evenly round the centre. Adding the seed turns the pattern, so
// trees with different seeds don't match.
void canopy(Bitmap& b, double cx, double cy, double r, const Colour& leaf, uint32_t seed) {
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2.39996 + seed, d = r * 0.45 * battleUnit(uint32_t(i), 1, seed);
        disc(b, cx + d * std::cos(a), cy + d * std::sin(a) + r * 0.12, r * 0.55, shade(leaf, 0.6));
    }
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2.39996 + seed + 1, d = r * 0.4 * battleUnit(uint32_t(i), 2, seed);
        disc(b, cx + d * std::cos(a), cy + d * std::sin(a), r * 0.48, leaf);
    }
    for (int i = 0; i < 5; ++i) {
        // The angles run from 1.1 pi to 1.58 pi. Screen y grows downward, so the highlights lie on
        // the upper-left and top of the crown.
        const double a = kPi * (1.1 + 0.12 * i), d = r * (0.35 + 0.2 * battleUnit(uint32_t(i), 3, seed));
        disc(b, cx + d * std::cos(a) * 0.8, cy + d * std::sin(a) * 0.9, r * 0.22, shade(leaf, 1.25));
    }
}

void oakTree(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    groundShadow(b, cx + 4, fy + 2, 24, 9);
    const Colour bark{92, 64, 40};
    // A wide trunk, then a thin darker stroke 2 pixels to its right for the shaded side. Both
    // branches start below the canopy's centre, so the leaves cover their joints.
    line(b, cx, fy + 1, cx, fy - 40, 8, bark);
    line(b, cx + 2, fy + 1, cx + 2, fy - 40, 2.5, shade(bark, 0.7));
    line(b, cx, fy - 26, cx - 12, fy - 42, 3.5, bark);
    line(b, cx, fy - 30, cx + 13, fy - 44, 3.5, bark);
    canopy(b, cx, fy - 52, 27, Colour{62, 112, 44}, 7);
}

void pineTree(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    groundShadow(b, cx + 3, fy + 2, 17, 7);
    line(b, cx, fy + 1, cx, fy - 16, 5, Colour{84, 58, 38});
    const Colour needle{36, 84, 52};
    // Tiers are drawn from the bottom up. Each one sits 15 pixels higher and 4 pixels narrower per
    // side (half widths 21, 17, 13, 9), so each upper tier overlaps the one below. Each tier is a
    // full dark triangle with a lighter left half over it, and higher tiers get a little brighter.
    for (int i = 0; i < 4; ++i) {
        const double base = fy - 10 - i * 15, half = 21 - i * 4;
        const double tier[] = {cx - half, base, cx + half, base, cx, base - 26};
        polygon(b, tier, 3, shade(needle, 0.75 + 0.08 * i));
        const double lit[] = {cx - half, base, cx - half * 0.1, base - 2, cx, base - 26};
        polygon(b, lit, 3, shade(needle, 1.0 + 0.08 * i));
    }
}

void birchTree(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    groundShadow(b, cx + 3, fy + 2, 17, 7);
    const Colour bark{226, 222, 206};
    line(b, cx, fy + 1, cx + 1, fy - 44, 5, bark);
    // Six short dark marks, 7 pixels apart, go up the pale trunk below the crown.
    for (int i = 0; i < 6; ++i) {
        const double y = fy - 4 - i * 7;
        line(b, cx - 2, y, cx + 1.5, y - 1, 1.3, Colour{50, 46, 40});
    }
    canopy(b, cx + 1, fy - 50, 20, Colour{128, 168, 66}, 13);
}

void boulder(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    groundShadow(b, cx + 3, fy + 2, 25, 8);
    const Colour rock{128, 124, 116};
    // Ellipses from dark base to highlight, each shifted up and to the left, give a rounded shape
    // lit from the top left. The moss patch and the crack are drawn last, so they lie on top.
    ellipse(b, cx, fy - 10, 24, 18, shade(rock, 0.7));
    ellipse(b, cx - 3, fy - 13, 20, 15, rock);
    ellipse(b, cx - 8, fy - 19, 9, 6, shade(rock, 1.25));
    ellipse(b, cx + 6, fy - 24, 10, 4, Colour{96, 126, 60}); // moss
    line(b, cx + 2, fy - 14, cx + 10, fy - 2, 1.2, shade(rock, 0.55));
}

void tent(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    groundShadow(b, cx + 4, fy + 2, 28, 10);
    const Colour red{168, 44, 40}, cream{226, 212, 178};
    const double apexY = fy - 44;
    // Eight stripes round the cone, the lit ones towards the left.
    for (int i = 0; i < 8; ++i) {
        // The base points sweep the front half of an ellipse 27 by 10 around the feet, from the
        // left (a = 0) to the right (a = pi). Only the near side of the cone is drawn, as eight
        // triangles that alternate red and cream.
        const double a0 = kPi * i / 8, a1 = kPi * (i + 1) / 8;
        const double strip[] = {cx,
                                apexY,
                                cx - 27 * std::cos(a0),
                                fy + 10 * std::sin(a0) - 4,
                                cx - 27 * std::cos(a1),
                                fy + 10 * std::sin(a1) - 4};
        polygon(b, strip, 3, shade(i % 2 ? cream : red, 1.1 - 0.05 * i));
    }
    // The door triangle and the pole are drawn after the stripes so that they lie on top.
    const double door[] = {cx + 2, fy - 22, cx - 5, fy + 5, cx + 9, fy + 5};
    polygon(b, door, 3, Colour{50, 30, 24});
    line(b, cx, apexY, cx, apexY - 8, 1.4, Colour{70, 50, 30});
    const double pennant[] = {cx, apexY - 8, cx + 9, apexY - 6, cx, apexY - 4};
    polygon(b, pennant, 3, Colour{230, 190, 60});
}

void bush(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    groundShadow(b, cx + 2, fy + 1, 16, 5);
    const Colour leaf{58, 104, 46};
    // Each of the three lobes is a dark disc shifted down a pixel, then a smaller lighter disc
    // shifted up and to the left, giving rounded leaves with a shaded base. The berries come last
    // so they stay visible.
    for (const auto& [dx, dy, r] : {std::tuple{-8.0, -6.0, 8.0}, {7.0, -7.0, 8.0}, {0.0, -12.0, 9.0}}) {
        disc(b, cx + dx, fy + dy + 1, r, shade(leaf, 0.7));
        disc(b, cx + dx - 1, fy + dy - 1, r * 0.8, leaf);
    }
    for (const auto& [dx, dy] : {std::pair{-5.0, -9.0}, {4.0, -13.0}, {9.0, -6.0}})
        disc(b, cx + dx, fy + dy, 1.4, Colour{190, 40, 50});
}

void fern(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    const Colour frond{70, 130, 56};
    for (int i = 0; i < 7; ++i) {
        // Seven fronds fan from 0.15 pi to 0.85 pi. Their tips lie on an upper half-ellipse, 13
        // across by 10 high, around the feet. Each frond gets a lit side leaf from its midpoint.
        const double a = kPi * (0.15 + 0.7 * i / 6.0);
        const double ex = cx - 13 * std::cos(a), ey = fy - 10 * std::sin(a) - 1;
        line(b, cx, fy + 1, ex, ey, 1.6, shade(frond, 0.85 + 0.05 * i));
        line(b, (cx + ex) / 2, (fy + ey) / 2, ex - 2, ey - 2, 1.0, shade(frond, 1.2));
    }
}

void reeds(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    for (int i = 0; i < 7; ++i) {
        // Stems are 3.3 pixels apart. Each one's lean (within plus or minus 2.5 pixels) and height
        // (14 to 24) come from a hash of its index, so the clump looks the same every time.
        const double x = cx - 10 + i * 3.3, lean = (battleUnit(uint32_t(i), 0, 201) - 0.5) * 5;
        const double top = fy - 14 - 10 * battleUnit(uint32_t(i), 1, 201);
        line(b, x, fy + 2, x + lean, top, 1.2, Colour{132, 150, 64});
        // Only the even stems (four of seven) carry a seed head, set near the top and shifted with
        // the lean.
        if (i % 2 == 0)
            ellipse(b, x + lean * 0.9, top + 3, 1.4, 3, Colour{110, 70, 38});
    }
}

void stones(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    const Colour rock{138, 134, 124};
    for (const auto& [dx, dy, r] : {std::tuple{-7.0, -1.0, 4.5}, {5.0, 1.0, 3.5}, {0.0, -5.0, 3.0}}) {
        // Each stone gets its own flattened shadow, offset down and to the right, then its body
        // and a highlight to the upper left, before the next stone is drawn.
        ellipse(b, cx + dx + 1, fy + dy + 1.5, r, r * 0.5, kShadow);
        ellipse(b, cx + dx, fy + dy, r, r * 0.7, rock);
        disc(b, cx + dx - r * 0.3, fy + dy - r * 0.3, r * 0.35, shade(rock, 1.25));
    }
}

void stump(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    groundShadow(b, cx + 2, fy + 1, 11, 4);
    const Colour bark{96, 66, 40};
    // The rectangle forms the sides. The lower ellipse rounds the base, and the lighter upper
    // ellipse with a ring is the cut face.
    fillRect(b, int32_t(cx - 8), int32_t(fy - 8), int32_t(cx + 8), int32_t(fy), bark);
    ellipse(b, cx, fy, 8, 3, bark);
    ellipse(b, cx, fy - 8, 8, 3, Colour{196, 160, 110});
    ring(b, cx, fy - 8, 4, 0.8, Colour{150, 112, 70});
}

void flowerPatch(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    const Colour petals[] = {{240, 236, 210}, {236, 204, 70}, {200, 110, 190}, {220, 80, 70}};
    for (uint32_t i = 0; i < 26; ++i) {
        // Taking the square root of a uniform value spreads the flowers evenly over the 20 by 7
        // ellipse instead of crowding them at its centre. The four petal colours take turns by
        // index.
        const double a = 2 * kPi * battleUnit(i, 0, 211), r = std::sqrt(battleUnit(i, 1, 211));
        const double x = cx + 20 * r * std::cos(a), y = fy + 7 * r * std::sin(a);
        line(b, x, y + 2, x, y, 0.8, Colour{60, 110, 40});
        disc(b, x, y, 1.6, petals[i % 4]);
    }
}

// A block on a diamond: a floor cell's outline (half width hw, half height hh, centred on
// (cx, baseY)) raised by `height`; the left face lit, the right in shade.
struct Prism {
    // Corners: west (cx - hw, baseY), south (cx, baseY + hh), east (cx + hw, baseY) and north (cx,
    // baseY - hh), with every face lifted `height` pixels above its base edge.
    double cx, baseY, hw, hh, height;
};

void prismFaces(Bitmap& b, const Prism& p, const Colour& c) {
    const double top = p.baseY - p.height;
    // The left face runs from the west corner to the south corner, the right face from the south
    // corner to the east corner, and the lid is the diamond moved up by the height. They are drawn
    // left, right, then lid.
    const double left[] = {p.cx - p.hw, top, p.cx, top + p.hh, p.cx, p.baseY + p.hh, p.cx - p.hw, p.baseY};
    const double right[] = {p.cx, top + p.hh, p.cx + p.hw, top, p.cx + p.hw, p.baseY, p.cx, p.baseY + p.hh};
    const double lid[] = {p.cx, top - p.hh, p.cx + p.hw, top, p.cx, top + p.hh, p.cx - p.hw, top};
    polygon(b, left, 4, shade(c, 0.95));
    polygon(b, right, 4, shade(c, 0.7));
    polygon(b, lid, 4, shade(c, 1.15));
}

// Courses of stone on both faces: mortar every 8 pixels up, joints every 12 across.
void stoneCourses(Bitmap& b, const Prism& p, uint32_t seed, double moss) {
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            const uint32_t px = b.pixel(x, y);
            // Only pixels whose top byte is 255 are touched, so this must run after prismFaces has
            // filled the block. Pixels outside the block are left as they are.
            if ((px >> 24) != 255)
                continue;
            const double fx = x + 0.5, fy = y + 0.5;
            const bool leftFace = fx < p.cx;
            // u is the distance from the face's left corner. slope is how far the base edge has
            // dropped at u: it falls on the left face and rises on the right. For the wall's
            // prism, a pixel at x = 17.5 has u = 17.5 and a base edge 8.5 pixels below baseY.
            const double u = leftFace ? (fx - (p.cx - p.hw)) : (fx - p.cx);
            const double slope = leftFace ? p.hh * u / p.hw : p.hh - p.hh * u / p.hw;
            const double up = p.baseY + slope - fy; // height above the base edge
            if (up < 0 || up > p.height)
                continue; // the lid
            const int32_t course = int32_t(up / 8);
            // Odd courses shift by 6 (half a 12-pixel block) so that joints stagger. The right
            // face adds 100 so its blocks hash apart from the left face's, and the two faces don't
            // repeat each other's tones.
            const double along = u + (course % 2 ? 6 : 0) + (leftFace ? 0 : 100);
            Colour c = unpack(px);
            const int32_t block = int32_t(along / 12);
            c = shade(c, 0.9 + 0.18 * battleUnit(uint32_t(block), uint32_t(course), seed));
            if (std::fmod(up, 8.0) < 1.1 || std::fmod(along, 12.0) < 1.1)
                c = shade(c, 0.62);
            const double green = noise(x, y, seed + 5, 6);
            // Moss needs both a positive amount and noise above 1 - moss (above 0.7 for the mossy
            // wall's 0.3), and it only grows in the lower 60% of the face.
            if (moss > 0 && green > 1 - moss && up < p.height * 0.6)
                c = mix(c, Colour{74, 110, 52}, 0.6);
            b.setPixel(x, y, pack(opaque(c)));
        }
}

// Merlons at the four corners of the lid, the far ones first.
void merlons(Bitmap& b, const Prism& p, const Colour& c) {
    const double top = p.baseY - p.height, mw = p.hw * 0.22, mh = p.hh * 0.22;
    // Each merlon is 22% of the block's half sizes and 8 pixels tall. Its centre is set in from
    // the lid's corner by 1.2 times its own half size, so it stays on the lid.
    const std::pair<double, double> corners[] = {{p.cx, top - p.hh + mh * 1.2},
                                                 {p.cx - p.hw + mw * 1.2, top},
                                                 {p.cx + p.hw - mw * 1.2, top},
                                                 {p.cx, top + p.hh - mh * 1.2}};
    for (const auto& [x, y] : corners)
        prismFaces(b, Prism{x, y, mw, mh, 8}, c);
}

Painter stoneWall(bool mossy) {
    return [mossy](Bitmap& b) {
        // With a 70 by 80 picture, feet are at y = 63. The lid's top corner is at 63 - 46 - 17 =
        // 0, so the block fills the picture exactly from edge to edge and top to bottom.
        const Prism p{35, footY(b), 35, 17, 46};
        const Colour stone{150, 144, 134};
        prismFaces(b, p, stone);
        // Courses must come after the faces, since they only restyle opaque pixels, and the
        // merlons come after the courses so they keep their plain shading.
        stoneCourses(b, p, mossy ? 222 : 221, mossy ? 0.3 : 0.0);
        merlons(b, p, stone);
    };
}

void palisade(Bitmap& b) {
    const double cx = 35, fy = footY(b);
    const Colour log{122, 86, 52};
    // Stakes along the back edges first, then the front ones, so nearer stakes cover farther.
    const std::pair<double, double> corners[] = {{cx - 35, fy}, {cx, fy - 17}, {cx + 35, fy}, {cx, fy + 17}};
    const int edges[4][2] = {{0, 1}, {1, 2}, {0, 3}, {3, 2}};
    for (const auto& e : edges)
        for (int i = 0; i < 6; ++i) {
            // Six stakes per edge, at the middle of each sixth. Each stake's height (40 to 45) and
            // tone come from hashes of its edge and index.
            const double t = (i + 0.5) / 6;
            const double x = corners[e[0]].first + (corners[e[1]].first - corners[e[0]].first) * t;
            const double y = corners[e[0]].second + (corners[e[1]].second - corners[e[0]].second) * t;
            const double top = y - 40 - 5 * battleUnit(uint32_t(e[0] * 8 + i), uint32_t(e[1]), 231);
            const Colour c = shade(log, 0.85 + 0.25 * battleUnit(uint32_t(i), uint32_t(e[0]), 232));
            // Each stake is a wide dark stroke with a narrower light stroke 0.8 pixels to its
            // left, topped with a lit point.
            line(b, x, y, x, top, 5.4, shade(c, 0.7));
            line(b, x - 0.8, y, x - 0.8, top, 3.6, c);
            const double tip[] = {x - 2.7, top, x + 2.7, top, x, top - 6};
            polygon(b, tip, 3, shade(c, 1.2));
        }
    for (const auto& [x0, y0, x1, y1] :
         {std::tuple{cx - 35, fy - 18, cx, fy - 1}, {cx, fy - 1, cx + 35, fy - 18}})
        line(b, x0, y0, x1, y1, 2.2, Colour{80, 56, 34}); // the binding rail on the front
}

// The arched door of a gate on one face; `leftFace` picks the lit face.
void gateDoor(Bitmap& b, const Prism& p, bool leftFace) {
    const Colour oak{110, 70, 38}, iron{52, 50, 54};
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            // Each call paints only one face: it skips pixels on the other side of the centre
            // line. u, slope and up are worked out as in stoneCourses.
            if (leftFace != (fx < p.cx))
                continue;
            const double u = leftFace ? (fx - (p.cx - p.hw)) : (fx - p.cx);
            const double slope = leftFace ? p.hh * u / p.hw : p.hh - p.hh * u / p.hw;
            const double up = p.baseY + slope - fy;
            // du is measured from the middle of the face. The door's half width is 11, and the
            // arch of stones reaches 2 pixels further.
            const double du = u - p.hw / 2, halfDoor = 11;
            if (std::abs(du) > halfDoor + 2 || up < 0)
                continue;
            // The arch is a half circle of radius 13 on top of a 24-pixel upright. At du = 0, the
            // arch reaches up to 24 + 13 = 37.
            const double archTop = 24 + std::sqrt(std::max(0.0, (halfDoor + 2) * (halfDoor + 2) - du * du));
            if (up > archTop)
                continue;
            Colour c = Colour{70, 66, 62}; // the arch's stones
            if (std::abs(du) <= halfDoor && up < archTop - 2) {
                c = shade(oak, leftFace ? 1.0 : 0.75);
                // Adding 20 keeps the fmod argument positive, since du is never below -13. This
                // gives a plank line every 5.5 pixels across the door.
                if (std::fmod(du + 20, 5.5) < 0.9)
                    c = shade(c, 0.6);
                if (std::abs(up - 6) < 1.2 || std::abs(up - 18) < 1.2)
                    c = iron;
                if (std::abs(du - 6) < 1.3 && std::abs(up - 12) < 1.3)
                    c = Colour{200, 180, 90}; // the ring
            }
            b.setPixel(x, y, pack(opaque(c)));
        }
}

void gate(Bitmap& b) {
    // Taller than the wall at 58. With a picture 96 high, feet are at 79 and the lid's top corner
    // is at 79 - 58 - 17 = 4.
    const Prism p{35, footY(b), 35, 17, 58};
    const Colour stone{156, 148, 136};
    prismFaces(b, p, stone);
    // Courses go on before the doors, so the doors are painted over plain stone rather than being
    // coursed themselves.
    stoneCourses(b, p, 241, 0.0);
    gateDoor(b, p, true);
    gateDoor(b, p, false);
    merlons(b, p, stone);
    // A blue pennant hangs over each door.
    for (const double side : {-1.0, 1.0}) {
        // Each pennant hangs at the middle of its face, a little below the lid's side corner.
        const double x = p.cx + side * p.hw / 2, y = p.baseY - p.height + p.hh / 2 + 6;
        const double pennant[] = {x - 4, y, x + 4, y, x + 4, y + 10, x, y + 14, x - 4, y + 10};
        polygon(b, pennant, 5, side < 0 ? Colour{60, 90, 170} : Colour{44, 66, 128});
        disc(b, x, y + 6, 1.6, Colour{230, 200, 90});
    }
}

void rubble(Bitmap& b, const Colour& stone, const Colour& wood, uint32_t seed, int pieces) {
    const double cx = b.width() / 2.0, fy = footY(b);
    const double ground[] = {cx - 33, fy, cx, fy - 15, cx + 33, fy, cx, fy + 15};
    // A translucent (alpha 150) diamond with the cell's footprint, 33 by 15, darkens the ground
    // under the heap.
    polygon(b, ground, 4, Colour{60, 52, 44, 150});
    for (int i = 0; i < pieces; ++i) {
        const double a = 2 * kPi * battleUnit(uint32_t(i), 0, seed),
                     r = std::sqrt(battleUnit(uint32_t(i), 1, seed));
        // The square-root radius spreads the pieces over a 24 by 10 ellipse. Subtracting 4 * (1 -
        // r) lifts the central pieces by up to 4 pixels, so the pile rises in the middle.
        const double x = cx + 24 * r * std::cos(a), y = fy + 10 * r * std::sin(a) - 4 * (1 - r);
        const double s = 3 + 3 * battleUnit(uint32_t(i), 2, seed);
        // Every fourth piece (indices 3, 7, 11 and so on) is a beam of the wood colour instead of
        // a stone. Its half length is 8 to 14 pixels, and its vertical reach is halved so it looks
        // as if it lies flat.
        if (i % 4 == 3) {
            const double len = 8 + 6 * battleUnit(uint32_t(i), 3, seed),
                         turn = kPi * battleUnit(uint32_t(i), 4, seed);
            line(b, x - len * std::cos(turn), y - len * 0.5 * std::sin(turn), x + len * std::cos(turn),
                 y + len * 0.5 * std::sin(turn), 2.6, wood);
            continue;
        }
        ellipse(b, x, y, s, s * 0.7, shade(stone, 0.7));
        ellipse(b, x - 0.6, y - 0.8, s * 0.8, s * 0.55,
                shade(stone, 0.95 + 0.2 * battleUnit(uint32_t(i), 5, seed)));
    }
}

void gateBroken(Bitmap& b) {
    // A broken gate is a larger heap (34 pieces) than a broken barricade (14).
    rubble(b, Colour{150, 142, 130}, Colour{110, 70, 38}, 251, 34);
}

// A log with sharpened stakes crossing it both ways.
void barricade(Bitmap& b) {
    const double fy = footY(b);
    const Colour log{120, 84, 50};
    groundShadow(b, 37, fy + 2, 30, 8);
    for (int i = 0; i < 5; ++i) {
        // Five crossings run up a diagonal, 12.5 pixels right and 4 pixels up each time. Each has
        // two stakes leaning opposite ways with pale sharpened tips.
        const double x = 10 + i * 12.5, y = fy + 8 - i * 4;
        for (const double lean : {-1.0, 1.0}) {
            const double tx = x + lean * 10, ty = y - 24;
            line(b, x - lean * 5, y + 3, tx, ty, 3.2, shade(log, lean > 0 ? 0.8 : 1.05));
            disc(b, tx, ty, 1.4, Colour{200, 180, 140});
        }
    }
    // The log is drawn after the stakes, so it lies in front of them. It is a dark wide stroke
    // with a lighter narrow one a pixel higher.
    line(b, 6, fy + 4, 64, fy - 14, 5, shade(log, 0.75));
    line(b, 6, fy + 3, 64, fy - 15, 2.5, log);
}

void barricadeBroken(Bitmap& b) {
    rubble(b, Colour{120, 84, 50}, Colour{96, 64, 38}, 261, 14);
}

// A round watchtower: the stone drum, arrow slits, a crenellated top and a conical roof.
void tower(Bitmap& b) {
    const double cx = b.width() / 2.0, fy = footY(b);
    const double rx = 28, ry = 11, top = fy - 70;
    groundShadow(b, cx + 6, fy + 4, 38, 13);
    const Colour stone{152, 146, 136};
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            // dx is the pixel's place across the drum, from -1 at the left edge to 1 at the right.
            // Pixels outside that span are skipped.
            const double dx = (x + 0.5 - cx) / rx;
            if (std::abs(dx) > 1)
                continue;
            // curve is how far the front rim hangs below the feet line at this x, on an ellipse 28
            // by 11. up is the height above that rim, and only heights from 0 to 70 are stone.
            const double curve = ry * std::sqrt(1 - dx * dx);
            const double up = fy + curve - (y + 0.5);
            if (up < 0 || up > fy - top)
                continue;
            const double angle = std::asin(dx); // -pi/2 left .. pi/2 right
            const int32_t course = int32_t(up / 8);
            // Block joints are spaced by angle rather than by screen x, so blocks narrow toward
            // the sides as on a real drum. Across the front the value runs from about 31 to 94,
            // giving about six blocks of 10. Odd courses are shifted by 5.
            const double along = (angle + kPi) * 20 + (course % 2 ? 5 : 0);
            // Light falls off from the left: the shade is 1.1 at the left edge and 0.65 at the
            // right.
            Colour c = shade(stone, 1.1 - 0.45 * (dx + 1) / 2);
            c = shade(c, 0.92 + 0.14 * battleUnit(uint32_t(along / 10), uint32_t(course), 271));
            if (std::fmod(up, 8.0) < 1.1 || std::fmod(along, 10.0) < 1.0)
                c = shade(c, 0.65);
            b.setPixel(x, y, pack(opaque(c)));
        }
    // The slits are painted after the drum so they cut dark gaps into its courses.
    for (const auto& [sx, sy] : {std::pair{-10.0, 30.0}, {8.0, 48.0}, {-4.0, 58.0}})
        fillRect(b, int32_t(cx + sx), int32_t(fy - sy), int32_t(cx + sx + 3), int32_t(fy - sy + 9),
                 Colour{30, 26, 28});
    ellipse(b, cx, top, rx + 3, ry + 1, shade(stone, 0.8));
    // Seven crenels sit along the front half of the rim, at angles (i + 0.5) / 7 of pi from left
    // to right, each a little darker than the one before.
    for (int i = 0; i < 7; ++i) {
        const double a = kPi * (i + 0.5) / 7, x = cx - (rx + 1) * std::cos(a),
                     y = top + (ry + 1) * std::sin(a);
        fillRect(b, int32_t(x - 3), int32_t(y - 6), int32_t(x + 3), int32_t(y + 1),
                 shade(stone, 1.05 - 0.05 * i));
    }
    const Colour roof{132, 46, 40};
    for (int i = 0; i < 10; ++i) {
        // As for the tent, a fan of triangles from the apex to the front half of the rim. It is
        // drawn after the crenels, so the roof sits over their backs.
        const double a0 = kPi * i / 10, a1 = kPi * (i + 1) / 10;
        const double part[] = {cx,
                               top - 42,
                               cx - (rx + 2) * std::cos(a0),
                               top - 6 + (ry - 2) * std::sin(a0),
                               cx - (rx + 2) * std::cos(a1),
                               top - 6 + (ry - 2) * std::sin(a1)};
        polygon(b, part, 3, shade(roof, 1.2 - 0.06 * i));
    }
    line(b, cx, top - 42, cx, top - 56, 1.4, Colour{70, 50, 30});
    const double flag[] = {cx, top - 56, cx + 13, top - 52, cx, top - 48};
    polygon(b, flag, 3, Colour{230, 190, 60});
}

} // namespace

std::vector<Drawing> battleSprites() {
    // Order: the twelve floors, then three borders (dirt, road, water) for each of the eight
    // masks, then nineteen objects, making 55 pictures. Each entry gives a name, a width, a height
    // and a painter.
    std::vector<Drawing> s;
    const struct {
        const char* name;
        Material material;
    } floors[] = {{"bf_grass", grass},     {"bf_grass2", grass2},     {"bf_grass3", grass3},
                  {"bf_hill", hillGround}, {"bf_hill2", hillGround2}, {"bf_woods", woodsFloor},
                  {"bf_ford", ford},       {"bf_fen", fen},           {"bf_stone", flagstone},
                  {"bf_dirt", dirt},       {"bf_road", road},         {"bf_water", water}};
    for (const auto& f : floors)
        s.push_back({f.name, kTile, kTile, plainTile(f.material)});
    for (const BorderSide& side : kBorderSides) {
        // Names join a floor and a suffix, for example "bf_road" and "NW" make "bf_roadNW". Dirt
        // and road get a grass fringe, and water gets a bank.
        s.push_back({std::string("bf_dirt") + side.suffix, kTile, kTile, fringeTile(dirt, side.mask)});
        s.push_back({std::string("bf_road") + side.suffix, kTile, kTile, fringeTile(road, side.mask)});
        s.push_back({std::string("bf_water") + side.suffix, kTile, kTile, bankTile(side.mask)});
    }
    // Sizes fit each object's drawing: widths are centred by width / 2.0, and the height sets the
    // feet line at height - 17.
    s.push_back({"tree_oak", 64, 96, oakTree});
    s.push_back({"tree_pine", 48, 96, pineTree});
    s.push_back({"tree_birch", 48, 88, birchTree});
    s.push_back({"tower", 96, 128, tower});
    s.push_back({"gate", 70, 96, gate});
    s.push_back({"wall_stone", 70, 80, stoneWall(false)});
    s.push_back({"wall_stone2", 70, 80, stoneWall(true)});
    s.push_back({"palisade", 70, 72, palisade});
    s.push_back({"tent", 64, 56, tent});
    s.push_back({"boulder", 56, 48, boulder});
    s.push_back({"barricade", 70, 48, barricade});
    s.push_back({"gate_broken", 70, 40, gateBroken});
    s.push_back({"barricade_broken", 70, 28, barricadeBroken});
    s.push_back({"bush", 40, 36, bush});
    s.push_back({"reeds", 32, 40, reeds});
    s.push_back({"fern", 32, 28, fern});
    s.push_back({"stump", 32, 28, stump});
    s.push_back({"stones", 32, 26, stones});
    s.push_back({"flowers", 48, 26, flowerPatch});
    return s;
}

std::vector<Drawing> breakableWallSprites() {
    // A wall weak enough to be breached: its stones split by dark cracks.
    const auto cracked = [](Bitmap& b) {
        stoneWall(false)(b);
        const Colour crack{40, 34, 30};
        line(b, 20, 30, 26, 44, 1.6, crack);
        line(b, 26, 44, 22, 56, 1.4, crack);
        line(b, 26, 44, 33, 50, 1.2, crack);
        line(b, 48, 34, 44, 48, 1.6, crack);
        line(b, 44, 48, 50, 62, 1.4, crack);
    };
    // The rubble is only 36 high, so its feet line sits 19 pixels from the top.
    return {{"wall_cracked", 70, 80, cracked},
            {"wall_rubble", 70, 36, [](Bitmap& b) { rubble(b, Colour{150, 144, 134}, Colour{120, 110, 96}, 271, 30); }}};
}

namespace {

// A battlefield being laid out: a floor, at most one object and at most one marker per cell.
struct Draft {
    // All three grids are row-major, with width * height cells. An empty name means nothing is
    // there. Floors start filled with the given ground, and objects and markers start empty.
    int width, height;
    std::vector<std::string> floors, objects;
    std::vector<MapLayer> markers;

    Draft(int w, int h, const std::string& ground)
        : width(w), height(h), floors(size_t(w) * size_t(h), ground), objects(size_t(w) * size_t(h)),
          markers(size_t(w) * size_t(h)) {}

    // Only clearAround checks bounds. floor, object and mark index directly, so callers must pass
    // cells inside the grid.
    bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < height; }
    // Row-major: cell (c, r) is at r * width + c. On a 40-wide map, (4, 24) is index 964.
    size_t index(int c, int r) const { return size_t(r) * size_t(width) + size_t(c); }
    std::string& floor(int c, int r) { return floors[index(c, r)]; }
    std::string& object(int c, int r) { return objects[index(c, r)]; }
    void mark(int c, int r, const std::string& name, int direction, int flags) {
        // A second mark on the same cell replaces the first. The kind comes from markerKind, given
        // the direction and the flags.
        markers[index(c, r)] = MapLayer{markerKind(direction, flags), name};
    }
    // Clears the objects around a point, so that troops set out there have room.
    void clearAround(int c0, int r0, int radius) {
        // Covers a (2 * radius + 1) square, so a radius of 2 clears 5 by 5 cells. Cells off the
        // map are skipped, so this works near edges.
        for (int r = r0 - radius; r <= r0 + radius; ++r)
            for (int c = c0 - radius; c <= c0 + radius; ++c)
                if (inside(c, r))
                    object(c, r).clear();
    }

    BattleMap toMap() const {
        BattleMap map(width, height);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                // Each cell gets its layers in the order floor, object, marker, and an empty name
                // adds no layer.
                std::vector<MapLayer>& cell = map.at(c, r);
                if (!floors[index(c, r)].empty())
                    cell.push_back({kFloorLayer, floors[index(c, r)]});
                if (!objects[index(c, r)].empty())
                    cell.push_back({kObjectLayer, objects[index(c, r)]});
                if (!markers[index(c, r)].name.empty())
                    cell.push_back(markers[index(c, r)]);
            }
        return map;
    }
};

double mapNoise(int c, int r, uint32_t seed, double scale) {
    // Each map passes its own seed and scale, so the region shapes differ from map to map.
    return fractal(c, r, seed, scale, 3);
}

// Now and then a bush, a few stones or flowers on open grass; boulders on the hills.
void scatter(Draft& d, uint32_t seed) {
    for (int r = 0; r < d.height; ++r)
        for (int c = 0; c < d.width; ++c) {
            // Cells that already hold an object keep it. Scatter only fills gaps.
            if (!d.object(c, r).empty())
                continue;
            // One hash per cell picks the object. Meadow gets a bush 3% of the time, stones 1.5%
            // and flowers 2%. Hill gets a boulder 5% and stones 2%. Fen gets reeds 30% and fern
            // 8%. Any other floor gets nothing.
            const double u = battleUnit(uint32_t(c), uint32_t(r), seed);
            const std::string& f = d.floor(c, r);
            if (f == "meadow")
                d.object(c, r) = u < 0.03 ? "bush" : u < 0.045 ? "stones" : u < 0.065 ? "flowers" : "";
            else if (f == "hill")
                d.object(c, r) = u < 0.05 ? "boulder" : u < 0.07 ? "stones" : "";
            else if (f == "fen")
                d.object(c, r) = u < 0.3 ? "reeds" : u < 0.38 ? "fern" : "";
        }
}

// A winding river from the top edge to the bottom, forded where the road crosses and downstream.
BattleMap fordMap() {
    Draft d(40, 40, "meadow");
    // The river's centre winds around column 20, by about 5 columns at most.
    auto riverX = [](int r) { return 20 + 3.5 * std::sin(r / 6.5) + 1.5 * std::sin(r / 2.9); };
    // The road's top row wobbles about row 12. For example, c = 0 gives 12, and c = 8 gives 12 +
    // lround(1.499) = 13.
    auto roadRow = [](int c) { return 12 + int(std::lround(1.5 * std::sin(c / 5.0))); };
    for (int r = 0; r < d.height; ++r)
        for (int c = 0; c < d.width; ++c) {
            const double fromRiver = std::abs(c + 0.5 - riverX(r));
            if (c > 25 && mapNoise(c, r, 11, 9) > 0.55)
                d.floor(c, r) = "hill";
            if (c < 16 && fromRiver > 4 && mapNoise(c, r, 12, 7) > 0.58)
                d.floor(c, r) = "woods";
            // Water is painted last in the loop, so it wins over hill or woods. Cells within 1.6
            // of the centre give a channel about three cells wide.
            if (fromRiver < 1.6)
                d.floor(c, r) = "water";
        }
    for (int c = 0; c < d.width; ++c) {
        const int row = roadRow(c);
        // The road is two rows wide: water under it becomes ford and everything else becomes dirt.
        // The next loop turns water one row above and one row below into ford too, so the crossing
        // is four rows deep.
        for (int r = row; r <= row + 1; ++r)
            d.floor(c, r) = d.floor(c, r) == "water" ? "ford" : "dirt";
        for (int r = row - 1; r <= row + 2; ++r)
            if (d.floor(c, r) == "water")
                d.floor(c, r) = "ford";
    }
    // A second ford, four rows deep, crosses the river downstream.
    for (int r = 27; r <= 30; ++r)
        for (int c = 0; c < d.width; ++c)
            if (d.floor(c, r) == "water")
                d.floor(c, r) = "ford";
    scatter(d, 13);
    // Runs after scatter, so the road band is cleared of scattered objects. Hill cells in the band
    // keep theirs.
    for (int c = 0; c < d.width; ++c)
        for (int r = roadRow(c) - 1; r <= roadRow(c) + 2; ++r)
            if (d.floor(c, r) != "hill")
                d.object(c, r).clear();
    d.clearAround(4, 24, 2);
    // The start cell is forced to meadow and its 5 by 5 surroundings are cleared, so units have
    // room whatever the noise put there.
    d.floor(4, 24) = "meadow";
    d.mark(4, 24, "@", 6, 1);
    return d.toMap();
}

// A walled keep behind a moat on the east; a camp with barricades on the west; the road runs from
// the camp over the moat to the gate.
BattleMap castleMap() {
    Draft d(48, 40, "meadow");
    // The keep covers columns 30 to 44 and rows 8 to 31. The gate is two cells tall, on rows 19
    // and 20 of the west wall.
    const int left = 30, right = 44, top = 8, bottom = 31, gateRow = 19;
    for (int r = 0; r < d.height; ++r)
        for (int c = 0; c < d.width; ++c) {
            if (c < 22 && std::abs(r - 20) > 7 && mapNoise(c, r, 21, 6) > 0.58)
                d.floor(c, r) = "woods";
            // The moat runs two cells outside the walls: columns 28 and 46, and rows 6 and 33.
            const bool ring = (c == left - 2 || c == right + 2) && r >= top - 2 && r <= bottom + 2;
            const bool ends = (r == top - 2 || r == bottom + 2) && c >= left - 2 && c <= right + 2;
            if (ring || ends)
                d.floor(c, r) = "water";
            // The whole keep becomes court, and only its edge cells get a wall.
            if (c >= left && c <= right && r >= top && r <= bottom) {
                d.floor(c, r) = "court";
                if (c == left || c == right || r == top || r == bottom)
                    d.object(c, r) = "wall";
            }
        }
    // The road runs from the map's west edge to column 36, inside the keep. It overwrites the moat
    // and west wall in its two rows, and the next lines put the gate back in the wall.
    for (int c = 0; c <= 36; ++c)
        for (int r = gateRow; r <= gateRow + 1; ++r) {
            d.floor(c, r) = "road";
            d.object(c, r).clear();
        }
    d.object(left, gateRow) = "gate";
    d.object(left, gateRow + 1) = "gate";
    // Weak stretches beside the gate can be breached as well.
    for (const int r : {gateRow - 3, gateRow - 2, gateRow + 3, gateRow + 4})
        d.object(left, r) = "wall_weak";
    // The watchtowers block the cells behind them; the cell each stands on is marked "#".
    for (const int towerRow : {10, 24}) {
        d.object(37, towerRow) = "tower";
        d.mark(38, towerRow + 3, "#", 0, 0);
        d.mark(38, towerRow + 2, "#", 0, 0);
    }
    for (const auto& [c, r] : {std::pair{6, 8}, {10, 6}, {5, 12}, {6, 29}, {10, 33}, {5, 26}}) {
        // Each tent's 3 by 3 block is reset to meadow, clearing any woods under the camp.
        for (int rr = r - 1; rr <= r + 1; ++rr)
            for (int cc = c - 1; cc <= c + 1; ++cc)
                d.floor(cc, rr) = "meadow";
        d.object(c, r) = "tent";
    }
    // The barricade runs down column 17 from row 14 to row 25, leaving a gap on rows 18 to 21 for
    // the road.
    for (int r = 14; r <= 25; ++r)
        if (r < gateRow - 1 || r > gateRow + 2)
            d.object(17, r) = "barricade";
    scatter(d, 22);
    // After scatter, rows 18 to 21 west of the wall are cleared, so the way to the gate stays
    // open.
    for (int r = gateRow - 1; r <= gateRow + 2; ++r)
        for (int c = 0; c < left; ++c)
            if (d.object(c, r) != "barricade")
                d.object(c, r).clear();
    // Defenders are marked inside the court, behind the gate.
    d.mark(32, 15, "c_bowman", 2, 0);
    d.mark(32, 24, "c_bowman", 2, 0);
    d.mark(33, 20, "c_pikeman", 2, 0);
    d.clearAround(5, 19, 2);
    d.mark(5, 19, "@", 6, 3);
    return d.toMap();
}

// Rolling hills round a fen with a pond; a palisade rings a hilltop camp.
BattleMap fenMap() {
    Draft d(36, 36, "meadow");
    const int ringC = 12, ringR = 10;
    for (int r = 0; r < d.height; ++r)
        for (int c = 0; c < d.width; ++c) {
            // Later steps overwrite earlier ones: hills, then woods on the west edge, then the fen
            // around (26, 25) with a noisy edge, then water within 2.8 cells of that point, then
            // the camp's hill.
            if (mapNoise(c, r, 31, 8) > 0.5)
                d.floor(c, r) = "hill";
            if (c < 6 && mapNoise(c, r, 32, 5) > 0.42)
                d.floor(c, r) = "woods";
            const double fromPond = std::hypot(c - 26.0, r - 25.0);
            if (fromPond < 6.5 + 2 * mapNoise(c, r, 33, 4))
                d.floor(c, r) = "fen";
            if (fromPond < 2.8)
                d.floor(c, r) = "water";
            // Square distance from (12, 10). Everything within 4 is hill, and the ring at exactly
            // 4 becomes the palisade, except for a three-cell opening on row 14, columns 11 to 13.
            const int ring = std::max(std::abs(c - ringC), std::abs(r - ringR));
            if (ring <= 4)
                d.floor(c, r) = "hill";
            if (ring == 4 && !(r == ringR + 4 && std::abs(c - ringC) <= 1))
                d.object(c, r) = "palisade";
        }
    for (int r = ringR + 4; r < d.height; ++r) {
        // A dirt path two cells wide runs south from the opening and drifts one column east every
        // three rows. Row 14 uses columns 12 and 13, row 17 uses 13 and 14, and row 35 uses 19 and
        // 20.
        const int c = ringC + (r - ringR - 4) / 3;
        d.floor(c, r) = "dirt";
        d.floor(c + 1, r) = "dirt";
    }
    scatter(d, 34);
    for (int r = ringR + 4; r < d.height; ++r)
        for (int c = 0; c < d.width; ++c)
            if (d.floor(c, r) == "dirt")
                d.object(c, r).clear();
    // Clears the ring's 7 by 7 interior. The palisade is outside it, so it is not touched, and the
    // tents placed next are not removed.
    for (int r = ringR - 3; r <= ringR + 3; ++r)
        for (int c = ringC - 3; c <= ringC + 3; ++c)
            d.object(c, r).clear();
    d.object(ringC - 2, ringR - 2) = "tent";
    d.object(ringC + 2, ringR - 1) = "tent";
    d.object(8, 26) = "stump";
    d.object(7, 20) = "stump";
    d.mark(26, 20, "c_fenmage", 4, 0);
    d.clearAround(4, 31, 2);
    // The 5 by 5 start area is reset to meadow after clearAround has emptied its objects.
    for (int r = 29; r <= 33; ++r)
        for (int c = 2; c <= 6; ++c)
            d.floor(c, r) = "meadow";
    d.mark(4, 31, "@", 7, 1);
    return d.toMap();
}

// A small walled keep in the middle of open ground: armies set out on either side of it meet at
// its gates and weak walls, which break to let them through.
BattleMap keepMap() {
    Draft d(30, 30, "meadow");
    const int centre = 15, ring = 4;
    for (int r = centre - ring; r <= centre + ring; ++r)
        for (int c = centre - ring; c <= centre + ring; ++c) {
            d.floor(c, r) = "court";
            const int dc = std::abs(c - centre), dr = std::abs(r - centre);
            if (std::max(dc, dr) != ring)
                continue;
            // along is the offset from the middle of the side. The middle cell (0) is a gate,
            // cells 2 away are weak walls, and the rest, corners included, are plain wall. Each
            // side gets one gate and two weak stretches.
            const int along = dc == ring ? dr : dc;
            d.object(c, r) = along == 0 ? "gate" : along == 2 ? "wall_weak" : "wall";
        }
    for (int i = 0; i < d.width; ++i) {
        // A road crosses the whole map along row 15 and column 15, with the court left as court
        // where it passes through.
        d.floor(i, centre) = d.floor(i, centre) == "court" ? "court" : "road";
        d.floor(centre, i) = d.floor(centre, i) == "court" ? "court" : "road";
    }
    // Woods close the field's edges, so that the fight stays about the keep.
    for (int r = 0; r < d.height; ++r)
        for (int c = 0; c < d.width; ++c)
            if (std::min({c, r, d.width - 1 - c, d.height - 1 - r}) <= 1 && d.floor(c, r) == "meadow")
                d.object(c, r) = (c + r) % 3 == 0 ? "tree_pine" : (c + r) % 3 == 1 ? "tree_oak" : "tree_birch";
    scatter(d, 41);
    // Road lines are cleared after scatter, and gates are kept. This also empties the keep's
    // interior along its cross.
    for (int i = 0; i < d.width; ++i) {
        if (d.object(i, centre) != "gate")
            d.object(i, centre).clear();
        if (d.object(centre, i) != "gate")
            d.object(centre, i).clear();
    }
    d.object(centre - 2, centre - 2) = "tent";
    d.clearAround(4, 25, 2);
    d.mark(4, 25, "@", 7, 1);
    return d.toMap();
}

} // namespace

// Each map is built, encoded and written to its path under `out`. Any error from
// create_directories is ignored here, and writeFileAtomic's error then explains the failure.
bool writeBattleMaps(const fs::path& out) {
    const struct {
        const char* file;
        BattleMap (*make)();
    } maps[] = {{"stage/test01.map", fordMap}, {"stage/test02.map", castleMap}, {"stage/test03.map", fenMap}, {"stage/test04.map", keepMap}};
    bool ok = true;
    for (const auto& m : maps) {
        const std::vector<uint8_t> bytes = encodeBattleMap(m.make());
        const fs::path path = out / m.file;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        plat::FileError error;
        // A failed write is reported on standard error and the loop goes on, so one bad file
        // doesn't stop the others. The result is false if any write failed.
        if (!plat::writeFileAtomic(path.string(), bytes.data(), bytes.size(), &error)) {
            std::fprintf(stderr, "scenario_gen: cannot write %s: %s\n", path.string().c_str(),
                         error.message.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace art
