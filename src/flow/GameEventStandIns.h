#pragma once
// Members of the game state that hold only what it reads of them now: the route lines of battles,
// and the stand-in of a dungeon floor's generated map until dungeons come. The speech
// boards and the ray batch have their own types.
#include "battle/BattleMarkers.h"
#include "battle/BattleMsgBoard.h"
#include "battle/DungeonFloor.h"
#include "scriptlang/NoneValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameWindow;
class Unit;

// The battle's route lines: the game state names them, but nothing draws route lines.
struct RouteRays {};

// Stand-in until dungeons: the generated map of a floor.
struct DungeonFloorMap {};
