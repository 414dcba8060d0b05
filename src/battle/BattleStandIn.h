#pragma once
// Stand-ins of the battle that the Player holds until their own types come.
#include "battle/BattleWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"

#include <cstdint>

class GameWindow;

// Stand-in until the battle minimap's view marker: the window it draws in, its size and whether it
// shows.
struct BattleMarker {
    void hide() { shown = false; }
    void setUp(GameWindow* window, int32_t w, int32_t h) {
        gameWindow = window;
        width = w;
        height = h;
    }

    GameWindow* gameWindow = nullptr;
    int32_t width = 0, height = 0;
    bool shown = false;
};
