#pragma once
// The barrow's pictures for the main atlas: its floor chip "dg_floor" (32 x 32, tiling), a block
// of its wall "dg_wall", the exit "dg_exit" (a stair down over a glow), the entrance "dg_entrance"
// (a stair up under daylight), and the treasure chest "dg_chest" with its opened picture
// "dg_chest_open". Objects stand with their feet 17 pixels above the picture's bottom edge.
#include "Sprite.h"

#include <vector>

namespace art {

// In a fixed order, so that the atlas places them the same way on every run.
std::vector<Drawing> dungeonSprites();

} // namespace art
