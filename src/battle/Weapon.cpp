/*
 * Builds and plays the swing of a weapon sprite attached to a unit. setup works out the weapon
 * kind and picture, then takes the vertex table for those inputs from a process-wide map of weak
 * pointers, or computes it if none is live. The table holds six vertices for every facing and
 * frame. startSwing attaches the sprite to its unit for one cycle, and tick advances the frame
 * until hide detaches it. While the sprite is visible, buildQuad copies the current facing's and
 * frame's vertices and moves them to the sprite's corner plus the hand offset.
 */
#include "battle/Weapon.h"

#include "battle/Unit.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameData.h"
#include "gamedata/ImageSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <tuple>

namespace {

// Degrees by facing 0..7.
constexpr int32_t kStartAngles[4][8] = {{45, -80, -80, -80, -45, 80, 80, 80},  // plain
                                        {0, 90, 90, 90, 0, -90, -90, -90},     // bow
                                        {45, -45, -45, -45, -45, 45, 45, 45},  // gun
                                        {-45, 45, 45, 45, 45, -45, -45, -45}}; // spire
// Degrees added per frame for each facing, for the plain swing and the gun's recoil.
constexpr int32_t kPlainSteps[8] = {-6, 6, 6, 6, 6, -6, -6, -6};
// Degrees per frame for the bow's tilt, which runs only over its first eight frames.
constexpr int32_t kBowSteps[8] = {-6, -6, -6, -6, 6, 6, 6, 6};
// The thrust's direction for facing up, the left side, down and the right side.
constexpr int32_t kThrustAngles[4] = {90, 180, 270, 360};

// Up 0, left side 1, down 2, right side 3.
int32_t directionClass(int32_t facing) {
    // Facing 0 is up, 1..3 are the left side, 4 is down and 5..7 are the right side.
    if (facing == 0)
        return 0;
    if (facing <= 3)
        return 1;
    return facing == 4 ? 2 : 3;
}

// A quad corner relative to the grip point, in pixels with y up, plus its texture coordinates.
struct Corner {
    double x, y;
    float u, v;
};

using TableKey = std::tuple<int32_t, int32_t, int32_t, int32_t, std::array<int32_t, 8>, std::array<float, 6>,
                            std::array<float, 6>>;

// Putting the picture's atlas rectangle in the key means the same name placed differently never
// shares a table.
std::array<float, 6> uvKey(const ImageUV& uv) {
    return {uv.left, uv.top, uv.right, uv.bottom, uv.width, uv.height};
}

// Weak pointers keep a table alive only while some weapon holds it. Expired entries stay in the
// map, and the next setup with that key refills them.
std::map<TableKey, std::weak_ptr<const Weapon::VertexTable>>& sharedTables() {
    static std::map<TableKey, std::weak_ptr<const Weapon::VertexTable>> tables;
    return tables;
}

std::shared_ptr<const Weapon::VertexTable> computeTable(int32_t kind, int32_t grip, int32_t w, int32_t h,
                                                        const ImageUV& picture, const ImageUV& picture2) {
    auto table = std::make_shared<Weapon::VertexTable>();
    // The grip point is the grip percentage of each side, rounded: a 40-pixel width at grip 25
    // puts the grip 10 pixels in from the left edge.
    const auto gx = static_cast<double>(std::trunc(w * double(grip) * 0.01 + 0.5));
    const auto gy = static_cast<double>(std::trunc(h * double(grip) * 0.01 + 0.5));
    // A gun fills 40 rows and the other kinds 30. Rows past that stay zeroed and are never
    // reached, because tick wraps at cycleLength.
    const int32_t frames = kind == Weapon::kGun ? Weapon::kGunCycleFrames : Weapon::kCycleFrames;
    for (int32_t f = 0; f < Weapon::kFacings; ++f) {
        // Facing up shows the "_2" picture.
        const ImageUV& uv = f == 0 ? picture2 : picture;
        const float l = uv.left, t = uv.top, r = uv.right, b = uv.bottom;
        // Top-left, top-right, bottom-left, bottom-right, with y up.
        Corner corners[4];
        // Facing down flips the picture vertically, with the grip point measured from the bottom.
        // Facings 5..7 mirror it horizontally about the grip.
        if (f == 4) {
            corners[0] = {-gx, h - gy, l, b};
            corners[1] = {w - gx, h - gy, r, b};
            corners[2] = {-gx, -gy, l, t};
            corners[3] = {w - gx, -gy, r, t};
        } else if (f >= 5) {
            corners[0] = {gx - w, gy, r, t};
            corners[1] = {gx, gy, l, t};
            corners[2] = {gx - w, gy - h, r, b};
            corners[3] = {gx, gy - h, l, b};
        } else {
            corners[0] = {-gx, gy, l, t};
            corners[1] = {w - gx, gy, r, t};
            corners[2] = {-gx, gy - h, l, b};
            corners[3] = {w - gx, gy - h, r, b};
        }
        // The thrust direction is used only by a spire.
        const double thrust = kThrustAngles[directionClass(f)] * std::numbers::pi / 180.0;
        double angle = kStartAngles[kind][f];
        int32_t alpha = 255;
        int32_t d = 0;
        for (int32_t n = 0; n < frames; ++n) {
            const double a = angle * std::numbers::pi / 180.0;
            const double c = std::cos(a), s = std::sin(a);
            double mx = 0, my = 0;
            if (kind == Weapon::kSpire) {
                mx = std::trunc(std::cos(thrust) * d + 0.5);
                my = std::trunc(std::sin(thrust) * d + 0.5);
            }
            QuadVertex moved[4];
            const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
            for (int32_t k = 0; k < 4; ++k) {
                const Corner& p = corners[k];
                // Each corner is rotated about the grip and shifted by the thrust. y is then
                // negated for screen space, and alpha goes in the colour's top byte.
                const double x = p.x * c - p.y * s + mx;
                const double y = p.x * s + p.y * c + my;
                moved[k] = {static_cast<float>(x), static_cast<float>(-y), 0.0f, colour, p.u, p.v};
            }
            // The table is laid out facing-major with kMaxFrames rows per facing. Each row is the
            // two triangles 0-1-2 and 1-2-3.
            QuadVertex* out = table->data() + (size_t(f) * Weapon::kMaxFrames + size_t(n)) * 6;
            out[0] = moved[0];
            out[1] = moved[1];
            out[2] = moved[2];
            out[3] = moved[1];
            out[4] = moved[2];
            out[5] = moved[3];
            // Each step changes the next frame. A bow tilts 6° per frame through frame 8 and fades
            // 16 per frame from frame 21, ending at alpha 111 on frame 29. A gun recoils for 15
            // frames and fades from frame 31. A spire moves out 3 pixels per frame to 30, holds
            // through frame 21, and comes back to 6 by frame 29. A plain blade sweeps 6° every
            // frame, 174° in all.
            switch (kind) {
            case Weapon::kBow:
                if (n <= 7)
                    angle += kBowSteps[f];
                if (n >= 20)
                    alpha -= 16;
                break;
            case Weapon::kGun:
                if (n <= 14)
                    angle += kPlainSteps[f];
                if (n >= 30)
                    alpha -= 16;
                break;
            case Weapon::kSpire:
                if (n <= 9)
                    d += 3;
                else if (n >= 21)
                    d -= 3;
                break;
            default:
                angle += kPlainSteps[f];
                break;
            }
        }
    }
    return table;
}

} // namespace

// Counts only tables some weapon still holds.
size_t Weapon::sharedTableCount() {
    size_t count = 0;
    for (const auto& [key, table] : sharedTables())
        count += table.expired() ? 0 : 1;
    return count;
}

void Weapon::setup(Unit* owner, const std::string& pictureName, const std::string& typeText,
                   int32_t gripPercent, int32_t width, int32_t height,
                   const std::array<int32_t, 8>& offsets) {
    unit = owner;
    // Any type text other than "bow", "gun" or "spire" gives a plain weapon.
    kind = typeText == "bow" ? kBow : typeText == "gun" ? kGun : typeText == "spire" ? kSpire : kPlain;
    pictureWidth = width;
    pictureHeight = height;
    for (int32_t i = 0; i < 4; ++i) {
        handOffsets[i][0] = offsets[size_t(2 * i)];
        handOffsets[i][1] = offsets[size_t(2 * i + 1)];
    }
    const int32_t w = owner ? std::abs(owner->width()) : 0, h = owner ? std::abs(owner->height()) : 0;
    // The sprite takes the unit's absolute size at the origin, in the unit's window.
    place(owner ? owner->owner : nullptr, 0, 0, w, h);
    ImageSource* images = owner && owner->gameData ? owner->gameData->images : nullptr;
    picture = images ? images->getImageUV(pictureName) : getImageUV(pictureName);
    picture2 = images ? images->getImageUV(pictureName + "_2") : getImageUV(pictureName + "_2");
    // Every setup resets the swing and drops the previous table. With an empty picture it stops
    // here, and every later call does nothing.
    frame = 0;
    visible = 0;
    hideWhenDone = 0;
    vertexTable.reset();
    if (picture.isEmpty())
        return;

    const TableKey key{kind, gripPercent, width, height, offsets, uvKey(picture), uvKey(picture2)};
    // On a miss, operator[] inserts an empty weak pointer, so lock yields null and the new table
    // is stored back into that entry.
    std::weak_ptr<const VertexTable>& shared = sharedTables()[key];
    vertexTable = shared.lock();
    if (vertexTable)
        return;
    vertexTable = computeTable(kind, gripPercent, width, height, picture, picture2);
    shared = vertexTable;
}

void Weapon::startSwing() {
    if (picture.isEmpty())
        return;
    frame = 0;
    // A swing always ends after one cycle. A swing already showing restarts without being attached
    // twice.
    hideWhenDone = 1;
    if (visible)
        return;
    visible = 1;
    if (unit)
        unit->attachChild(this, 0, 0);
}

void Weapon::tick() {
    if (picture.isEmpty() || !visible)
        return;
    // At the end of the cycle the frame wraps to 0 and the weapon hides if the swing asked for it.
    if (++frame < cycleLength())
        return;
    frame = 0;
    if (hideWhenDone)
        hide();
}

void Weapon::hide() {
    if (picture.isEmpty() || !visible)
        return;
    frame = 0;
    visible = 0;
    hideWhenDone = 0;
    if (unit)
        unit->detachChild(this);
}

// Writes no vertices without a picture, visibility, table or unit. Otherwise it writes six
// vertices, offset by the sprite's corner and the hand offset for the unit's direction class,
// summed in 64 bits.
int32_t Weapon::buildQuad(std::span<QuadVertex, 6> out) {
    if (picture.isEmpty() || !visible || !vertexTable || !unit)
        return 0;
    const int32_t facing = unit->facing & 7;
    const int32_t* hand = handOffsets[directionClass(facing)];
    const QuadVertex* source =
        vertexTable->data() +
        (size_t(facing) * kMaxFrames + size_t(std::clamp(frame, 0, kMaxFrames - 1))) * 6;
    const auto x0 = static_cast<float>(int64_t(left) + hand[0]);
    const auto y0 = static_cast<float>(int64_t(top) + hand[1]);
    for (size_t i = 0; i < 6; ++i) {
        out[i] = source[i];
        out[i].x += x0;
        out[i].y += y0;
    }
    return 6;
}

int32_t Weapon::depthKey() const {
    if (!unit)
        return depth;
    const int32_t key = unit->depthKey();
    // INT32_MIN is returned unchanged so that subtracting 1 cannot overflow.
    return key == INT32_MIN ? key : key - 1;
}

int32_t Weapon::drawPass() const {
    return unit && unit->facing == 0 ? 0 : 1;
}
