/*
 * Draws the battle windows' pictures as painter functions over the canvas helpers: life bars at
 * twenty-one fill steps plus dead and gone states, the "all troops" picture, and the 24 x 24 skill
 * symbols, tiles and corner markers. Most skill symbols are painted soft, then wrapped by symbol()
 * so an ink outline is added and every pixel is forced fully clear or fully opaque, because the
 * icon layers treat black as clear. The markers harden themselves, and each sits in its own corner
 * of the icon. The three public functions only build lists of named drawings; painting happens
 * when a Painter is called with a bitmap of the stated size.
 */
#include "BattleWindowArt.h"

#include "CombatArt.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {
namespace {

// Used for the arrow fan's degrees, the spiral, the marker rays and the star.
constexpr double kPi = 3.14159265358979;
// Not pure black: the icon layers treat black as clear.
const Colour kInk{22, 18, 16};

// ---- life bars ----

constexpr int32_t kBarWidth = 8;
// 8 x 20 leaves the case one pixel on every side, so the well is 6 x 18 (x 1..6, y 1..18).
constexpr int32_t kBarHeight = 20;
// The well inside the one-pixel case.
constexpr int32_t kWellTop = 1, kWellBottom = kBarHeight - 1, kWellLeft = 1, kWellRight = kBarWidth - 1;
// 18 rows, the unit lifeBar fills in.
constexpr int32_t kWellRows = kWellBottom - kWellTop;

// Red when nearly gone, amber at half, green when whole.
Colour healthColour(double t) {
    const Colour red{218, 44, 34}, amber{240, 180, 40}, green{70, 200, 82};
    // The fraction runs from 0 (red) to 1 (green) through amber at exactly 0.5. For example 0.25
    // is mix(red, amber, 0.5), and 0.5 takes the second branch with a weight of 0, which gives
    // amber.
    return t < 0.5 ? mix(red, amber, t * 2) : mix(amber, green, (t - 0.5) * 2);
}

// Rounded across, like a glass tube: lit on the left, darker on the right.
double columnShade(int32_t x) {
    static const double kShade[kBarWidth] = {1, 1.4, 1.18, 1.04, 0.96, 0.86, 0.68, 1};
    // x must be 0..7. Only the well columns 1..6 are asked for, and their factors 1.4 down to 0.68
    // give the left-to-right fall-off.
    return kShade[x];
}

void barCase(Bitmap& b, const Colour& well) {
    // The whole bar starts as ink, and the well then overwrites all but the outer ring of pixels,
    // which stays as the case.
    fillRect(b, 0, 0, kBarWidth, kBarHeight, kInk);
    for (int32_t y = kWellTop; y < kWellBottom; ++y)
        for (int32_t x = kWellLeft; x < kWellRight; ++x) {
            // Besides the column shade, the well darkens downward from a factor of 1.08 on its top
            // row to about 0.93 on its bottom row.
            Colour c = shade(well, columnShade(x) * (1.08 - 0.16 * (y - kWellTop) / double(kWellRows)));
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
}

// Filled from the bottom by step / 20 of the well, at least a row while any hit points are left,
// with notches at the quarters of the empty part.
Painter lifeBar(int step) {
    return [step](Bitmap& b) {
        barCase(b, Colour{52, 46, 44});
        // Rounded to the nearest row. Step 10 gives (180 + 10) / 20 = 9 rows, step 20 gives all 18
        // rows, and step 1 gives 1 row. Only step 0 gives none.
        const int32_t rows = step == 0 ? 0 : std::max(1, (step * kWellRows + 10) / 20);
        for (int q = 1; q < 4; ++q) {
            // The notches fall at y = 15, 10 and 6 (integer division of 18, 36 and 54 by 4).
            const int32_t y = kWellBottom - q * kWellRows / 4;
            // A notch is drawn only above the fill. With 9 rows, only the notch at y = 6 (13 rows
            // up) shows.
            if (kWellBottom - y > rows)
                for (int32_t x = kWellLeft; x < kWellRight; ++x)
                    b.setPixel(x, y, pack(shade(Colour{96, 88, 82}, columnShade(x))));
        }
        const Colour fill = healthColour(step / 20.0);
        for (int32_t i = 0; i < rows; ++i) {
            // The fill grows upward from y = 18, the well's last row.
            const int32_t y = kWellBottom - 1 - i;
            // The top row of a fill taller than one row is brightened, like a meniscus.
            const double top = i == rows - 1 && rows > 1 ? 1.3 : 1.0;
            for (int32_t x = kWellLeft; x < kWellRight; ++x) {
                Colour c = shade(fill, columnShade(x) * top);
                c.a = 255;
                b.setPixel(x, y, pack(c));
            }
        }
        // Still standing with almost nothing left: an ember at the bottom.
        if (step == 0)
            for (int32_t x = kWellLeft; x < kWellRight; ++x)
                b.setPixel(x, kWellBottom - 1, pack(shade(Colour{100, 28, 22}, columnShade(x))));
    };
}

// A red X across the grey well, from about (1.6, 6.6) to (6.4, 13.4) and the mirror line.
void deadBar(Bitmap& b) {
    barCase(b, Colour{74, 70, 70});
    const Colour cross{190, 60, 50};
    line(b, 1.6, 6.6, 6.4, 13.4, 1.5, cross);
    line(b, 6.4, 6.6, 1.6, 13.4, 1.5, cross);
}

// Gone from the field: a pale arrow pointing away.
void leftBar(Bitmap& b) {
    barCase(b, Colour{60, 80, 120});
    const Colour arrow{226, 236, 255};
    // A triangle with its tip at (4, 3) and base from (1, 8) to (7, 8). The shaft below it fills x
    // 3..4 and y 8..15, so the arrow points up.
    const double head[] = {4, 3, 7, 8, 1, 8};
    polygon(b, head, 3, arrow);
    fillRect(b, 3, 8, 5, 16, arrow);
}

// ---- the "all troops" picture ----

// A soldier from the waist up, his spear standing beside him; the ground hides the rest.
void soldier(Bitmap& b, double x, double headY, double scale, const Colour& coat, const Colour& helmet) {
    // The spear stands 5.6 scaled pixels right of the body and runs from y = 29 up to just above
    // the head.
    const double spearX = x + 5.6 * scale;
    line(b, spearX, 29, spearX, headY - 6 * scale, 1.3 * scale, Colour{120, 84, 50});
    const double tip[] = {spearX, headY - 10 * scale, spearX + 1.6 * scale, headY - 5.5 * scale, spearX - 1.6 * scale,
                          headY - 5.5 * scale};
    polygon(b, tip, 3, Colour{220, 226, 236});
    const double shoulders = headY + 4.2 * scale;
    // The body is an ellipse centred on y = 31, near the bottom edge, whose vertical radius
    // reaches the shoulders. The ink copy is one pixel larger all round, so it shows as an
    // outline, and the grass in allTroopsPicture hides the lower half.
    ellipse(b, x, 31, 7.6 * scale, 31 - shoulders + 0.8, kInk);
    ellipse(b, x, 31, 6.6 * scale, 31 - shoulders - 0.2, coat);
    ellipse(b, x - 2 * scale, shoulders + 3 * scale, 2.4 * scale, 1.6 * scale, shade(coat, 1.3));
    // The head is also ink under a smaller disc, which leaves a one-pixel outline. The helmet
    // highlight, the face below it and the brim line are then drawn on top.
    disc(b, x, headY, 4.6 * scale, kInk);
    disc(b, x, headY, 3.6 * scale, helmet);
    ellipse(b, x - 1.2 * scale, headY - 1.6 * scale, 1.4 * scale, 1.0 * scale, shade(helmet, 1.35));
    ellipse(b, x, headY + 2 * scale, 2.8 * scale, 2.0 * scale, Colour{230, 190, 152});
    line(b, x - 4 * scale, headY + 0.4 * scale, x + 4 * scale, headY + 0.4 * scale, 1.1 * scale, shade(helmet, 0.6));
}

// ---- skill icons ----

// Icon layers are copied with black as the clear colour, so soft edges are made hard: a pixel is
// either clear or fully drawn.
void harden(Bitmap& b) {
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            Colour c = unpack(b.pixel(x, y));
            // An alpha under 100 becomes 0, clear black. Anything else keeps its colour at full
            // alpha, so no half-drawn pixel remains to be mistaken for colour.
            if (c.a < 100) {
                b.setPixel(x, y, 0);
                continue;
            }
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
}

// A dark edge around the drawn shape, then the edges made hard.
void outlineAndHarden(Bitmap& b) {
    // The test reads a copy taken before any ink is added, so new outline pixels never count as
    // solid and the outline stays exactly one pixel wide.
    const Bitmap shape = b;
    const auto solid = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < shape.width() && y < shape.height() && (shape.pixel(x, y) >> 24) >= 120;
    };
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            if ((shape.pixel(x, y) >> 24) >= 120)
                continue;
            // Only the four direct neighbours count, so a pixel touching the shape at a corner
            // only stays clear. Any pixel below alpha 120 that touches a solid pixel is
            // overwritten with ink.
            if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1))
                b.setPixel(x, y, pack(kInk));
        }
    harden(b);
}

// Runs the given soft painter and then outlines and hardens its result. The icon list wraps the
// skill symbols this way.
Painter symbol(void (*paint)(Bitmap&)) {
    return [paint](Bitmap& b) {
        paint(b);
        outlineAndHarden(b);
    };
}

// A bevelled square in the colour of a kind of skill: the ground most symbols are laid on.
Painter tile(const Colour& base) {
    return [base](Bitmap& b) {
        // Only the width is read, so the tile assumes a square bitmap.
        const int32_t s = b.width();
        for (int32_t y = 0; y < s; ++y)
            for (int32_t x = 0; x < s; ++x) {
                const double n = fractal(x, y, 131, 6, 2);
                // Brightness falls from 1.25 on the top row to 0.7 on the bottom, with two-octave
                // noise adding up to ±0.09.
                Colour c = shade(base, 1.25 - 0.55 * y / double(s - 1) + (n - 0.5) * 0.18);
                // The distance to the nearest border. Ring 0 is a dark frame. In ring 1, the top
                // and left sides are lit and the bottom and right sides darkened, which gives the
                // bevel. Ring 1's two off corners take the lit side, because x or y is 1 there.
                const int32_t edge = std::min({x, y, s - 1 - x, s - 1 - y});
                if (edge == 0)
                    c = shade(base, 0.32);
                else if (edge == 1)
                    c = shade(c, x == 1 || y == 1 ? 1.35 : 0.7);
                c.a = 255;
                b.setPixel(x, y, pack(c));
            }
    };
}

const Colour kSteel{214, 220, 232}, kWood{156, 104, 58}, kGold{240, 200, 90};

void spearHead(Bitmap& b, double tipX, double tipY, double dx, double dy, double length, double width) {
    // (dx, dy) must be a unit vector pointing toward the tip, and (nx, ny) is at right angles to
    // it.
    const double nx = -dy, ny = dx;
    const double bx = tipX - dx * length, by = tipY - dy * length;
    // A four-point head: the tip, one base corner, a notch 0.8 of the length back on the axis, and
    // the other base corner. The notch lies forward of the base, so the back edge is swept.
    const double head[] = {tipX,
                           tipY,
                           bx + nx * width,
                           by + ny * width,
                           tipX - dx * length * 0.8,
                           tipY - dy * length * 0.8,
                           bx - nx * width,
                           by - ny * width};
    polygon(b, head, 4, kSteel);
}

void spearSymbol(Bitmap& b) {
    line(b, 3.5, 20.5, 16, 8, 2.2, kWood);
    // The head points up and right. Its base lands at about (15.7, 8.3), where the shaft ends.
    spearHead(b, 21, 3, std::sqrt(0.5), -std::sqrt(0.5), 7.5, 2.6);
    // A short gold collar across the joint of shaft and head.
    line(b, 14.6, 7.2, 17.4, 10, 1.6, kGold);
}

void chargeSymbol(Bitmap& b) {
    line(b, 7, 12, 15, 12, 2.2, kWood);
    spearHead(b, 22, 12, 1, 0, 7.5, 3);
    // Speed lines behind the spear. The middle one at y = 12 runs only from 1 to 5 so it stops
    // short of the shaft, which starts at x = 7. The outer two run from 2 to 11.
    for (const auto& [y, from] : {std::pair{6.5, 2.0}, {12.0, 1.0}, {17.5, 2.0}})
        line(b, from, y, from + (y == 12.0 ? 4.0 : 9.0), y, 1.4, Colour{255, 236, 200});
}

void arrowFrom(Bitmap& b, double x0, double y0, double x1, double y1) {
    // The two points must differ, or the unit vector divides by zero.
    const double len = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    const double nx = -uy, ny = ux;
    // The shaft is drawn 2 pixels in from the tail and stops 4 pixels short of the tip, where the
    // head takes over.
    line(b, x0 + ux * 2, y0 + uy * 2, x1 - ux * 4, y1 - uy * 4, 1.6, kWood);
    const double head[] = {x1, y1, x1 - ux * 6 + nx * 3, y1 - uy * 6 + ny * 3, x1 - ux * 4.5, y1 - uy * 4.5,
                           x1 - ux * 6 - nx * 3, y1 - uy * 6 - ny * 3};
    polygon(b, head, 4, kSteel);
    for (const double side : {-1.0, 1.0}) {
        // One red vane on each side of the tail, mirrored by the side sign.
        const double vane[] = {x0 + ux * 1, y0 + uy * 1, x0 + ux * 6, y0 + uy * 6, x0 + ux * 4 + nx * side * 3,
                               y0 + uy * 4 + ny * side * 3, x0 + nx * side * 2.6, y0 + ny * side * 2.6};
        polygon(b, vane, 4, Colour{236, 82, 64});
    }
}

void arrowSymbol(Bitmap& b) {
    arrowFrom(b, 3.5, 20.5, 21, 3);
}

void arrowsSymbol(Bitmap& b) {
    // Angles are in screen space with y down, so all three arrows rise from (4, 20). At -45° the
    // tip is at about (17.1, 6.9). The -45° arrow is listed last so it is drawn over the other
    // two.
    for (const double degrees : {-72.0, -18.0, -45.0}) {
        const double a = degrees * kPi / 180;
        arrowFrom(b, 4, 20, 4 + 18.5 * std::cos(a), 20 + 18.5 * std::sin(a));
    }
}

void flameSymbol(Bitmap& b) {
    const double outer[] = {12, 2, 15, 7, 19, 10, 19.5, 15, 17, 20, 12, 22, 7, 20, 4.5, 15, 5.5, 10, 8, 12, 9, 7};
    polygon(b, outer, 11, Colour{236, 92, 28});
    const double inner[] = {12, 8, 15.5, 13, 16, 17, 12, 20.5, 8, 17, 8.5, 13.5, 10.5, 14.5};
    polygon(b, inner, 7, Colour{255, 196, 64});
    ellipse(b, 12, 17.5, 2.4, 2.6, Colour{255, 244, 200});
}

// Laid faintly under the flame.
void glowLayer(Bitmap& b) {
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // Distance from (12, 14) as a fraction of 11 pixels. The colour goes from orange at
            // the centre to dark red at the edge, and pixels outside the circle are left
            // untouched.
            const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 14) / 11;
            if (d < 1)
                b.setPixel(x, y, pack(mix(Colour{255, 170, 60}, Colour{160, 40, 10}, d)));
        }
}

void mendSymbol(Bitmap& b) {
    const Colour green{110, 226, 118};
    // Two overlapping bars make the cross, and two narrower pale bars then lay a highlight down
    // its middle.
    fillRect(b, 9, 3, 15, 21, green);
    fillRect(b, 3, 9, 21, 15, green);
    fillRect(b, 11, 5, 13, 19, Colour{210, 255, 210});
    fillRect(b, 5, 11, 19, 13, Colour{210, 255, 210});
}

void salveSymbol(Bitmap& b) {
    disc(b, 12, 13, 8.5, Colour{120, 220, 150});
    disc(b, 12, 13, 6.5, Colour{196, 255, 206});
    fillRect(b, 11, 8, 13, 18, Colour{60, 160, 80});
    fillRect(b, 7, 12, 17, 14, Colour{60, 160, 80});
    // Three small sparkles near the corners.
    for (const auto& [x, y] : {std::pair{4.0, 4.0}, {20.0, 3.0}, {21.0, 20.0}})
        disc(b, x, y, 1.4, Colour{240, 255, 230});
}

void guardSymbol(Bitmap& b) {
    const double rim[] = {3.5, 3, 20.5, 3, 20.5, 12, 12, 21.5, 3.5, 12};
    // The gold shield outline is filled first, then a smaller blue field is set inside it, then a
    // white cross.
    polygon(b, rim, 5, kGold);
    const double field[] = {5.5, 5, 18.5, 5, 18.5, 11.5, 12, 19, 5.5, 11.5};
    polygon(b, field, 5, Colour{64, 96, 176});
    fillRect(b, 11, 5, 13, 18, Colour{232, 232, 240});
    fillRect(b, 6, 9, 18, 11, Colour{232, 232, 240});
}

// A war horn sounding: a curved body widening to its bell, with the sound going out.
void warcrySymbol(Bitmap& b) {
    const double x0 = 4, y0 = 21, x1 = 6, y1 = 9, x2 = 15, y2 = 8;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0, u = 1 - t;
        // A quadratic Bézier from (4, 21) through the control point (6, 9) to (15, 8). Its 41
        // discs grow in radius from 1.1 to 3.0 and brighten toward the bell end.
        const double x = u * u * x0 + 2 * u * t * x1 + t * t * x2, y = u * u * y0 + 2 * u * t * y1 + t * t * y2;
        const double r = 1.1 + 1.9 * t * t;
        disc(b, x, y, r, shade(kGold, 0.85 + 0.3 * t));
    }
    // The bell's rim at the curve's end, with a dark opening set slightly right inside it.
    ellipse(b, 15.4, 8, 1.8, 4.8, shade(kGold, 1.15));
    ellipse(b, 15.9, 8, 1.1, 3.4, Colour{96, 52, 26});
    for (const double t : {0.3, 0.62}) {
        const double u = 1 - t;
        const double x = u * u * x0 + 2 * u * t * x1 + t * t * x2, y = u * u * y0 + 2 * u * t * y1 + t * t * y2;
        // The same curve formula again at t = 0.3 and 0.62. Each band disc is 0.2 wider than the
        // body there, so the band wraps round the horn.
        disc(b, x, y, 1.3 + 1.9 * t * t, Colour{130, 76, 36});
    }
    const Colour sound{255, 244, 214};
    line(b, 19.8, 5, 19.8, 11, 1.2, sound);
    line(b, 22.6, 3, 22.6, 13, 1.2, sound);
}

void shoutSymbol(Bitmap& b) {
    const Colour c{255, 232, 150};
    // An exclamation mark: a bar tapering from 4 pixels wide at the top to 2 at y = 15, with a dot
    // under it.
    const double bar[] = {10, 3, 14, 3, 13, 15, 11, 15};
    polygon(b, bar, 4, c);
    disc(b, 12, 19, 2.2, c);
    for (const double side : {-1.0, 1.0})
        for (const double r : {6.0, 9.5})
            for (int i = -4; i <= 4; ++i) {
                const double a = i * 0.14;
                // Two arcs on each side of the point (12, 10), at radii 6 and 9.5. Each is made of
                // nine dots spanning ±0.56 radians, and the side sign mirrors them.
                disc(b, 12 + side * r * std::cos(a), 10 + r * std::sin(a), 0.75, c);
            }
}

void drillSymbol(Bitmap& b) {
    line(b, 6, 21.5, 6, 2.5, 1.8, kWood);
    disc(b, 6, 2.5, 1.5, kGold);
    // A pennant with a swallowtail: the inner point at (16.5, 9) cuts the notch between the two
    // tips at x = 20.5.
    const double flag[] = {7, 4, 20.5, 5.5, 16.5, 9, 20.5, 12.5, 7, 13};
    polygon(b, flag, 5, Colour{208, 60, 50});
    line(b, 8, 8.5, 14, 8.5, 1.2, kGold);
    for (const double x : {11.0, 15.5, 20.0})
        line(b, x, 21, x, 17, 1.4, Colour{232, 232, 240});
}

// A raised fist over two rising chevrons: the troop's blows grow stronger.
void rallySymbol(Bitmap& b) {
    const Colour red{214, 64, 48};
    for (const double y : {15.0, 20.0}) {
        // A chevron 2.5 pixels thick with its point up at (12, y - 4). The second chevron sits 5
        // pixels lower.
        const double chevron[] = {3, y + 2.5, 12, y - 4, 21, y + 2.5, 21, y + 5, 12, y - 1.5, 3, y + 5};
        polygon(b, chevron, 6, red);
    }
    // The fist is a gold block. Three dark strokes mark the fingers, and a darker strip below it
    // forms the wrist.
    fillRect(b, 9, 3, 15, 10, kGold);
    for (const double x : {9.5, 11.5, 13.5})
        line(b, x, 3.5, x, 6, 0.8, shade(kGold, 0.6));
    fillRect(b, 10, 10, 14, 13, shade(kGold, 0.8));
}

void spiritSymbol(Bitmap& b) {
    for (int i = 0; i < 26; ++i) {
        // A spiral of 26 dots turning 1.3 times. The radius grows from 2 to 9.5 while the dot size
        // shrinks from 1.5 to 0.9.
        const double t = i / 25.0, a = t * 2.6 * kPi, r = 2 + 7.5 * t;
        disc(b, 12 + r * std::cos(a), 11 + r * std::sin(a), 0.9 + 0.6 * (1 - t), Colour{150, 220, 255});
    }
    disc(b, 12, 11, 3.4, Colour{236, 250, 255});
    disc(b, 20, 19.5, 1.2, Colour{200, 240, 255});
    disc(b, 4, 19, 1.0, Colour{200, 240, 255});
}

void touchSymbol(Bitmap& b) {
    // A four-pointed star: the tips reach 2 and 22 on each axis, and the inner corners sit at 10
    // and 14.
    const double star[] = {12, 2, 14, 10, 22, 12, 14, 14, 12, 22, 10, 14, 2, 12, 10, 10};
    polygon(b, star, 8, Colour{176, 232, 255});
    disc(b, 12, 12, 2.4, Colour{255, 255, 255});
}

// ---- markers (drawn on top; black lets the icon show) ----

void leaderMarker(Bitmap& b) {
    // A crown in the top-left corner, with three peaks over a darker band.
    const double crown[] = {1, 8, 1, 2, 3.6, 4.8, 5.5, 1, 7.4, 4.8, 10, 2, 10, 8};
    polygon(b, crown, 7, kGold);
    fillRect(b, 1, 7, 10, 9, shade(kGold, 0.75));
    outlineAndHarden(b);
}

void addedMarker(Bitmap& b) {
    // A green disc with a white plus in the top-right corner.
    disc(b, 19, 5, 4.2, Colour{56, 168, 72});
    fillRect(b, 18, 2, 20, 8, Colour{240, 255, 240});
    fillRect(b, 16, 4, 22, 6, Colour{240, 255, 240});
    outlineAndHarden(b);
}

void allMarker(Bitmap& b) {
    const Colour c{200, 240, 255};
    // A ring with eight short rays around it in the bottom-right corner.
    ring(b, 19, 19, 2.6, 1.3, c);
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        line(b, 19 + 3.8 * std::cos(a), 19 + 3.8 * std::sin(a), 19 + 5 * std::cos(a), 19 + 5 * std::sin(a), 1.1, c);
    }
    outlineAndHarden(b);
}

void specialMarker(Bitmap& b) {
    double star[20];
    for (int i = 0; i < 10; ++i) {
        // A five-pointed star pointing up in the bottom-left corner. Its vertices alternate
        // between radius 4.8 and 2.1, starting at -π/2.
        const double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 2.1 : 4.8;
        star[2 * i] = 5.5 + r * std::cos(a);
        star[2 * i + 1] = 18.5 + r * std::sin(a);
    }
    polygon(b, star, 10, Colour{255, 196, 60});
    outlineAndHarden(b);
}

// The marsh skill set's ground: still water under reeds.
void marshBack(Bitmap& b) {
    tile(Colour{62, 96, 70})(b);
    for (int32_t y = 2; y < 22; ++y)
        for (int32_t x = 2; x < 22; ++x) {
            // The y coordinate is multiplied by 2.5 before sampling, so the noise changes faster
            // downward than across. The bright patches come out as horizontal streaks within the
            // 2..21 inset.
            const double n = fractal(x, y * 2.5, 177, 5, 2);
            if (n > 0.62)
                b.setPixel(x, y, pack(shade(Colour{96, 140, 120}, 0.9 + (n - 0.62))));
        }
    for (const double x : {4.0, 6.0, 19.0})
        line(b, x, 21, x + 0.8, 14, 1, Colour{120, 150, 70});
}

} // namespace

std::vector<Drawing> battleWindowSprites() {
    std::vector<Drawing> s;
    // Twenty-one bars, so "t_hp" + n is filled for n steps of 20.
    for (int step = 0; step <= 20; ++step)
        s.push_back({"t_hp" + std::to_string(step), kBarWidth, kBarHeight, lifeBar(step)});
    s.push_back({"t_hpD", kBarWidth, kBarHeight, deadBar});
    s.push_back({"t_hpL", kBarWidth, kBarHeight, leftBar});
    // Floated over a unit by the troop command window.
    s.push_back(floatingText("t_sphas", "READY", Colour{255, 214, 90}, 0));
    s.push_back(floatingText("t_defskill", "STANDARD", Colour{200, 226, 255}, 0));
    s.push_back(floatingText("t_stopskill", "NO ATTACK", Colour{255, 140, 110}, 0));
    s.push_back(floatingText("t_chgskill", "SKILL SET", Colour{170, 255, 170}, 0));
    s.push_back(floatingText("t_disskill", "SKILL BLOCK", Colour{255, 120, 230}, 0));
    return s;
}

Bitmap allTroopsPicture() {
    Bitmap b(32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // The sky goes from blue at the top to deep navy at the bottom. It then darkens by up
            // to 25% with distance from (15.5, 12), reaching the full amount 22 pixels away.
            Colour c = mix(Colour{58, 84, 150}, Colour{16, 24, 58}, y / 31.0);
            c = shade(c, 1 - 0.25 * std::hypot(x - 15.5, y - 12) / 22);
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    // Two soldiers behind the one in front, standing in the grass.
    const Colour silver{156, 170, 200}, gold{236, 194, 90};
    // The back pair is drawn before the larger red-coated front soldier, so he overlaps them.
    soldier(b, 8, 11, 0.85, Colour{70, 96, 156}, silver);
    soldier(b, 24, 11, 0.85, Colour{70, 96, 156}, silver);
    soldier(b, 16, 15.5, 1.05, Colour{186, 56, 44}, gold);
    // The grass covers rows 28..31 across the full width and is drawn last, over the bodies and
    // spear feet.
    for (int32_t y = 28; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            b.setPixel(x, y, pack(shade(Colour{58, 96, 50}, 1.1 - 0.08 * (y - 28) + 0.2 * (noise(x, y, 7, 2) - 0.5))));
    return b;
}

std::vector<Drawing> skillIcons() {
    // The flame and its glow are separate files. The glow is not wrapped by symbol, so it keeps
    // its soft alpha.
    return {
        {"s_spear.png", 24, 24, symbol(spearSymbol)},
        {"s_charge.png", 24, 24, symbol(chargeSymbol)},
        {"s_arrow.png", 24, 24, symbol(arrowSymbol)},
        {"s_arrows.png", 24, 24, symbol(arrowsSymbol)},
        {"i_fire.png", 24, 24, symbol(flameSymbol)},
        {"i_glow.png", 24, 24, glowLayer},
        {"s_mend.png", 24, 24, symbol(mendSymbol)},
        {"s_salve.png", 24, 24, symbol(salveSymbol)},
        {"s_guard.png", 24, 24, symbol(guardSymbol)},
        {"s_warcry.png", 24, 24, symbol(warcrySymbol)},
        {"s_shout.png", 24, 24, symbol(shoutSymbol)},
        {"s_drill.png", 24, 24, symbol(drillSymbol)},
        {"s_rally.png", 24, 24, symbol(rallySymbol)},
        {"s_spirit.png", 24, 24, symbol(spiritSymbol)},
        {"s_touch.png", 24, 24, symbol(touchSymbol)},
        {"tile_red.png", 24, 24, tile(Colour{150, 50, 40})},
        {"tile_blue.png", 24, 24, tile(Colour{46, 82, 150})},
        {"tile_green.png", 24, 24, tile(Colour{46, 124, 66})},
        {"tile_gold.png", 24, 24, tile(Colour{150, 112, 36})},
        {"tile_violet.png", 24, 24, tile(Colour{96, 58, 146})},
        {"b_marsh.png", 24, 24, marshBack},
        {"_leader.png", 24, 24, leaderMarker},
        {"_add.png", 24, 24, addedMarker},
        {"_all.png", 24, 24, allMarker},
        {"@special.png", 24, 24, specialMarker},
    };
}

} // namespace art
