#pragma once
// The battle stage as the view sees it: a floor of 32-pixel cells. For now a plain grid of cells
// handed in whole; the battle map and its loader take its place.
#include "battle/FieldData.h"
#include "engine/Picture.h"

#include <cstdint>
#include <vector>

class NewGameStage {
  public:
    virtual ~NewGameStage() = default;

    // Start-up: the battle-map object and field definitions. Nothing to read until the battle map
    // and its loader join.
    void readDefinitions() {}

    // The floor cells the map rectangle overlaps, clamped to the map; valid until the next call.
    virtual const std::vector<FieldData*>& visibleCells(const Rect& rect);

    // Cells row by row, columns x rows of them (not owned); a list of another size is refused.
    bool setFloor(int32_t columns, int32_t rows, std::vector<FieldData*> cells);

  private:
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<FieldData*> cells_;
    std::vector<FieldData*> visible_;
};
