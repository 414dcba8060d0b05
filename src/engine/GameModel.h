#pragma once
// The spatial index of the map sprites: each sprite is filed under the 128-pixel cell that holds
// the centre of its rectangle, in a fixed square grid or, beyond it, in cells made on demand.
#include "engine/Picture.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class Chara;
class GameWindow;

class GameModel {
  public:
    static constexpr int32_t kCellSize = 128;
    static constexpr int32_t kCellMask = -128;
    static constexpr int32_t kCellShift = 7;
    static constexpr size_t kCellRoom = 50;

    using Cell = std::vector<Chara*>;
    // Indexed by draw pass + 3.
    using Buckets = std::array<std::vector<Chara*>, 7>;

    explicit GameModel(int32_t cellsPerSide);
    virtual ~GameModel();
    GameModel(const GameModel&) = delete;
    GameModel& operator=(const GameModel&) = delete;

    virtual void attach(GameWindow* window);
    // Empties every cell: pooled sprites are marked free, marked ones left to their owners, the
    // rest deleted.
    virtual void clear();

    Cell* cellAt(int32_t x, int32_t y, bool create);
    void insert(Chara* sprite);
    void remove(Chara* sprite);
    // Files the sprite under the cell of the new centre; its rectangle is the caller's to set.
    void moveInCells(Chara* sprite, int32_t centreX, int32_t centreY);
    // The sprites overlapping the rectangle by draw pass, pass 0 sorted by its copied keys; extra
    // sprites join pass 0 with the keys they carry. Valid until the next call.
    const Buckets& query(const Rect& rect, const std::vector<Chara*>& extra);

    GameWindow* owner() const { return owner_; }
    int32_t cellsPerSide() const { return cellsPerSide_; }

  private:
    struct OutsideCell {
        int32_t x = 0; // the cell's top-left corner
        int32_t y = 0;
        Cell sprites;
    };

    static int32_t centreX(const Chara& sprite);
    static int32_t centreY(const Chara& sprite);
    bool inGrid(int32_t x, int32_t y) const;
    void visit(const Cell& cell, const Rect& rect);

    GameWindow* owner_ = nullptr;
    int32_t serial_ = 0;
    int32_t cellsPerSide_;
    std::vector<Cell> cells_;
    // Keyed by (y, x) of the cell's corner, so that cells stay distinct however far out they lie.
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<OutsideCell>> outside_;
    Buckets buckets_;
    std::vector<const OutsideCell*> outsideInView_;
};
