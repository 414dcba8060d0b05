#include "DungeonArt.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr int32_t kTile = 32;
// A cell's diamond in the quarter view: half its width and half its height.
constexpr double kCellHalfWidth = 35, kCellHalfHeight = 17;
const Colour kShadow{0, 0, 0, 80};

uint32_t barrowHash(uint32_t a, uint32_t b, uint32_t seed) {
    uint32_t h = a * 0x9E3779B1u ^ b * 0x7FEB352Du ^ (seed + 7) * 0x846CA68Bu;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

double barrowUnit(uint32_t a, uint32_t b, uint32_t seed) {
    return (barrowHash(a, b, seed) & 0xFFFFFF) / double(0x1000000);
}

Colour opaque(Colour c) {
    c.a = 255;
    return c;
}

double footY(const Bitmap& b) {
    return b.height() - 17.0;
}

// ---- the floor: packed earth over the broken slabs of an old paving ----

// Noise that repeats every tile, so the chips join without seams.
double chipNoise(double x, double y, uint32_t seed) {
    return (noise(x, y, seed, 16, 2) + 2 * noise(x, y, seed + 1, 8, 4) + noise(x, y, seed + 2, 4, 8)) / 4;
}

void barrowFloor(Bitmap& b) {
    const Colour earth{92, 80, 64}, slab{120, 114, 102}, joint{58, 50, 42}, bone{176, 168, 146};
    for (int32_t y = 0; y < kTile; ++y)
        for (int32_t x = 0; x < kTile; ++x) {
            const double n = chipNoise(x, y, 401);
            Colour c = shade(earth, 0.78 + 0.4 * n);
            // Where the earth lies thin the slabs show, every other row half a slab aside.
            const double bare = noise(x, y, 404, 8, 4);
            if (bare > 0.55) {
                const int32_t row = y / 16;
                const int32_t shifted = (x + (row % 2 ? 8 : 0)) % kTile;
                const double tone = 0.84 + 0.22 * barrowUnit(uint32_t(shifted / 16), uint32_t(row), 405);
                Colour s = shade(slab, tone * (0.9 + 0.2 * n));
                if (y % 16 == 0 || shifted % 16 == 0)
                    s = joint;
                c = mix(c, s, std::min((bare - 0.55) / 0.08, 1.0));
            }
            const double speck = barrowUnit(uint32_t(x), uint32_t(y), 406);
            if (speck > 0.975)
                c = mix(c, bone, 0.7);
            else if (speck < 0.03)
                c = shade(c, 0.7);
            b.setPixel(x, y, pack(opaque(c)));
        }
}

// ---- blocks standing on a diamond ----

// A diamond centred on (cx, baseY) with half sizes hw and hh, raised by `height`.
struct Block3 {
    double cx, baseY, hw, hh, height;
    double top() const { return baseY - height; }
};

void lidOf(Bitmap& b, const Block3& p, const Colour& c) {
    const double t = p.top();
    const double lid[] = {p.cx, t - p.hh, p.cx + p.hw, t, p.cx, t + p.hh, p.cx - p.hw, t};
    polygon(b, lid, 4, c);
}

// The two faces toward the viewer, the left lit and the right in shade.
void facesOf(Bitmap& b, const Block3& p, const Colour& c) {
    const double t = p.top();
    const double left[] = {p.cx - p.hw, t, p.cx, t + p.hh, p.cx, p.baseY + p.hh, p.cx - p.hw, p.baseY};
    const double right[] = {p.cx, t + p.hh, p.cx + p.hw, t, p.cx + p.hw, p.baseY, p.cx, p.baseY + p.hh};
    polygon(b, left, 4, shade(c, 0.95));
    polygon(b, right, 4, shade(c, 0.68));
}

// Where a pixel lies on the faces: its height above the base edge and its distance along the
// face, the right face counted on from the left one; false on the lid or off the block.
bool onFace(const Block3& p, double fx, double fy, double& up, double& along) {
    const bool leftFace = fx < p.cx;
    const double u = leftFace ? fx - (p.cx - p.hw) : fx - p.cx;
    const double slope = leftFace ? p.hh * u / p.hw : p.hh - p.hh * u / p.hw;
    up = p.baseY + slope - fy;
    along = u + (leftFace ? 0 : 100);
    return up >= 0 && up <= p.height && u >= 0 && u <= p.hw;
}

// ---- the wall: a block of the mound's rough stones under a lid of earth ----

void barrowWall(Bitmap& b) {
    const Block3 p{35, footY(b), kCellHalfWidth, kCellHalfHeight, 46};
    const Colour stone{96, 92, 88}, mortar{52, 44, 36}, lichen{150, 158, 120};
    facesOf(b, p, stone);
    lidOf(b, p, Colour{72, 60, 46});
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            const uint32_t px = b.pixel(x, y);
            if ((px >> 24) != 255)
                continue;
            const double fx = x + 0.5, fy = y + 0.5;
            double up = 0, along = 0;
            Colour c = unpack(px);
            if (!onFace(p, fx, fy, up, along)) {
                // The lid: dark earth crossed by pale roots.
                const double n = fractal(x, y, 411, 10, 3);
                c = shade(c, 0.8 + 0.4 * n);
                if (std::abs(noise(x, y, 412, 7) - 0.5) < 0.025)
                    c = mix(c, Colour{170, 150, 112}, 0.7);
                b.setPixel(x, y, pack(opaque(c)));
                continue;
            }
            // Courses of uneven height, their joints wavering; stones of uneven length.
            const double wavy = up + 3 * (noise(along, 0, 413, 9) - 0.5);
            const int32_t course = int32_t(std::floor(wavy / 9));
            const double length = 10 + 7 * barrowUnit(uint32_t(course + 8), 0, 414);
            const double shifted = along + 13 * barrowUnit(uint32_t(course + 8), 1, 414);
            const int32_t stoneIndex = int32_t(shifted / length);
            c = shade(c, 0.82 + 0.3 * barrowUnit(uint32_t(stoneIndex), uint32_t(course + 8), 415));
            c = shade(c, 0.9 + 0.2 * noise(x, y, 416, 3));
            const double inCourse = wavy - course * 9, inStone = std::fmod(shifted, length);
            if (inCourse < 1.3 || inStone < 1.4)
                c = mix(c, mortar, 0.85);
            else if (inCourse > 7.6)
                c = shade(c, 1.12);
            if (noise(x, y, 417, 4) > 0.8 && up > p.height * 0.3)
                c = mix(c, lichen, 0.45);
            // Darker toward the floor.
            c = shade(c, 0.78 + 0.22 * std::min(up / 14, 1.0));
            b.setPixel(x, y, pack(opaque(c)));
        }
}

// ---- the exit: a shaft whose ledges wind down to a violet glow ----

void barrowExit(Bitmap& b) {
    const double cx = 35, cy = footY(b);
    const Colour rim{108, 102, 94}, glow{176, 116, 250};
    const double outer[] = {cx, cy - 16.5, cx + 34, cy, cx, cy + 16.5, cx - 34, cy};
    polygon(b, outer, 4, shade(rim, 0.6));
    const double inner[] = {cx, cy - 14.5, cx + 30, cy, cx, cy + 14.5, cx - 30, cy};
    polygon(b, inner, 4, rim);
    // Ledges of the shaft, each smaller, lower and darker than the one above it.
    for (int i = 0; i < 6; ++i) {
        const double k = 1 - i * 0.14, y = cy + i * 1.4;
        const double hw = 24 * k, hh = 11.5 * k;
        const double ledge[] = {cx, y - hh, cx + hw, y, cx, y + hh, cx - hw, y};
        const Colour c = i % 2 ? Colour{46, 40, 52} : Colour{70, 64, 72};
        polygon(b, ledge, 4, shade(c, 1 - i * 0.1));
    }
    const double deep[] = {cx, cy + 8.4 - 3.5, cx + 7.4, cy + 8.4, cx, cy + 8.4 + 3.5, cx - 7.4, cy + 8.4};
    polygon(b, deep, 4, glow);
    // The light rising out of it, fainter as it climbs.
    for (int32_t y = 0; y < int32_t(cy + 10); ++y) {
        const double t = (cy + 10 - y) / (cy + 10);
        const double half = 16 * (1 - 0.5 * t);
        for (int32_t x = int32_t(cx - half - 1); x <= int32_t(cx + half + 1); ++x) {
            const double across = std::abs(x + 0.5 - cx) / half;
            if (across >= 1)
                continue;
            Colour c = glow;
            c.a = 110 * (1 - t) * (1 - across * across);
            blend(b, x, y, c);
        }
    }
    // Runes cut into the rim, and motes drifting up.
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4 + kPi / 8;
        disc(b, cx + 32 * std::cos(a), cy + 15.5 * std::sin(a), 1.3, shade(glow, 1.3));
    }
    for (uint32_t i = 0; i < 9; ++i) {
        const double x = cx + 24 * (barrowUnit(i, 0, 421) - 0.5), y = 4 + (cy - 6) * barrowUnit(i, 1, 421);
        disc(b, x, y, 0.9 + 0.8 * barrowUnit(i, 2, 421), Colour{236, 214, 255, 200});
    }
}

void groundShadowDiamond(Bitmap& b, double cx, double cy) {
    const double d[] = {cx, cy - 15, cx + 33, cy + 1, cx, cy + 17, cx - 33, cy + 1};
    polygon(b, d, 4, Colour{0, 0, 0, 60});
}

// ---- the entrance: a flight of stone steps climbing toward the back, under a shaft of daylight ----

void barrowEntrance(Bitmap& b) {
    const double cx = 35, cy = footY(b), hw = 32, hh = 15.5;
    const Colour step{128, 120, 108};
    groundShadowDiamond(b, cx, cy);
    // A point of the cell's diamond: s runs from the back corner toward the right one, t toward
    // the left one.
    const auto at = [&](double s, double t, double up) {
        return std::pair{cx + (s - t) * hw, cy - hh + (s + t) * hh - up};
    };
    constexpr int kSteps = 4;
    for (int k = kSteps - 1; k >= 0; --k) {
        const double s0 = (kSteps - 1 - k) / double(kSteps), s1 = s0 + 1.0 / kSteps, h = 5.0 * (k + 1);
        const auto [ax, ay] = at(s0, 0, h);
        const auto [bx, by] = at(s1, 0, h);
        const auto [cx1, cy1] = at(s1, 1, h);
        const auto [dx, dy] = at(s0, 1, h);
        const double tread[] = {ax, ay, bx, by, cx1, cy1, dx, dy};
        const double riser[] = {bx, by, cx1, cy1, cx1, cy1 + h, bx, by + h};
        const double side[] = {dx, dy, cx1, cy1, cx1, cy1 + h, dx, dy + h};
        const Colour c = shade(step, 0.9 + 0.04 * k);
        polygon(b, side, 4, shade(c, 0.95));
        polygon(b, riser, 4, shade(c, 0.68));
        polygon(b, tread, 4, shade(c, 1.2));
        // The worn nosing of the tread.
        line(b, bx, by, cx1, cy1, 1.0, shade(c, 1.4));
    }
    // Daylight falls on the top step from the way out above.
    const auto [tx, ty] = at(0.125, 0.5, 5.0 * kSteps);
    for (int32_t y = 0; y < int32_t(ty + 6); ++y) {
        const double t = y / (ty + 6);
        const double centre = tx + (1 - t) * 8, half = 7 + 6 * t;
        for (int32_t x = int32_t(centre - half - 1); x <= int32_t(centre + half + 1); ++x) {
            const double across = std::abs(x + 0.5 - centre) / half;
            if (across >= 1)
                continue;
            blend(b, x, y, Colour{255, 238, 180, 150 * std::sqrt(t) * (1 - across * across)});
        }
    }
}

// ---- the chest ----

constexpr double kChestHalfWidth = 15, kChestHalfHeight = 7.5, kChestBody = 10, kChestLid = 5;
const Colour kOak{124, 80, 42}, kIron{58, 56, 60}, kGold{226, 186, 64};

Block3 chestBody(const Bitmap& b) {
    return Block3{b.width() / 2.0, footY(b), kChestHalfWidth, kChestHalfHeight, kChestBody};
}

// Iron bands down the middle of both faces.
void chestBands(Bitmap& b, const Block3& p) {
    const double t = p.top();
    for (const double side : {-0.5, 0.5}) {
        const double x = p.cx + side * p.hw, bottom = p.baseY + p.hh / 2;
        line(b, x, bottom, x, t + p.hh / 2, 2.0, kIron);
    }
}

void chestShadow(Bitmap& b, const Block3& p) {
    ellipse(b, p.cx + 2, p.baseY + 2, p.hw + 3, p.hh + 2, kShadow);
}

void chestClosed(Bitmap& b) {
    const Block3 body = chestBody(b);
    chestShadow(b, body);
    facesOf(b, body, kOak);
    chestBands(b, body);
    const Block3 lid{body.cx, body.top(), body.hw, body.hh, kChestLid};
    facesOf(b, lid, shade(kOak, 0.85));
    lidOf(b, lid, shade(kOak, 1.1));
    chestBands(b, lid);
    // The seam under the lid, the lid's gilded edges, and the lock on the lit face.
    line(b, body.cx - body.hw, body.top(), body.cx, body.top() + body.hh, 1.1, kIron);
    line(b, body.cx, body.top() + body.hh, body.cx + body.hw, body.top(), 1.1, kIron);
    const double t = lid.top();
    line(b, lid.cx - lid.hw, t, lid.cx, t + lid.hh, 1.0, kGold);
    line(b, lid.cx, t + lid.hh, lid.cx + lid.hw, t, 1.0, shade(kGold, 0.8));
    const double lx = body.cx - body.hw * 0.25, ly = body.top() + body.hh * 0.75 + 1.5;
    fillRect(b, int32_t(lx - 2), int32_t(ly - 2), int32_t(lx + 2), int32_t(ly + 3), kGold);
    disc(b, lx, ly + 0.5, 0.8, kIron);
}

void chestOpened(Bitmap& b) {
    const Block3 body = chestBody(b);
    const double t = body.top();
    chestShadow(b, body);
    // The lid stands open on the back edge, its underside toward us.
    const double lid[] = {body.cx - body.hw, t,     body.cx, t - body.hh,
                          body.cx + 1.5,     t - body.hh - 8, body.cx - body.hw + 1.5, t - 8};
    polygon(b, lid, 4, shade(kOak, 0.62));
    line(b, body.cx - body.hw + 0.75, t - 4, body.cx + 0.75, t - body.hh - 4, 1.6, kIron);
    line(b, body.cx - body.hw + 1.5, t - 8, body.cx + 1.5, t - body.hh - 8, 1.0, kGold);
    facesOf(b, body, kOak);
    chestBands(b, body);
    // The rim, the empty inside with its back walls lit, and a coin left behind.
    lidOf(b, body, shade(kOak, 1.15));
    const double in[] = {body.cx, t - body.hh + 1.5, body.cx + body.hw - 3, t, body.cx, t + body.hh - 1.5,
                         body.cx - body.hw + 3, t};
    polygon(b, in, 4, Colour{40, 26, 16});
    const double backLeft[] = {body.cx - body.hw + 3, t, body.cx, t - body.hh + 1.5, body.cx, t - body.hh + 6,
                               body.cx - body.hw + 5, t + 3};
    polygon(b, backLeft, 4, shade(kOak, 0.7));
    const double backRight[] = {body.cx, t - body.hh + 1.5, body.cx + body.hw - 3, t, body.cx + body.hw - 5,
                                t + 3, body.cx, t - body.hh + 6};
    polygon(b, backRight, 4, shade(kOak, 0.5));
    ellipse(b, body.cx + 2, t + 3, 2.2, 1.2, kGold);
}

} // namespace

std::vector<Drawing> dungeonSprites() {
    return {{"dg_floor", kTile, kTile, barrowFloor},   {"dg_wall", 70, 80, barrowWall},
            {"dg_exit", 70, 64, barrowExit},           {"dg_entrance", 70, 56, barrowEntrance},
            {"dg_chest", 40, 44, chestClosed},         {"dg_chest_open", 40, 44, chestOpened}};
}

} // namespace art
