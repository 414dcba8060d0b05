#pragma once
// What the conditions read of the battle's time window: the time left for now; the battle's own
// windows take its place.
#include "battle/BattleWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"

#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

class TimeWnd {
  public:
    // INT_MAX when the battle has no time limit.
    int32_t timeLeft() const { return remaining; }

    int32_t remaining = INT_MAX;
};

class GameWindow;

// Stand-in until the battle's markers (drag rectangle, route arrow, lock-on flag, minimap view
// marker): the window they draw in, their size and whether they show.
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

extern TimeWnd timeWnd;
