#pragma once
// One 32-pixel cell of the battle floor. The view draws it from its four corner points with the
// floor, or, when the relief raises it over what stands behind, among the sprites by its sort key.
#include "base/ImageUV.h"
#include "engine/Picture.h"
#include "engine/ui/S_Chara.h"

#include <cstdint>
#include <string>

class FieldData : public S_Chara {
  public:
    // The corners named after their place in the quarter view; in the view's quad they are the
    // top-left, top-right, bottom-left and bottom-right vertex.
    enum Corner { kLeftCorner = 0, kTopCorner = 1, kBottomCorner = 2, kRightCorner = 3 };

    FieldData();

    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    CharaImage getImage() const override { return {&image, nullptr}; }

    ImageUV image;
    Point centre;
    Point cornerPoints[4];
    bool drawLate = false;
    int32_t column = 0;
    int32_t row = 0;
    std::string fieldName;
    std::string attr;
    std::string id;
    int32_t altitude = 0;
    int32_t baseAltitude = 0;
    // 0 not smoothed, 1 smoothed with weight 2, 2 smoothed once with weight 4.
    int32_t smoothMode = 1;
};
