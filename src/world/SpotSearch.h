#pragma once
// Finding the spot under a rectangle (the pointer's) through the object grid of the world map.
//
// The grid is the world map window's GameModel (GameWindow::model()). Its cells are walked row by
// row, top to bottom and left to right within a row, from one cell before the rectangle's first
// cell to one cell after its last on both axes (the cells holding the rectangle's edges, so a
// point rectangle with right = left works): sprites are filed under the cell of their centre,
// so a plate or flag reaching into the rectangle from the neighbouring cell is still met. Within a
// cell the grid's own order holds. The first object of the class whose rectangle overlaps the
// given one (edges that only touch do not) is the answer, or nullptr.
//
// The walk costs one cell look-up per cell of the range; a range wider or taller than kMaxCellSpan
// cells is cut to that many from its first cell, so a runaway rectangle cannot stall a frame.
#include "engine/GameModel.h"

#include <cstdint>

class Chara;
class SpotFlag;
class SpotLabel;

constexpr int32_t kMaxCellSpan = 1024;

// The walk itself, going cellsAfter cells past the rectangle's last cell on both axes, for any
// class the test accepts.
Chara* findFirstChara(GameModel& grid, const Rect& rect, int64_t cellsAfter, bool (*wanted)(const Chara&));

SpotLabel* findSpotLabelIn(GameModel& grid, const Rect& rect);
SpotFlag* findSpotFlagIn(GameModel& grid, const Rect& rect);
