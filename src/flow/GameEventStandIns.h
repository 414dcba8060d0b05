#pragma once
// Stand-ins for members of the game state whose own types come later: the route lines of battles,
// and a dungeon floor's record and generated map. Each holds only what the game state reads of it
// now. The speech boards and the ray batch have their own types.
#include "battle/BattleMarkers.h"
#include "battle/BattleMsgBoard.h"
#include "scriptlang/NoneValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameWindow;
class Unit;

// Stand-in until the battle's batched route lines.
struct RouteRays {};

// Stand-in until dungeons: the floor's dungeon tag, its index from 0 and its time limit in clock ticks.
struct DungeonFloor {
    std::string tag;
    int32_t floorIndex = 0;
    int32_t timeLimit = 0;
};

// Stand-in until dungeons: the generated map of a floor.
struct DungeonFloorMap {};
