#include "world/SpotSearch.h"

#include "engine/ui/Chara.h"
#include "world/SpotFlag.h"
#include "world/SpotLabel.h"

#include <algorithm>

namespace {

bool overlaps(const Chara& sprite, const Rect& rect) {
    return sprite.left < rect.right && sprite.right > rect.left && sprite.top < rect.bottom &&
           sprite.bottom > rect.top;
}

// The cell index of a coordinate; 64-bit so that the ring beyond the int32 range stays exact.
int64_t cellOf(int64_t coordinate) {
    return coordinate >> GameModel::kCellShift;
}

template <class Wanted>
Wanted* findFirstIn(GameModel& grid, const Rect& rect) {
    return static_cast<Wanted*>(findFirstChara(grid, rect, 1, [](const Chara& sprite) {
        return dynamic_cast<const Wanted*>(&sprite) != nullptr;
    }));
}

} // namespace

Chara* findFirstChara(GameModel& grid, const Rect& rect, int64_t cellsAfter, bool (*wanted)(const Chara&)) {
    // A point rectangle (right = left) is fine: strict overlap then asks for a sprite around it.
    const int64_t firstX = cellOf(std::min(rect.left, rect.right)) - 1;
    const int64_t firstY = cellOf(std::min(rect.top, rect.bottom)) - 1;
    const int64_t lastX =
        std::min(cellOf(std::max(rect.left, rect.right)) + cellsAfter, firstX + kMaxCellSpan - 1);
    const int64_t lastY =
        std::min(cellOf(std::max(rect.top, rect.bottom)) + cellsAfter, firstY + kMaxCellSpan - 1);
    // Cells whose corner lies outside the int32 range cannot hold a sprite.
    const int64_t lowest = cellOf(INT32_MIN), highest = cellOf(INT32_MAX);
    for (int64_t cy = std::max(firstY, lowest); cy <= std::min(lastY, highest); ++cy) {
        for (int64_t cx = std::max(firstX, lowest); cx <= std::min(lastX, highest); ++cx) {
            const GameModel::Cell* cell = grid.cellAt(static_cast<int32_t>(cx * GameModel::kCellSize),
                                                      static_cast<int32_t>(cy * GameModel::kCellSize), false);
            if (!cell)
                continue;
            for (Chara* sprite : *cell) {
                if (sprite && wanted(*sprite) && overlaps(*sprite, rect))
                    return sprite;
            }
        }
    }
    return nullptr;
}

SpotLabel* findSpotLabelIn(GameModel& grid, const Rect& rect) {
    return findFirstIn<SpotLabel>(grid, rect);
}

SpotFlag* findSpotFlagIn(GameModel& grid, const Rect& rect) {
    return findFirstIn<SpotFlag>(grid, rect);
}
