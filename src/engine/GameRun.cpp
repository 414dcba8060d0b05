#include "engine/GameRun.h"

#include "scriptlang/ParseException.h"
#include "scriptlang/ScriptDatabase.h"

int32_t runGame() {
    // The renderer, the game data and the stage loop join here as they are built; for now the
    // run reads the scenario's scripts and ends.
    ScriptDatabase database;
    try {
        database.loadAll();
    } catch (const ParseException&) {
        return 0;
    }
    return 0;
}
