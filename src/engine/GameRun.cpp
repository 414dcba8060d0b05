#include "engine/GameRun.h"

int32_t runGame() {
    // The renderer, the game data and the stage loop join here as they are built; for now the
    // run reads the scenario's scripts and ends.
    // [scenario load]
    return 0;
}
