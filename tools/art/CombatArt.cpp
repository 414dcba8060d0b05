#include "CombatArt.h"

#include "Letters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979;
const Colour kInk{28, 22, 20};

// A dark edge around the opaque shape keeps small pictures readable on any ground.
void inkEdge(Bitmap& b) {
    const Bitmap shape = b;
    const auto solid = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < shape.width() && y < shape.height() && (shape.pixel(x, y) >> 24) >= 160;
    };
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            if ((shape.pixel(x, y) >> 24) >= 60)
                continue;
            if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1))
                blend(b, x, y, kInk);
        }
}

// ---- missiles ----

// An arrow along the line from (x0, y0) to the tip (x1, y1): fletching at the tail, a steel head.
void arrowAlong(Bitmap& b, double x0, double y0, double x1, double y1) {
    const double len = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    const double nx = -uy, ny = ux;
    const Colour wood{150, 100, 55}, steel{215, 220, 230}, feather{235, 235, 225};
    line(b, x0 + ux * 2, y0 + uy * 2, x1 - ux * 5, y1 - uy * 5, 1.4, wood);
    const double head[] = {x1, y1, x1 - ux * 6 + nx * 2.6, y1 - uy * 6 + ny * 2.6, x1 - ux * 5, y1 - uy * 5,
                           x1 - ux * 6 - nx * 2.6, y1 - uy * 6 - ny * 2.6};
    polygon(b, head, 4, steel);
    for (const double side : {-1.0, 1.0}) {
        const double vane[] = {x0 + ux * 1, y0 + uy * 1, x0 + ux * 6, y0 + uy * 6, x0 + ux * 4 + nx * side * 3,
                               y0 + uy * 4 + ny * side * 3, x0 + nx * side * 2.5, y0 + ny * side * 2.5};
        polygon(b, vane, 4, feather);
    }
}

// A ball of fire with flames all round, since the picture is not turned with the flight; they
// flicker frame by frame.
Painter fireballFrame(int frame) {
    return [frame](Bitmap& b) {
        const double c = b.width() / 2.0;
        for (int i = 0; i < 9; ++i) {
            const double a = i * 2 * kPi / 9 + frame * 0.35 + 0.15 * std::sin(frame * 1.7 + i);
            const double len = c * (0.5 + 0.35 * noise(i * 3.0, frame * 5.0, 17, 1));
            const double tongue[] = {c + 5 * std::cos(a - 0.5), c + 5 * std::sin(a - 0.5),
                                     c + len * std::cos(a),     c + len * std::sin(a),
                                     c + 5 * std::cos(a + 0.5), c + 5 * std::sin(a + 0.5)};
            polygon(b, tongue, 3, Colour{240, 90, 20, 200});
        }
        const double r = 7.0 + (frame % 2 ? 0.8 : 0.0);
        disc(b, c, c, r, Colour{250, 130, 30});
        disc(b, c, c - 0.5, r * 0.65, Colour{255, 210, 90});
        disc(b, c - 1, c - 2, r * 0.3, Colour{255, 250, 220});
    };
}

// ---- flashes: eight frames each ----

// The burst where a missile strikes: a white core, a ring that spreads and fades, sparks thrown out.
Painter missileFlashFrame(int frame) {
    return [frame](Bitmap& b) {
        const double c = b.width() / 2.0, t = frame / 7.0, fade = 1.0 - t * 0.85;
        ring(b, c, c, c * (0.25 + 0.65 * t), 2.5 * fade + 0.5, Colour{255, 236, 170, 230 * fade});
        disc(b, c, c, c * 0.3 * (1.0 - t), Colour{255, 255, 240, 250 * fade});
        for (int i = 0; i < 10; ++i) {
            const double a = i * 2 * kPi / 10 + 0.3 * noise(i * 2.0, 1.0, 53, 1);
            const double r0 = c * (0.2 + 0.6 * t), r1 = r0 + c * 0.18;
            line(b, c + r0 * std::cos(a), c + r0 * std::sin(a), c + r1 * std::cos(a), c + r1 * std::sin(a), 1.6,
                 Colour{255, 200, 90, 240 * fade});
        }
    };
}

// A spray of blood: drops flung out from the middle, falling and thinning as the frames go on.
Painter bloodFrame(int frame) {
    return [frame](Bitmap& b) {
        const double c = b.width() / 2.0, t = frame / 7.0, fade = 1.0 - t * 0.8;
        disc(b, c, c, c * 0.22 * (1.0 - t * 0.6), Colour{150, 10, 16, 220 * fade});
        for (int i = 0; i < 16; ++i) {
            const double a = i * 2.39996 + 0.4 * noise(i * 3.0, 2.0, 71, 1);
            const double reach = c * (0.15 + 0.7 * t) * (0.6 + 0.4 * noise(i * 5.0, 3.0, 29, 1));
            const double x = c + reach * std::cos(a), y = c + reach * std::sin(a) + c * 0.25 * t * t;
            disc(b, x, y, (3.2 - 1.8 * t) * (0.7 + 0.3 * (i % 3)), Colour{200, 20, 24, 235 * fade});
        }
    };
}

// ---- damage numbers: 8 x 16 glyphs, white so that the number's colour tints them ----

// Seven segments in a 6 x 12 box: top, upper right, lower right, bottom, lower left, upper left,
// middle.
constexpr uint8_t kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

Painter digitGlyph(int digit) {
    return [digit](Bitmap& b) {
        const double l = 1.5, r = 6.5, t = 2.0, m = 8.0, d = 14.0, w = 1.8;
        const Colour c{255, 255, 255};
        const double seg[7][4] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, d}, {l, d, r, d},
                                  {l, m, l, d}, {l, t, l, m}, {l, m, r, m}};
        for (int s = 0; s < 7; ++s)
            if (kDigitSegments[digit] >> s & 1)
                line(b, seg[s][0], seg[s][1], seg[s][2], seg[s][3], w, c);
        inkEdge(b);
    };
}

Painter signGlyph(bool plus) {
    return [plus](Bitmap& b) {
        const Colour c{255, 255, 255};
        line(b, 1.5, 8, 6.5, 8, 1.8, c);
        if (plus)
            line(b, 4, 5.5, 4, 10.5, 1.8, c);
        inkEdge(b);
    };
}

// ---- floating texts ----

constexpr double kTextSize = 8;
constexpr int32_t kTextHeight = 14;

// A caption with a small arrow after it: up for a raise, down for a fall, none for a plain text.
Drawing textSprite(const std::string& name, const char* caption, const Colour& colour, int arrow) {
    const double captionW = captionWidth(caption, kTextSize);
    const int32_t w = int32_t(std::ceil(captionW)) + 4 + (arrow ? 9 : 0);
    return {name, w, kTextHeight, [=](Bitmap& b) {
                drawCaption(b, caption, 2, 3, kTextSize, 1.7, colour);
                if (arrow) {
                    const double x = captionW + 7.5, top = 3, bottom = 3 + kTextSize;
                    const double head[] = {x, arrow > 0 ? top : bottom, x - 3.5, arrow > 0 ? top + 4 : bottom - 4,
                                           x + 3.5, arrow > 0 ? top + 4 : bottom - 4};
                    polygon(b, head, 3, colour);
                    line(b, x, top + 3, x, bottom - 3, 1.7, colour);
                }
                inkEdge(b);
            }};
}

} // namespace

Drawing floatingText(const std::string& name, const char* caption, const Colour& colour, int arrow) {
    return textSprite(name, caption, colour, arrow);
}

std::vector<Drawing> combatSprites() {
    std::vector<Drawing> s;
    // Drawn pointing up and up-left; the other six headings turn these two when drawn.
    s.push_back({"arrowN", 24, 24, [](Bitmap& b) { arrowAlong(b, 12, 22, 12, 2); }});
    s.push_back({"arrowNW", 24, 24, [](Bitmap& b) { arrowAlong(b, 19, 19, 4, 4); }});
    // A spear's thrust: a pale streak ending in a glint.
    s.push_back({"thrust", 32, 32, [](Bitmap& b) {
                     for (int i = 0; i < 3; ++i)
                         line(b, 6 + i * 3, 26 - i, 24, 8, 2.4 - i * 0.6, Colour{255, 250, 230, 90.0 + i * 60});
                     disc(b, 24, 8, 2.5, Colour{255, 255, 255});
                     line(b, 24, 3, 24, 13, 1, Colour{255, 255, 255, 200});
                     line(b, 19, 8, 29, 8, 1, Colour{255, 255, 255, 200});
                 }});
    for (int digit = 0; digit < 10; ++digit)
        s.push_back({"t_num_w" + std::to_string(digit), 8, 16, digitGlyph(digit)});
    s.push_back({"t_num_w+", 8, 16, signGlyph(true)});
    s.push_back({"t_num_w-", 8, 16, signGlyph(false)});

    const Colour raise{150, 230, 255}, fall{255, 130, 110}, cure{170, 255, 170};
    const struct {
        const char* key;
        const char* caption;
    } values[] = {{"mp", "MP"},         {"attack", "ATTACK"}, {"defense", "DEFENSE"}, {"magic", "MAGIC"},
                  {"magdef", "MAGDEF"}, {"speed", "SPEED"},   {"dext", "DEXT"},       {"move", "MOVE"},
                  {"hprec", "HP REG"},  {"mprec", "MP REG"}};
    for (const auto& v : values) {
        s.push_back(textSprite(std::string("t_") + v.key + "Up", v.caption, raise, 1));
        s.push_back(textSprite(std::string("t_") + v.key + "Down", v.caption, fall, -1));
    }
    // A raised gauge cures; the lowered ones share the ailment icons' names.
    const struct {
        const char* key;
        const char* caption;
    } ailments[] = {{"poison", "POISON"},       {"paralysis", "PARALYSIS"}, {"silence", "SILENCE"},
                    {"confusion", "CONFUSION"}, {"illusion", "ILLUSION"},   {"stone", "STONE"},
                    {"fear", "FEAR"}};
    for (const auto& a : ailments)
        s.push_back(textSprite(std::string("t_") + a.key + "Up", a.caption, cure, 1));
    s.push_back(textSprite("t_allUp", "ALL", cure, 1));
    s.push_back(textSprite("t_allDown", "ALL", fall, -1));
    s.push_back(textSprite("t_levelup", "LEVEL UP", Colour{255, 224, 96}, 0));
    s.push_back(textSprite("t_cept", "BLOCKED", Colour{235, 235, 235}, 0));
    return s;
}

std::vector<Drawing> combatBloomSprites() {
    std::vector<Drawing> s;
    for (int frame = 0; frame < 4; ++frame)
        s.push_back({"fireball" + std::to_string(frame), 32, 32, fireballFrame(frame)});
    for (int frame = 0; frame < 8; ++frame)
        s.push_back({"o_mflash" + std::to_string(frame), 64, 64, missileFlashFrame(frame)});
    for (int frame = 0; frame < 8; ++frame)
        s.push_back({"o_blood" + std::to_string(frame), 96, 96, bloodFrame(frame)});
    return s;
}

} // namespace art
