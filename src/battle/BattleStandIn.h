#pragma once
// Stand-ins of the battle that the Player holds until their own types come.
#include "battle/BattleWnd.h"
#include "battle/MiniMapWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"

#include <cstdint>

class GameWindow;

// The player's view marker: the minimap draws it as the frame of the part of the field in view.
using BattleMarker = ScrollDot;
