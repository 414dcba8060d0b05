#include "battle/FieldData.h"

FieldData::FieldData(int32_t column, int32_t row, const ImageUV& picture)
    : S_Chara(nullptr, column * kCellSize, row * kCellSize, kCellSize, kCellSize), picture(picture) {
    cornerPoints[0] = {left, top};
    cornerPoints[1] = {right, top};
    cornerPoints[2] = {left, bottom};
    cornerPoints[3] = {right, bottom};
    drawKey = bottom - kCellSize + 1;
    drawSerial = 0;
}
