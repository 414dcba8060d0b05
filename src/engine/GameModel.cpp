/*
 * Files map sprites under the cell that holds their rectangle's centre and answers area queries
 * grouped by draw pass. Inside the square grid, a cell is a slot of cells_ found by shifting the
 * coordinates; beyond it, cells are made on demand in outside_ under the corner found by masking.
 * insert, remove and moveInCells locate the cell from the sprite's current rectangle, and each
 * filing stamps a new serial that breaks ties in query's sort. query reuses buckets_ and
 * outsideInView_ from call to call.
 */
#include "engine/GameModel.h"

#include "engine/ui/Chara.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/F_Chara.h"
#include "engine/ui/NoDeletedObject.h"

#include <algorithm>
#include <unordered_set>

// cellsPerSide_ is declared before cells_, so the clamped count sizes the grid; a negative count
// gives an empty grid, and every sprite then goes to outside_.
GameModel::GameModel(int32_t cellsPerSide)
    : cellsPerSide_(std::max(cellsPerSide, 0)),
      cells_(static_cast<size_t>(cellsPerSide_) * static_cast<size_t>(cellsPerSide_)) {}

GameModel::~GameModel() {
    // The derived part is gone here, so this is always the grid's own clearing.
    GameModel::clear();
}

void GameModel::attach(GameWindow* window) {
    owner_ = window;
    serial_ = 0;
}

void GameModel::clear() {
    // A sprite reached from two cells is handled once, so it is never deleted twice.
    std::unordered_set<Chara*> handled;
    auto empty = [&](Cell& cell) {
        for (Chara* sprite : cell) {
            if (!sprite || !handled.insert(sprite).second)
                continue;
            if (F_Chara* pooled = asFChara(sprite))
                pooled->inUse = false;
            else if (!isNoDeletedObject(sprite))
                delete sprite;
        }
        cell.clear();
    };
    for (Cell& cell : cells_)
        empty(cell);
    for (auto& entry : outside_)
        empty(entry.second->sprites);
}

bool GameModel::inGrid(int32_t x, int32_t y) const {
    // Negative coordinates are rejected before the shift. With 4 cells per side, x = 511 gives 511
    // >> 7 = 3 and is inside, while x = 512 gives 4 and is not.
    return x >= 0 && y >= 0 && (x >> kCellShift) < cellsPerSide_ && (y >> kCellShift) < cellsPerSide_;
}

GameModel::Cell* GameModel::cellAt(int32_t x, int32_t y, bool create) {
    if (inGrid(x, y)) {
        Cell& cell = cells_[static_cast<size_t>(y >> kCellShift) * static_cast<size_t>(cellsPerSide_) +
                            static_cast<size_t>(x >> kCellShift)];
        // A cell takes its room when its first sprite arrives: most of the grid stays empty.
        if (create && cell.capacity() == 0)
            cell.reserve(kCellRoom);
        return &cell;
    }
    // Masking with -128 rounds toward minus infinity: x = -1 gives the corner -128 and x = 130
    // gives 128, so negative positions don't fold onto cell 0.
    const int32_t cx = x & kCellMask, cy = y & kCellMask;
    // The key puts the row first, so the map yields outside cells in the row-by-row order that
    // query merges them in.
    const auto key = std::make_pair(cy, cx);
    const auto it = outside_.find(key);
    if (it != outside_.end())
        return &it->second->sprites;
    if (!create)
        return nullptr;
    auto cell = std::make_unique<OutsideCell>();
    cell->x = cx;
    cell->y = cy;
    cell->sprites.reserve(kCellRoom);
    return &outside_.emplace(key, std::move(cell)).first->second->sprites;
}

int32_t GameModel::centreX(const Chara& sprite) {
    return halfwayBetween(sprite.left, sprite.right);
}

int32_t GameModel::centreY(const Chara& sprite) {
    return halfwayBetween(sprite.top, sprite.bottom);
}

void GameModel::insert(Chara* sprite) {
    if (!sprite)
        return;
    cellAt(centreX(*sprite), centreY(*sprite), true)->push_back(sprite);
    // Wraps rather than overflows on a run that files more than 2^31 sprites.
    serial_ = static_cast<int32_t>(static_cast<uint32_t>(serial_) + 1u);
    // query copies this into drawSerial, where it orders sprites whose depth keys tie, putting the
    // later filing last.
    sprite->serial = serial_;
}

void GameModel::remove(Chara* sprite) {
    if (!sprite)
        return;
    // The lookup uses the current centre, so remove must run before the rectangle moves; otherwise
    // the search misses the sprite and nothing happens.
    Cell* cell = cellAt(centreX(*sprite), centreY(*sprite), false);
    if (!cell)
        return;
    const auto it = std::find(cell->begin(), cell->end(), sprite);
    if (it == cell->end())
        return;
    *it = cell->back();
    // The found entry is overwritten by the last one before the pop, so a cell's order is not
    // kept.
    cell->pop_back();
}

void GameModel::moveInCells(Chara* sprite, int32_t x, int32_t y) {
    if (!sprite)
        return;
    const int32_t oldX = centreX(*sprite), oldY = centreY(*sprite);
    // When the old and new centres share a cell, nothing is refiled and the serial stays. For
    // example, centres 130 and 250 both lie in the cell at 128.
    if ((oldX & kCellMask) == (x & kCellMask) && (oldY & kCellMask) == (y & kCellMask))
        return;
    remove(sprite);
    cellAt(x, y, true)->push_back(sprite);
    serial_ = static_cast<int32_t>(static_cast<uint32_t>(serial_) + 1u);
    sprite->serial = serial_;
}

void GameModel::visit(const Cell& cell, const Rect& rect) {
    for (Chara* sprite : cell) {
        if (!(sprite->left < rect.right && sprite->right > rect.left && sprite->top < rect.bottom &&
              sprite->bottom > rect.top))
            continue;
        const int32_t pass = sprite->drawPass();
        // Passes outside -3..3 have no bucket and are dropped; pass -3 goes to bucket 0 and pass 3
        // to bucket 6.
        if (pass < -3 || pass > 3)
            continue;
        if (pass == 0) {
            sprite->drawKey = sprite->depthKey();
            sprite->drawSerial = sprite->serial;
        }
        buckets_[static_cast<size_t>(pass + 3)].push_back(sprite);
    }
}

const GameModel::Buckets& GameModel::query(const Rect& rect, const std::vector<Chara*>& extra) {
    for (auto& bucket : buckets_)
        bucket.clear();
    // One ring of cells beyond the rectangle, since sprites are filed by their centre.
    const int64_t x0 = int64_t(rect.left & kCellMask) - kCellSize;
    const int64_t y0 = int64_t(rect.top & kCellMask) - kCellSize;
    // For left 200 and right 300, the range runs from corner 0 to 512 and visits columns 0, 128,
    // 256 and 384. 64-bit arithmetic keeps bounds near the int32 limits from overflowing.
    const int64_t x1 = int64_t((int64_t(rect.right) - 1) & int64_t(kCellMask)) + 2 * kCellSize;
    const int64_t y1 = int64_t((int64_t(rect.bottom) - 1) & int64_t(kCellMask)) + 2 * kCellSize;

    // The cells are visited as a scan of the range row by row would meet them, but only cells that
    // exist are looked at, so a huge rectangle costs no more than the grid.
    outsideInView_.clear();
    for (const auto& entry : outside_) {
        const OutsideCell* cell = entry.second.get();
        if (!cell->sprites.empty() && cell->x >= x0 && cell->x < x1 && cell->y >= y0 && cell->y < y1)
            outsideInView_.push_back(cell);
    }
    size_t next = 0;
    const int64_t gridEnd = int64_t(cellsPerSide_) * kCellSize;
    const int64_t colStart = std::max<int64_t>(x0, 0), colEnd = std::min(x1, gridEnd);
    // With an empty grid this loop never runs, and the final loop visits every outside cell in
    // view.
    for (int64_t y = std::max<int64_t>(y0, 0); y < std::min(y1, gridEnd); y += kCellSize) {
        // Before a grid row come the outside cells of earlier rows and those of this row that lie
        // left of the grid; the loop below then handles those right of it.
        while (next < outsideInView_.size() &&
               (outsideInView_[next]->y < y || (outsideInView_[next]->y == y && outsideInView_[next]->x < 0)))
            visit(outsideInView_[next++]->sprites, rect);
        const size_t row = static_cast<size_t>(y >> kCellShift) * static_cast<size_t>(cellsPerSide_);
        for (int64_t x = colStart; x < colEnd; x += kCellSize)
            visit(cells_[row + static_cast<size_t>(x >> kCellShift)], rect);
        while (next < outsideInView_.size() && outsideInView_[next]->y == y)
            visit(outsideInView_[next++]->sprites, rect);
    }
    while (next < outsideInView_.size())
        visit(outsideInView_[next++]->sprites, rect);

    std::vector<Chara*>& sorted = buckets_[3];
    for (Chara* sprite : extra)
        if (sprite)
            sorted.push_back(sprite);
    // Extra sprites keep whatever drawKey and drawSerial they carry; on a full tie, the stable
    // sort keeps them after the filed sprites.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Chara* a, const Chara* b) {
        return a->drawKey != b->drawKey ? a->drawKey < b->drawKey : a->drawSerial < b->drawSerial;
    });
    return buckets_;
}
