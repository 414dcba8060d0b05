#include "battle/NewGameStage.h"

#include <algorithm>

bool NewGameStage::setFloor(int32_t columns, int32_t rows, std::vector<FieldData*> cells) {
    if (columns < 0 || rows < 0 || cells.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows))
        return false;
    columns_ = columns;
    rows_ = rows;
    cells_ = std::move(cells);
    return true;
}

const std::vector<FieldData*>& NewGameStage::visibleCells(const Rect& rect) {
    visible_.clear();
    const int64_t size = FieldData::kCellSize;
    const int64_t c0 = std::max<int64_t>(rect.left / size - (rect.left % size < 0), 0);
    const int64_t r0 = std::max<int64_t>(rect.top / size - (rect.top % size < 0), 0);
    const int64_t c1 = std::min<int64_t>((int64_t(rect.right) + size - 1) / size, columns_);
    const int64_t r1 = std::min<int64_t>((int64_t(rect.bottom) + size - 1) / size, rows_);
    for (int64_t r = r0; r < r1; ++r)
        for (int64_t c = c0; c < c1; ++c)
            if (FieldData* cell = cells_[static_cast<size_t>(r * columns_ + c)])
                visible_.push_back(cell);
    return visible_;
}
