/*
 * Generates unit, creature and on-field marker sprites as Drawing lists, plus a standalone lock-on
 * picture. For a unit pose, figure() lays a soft shadow on the target and has Figure paint legs,
 * arms, body, head and weapon onto a separate bitmap in back-to-front order. It then outlines that
 * bitmap and composites it over the shadow. Figure works on a 32-unit grid, centred horizontally
 * and scaled by the picture height, so the same coordinates serve 32- and 48-pixel looks. Marks,
 * icons and balloons are painted directly in pixel coordinates and finished with outline(), which
 * must come after the shapes it edges.
 */
#include "UnitArt.h"

#include "Letters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {
namespace {

const Colour kInk{28, 22, 20};
const Colour kSkin{236, 196, 160};
const Colour kSteel{210, 215, 225};
const Colour kWood{140, 90, 50};

constexpr double kPi = 3.14159265358979;

enum class Weapon { Sword, Bow, Staff, Shield };

// body tints the torso, arms and legs through shade, and trim colours the belt, headgear and
// shield face. size is both the width and the height in pixels.
struct UnitLook {
    const char* name;
    Colour body, trim;
    Weapon weapon;
    int32_t size;
};

// The order here sets the order of unitSprites' output.
const UnitLook kUnitLooks[] = {
    {"soldier", {150, 60, 50}, {190, 190, 200}, Weapon::Sword, 32},
    {"knight", {170, 175, 185}, {200, 170, 60}, Weapon::Shield, 32},
    {"archer", {60, 120, 60}, {120, 80, 40}, Weapon::Bow, 32},
    {"mage", {70, 50, 140}, {200, 180, 90}, Weapon::Staff, 32},
    {"priest", {230, 230, 220}, {200, 170, 80}, Weapon::Staff, 32},
    {"goblin", {90, 130, 60}, {110, 80, 40}, Weapon::Sword, 32},
    {"orc", {90, 110, 70}, {80, 60, 40}, Weapon::Shield, 48},
    {"skeleton", {220, 215, 200}, {120, 110, 100}, Weapon::Sword, 32},
    {"hero", {40, 80, 170}, {220, 190, 80}, Weapon::Sword, 48},
    {"lord", {150, 30, 40}, {230, 190, 60}, Weapon::Shield, 48},
};

// Paints `over` onto `under`, each pixel by its own alpha.
void composite(Bitmap& under, const Bitmap& over) {
    // Pixels with zero alpha are skipped and every other pixel is blended by its own alpha, so
    // `under` keeps what lies beneath the clear parts of `over`.
    for (int32_t y = 0; y < over.height(); ++y)
        for (int32_t x = 0; x < over.width(); ++x)
            if (const uint32_t p = over.pixel(x, y); p >> 24)
                blend(under, x, y, unpack(p));
}

// A dark edge around the opaque shape keeps small pictures readable on any ground.
void outline(Bitmap& b, const Colour& ink) {
    // Neighbours are read from a copy taken before inking, so freshly inked pixels never count as
    // solid and the edge is one pixel wide. Only pixels below alpha 60 next to one at 160 or above
    // get ink.
    const Bitmap shape = b;
    const auto solid = [&](int32_t x, int32_t y) { return (shape.pixel(x, y) >> 24) >= 160; };
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            if ((shape.pixel(x, y) >> 24) >= 60)
                continue;
            if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1))
                blend(b, x, y, ink);
        }
}

// An arc of a circle, angles in degrees with y growing downward.
void arc(Bitmap& b, double cx, double cy, double r, double from, double to, double width, const Colour& c) {
    // Sixteen straight segments approximate the arc. Because y grows downward, a rising angle
    // turns clockwise, so 140 to 220 degrees bows out to the left of the centre.
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        const double a0 = (from + (to - from) * i / steps) * kPi / 180;
        const double a1 = (from + (to - from) * (i + 1) / steps) * kPi / 180;
        line(b, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1),
             width, c);
    }
}

// ---- unit figures ----

// One pose of a figure on a 32-unit grid scaled to the picture: facing 'S' (toward the viewer),
// 'N' (away) or 'W' (to the left, in profile); step 0 stands, 1 and 2 are the two walking steps.
class Figure {
  public:
    // s_ is pixels per grid unit: 1 for 32-pixel pictures and 1.5 for 48-pixel ones. bob_ drops
    // the upper body half a unit on walking steps. The Figure keeps references to the bitmap and
    // the look, so both must outlive it.
    Figure(Bitmap& b, const UnitLook& look, char facing, int step)
        : b_(b), u_(look), facing_(facing), step_(step), s_(b.height() / 32.0), cx_(b.width() / 2.0),
          bob_(step ? 0.5 : 0) {}

    void draw() {
        if (facing_ == 'W')
            profile();
        else
            frontOrBack(facing_ == 'N');
    }

  private:
    // X measures from the horizontal centre, Y from the top edge, and S scales a length. For
    // example, at s_ = 1.5 in a 48-pixel picture, X(−7) is 24 − 10.5 = 13.5.
    double X(double v) const { return cx_ + v * s_; }
    double Y(double v) const { return v * s_; }
    double S(double v) const { return v * s_; }

    void leg(double hipX, double footX, double lift, const Colour& c) {
        // The hip is at grid y 21 and the foot at 28.4 minus lift. In profile the shoe shifts 0.8
        // unit left, toward the way the figure faces.
        line(b_, X(hipX), Y(21), X(footX), Y(28.4 - lift), S(3.4), c);
        ellipse(b_, X(footX + (facing_ == 'W' ? -0.8 : 0)), Y(28.8 - lift), S(2.3), S(1.3),
                Colour{64, 44, 32});
    }

    void frontOrBack(bool back) {
        const Colour legs = shade(u_.body, 0.55);
        // Step 1 raises the left leg by 2 units and step 2 the right one; step 0 keeps both down.
        leg(-3, -3, step_ == 1 ? 2 : 0, legs);
        leg(3, 3, step_ == 2 ? 2 : 0, legs);
        // A weapon held away from the viewer is drawn first so the body hides its grip.
        if (back)
            weapon(true);
        // Arms swing against the legs.
        const double swing = step_ == 1 ? 1 : step_ == 2 ? -1 : 0;
        // On step 1 the left arm rises one unit and the right drops one; step 2 reverses this.
        for (const double side : {-1.0, 1.0}) {
            const double lift = side * swing;
            ellipse(b_, X(side * 7), Y(15 + bob_ + lift), S(2), S(4), shade(u_.body, 0.8));
            disc(b_, X(side * 7.3), Y(19.3 + bob_ + lift), S(1.5), kSkin);
        }
        // Drawing runs from back to front: arms, torso, a faint highlight, the trim belt, then a
        // vertical line on the back or a disc on the front, then the head.
        const Colour torso = back ? shade(u_.body, 0.88) : u_.body;
        ellipse(b_, X(0), Y(16.5 + bob_), S(7), S(8), torso);
        ellipse(b_, X(back ? 2 : -2), Y(13.5 + bob_), S(3), S(3.5), Colour{255, 255, 255, 40});
        line(b_, X(-7), Y(16 + bob_), X(7), Y(16 + bob_), S(2), u_.trim);
        if (back)
            line(b_, X(0), Y(10 + bob_), X(0), Y(15 + bob_), S(1), shade(torso, 0.7));
        else
            disc(b_, X(0), Y(16 + bob_), S(1.1), shade(u_.trim, 1.2));
        if (back && u_.weapon == Weapon::Bow) { // the quiver on the back
            line(b_, X(4), Y(8 + bob_), X(5.5), Y(19 + bob_), S(3), kWood);
            for (const double dx : {3.8, 5.0})
                line(b_, X(dx), Y(8 + bob_), X(dx + 1.5), Y(4.5 + bob_), S(0.9), Colour{240, 236, 220});
        }
        // In the back view a trim-coloured cap covers the head, and the method returns before the
        // face. The weapon was already drawn first, behind the body.
        disc(b_, X(0), Y(8 + bob_), S(5), kSkin);
        if (back) {
            ellipse(b_, X(0), Y(6.8 + bob_), S(5.6), S(5.1), u_.trim);
            ellipse(b_, X(-1.5), Y(4.6 + bob_), S(2.2), S(1.4), shade(u_.trim, 1.25));
            return;
        }
        ellipse(b_, X(0), Y(5.5 + bob_), S(5.5), S(3.5), u_.trim);
        ellipse(b_, X(-1.5), Y(4.4 + bob_), S(2), S(1.1), shade(u_.trim, 1.25));
        disc(b_, X(-2), Y(8.5 + bob_), S(0.9), kInk);
        disc(b_, X(2), Y(8.5 + bob_), S(0.9), kInk);
        line(b_, X(-1.2), Y(11 + bob_), X(1.2), Y(11 + bob_), S(0.7), Colour{160, 90, 80});
        // The front weapon comes last, so it lies over both body and head.
        weapon(false);
    }

    void profile() {
        // The far leg is darker; the legs cross over in the two steps.
        const double nearFoot = step_ == 1 ? -4.5 : step_ == 2 ? 4 : -1;
        const double farFoot = step_ == 1 ? 4 : step_ == 2 ? -4.5 : 1.5;
        leg(0.5, farFoot, step_ == 2 ? 0.8 : 0, shade(u_.body, 0.42));
        leg(0.5, nearFoot, step_ == 1 ? 0.8 : 0, shade(u_.body, 0.6));
        if (u_.weapon == Weapon::Bow) { // the quiver on the back
            line(b_, X(3), Y(8 + bob_), X(5.5), Y(20 + bob_), S(3), kWood);
            for (const double dx : {2.6, 3.8})
                line(b_, X(dx), Y(8 + bob_), X(dx - 0.6), Y(5.5 + bob_), S(0.9), Colour{240, 236, 220});
        }
        ellipse(b_, X(0.5), Y(16.5 + bob_), S(5.5), S(8), u_.body);
        ellipse(b_, X(-1.8), Y(13.5 + bob_), S(2.2), S(3.5), Colour{255, 255, 255, 40});
        line(b_, X(-5), Y(16 + bob_), X(6), Y(16 + bob_), S(2), u_.trim);
        disc(b_, X(-0.5), Y(8 + bob_), S(5), kSkin);
        // A skin disc ahead of the head at X −5.2 and the eye at −3 give the face its direction.
        // The trim ellipse at X 2.6 covers the back of the head.
        disc(b_, X(-5.2), Y(9 + bob_), S(1.1), kSkin);
        ellipse(b_, X(0.5), Y(5.5 + bob_), S(5.5), S(3.5), u_.trim);
        ellipse(b_, X(2.6), Y(7.6 + bob_), S(2.9), S(3.8), u_.trim);
        ellipse(b_, X(-1), Y(4.4 + bob_), S(2), S(1.1), shade(u_.trim, 1.25));
        disc(b_, X(-3), Y(8.5 + bob_), S(0.9), kInk);
        weapon(false);
        // The near arm, over the body, holds the weapon out front.
        const double handX = u_.weapon == Weapon::Bow ? -7.5 : -4.5;
        line(b_, X(0.5), Y(12 + bob_), X(handX), Y(17 + bob_), S(3), shade(u_.body, 0.8));
        disc(b_, X(handX), Y(17 + bob_), S(1.5), kSkin);
    }

    void weapon(bool behind) {
        const double side = behind ? -1 : 1; // the weapon hand, as the viewer sees it
        const double y = bob_;
        switch (u_.weapon) {
        case Weapon::Sword:
            if (facing_ == 'W') {
                line(b_, X(-4.5), Y(17 + y), X(-10.5), Y(4 + y), S(2), kSteel);
                line(b_, X(-6.6), Y(16.6 + y), X(-2.8), Y(14.8 + y), S(1.4), u_.trim);
                return;
            }
            // The blade runs from (8, 22) up to (12, 6), scaled by side. That puts it on the
            // viewer's right in front and on the left when drawn behind.
            line(b_, X(side * 8), Y(22 + y), X(side * 12), Y(6 + y), S(2), kSteel);
            line(b_, X(side * 6.4), Y(19.4 + y), X(side * 10.6), Y(20.6 + y), S(1.4), u_.trim);
            return;
        case Weapon::Bow:
            if (facing_ == 'W') {
                arc(b_, X(2), Y(16 + y), S(9.5), 140, 220, S(1.7), kWood);
                line(b_, X(2 + 9.5 * std::cos(140 * kPi / 180)), Y(16 + y + 9.5 * std::sin(140 * kPi / 180)),
                     X(2 + 9.5 * std::cos(220 * kPi / 180)), Y(16 + y + 9.5 * std::sin(220 * kPi / 180)),
                     S(0.6), Colour{235, 230, 215});
                return;
            }
            // Behind the body, the bow is the front arc mirrored about the centre line (centre X
            // −2, −40 to 40 degrees), with no string.
            if (behind) {
                arc(b_, X(-2), Y(16 + y), S(9.5), -40, 40, S(1.7), kWood);
                return;
            }
            arc(b_, X(2), Y(16 + y), S(9.5), 140, 220, S(1.7), kWood);
            // The string joins the arc's ends: 9.5 × cos 140° ≈ −7.3, and 16 ∓ 9.5 × sin 140°
            // gives about 9.9 and 22.1.
            line(b_, X(2 - 7.3), Y(9.9 + y), X(2 - 7.3), Y(22.1 + y), S(0.6), Colour{235, 230, 215});
            return;
        case Weapon::Staff: {
            // In profile the staff stands at the near hand's X of −4.5; otherwise it stands 9
            // units out on the weapon side.
            const double x = facing_ == 'W' ? -4.5 : side * 9;
            line(b_, X(x), Y(28 + y), X(x), Y(4 + y), S(1.6), kWood);
            disc(b_, X(x), Y(4 + y), S(2.6), Colour{120, 200, 255});
            disc(b_, X(x - 0.8), Y(3.2 + y), S(0.9), Colour{235, 250, 255});
            return;
        }
        case Weapon::Shield:
            if (facing_ == 'W') {
                ellipse(b_, X(-5.5), Y(17 + y), S(3.2), S(5.8), shade(u_.trim, 0.7));
                ellipse(b_, X(-5.9), Y(17 + y), S(2.5), S(5), u_.trim);
                disc(b_, X(-6.2), Y(17 + y), S(1), shade(u_.trim, 0.6));
                return;
            }
            // From the front, a steel shaft sits on the weapon side and the shield on the opposite
            // side. The shield is three stacked discs: a darker rim, the face and a small dark
            // centre.
            line(b_, X(side * 8), Y(21 + y), X(side * 10), Y(10 + y), S(1.8), kSteel);
            disc(b_, X(-side * 8), Y(17 + y), S(4.8), shade(u_.trim, 0.7));
            disc(b_, X(-side * 8), Y(17 + y), S(4), u_.trim);
            disc(b_, X(-side * 8), Y(17 + y), S(1.3), shade(u_.trim, 0.6));
            return;
        }
    }

    Bitmap& b_;
    const UnitLook& u_;
    char facing_;
    int step_;
    double s_, cx_, bob_;
};

// The lambda holds look by reference. Every look passed in here is an element of the file-level
// tables, so it outlives the Painter.
Painter figure(const UnitLook& look, char facing, int step) {
    return [&look, facing, step](Bitmap& b) {
        const double s = b.height() / 32.0;
        // The shadow ellipse at grid y 29 goes straight onto b, and the figure goes onto its own
        // bitmap. That way outline() edges only the figure, and composite() then lays it over the
        // shadow.
        ellipse(b, b.width() / 2.0, 29 * s, 9 * s, 2.5 * s, Colour{0, 0, 0, 90});
        Bitmap body(b.width(), b.height());
        Figure(body, look, facing, step).draw();
        outline(body, Colour{kInk.r, kInk.g, kInk.b, 170});
        composite(b, body);
    };
}

// ---- life bars ----

void lifeBar(Bitmap& b, int step, const Colour& fillColour) {
    // Rectangles are given as start and end corners: a 24×4 frame, a 22×2 inner track, then
    // `filled` of its 22 columns, with a lighter top row over a plain bottom row.
    fillRect(b, 0, 0, 24, 4, Colour{16, 14, 12, 230});
    fillRect(b, 1, 1, 23, 3, Colour{70, 40, 36, 230});
    // This rounds 22 × step / 20 to the nearest column: step 0 gives 0, step 1 gives 1, step 10
    // gives 11 and step 20 gives all 22.
    const int32_t filled = (22 * step + 10) / 20;
    fillRect(b, 1, 1, 1 + filled, 2, shade(fillColour, 1.25));
    fillRect(b, 1, 2, 1 + filled, 3, fillColour);
}

// ---- head labels and ailment icons ----

void polygonOf(Bitmap& b, std::initializer_list<double> xy, const Colour& c) {
    // xy is a flat list of x, y pairs, so the point count is half its length.
    polygon(b, xy.begin(), int(xy.size() / 2), c);
}

void marker(Bitmap& b) { // the player's own person: a gold arrow pointing down at it
    polygonOf(b, {1.5, 1.5, 12.5, 1.5, 7, 10.5}, Colour{250, 200, 50});
    polygonOf(b, {4, 2.5, 10, 2.5, 7, 7}, Colour{255, 240, 150});
    outline(b, kInk);
}

void crown(Bitmap& b) { // a side's general
    const Colour gold{240, 190, 50};
    polygonOf(b, {1.5, 10.5, 1.5, 3, 5, 6.5, 8, 1.5, 11, 6.5, 14.5, 3, 14.5, 10.5}, gold);
    fillRect(b, 2, 8, 14, 10, shade(gold, 0.75));
    disc(b, 8, 5.8, 1.2, Colour{210, 40, 60});
    disc(b, 4.5, 9, 0.8, Colour{60, 120, 220});
    disc(b, 11.5, 9, 0.8, Colour{60, 120, 220});
    outline(b, kInk);
}

void chevrons(Bitmap& b) { // a troop's captain
    const Colour silver{215, 220, 235};
    // Two copies of the same six-point chevron are drawn 4.5 pixels apart.
    for (const double y : {1.5, 6.0}) {
        polygonOf(b, {1.5, y, 6, y + 3.5, 10.5, y, 10.5, y + 2.5, 6, y + 6, 1.5, y + 2.5}, silver);
    }
    outline(b, kInk);
}

void stoneIcon(Bitmap& b) {
    polygonOf(b, {2, 12, 3, 6, 7, 2.5, 12, 3.5, 14.5, 8, 13, 13.5, 6, 14}, Colour{140, 138, 132});
    polygonOf(b, {4, 6.5, 7, 3.5, 11, 4.5, 8, 7}, Colour{190, 188, 180});
    line(b, 7, 8, 9.5, 11, 0.9, Colour{80, 78, 74});
    line(b, 9.5, 11, 8.5, 13.5, 0.9, Colour{80, 78, 74});
    outline(b, kInk);
}

void paralysisIcon(Bitmap& b) {
    polygonOf(b, {9.5, 1, 3.5, 9, 7.5, 9, 5.5, 15, 12.5, 6.5, 8.5, 6.5, 11, 1}, Colour{255, 225, 60});
    polygonOf(b, {9, 2, 6, 7, 8, 7}, Colour{255, 250, 200});
    outline(b, kInk);
}

void confusionIcon(Bitmap& b) {
    // A spiral of 40 segments steps the angle by 0.42 radians and the radius by 0.15 pixel. It
    // goes from 0.5 out to 6.5 around (8, 8), which stays inside the 16-pixel icon.
    for (int i = 0; i < 40; ++i) {
        const double a0 = i * 0.42, a1 = (i + 1) * 0.42;
        const double r0 = 0.5 + i * 0.15, r1 = 0.5 + (i + 1) * 0.15;
        line(b, 8 + r0 * std::cos(a0), 8 + r0 * std::sin(a0), 8 + r1 * std::cos(a1), 8 + r1 * std::sin(a1),
             1.5, Colour{255, 170, 60});
    }
    disc(b, 13, 3, 1.2, Colour{255, 250, 160});
    disc(b, 3, 13, 1, Colour{255, 250, 160});
    outline(b, kInk);
}

void silenceIcon(Bitmap& b) {
    ellipse(b, 8, 7, 6.5, 5, Colour{245, 245, 240});
    polygonOf(b, {4, 10, 3, 15, 8, 11}, Colour{245, 245, 240});
    line(b, 5, 4.5, 11, 9.5, 1.8, Colour{210, 40, 40});
    line(b, 11, 4.5, 5, 9.5, 1.8, Colour{210, 40, 40});
    outline(b, kInk);
}

void illusionIcon(Bitmap& b) {
    polygonOf(b, {1, 8, 4, 4, 8, 3, 12, 4, 15, 8, 12, 12, 8, 13, 4, 12}, Colour{205, 160, 240});
    disc(b, 8, 8, 3.5, Colour{120, 50, 170});
    disc(b, 8, 8, 1.6, Colour{30, 10, 50});
    disc(b, 6.8, 6.8, 0.9, Colour{255, 255, 255});
    outline(b, kInk);
}

void poisonIcon(Bitmap& b) {
    const Colour green{90, 200, 70};
    polygonOf(b, {8, 1, 4, 8, 12, 8}, green);
    disc(b, 8, 10, 4.5, green);
    disc(b, 6.5, 9.5, 1.3, Colour{200, 255, 180});
    disc(b, 12.5, 3.5, 1.2, Colour{150, 230, 120});
    disc(b, 3, 4, 0.9, Colour{150, 230, 120});
    outline(b, kInk);
}

void fearIcon(Bitmap& b) {
    disc(b, 8, 8, 6.5, Colour{170, 200, 250});
    ellipse(b, 5.6, 6.5, 1.2, 2, kInk);
    ellipse(b, 10.4, 6.5, 1.2, 2, kInk);
    ellipse(b, 8, 11.2, 1.6, 2, kInk);
    polygonOf(b, {13.5, 1, 12, 4, 15, 4}, Colour{120, 190, 255});
    disc(b, 13.5, 4.2, 1.5, Colour{120, 190, 255});
    outline(b, kInk);
}

// ---- retreat messages ----

constexpr double kMessageSize = 7;

// Adds a 6-pixel margin on each side, since drawCaption starts at x = 6. For example, "RUN"
// measures 17.73, which rounds up to 18, plus 12 gives 30.
int32_t messageWidth(const char* text) {
    return int32_t(std::ceil(captionWidth(text, kMessageSize))) + 12;
}

// A speech balloon with a tail down to the speaker; a frightened one is pale yellow with red words.
Painter balloon(std::string text, bool frightened) {
    return [text = std::move(text), frightened](Bitmap& b) {
        const Colour paper = frightened ? Colour{255, 246, 190} : Colour{250, 250, 246};
        // Two overlapping rectangles and four corner discs of radius 3 make a rounded box from y 1
        // to 15. The tail triangle reaches y 19.5, inside the 20-pixel height.
        const int32_t w = b.width(), bottom = 15;
        fillRect(b, 4, 1, w - 4, bottom, paper);
        fillRect(b, 1, 4, w - 1, bottom - 3, paper);
        for (const double x : {4.0, w - 4.0})
            for (const double y : {4.0, bottom - 3.0})
                disc(b, x, y, 3, paper);
        const double mid = w / 2.0;
        polygonOf(b, {mid - 3, bottom - 1.0, mid + 3, bottom - 1.0, mid - 1, 19.5}, paper);
        // The outline is drawn before the words, so the letters themselves get no ink edge.
        outline(b, kInk);
        drawCaption(b, text, 6, 4.5, kMessageSize, 1.3, frightened ? Colour{190, 30, 30} : kInk);
    };
}

// unitMarkSprites indexes both tables together from 0 to 9, so each needs at least ten entries.
// The only character in them without strokes is the space, which leaves a gap.
const char* const kRetreatMessages[] = {"RETREAT",  "RUN",   "SCATTER", "TOO MANY",  "NO MORE",
                                        "RUN HOME", "HURRY", "MERCY",   "I AM DONE", "TO THE REAR"};
const char* const kFrightenedMessages[] = {"AAAAH", "NOOO",   "MOTHER", "OH NO", "DOOMED",
                                           "HIDE",  "MY ARM", "DEMONS", "I DIE", "CURSES"};

// ---- destination marks ----

// A ring with an arrowhead at its top: the heading turns it when drawn.
Painter destination(const Colour& c) {
    return [c](Bitmap& b) {
        // On a 20×20 picture: a ring around (10, 10.5), a triangle with its apex at the top (10,
        // 0.5), and a centre dot.
        ring(b, 10, 10.5, 5.5, 2, c);
        polygonOf(b, {10, 0.5, 5, 6, 15, 6}, c);
        disc(b, 10, 10.5, 1.6, c);
        outline(b, kInk);
    };
}

} // namespace

std::vector<Drawing> unitSprites() {
    std::vector<Drawing> s;
    // Each look gives ten drawings: the plain name, plus the name with a facing letter and step
    // digit for N, W and S at steps 0 to 2, such as "soldierW2".
    for (const UnitLook& u : kUnitLooks) {
        // The plain name stands for the unit facing the viewer.
        s.push_back({u.name, u.size, u.size, figure(u, 'S', 0)});
        for (const char facing : {'N', 'W', 'S'})
            for (int step = 0; step < 3; ++step)
                s.push_back({std::string(u.name) + facing + char('0' + step), u.size, u.size,
                             figure(u, facing, step)});
    }
    return s;
}

// Kept out of the main list so that the pictures before them keep their places in the atlas.
const UnitLook kCreatureLooks[] = {
    {"spirit", {110, 200, 230}, {235, 250, 255}, Weapon::Staff, 32},
    // The barrow's wraith and the wolves of the eastern marches.
    {"wraith", {92, 98, 128}, {196, 214, 240}, Weapon::Staff, 32},
    {"wolf", {118, 108, 98}, {64, 56, 50}, Weapon::Sword, 32},
};

std::vector<Drawing> creatureSprites() {
    std::vector<Drawing> s;
    for (const UnitLook& u : kCreatureLooks) {
        // Uses the same naming and ten drawings per look as unitSprites.
        s.push_back({u.name, u.size, u.size, figure(u, 'S', 0)});
        for (const char facing : {'N', 'W', 'S'})
            for (int step = 0; step < 3; ++step)
                s.push_back({std::string(u.name) + facing + char('0' + step), u.size, u.size,
                             figure(u, facing, step)});
    }
    return s;
}

std::vector<Drawing> unitMarkSprites() {
    std::vector<Drawing> s;
    const struct {
        const char* prefix;
        Colour fill;
    } bars[] = {{"t_life", {230, 70, 50}}, {"t_lifeE", {70, 130, 240}}, {"t_lifeN", {225, 200, 110}}};
    // Gives twenty-one bars per prefix, "t_life0" to "t_life20" and likewise for the others, one
    // per lifeBar step.
    for (const auto& bar : bars)
        for (int step = 0; step <= 20; ++step)
            s.push_back({bar.prefix + std::to_string(step), 24, 4,
                         [fill = bar.fill, step](Bitmap& b) { lifeBar(b, step, fill); }});
    s.push_back({"hl_ply", 14, 12, marker});
    s.push_back({"hl_gene", 16, 12, crown});
    s.push_back({"hl_cap", 12, 13, chevrons});
    const struct {
        const char* name;
        void (*paint)(Bitmap&);
    } ailments[] = {
        {"t_stone", stoneIcon},     {"t_paralysis", paralysisIcon}, {"t_confusion", confusionIcon},
        {"t_silence", silenceIcon}, {"t_illusion", illusionIcon},   {"t_poison", poisonIcon},
        {"t_fear", fearIcon}};
    for (const auto& a : ailments)
        s.push_back({a.name, 16, 16, a.paint});
    // Pairs index i with both tables: "t_retmsg" plus the index is the calm balloon and
    // "t_retmsgf" the frightened one, each sized to its own text.
    for (int i = 0; i < 10; ++i) {
        s.push_back({"t_retmsg" + std::to_string(i), messageWidth(kRetreatMessages[i]), 20,
                     balloon(kRetreatMessages[i], false)});
        s.push_back({"t_retmsgf" + std::to_string(i), messageWidth(kFrightenedMessages[i]), 20,
                     balloon(kFrightenedMessages[i], true)});
    }
    // Floats over a unit that has left the field.
    s.push_back({"t_retreat", int32_t(std::ceil(captionWidth("RETREAT", 9))) + 4, 13, [](Bitmap& b) {
                     drawCaption(b, "RETREAT", 2, 2, 9, 1.8, Colour{255, 236, 150});
                     // Here the outline comes after the caption, so these letters do get an ink
                     // edge.
                     outline(b, kInk);
                 }});
    s.push_back({"o_dest1N", 20, 20, destination(Colour{255, 140, 60})});
    s.push_back({"o_dest2N", 20, 20, destination(Colour{250, 240, 150})});
    return s;
}

// Returns a finished bitmap rather than a Drawing: a black fill and a red ring of radius 17 at
// (32, 24). Gold ticks at the four quarter angles run from radius 12 to 22 across the ring, and a
// red pointer below reaches the bottom row.
Bitmap lockOnPicture() {
    Bitmap b(64, 64);
    fill(b, Colour{0, 0, 0});
    const Colour red{230, 50, 40}, gold{250, 210, 80};
    ring(b, 32, 24, 17, 3, red);
    for (const double a : {0.0, 90.0, 180.0, 270.0}) {
        const double r = a * kPi / 180;
        line(b, 32 + 12 * std::cos(r), 24 + 12 * std::sin(r), 32 + 22 * std::cos(r), 24 + 22 * std::sin(r),
             2.2, gold);
    }
    polygonOf(b, {22, 46, 42, 46, 32, 63}, red);
    polygonOf(b, {27, 48, 37, 48, 32, 57}, gold);
    disc(b, 32, 24, 3, gold);
    return b;
}

} // namespace art
