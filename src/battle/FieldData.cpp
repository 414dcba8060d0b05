/*
 * Turns a floor cell's four corner points into two screen triangles, stretching the cell's image
 * rectangle across them at full white colour.
 */
#include "battle/FieldData.h"

FieldData::FieldData() : S_Chara(nullptr, 0, 0, 0, 0) {}

int32_t FieldData::buildQuad(std::span<QuadVertex, 6> out) {
    auto vertex = [&](Corner corner, float u, float v) {
        const Point& p = cornerPoints[corner];
        return QuadVertex{static_cast<float>(p.x), static_cast<float>(p.y), 0.0f, 0xFFFFFFFFu, u, v};
    };
    const QuadVertex left = vertex(kLeftCorner, image.left, image.top);
    const QuadVertex top = vertex(kTopCorner, image.right, image.top);
    const QuadVertex bottom = vertex(kBottomCorner, image.left, image.bottom);
    const QuadVertex right = vertex(kRightCorner, image.right, image.bottom);
    // The two triangles (left, top, bottom) and (top, bottom, right) share the top-bottom
    // diagonal; the result is the number of vertices written, always 6.
    out[0] = left;
    out[1] = top;
    out[2] = bottom;
    out[3] = top;
    out[4] = bottom;
    out[5] = right;
    return 6;
}
