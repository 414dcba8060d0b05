/*
 * Builds the weapon and skill-effect sprites as Drawing entries whose Painter lambdas draw onto a
 * bitmap of the entry's size. Weapons are laid out with Diagonal along the picture's main diagonal
 * and dimmed by 0.7 for the back view. Each weapon then gets a dark edge from rim(), which runs
 * last because it reads the finished shape. The bloom pictures are frame sequences: each factory
 * captures its frame number and derives the rotation, pulse or spread from it.
 */
#include "SkillArt.h"

#include <cmath>
#include <string>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979;
const Colour kInk{28, 22, 20};
const Colour kSteel{214, 220, 232};
const Colour kWood{138, 90, 48};

// A dark rim keeps a thin weapon visible over any unit colour.
void rim(Bitmap& b) {
    // Neighbours are read from a copy taken before any inking, so pixels darkened in this pass
    // never count as solid and the edge stays one pixel wide. A pixel is inked only if its alpha
    // is under 60 and a 4-neighbour has alpha 160 or more. Neighbours off the picture count as
    // clear.
    const Bitmap shape = b;
    const auto solid = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < shape.width() && y < shape.height() && (shape.pixel(x, y) >> 24) >= 160;
    };
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            if ((shape.pixel(x, y) >> 24) < 60 &&
                (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
                blend(b, x, y, Colour{kInk.r, kInk.g, kInk.b, 200});
}

// Points along the diagonal from the lower right (t = 0) to the upper left (t = 1).
struct Diagonal {
    double size;
    // Both coordinates use one formula, so every point lies on the main diagonal. For a 40-pixel
    // picture, t = 0 gives (35.2, 35.2) and t = 1 gives (4, 4).
    double x(double t) const { return size * (0.88 - 0.78 * t); }
    double y(double t) const { return size * (0.88 - 0.78 * t); }
};

// The back view is the same shape, darker: the blade is seen past the unit's shoulder.
Painter sword(bool back) {
    return [back](Bitmap& b) {
        const Diagonal d{double(b.width())};
        // Every colour passes through shade by k, so the back view is the same drawing at 70
        // percent.
        const double k = back ? 0.7 : 1.0;
        line(b, d.x(0.0), d.y(0.0), d.x(0.2), d.y(0.2), 3.0, shade(Colour{90, 60, 40}, k));
        // Offsets of (−5, +5) and (+5, −5) run perpendicular to the diagonal, so the guard crosses
        // the grip near where the blade begins.
        line(b, d.x(0.18) - 5, d.y(0.18) + 5, d.x(0.18) + 5, d.y(0.18) - 5, 2.6, shade(Colour{200, 170, 70}, k));
        line(b, d.x(0.2), d.y(0.2), d.x(0.97), d.y(0.97), 3.2, shade(kSteel, k));
        // A thin highlight sits 0.8 pixel toward the lower left of the blade's centre line.
        line(b, d.x(0.22) - 0.8, d.y(0.22) + 0.8, d.x(0.95) - 0.8, d.y(0.95) + 0.8, 1.0,
             shade(Colour{255, 255, 255}, k));
        rim(b);
    };
}

Painter spear(bool back) {
    return [back](Bitmap& b) {
        const Diagonal d{double(b.width())};
        const double k = back ? 0.7 : 1.0;
        line(b, d.x(0.0), d.y(0.0), d.x(0.82), d.y(0.82), 2.4, shade(kWood, k));
        const double tx = d.x(1.0), ty = d.y(1.0), bx = d.x(0.8), by = d.y(0.8);
        // The head has four points: the tip at t = 1, two barbs pushed out from the t = 0.8 base,
        // and a point at t = 0.84 between them, which notches the head's back edge.
        const double head[] = {tx, ty, bx - 3.5, by + 1.5, d.x(0.84), d.y(0.84), bx + 1.5, by - 3.5};
        polygon(b, head, 4, shade(kSteel, k));
        disc(b, d.x(0.8), d.y(0.8), 2.0, shade(Colour{180, 40, 40}, k));
        rim(b);
    };
}

// A bow across the diagonal, its string on the side away from the arrow's flight.
Painter bow(bool back) {
    return [back](Bitmap& b) {
        // The arc's centre is shifted 6 pixels right and down. Using minus sine makes y point
        // upward, so 135 degrees is the upper left. For a 40-pixel picture the centre is (26, 26),
        // r = 16.8, and the arc spans 75 to 195 degrees in 24 segments.
        const double c = b.width() / 2.0, r = b.width() * 0.42;
        const double k = back ? 0.7 : 1.0;
        const double from = 135 - 60, to = 135 + 60;
        for (int i = 0; i < 24; ++i) {
            const double a0 = (from + (to - from) * i / 24) * kPi / 180, a1 = (from + (to - from) * (i + 1) / 24) * kPi / 180;
            line(b, c + 6 + r * std::cos(a0), c + 6 - r * std::sin(a0), c + 6 + r * std::cos(a1),
                 c + 6 - r * std::sin(a1), 2.6, shade(kWood, k));
        }
        const double s0 = from * kPi / 180, s1 = to * kPi / 180;
        // The string is the straight chord between the arc's two ends, so it lies on the centre's
        // side of the wood.
        line(b, c + 6 + r * std::cos(s0), c + 6 - r * std::sin(s0), c + 6 + r * std::cos(s1), c + 6 - r * std::sin(s1),
             0.8, shade(Colour{240, 236, 220}, k));
        disc(b, c - 1.5, c - 1.5, 2.4, shade(Colour{90, 60, 40}, k));
        rim(b);
    };
}

Painter gun(bool back) {
    return [back](Bitmap& b) {
        const Diagonal d{double(b.width())};
        const double k = back ? 0.7 : 1.0;
        line(b, d.x(0.0), d.y(0.0), d.x(0.3), d.y(0.3), 5.0, shade(kWood, k));
        line(b, d.x(0.25), d.y(0.25), d.x(0.98), d.y(0.98), 2.8, shade(Colour{70, 72, 80}, k));
        line(b, d.x(0.3), d.y(0.3) + 3, d.x(0.34), d.y(0.34) + 6, 1.6, shade(Colour{50, 50, 56}, k));
        disc(b, d.x(0.28), d.y(0.28), 1.8, shade(Colour{200, 170, 70}, k));
        rim(b);
    };
}

// ---- bloom pictures ----

// A green glow with a cross of light that turns and pulses.
Painter healFrame(int frame) {
    return [frame](Bitmap& b) {
        // Over frames 0 to 3, pulse is 1, 1.12, 1, 0.88. The cross turns 22.5 degrees a frame, so
        // four frames make 90 degrees, which maps a four-armed cross onto itself and the loop
        // repeats without a jump.
        const double c = b.width() / 2.0, pulse = 1.0 + 0.12 * std::sin(frame * kPi / 2);
        disc(b, c, c, c * 0.8 * pulse, Colour{80, 220, 110, 90});
        disc(b, c, c, c * 0.5 * pulse, Colour{150, 255, 160, 170});
        const double turn = frame * kPi / 8;
        for (int arm = 0; arm < 4; ++arm) {
            const double a = turn + arm * kPi / 2;
            line(b, c, c, c + c * 0.9 * std::cos(a), c + c * 0.9 * std::sin(a), 2.2, Colour{230, 255, 230, 230});
        }
        disc(b, c, c, c * 0.22, Colour{255, 255, 255});
    };
}

// A violet swirl of three arms around a bright eye.
Painter summonFrame(int frame) {
    return [frame](Bitmap& b) {
        const double c = b.width() / 2.0;
        disc(b, c, c, c * 0.85, Colour{90, 40, 150, 80});
        for (int arm = 0; arm < 3; ++arm)
            for (int i = 0; i < 14; ++i) {
                // Each arm's angle grows 2.6 radians from centre to rim, which makes a spiral. The
                // 30-degree turn per frame adds up to 120 degrees after four frames, the spacing
                // of the three arms, so the cycle closes.
                const double t = i / 14.0, a = arm * 2 * kPi / 3 + t * 2.6 + frame * kPi / 6;
                // The radius runs from 0.15c out to 0.8c at the last of the 14 dots (t = 13/14),
                // while the dot radius shrinks from 4.2 toward 1.
                const double r = c * (0.15 + 0.7 * t);
                disc(b, c + r * std::cos(a), c + r * std::sin(a), 3.2 * (1 - t) + 1,
                     Colour{200, 130, 255, 230 * (1 - 0.6 * t)});
            }
        disc(b, c, c, c * 0.2, Colour{250, 235, 255});
    };
}

// Stone dust and sparks bursting out of a breaking wall, then settling.
Painter breakFrame(int frame) {
    return [frame](Bitmap& b) {
        // Across the eight frames, t runs from 0 to 1 and fade from 1 down to 0.2. The outer glow
        // widens from 0.35c to 0.85c while the core shrinks to nothing at frame 7.
        const double c = b.width() / 2.0, t = frame / 7.0, fade = 1.0 - 0.8 * t;
        disc(b, c, c, c * (0.35 + 0.5 * t), Colour{255, 200, 120, 120 * fade});
        disc(b, c, c, c * 0.3 * (1 - t), Colour{255, 250, 220, 240 * fade});
        for (int i = 0; i < 14; ++i) {
            // The jitter's arguments depend only on i and constants, not on frame, so each speck
            // keeps its heading from frame to frame.
            const double a = i * 2 * kPi / 14 + 0.4 * noise(i * 3.0, 7.0, 91, 1);
            const double reach = c * (0.2 + 0.7 * t) * (0.7 + 0.3 * noise(i * 5.0, 1.0, 93, 1));
            // The t² term adds a growing drop on top of the outward reach, reaching 0.3c lower at
            // the last frame.
            const double x = c + reach * std::cos(a), y = c + reach * std::sin(a) + c * 0.3 * t * t;
            disc(b, x, y, 3.0 - 1.6 * t, Colour{200, 180, 150, 235 * fade});
        }
    };
}

} // namespace

std::vector<Drawing> weaponSprites() {
    std::vector<Drawing> s;
    const struct {
        const char* name;
        int32_t size;
        Painter (*paint)(bool);
    } weapons[] = {{"w_sword", 40, sword}, {"w_bow", 40, bow}, {"w_gun", 44, gun}, {"w_spear", 56, spear}};
    for (const auto& w : weapons) {
        s.push_back({w.name, w.size, w.size, w.paint(false)});
        s.push_back({std::string(w.name) + "_2", w.size, w.size, w.paint(true)});
    }
    return s;
}

std::vector<Drawing> skillBloomSprites() {
    std::vector<Drawing> s;
    // Frame numbers follow the prefix from 0. Heal and summon loop every four frames, and o_break
    // runs for eight.
    for (int frame = 0; frame < 4; ++frame)
        s.push_back({"heal" + std::to_string(frame), 32, 32, healFrame(frame)});
    for (int frame = 0; frame < 4; ++frame)
        s.push_back({"summon" + std::to_string(frame), 48, 48, summonFrame(frame)});
    for (int frame = 0; frame < 8; ++frame)
        s.push_back({"o_break" + std::to_string(frame), 96, 96, breakFrame(frame)});
    return s;
}

} // namespace art
