#include "battle/FieldData.h"

#include "engine/ui/CharaGeometry.h"

FieldData::FieldData(int32_t column, int32_t row, const ImageUV& picture)
    : S_Chara(nullptr, saturate(int64_t(column) * kCellSize), saturate(int64_t(row) * kCellSize), kCellSize,
              kCellSize),
      picture(picture) {
    cornerPoints[0] = {left, top};
    cornerPoints[1] = {right, top};
    cornerPoints[2] = {left, bottom};
    cornerPoints[3] = {right, bottom};
    drawKey = saturate(int64_t(top) + 1);
    drawSerial = 0;
}
