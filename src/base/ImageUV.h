#pragma once
// Where a named picture lies inside an atlas texture: the texture coordinates of its top-left and
// bottom-right texel centres, then right - left and bottom - top.
struct ImageUV {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float width = 0;
    float height = 0;

    // Such a record is not drawn.
    bool isEmpty() const { return width == 0 || height == 0; }
};
static_assert(sizeof(ImageUV) == 24);
