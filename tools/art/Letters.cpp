/*
 * Turns capital letters into polylines in a 4-by-6 unit box and strokes them with line(), scaled
 * so that 6 units equal the requested cap height. glyph() builds each letter from straight point
 * lists and sampled elliptical arcs, and joined() chains pieces into one unbroken stroke.
 * captionWidth() and drawCaption() advance through the text by the same glyphUnits() plus
 * kGapUnits step, so a measured width matches what is drawn.
 */
#include "Letters.h"

#include <cmath>
#include <vector>

namespace art {
namespace {

struct Point {
    double x, y;
};
using Stroke = std::vector<Point>;

// Glyphs sit in a box 4 units wide ("I" 2) and 6 high, y downwards.
Stroke arc(double cx, double cy, double rx, double ry, double fromDegrees, double toDegrees) {
    // Samples steps + 1 = 15 points with both ends included, so arcs meet the straight pieces
    // exactly. Because y grows downward, a rising angle turns clockwise on screen, and 90 degrees
    // is the bottom of the ellipse.
    Stroke s;
    const int steps = 14;
    for (int i = 0; i <= steps; ++i) {
        const double a = (fromDegrees + (toDegrees - fromDegrees) * i / steps) * 3.14159265358979 / 180;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

// Takes a by value and appends b, so the pieces stroke as one polyline; the joint is a segment
// from a's last point to b's first.
Stroke joined(Stroke a, const Stroke& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each inner vector is drawn as connected segments, and separate strokes are not linked.
// Characters without a case, including the space and lowercase letters, return no strokes but
// still advance.
std::vector<Stroke> glyph(char letter) {
    switch (letter) {
    case 'A':
        return {{{0, 6}, {2, 0}, {4, 6}}, {{0.7, 4}, {3.3, 4}}};
    case 'B':
        return {joined(joined({{0, 3}, {0, 0}, {2.5, 0}}, arc(2.5, 1.5, 1.5, 1.5, -90, 90)), {{0, 3}}),
                joined(joined({{0, 3}, {2.3, 3}}, arc(2.3, 4.5, 1.7, 1.5, -90, 90)), {{0, 6}, {0, 3}})};
    case 'C':
        // The arc spans 40 to 320 degrees, which leaves its opening on the right, where angle 0
        // points.
        return {arc(2.2, 3, 2.2, 3, 40, 320)};
    case 'D':
        return {
            joined(joined({{1.8, 0}, {0, 0}, {0, 6}, {1.8, 6}}, arc(1.8, 3, 2.2, 3, 90, -90)), {{1.8, 0}})};
    case 'E':
        return {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}};
    case 'F':
        return {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}};
    case 'G':
        // Sweeps the other way, from the upper right at -40 round the left to the lower right at
        // -320, then a bar turns inward at y 3.5.
        return {joined(arc(2.2, 3, 2.2, 3, -40, -320), {{4.3, 3.5}, {2.4, 3.5}})};
    case 'H':
        return {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}};
    case 'I':
        return {{{1, 0}, {1, 6}}, {{0, 0}, {2, 0}}, {{0, 6}, {2, 6}}};
    case 'K':
        return {{{0, 0}, {0, 6}}, {{4, 0}, {0, 3.6}}, {{1.3, 2.6}, {4, 6}}};
    case 'L':
        return {{{0, 0}, {0, 6}, {4, 6}}};
    case 'M':
        return {{{0, 6}, {0, 0}, {2, 4}, {4, 0}, {4, 6}}};
    case 'N':
        return {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}};
    case 'O':
        return {arc(2, 3, 2, 3, 0, 360)};
    case 'P':
        return {joined(joined({{0, 6}, {0, 0}, {2.5, 0}}, arc(2.5, 1.6, 1.5, 1.6, -90, 90)), {{0, 3.2}})};
    case 'R':
        return {joined(joined({{0, 6}, {0, 0}, {2.5, 0}}, arc(2.5, 1.5, 1.5, 1.5, -90, 90)), {{0, 3}}),
                {{2, 3}, {4, 6}}};
    case 'S':
        return {{{4, 0.9},
                 {3.2, 0.1},
                 {0.9, 0.1},
                 {0, 1},
                 {0, 2},
                 {0.8, 2.8},
                 {3.2, 3.2},
                 {4, 4},
                 {4, 5},
                 {3.1, 5.9},
                 {0.8, 5.9},
                 {0, 5.1}}};
    case 'T':
        return {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}};
    case 'U':
        // Going from 180 to 0 passes 90, the bottom at y = 6, which joins the two uprights.
        return {joined(joined({{0, 0}, {0, 4}}, arc(2, 4, 2, 2, 180, 0)), {{4, 0}})};
    case 'V':
        return {{{0, 0}, {2, 6}, {4, 0}}};
    case 'X':
        return {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}};
    case 'Y':
        return {{{0, 0}, {2, 3}, {4, 0}}, {{2, 3}, {2, 6}}};
    default:
        return {};
    }
}

// Every character other than 'I', drawn or not, takes 4 units.
double glyphUnits(char letter) {
    return letter == 'I' ? 2 : 4;
}

constexpr double kGapUnits = 1.6;

} // namespace

double captionWidth(std::string_view text, double size) {
    const double unit = size / 6;
    double units = 0;
    for (char letter : text)
        units += glyphUnits(letter) + kGapUnits;
    // The last letter carries no trailing gap. For example, "RUN" at size 7 is 3 × 5.6 − 1.6 =
    // 15.2 units × 7/6 ≈ 17.73 pixels. An empty text returns 0 rather than a negative width.
    return text.empty() ? 0 : (units - kGapUnits) * unit;
}

void drawCaption(Bitmap& b, std::string_view text, double x, double y, double size, double stroke,
                 const Colour& c) {
    const double unit = size / 6;
    for (char letter : text) {
        for (const Stroke& s : glyph(letter))
            for (size_t i = 1; i < s.size(); ++i)
                line(b, x + s[i - 1].x * unit, y + s[i - 1].y * unit, x + s[i].x * unit, y + s[i].y * unit,
                     stroke, c);
        // This is the same step captionWidth counts, so the last glyph's box ends at x +
        // captionWidth(text, size).
        x += (glyphUnits(letter) + kGapUnits) * unit;
    }
}

} // namespace art
