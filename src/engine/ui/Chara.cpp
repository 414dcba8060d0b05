/*
 * The base sprite's behaviour. The constructor and place set the rectangle, the draw state and the
 * corner cache. buildQuad turns the rectangle and the image's UV box into two triangles for the
 * view. Edges are computed in saturating 64-bit arithmetic, so sizes and moves near the 32-bit
 * limits clamp rather than wrap. Width and height are distances between edges, and the
 * centre-keeping helpers rebuild the edges from them.
 */
#include "engine/ui/Chara.h"

#include "base/ImageUV.h"
#include "engine/ui/CharaGeometry.h"

#include <algorithm>

Chara::Chara(GameWindow* owner, int32_t x, int32_t y, int32_t width, int32_t height) {
    reset(owner, x, y, width, height);
    updateCorners();
}

void Chara::reset(GameWindow* newOwner, int32_t x, int32_t y, int32_t width, int32_t height) {
    owner = newOwner;
    left = x;
    top = y;
    // right and bottom come from the size, so a negative width puts right to the left of left;
    // width() still reports the absolute span.
    right = saturate(int64_t(x) + width);
    bottom = saturate(int64_t(y) + height);
    depth = 0;
    serial = 0;
    z = 0;
    alpha_ = 255;
    colour_ = kWhite;
}

void Chara::place(GameWindow* newOwner, int32_t x, int32_t y, int32_t width, int32_t height) {
    reset(newOwner, x, y, width, height);
    updateCorners();
}

int32_t Chara::buildQuad(std::span<QuadVertex, 6> out) {
    const ImageUV* image = getImage().uv;
    if (!image || image->isEmpty())
        return 0;
    // Each edge is shifted by half a pixel toward the origin before it becomes a vertex position.
    const float x0 = static_cast<float>(left) - 0.5f, y0 = static_cast<float>(top) - 0.5f;
    const float x1 = static_cast<float>(right) - 0.5f, y1 = static_cast<float>(bottom) - 0.5f;
    const float fz = static_cast<float>(z);
    const uint32_t c = vertexColour();
    struct UV {
        float u, v;
    };
    const UV corner[4] = {{image->left, image->top},
                          {image->right, image->top},
                          {image->left, image->bottom},
                          {image->right, image->bottom}};
    UV tl = corner[0], tr = corner[1], bl = corner[2], br = corner[3];
    // For instance 0x1032 mirrors the picture left to right: top-left takes corner 1, top-right 0,
    // bottom-left 3 and bottom-right 2.
    if (const int32_t code = cornerOrder()) {
        // Four indices fit in four bits each, but only 0..3 name a corner.
        tl = corner[(code >> 12) & 3];
        tr = corner[(code >> 8) & 3];
        bl = corner[(code >> 4) & 3];
        br = corner[code & 3];
    }
    const QuadVertex vtl{x0, y0, fz, c, tl.u, tl.v}, vtr{x1, y0, fz, c, tr.u, tr.v};
    const QuadVertex vbl{x0, y1, fz, c, bl.u, bl.v}, vbr{x1, y1, fz, c, br.u, br.v};
    // The two triangles share the top-right and bottom-left vertices: top-left, top-right,
    // bottom-left, then top-right, bottom-left, bottom-right.
    out[0] = vtl;
    out[1] = vtr;
    out[2] = vbl;
    out[3] = vtr;
    out[4] = vbl;
    out[5] = vbr;
    return 6;
}

int32_t Chara::buildQuads(std::span<QuadVertex> out) {
    // A buffer too short for one quad gets nothing rather than part of a quad.
    if (out.size() < 6)
        return 0;
    return buildQuad(out.first<6>());
}

void Chara::drawCustom(std::span<QuadVertex>, int32_t) {}

void Chara::updateCorners() {
    // Without a transform the cache is zeroed, so it never holds an older rectangle.
    if (!usesTransform()) {
        for (plat::Vec3& c : corners)
            c = plat::Vec3{};
        return;
    }
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom), fz = static_cast<float>(z);
    corners[0] = {l, t, fz};
    corners[1] = {r, t, fz};
    corners[2] = {l, b, fz};
    corners[3] = {r, b, fz};
}

int32_t Chara::width() const {
    return spanBetween(left, right);
}

int32_t Chara::height() const {
    return spanBetween(top, bottom);
}

void Chara::moveCentreTo(int32_t x, int32_t y) {
    const int32_t w = width(), h = height();
    // Halves the old span by arithmetic shift, then reapplies the size: moving a 5 x 3 sprite's
    // centre to (10, 10) gives left 8, top 9, right 13, bottom 12.
    left = saturate(int64_t(x) - ((int64_t(right) - left) >> 1));
    top = saturate(int64_t(y) - ((int64_t(bottom) - top) >> 1));
    right = saturate(int64_t(left) + w);
    bottom = saturate(int64_t(top) + h);
}

void Chara::setSizeKeepCentre(int32_t w, int32_t h) {
    // The old centre is floored by arithmetic shift: a box (0, 0, 10, 10) resized to 4 x 6 becomes
    // (3, 2, 7, 8).
    const int64_t cx = (int64_t(left) + right) >> 1, cy = (int64_t(top) + bottom) >> 1;
    left = saturate(cx - (int64_t(w) >> 1));
    top = saturate(cy - (int64_t(h) >> 1));
    right = saturate(int64_t(left) + (w < 0 ? -int64_t(w) : int64_t(w)));
    bottom = saturate(int64_t(top) + (h < 0 ? -int64_t(h) : int64_t(h)));
}

void Chara::setAlpha(int32_t a) {
    // The clamp keeps alpha within one byte, so vertexColour's shift into the top byte never
    // spills.
    alpha_ = std::clamp(a, 0, 255);
}

bool isChara(const Actionable* object) {
    return dynamic_cast<const Chara*>(object) != nullptr;
}
