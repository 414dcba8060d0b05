/*
 * Battle map geometry. setScales sets the quarter view's stretch factors and its two 45-degree
 * rotations, and setSize derives the display rectangle and both centres from the map size.
 * mapToDisplay and displayToMap convert points about those centres with the matrices setScales
 * fills, so setScales must run before them in the quarter view; containsDisplayPoint and overhang
 * test display positions against mapRect through displayToMap. Cells are stored row by row, width
 * per row; cellAt, visibleCells and floorCellsInView turn pixel positions and rectangles into
 * cells, and visibleCells refills one member vector on each call.
 */
#include "battle/GameStage.h"

#include "battle/FieldData.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/ContextSettings.h"

#include <algorithm>
#include <cmath>

const int32_t kCellHalfDiagonal = static_cast<int32_t>(std::sqrt(512.0) + 0.5);

namespace {

// trunc(v), held inside 32 bits for points far off the map.
int32_t truncToInt(double v) {
    // Only NaN compares unequal to itself; it maps to 0.
    if (!(v == v))
        return 0;
    // Clamping to ±9e18 keeps the cast to 64 bits defined before the value is saturated to 32
    // bits.
    return saturate(static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18)));
}

Point rectMiddle(const Rect& r) {
    // Worked in 64 bits: {0, 0, 100, 50} gives (50, 25).
    return {saturate(r.left + (int64_t(r.right) - r.left) / 2),
            saturate(r.top + (int64_t(r.bottom) - r.top) / 2)};
}

} // namespace

plat::Matrix rotationZ(float angle) {
    plat::Matrix m = plat::identityMatrix();
    const float c = std::cos(angle), s = std::sin(angle);
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

GameStage::~GameStage() = default;

void GameStage::setScales() {
    scaleX = 1.5;
    scaleY = 0.75;
    invScaleX = 2.0 / 3.0;
    invScaleY = 4.0 / 3.0;
    // Pi over 4 as a float, the 45-degree turn of the quarter view.
    const float quarter = 0.785398185f;
    toDisplayRotation = rotationZ(quarter);
    toMapRotation = rotationZ(-quarter);
}

bool GameStage::quarterView() const {
    return quotaView && !flat;
}

void GameStage::setSize(bool flatStage, int32_t widthPx, int32_t heightPx) {
    mapRect = {0, 0, widthPx, heightPx};
    // A stage that cannot use the quarter view is always flat, whatever the caller asks.
    flat = flatStage || !quotaView;
    if (flat) {
        displayRect = mapRect;
    } else {
        // The display spans the map's full diagonal, stretched: 640×480 gives d 320, e 240, f 400
        // and a display of 1200×600.
        const int64_t d = std::abs(int64_t(widthPx)) / 2, e = std::abs(int64_t(heightPx)) / 2;
        const double f = std::sqrt(double(d) * double(d) + double(e) * double(e));
        displayRect = {0, 0, truncToInt(2 * f * scaleX + 0.5), truncToInt(2 * f * scaleY + 0.5)};
    }
    mapCentre = rectMiddle(mapRect);
    displayCentre = rectMiddle(displayRect);
}

Point GameStage::mapToDisplay(int32_t x, int32_t y) const {
    if (!quarterView())
        return {x, y};
    // The map y axis points down, so it is flipped to point up for the rotation and flipped back
    // around displayCentre afterwards.
    const plat::Vec3 v{static_cast<float>(int64_t(x) - mapCentre.x),
                       static_cast<float>(int64_t(mapCentre.y) - y), 0.0f};
    const plat::Vec3 r = plat::transformCoord(v, toDisplayRotation);
    return {saturate(int64_t(displayCentre.x) + truncToInt(double(r.x) * scaleX + 0.5)),
            saturate(int64_t(displayCentre.y) - truncToInt(double(r.y) * scaleY - 0.5))};
}

Point GameStage::displayToMap(int32_t x, int32_t y) const {
    if (!quarterView())
        return {x, y};
    // The inverse path: stretching is undone with the reciprocal scales first, and the point is
    // then rotated back by -45 degrees.
    const plat::Vec3 v{static_cast<float>(double(int64_t(x) - displayCentre.x) * invScaleX),
                       static_cast<float>(-double(int64_t(y) - displayCentre.y) * invScaleY), 0.0f};
    const plat::Vec3 r = plat::transformCoord(v, toMapRotation);
    return {saturate(int64_t(truncToInt(double(r.x) + 0.5)) + mapCentre.x),
            saturate(int64_t(mapCentre.y) - truncToInt(double(r.y) - 0.5))};
}

bool GameStage::containsDisplayPoint(const Point& point, int32_t margin) const {
    const Point p = displayToMap(point.x, point.y);
    // The bounds are worked in 64 bits so a large margin cannot overflow; the right and bottom
    // bounds are exclusive.
    return p.x >= int64_t(mapRect.left) + margin && p.x < int64_t(mapRect.right) - margin &&
           p.y >= int64_t(mapRect.top) + margin && p.y < int64_t(mapRect.bottom) - margin;
}

int32_t GameStage::overhang(const Rect& rect) const {
    const Point middle = rectMiddle(rect);
    const Point c = displayToMap(middle.x, middle.y);
    const int64_t hw = std::abs(int64_t(rect.right) - rect.left) / 2;
    const int64_t hh = std::abs(int64_t(rect.bottom) - rect.top) / 2;
    // Negative when the footprint starts below low, positive when it reaches high or beyond (high
    // is exclusive), and 0 when it fits.
    auto excess = [](int64_t centre, int64_t half, int64_t low, int64_t high) -> int64_t {
        if (centre - half < low)
            return centre - half - low;
        if (centre + half >= high)
            return centre + half - high;
        return 0;
    };
    const int64_t dx = excess(c.x, hw, mapRect.left, mapRect.right);
    const int64_t dy = excess(c.y, hh, mapRect.top, mapRect.bottom);
    if (dx == 0 && dy == 0)
        return 0;
    // The two excesses form a distance: dx 3 and dy -4 give 5.
    return truncToInt(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)) + 0.5);
}

FieldData& GameStage::cell(int32_t column, int32_t row) {
    // The index is row times width plus column, with no bounds check.
    return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
}

const FieldData& GameStage::cell(int32_t column, int32_t row) const {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
}

void GameStage::setCellOutline(FieldData& cell, int32_t x, int32_t y) {
    // The corners sit 16 pixels either way of (x, y), a 32-pixel square around the point.
    const int32_t half = kCellPixels / 2;
    cell.cornerPoints[FieldData::kTopCorner] = {saturate(int64_t(x) + half), saturate(int64_t(y) - half)};
    cell.cornerPoints[FieldData::kLeftCorner] = {saturate(int64_t(x) - half), saturate(int64_t(y) - half)};
    cell.cornerPoints[FieldData::kBottomCorner] = {saturate(int64_t(x) - half), saturate(int64_t(y) + half)};
    cell.cornerPoints[FieldData::kRightCorner] = {saturate(int64_t(x) + half), saturate(int64_t(y) + half)};
    // The sort key is one past the top corner's y, so the cell sorts just after things whose key
    // is that y.
    cell.drawKey = saturate(int64_t(cell.cornerPoints[FieldData::kTopCorner].y) + 1);
    cell.drawSerial = 0;
}

void GameStage::floorCellsInView(const Rect& rect, std::vector<Chara*>& floor, std::vector<Chara*>& raised) {
    floor.clear();
    raised.clear();
    for (FieldData* cell : visibleCells(rect)) {
        // Cells without a picture are left out, and drawLate cells go to the list of raised cells.
        if (!cell || cell->image.isEmpty())
            continue;
        (cell->drawLate ? raised : floor).push_back(cell);
    }
}

FieldData* GameStage::cellAt(int32_t x, int32_t y) {
    if (!hasCells())
        return nullptr;
    // Shifting by 5 divides by 32; negative positions clamp to the first column and positions past
    // the map clamp to the last, so x 100 gives column 3.
    const int32_t column = std::min(std::max(x, 0) >> kCellShift, width - 1);
    const int32_t row = std::min(std::max(y, 0) >> kCellShift, height - 1);
    return &cell(column, row);
}

const std::vector<FieldData*>& GameStage::visibleCells(const Rect& rect) {
    visible_.clear();
    if (!hasCells())
        return visible_;
    // Negative edges truncate toward zero and are then raised to 0, so a rectangle starting left
    // of the map begins at column 0.
    const int64_t c0 = std::max<int64_t>(rect.left / kCellPixels, 0);
    const int64_t r0 = std::max<int64_t>(rect.top / kCellPixels, 0);
    // Right and bottom round up so partly covered cells count: right 65 gives 3 columns (0..2);
    // values at or below 0 leave the loop empty.
    auto ceilCells = [](int64_t v) { return v <= 0 ? v / kCellPixels : (v + kCellPixels - 1) / kCellPixels; };
    const int64_t c1 = std::min<int64_t>(ceilCells(rect.right), width);
    const int64_t r1 = std::min<int64_t>(ceilCells(rect.bottom), height);
    for (int64_t r = r0; r < r1; ++r)
        for (int64_t c = c0; c < c1; ++c)
            visible_.push_back(&cell(static_cast<int32_t>(c), static_cast<int32_t>(r)));
    return visible_;
}
