#pragma once
// The game flow as the world-map windows see it: the flow's global windows, the player who opened a
// window and that player's game state.
#include "worldui/WorldUiHost.h"

// The one instance, set by GameEvent's constructor.
WorldUiHost& gameWorldUiHost();
