#pragma once
// One 32-pixel cell of the battle floor. The map loader sets its picture, its corner points and,
// for a cell drawn in depth order with the sprites, the sort keys it carries.
#include "engine/ImageUV.h"
#include "engine/Picture.h"
#include "engine/ui/S_Chara.h"

class FieldData : public S_Chara {
  public:
    static constexpr int32_t kCellSize = 32;

    // The cell at map column and row, its corners those of its square.
    FieldData(int32_t column, int32_t row, const ImageUV& picture);

    CharaImage getImage() const override { return {&picture, nullptr}; }

    ImageUV picture;
    // Top-left, top-right, bottom-left, bottom-right.
    Point cornerPoints[4];
    bool depthSorted = false;
};
