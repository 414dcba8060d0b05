#pragma once
// Members of the game state that hold only what it reads of them now: the route lines of battles.
// The speech boards and the ray batch have their own types.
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

// The battle's route lines: the game state names them, but nothing draws route lines.
struct RouteRays {};
