/*
 * Holds the three hook tables through which the game data calls the world, and the save format of
 * the turn state. Each setter stores the caller's pointer as it is, so the table must outlive
 * every later call through it. Each getter stops the program with a message on stderr when its
 * table was never set. The turn state is written as two bools and two ints, then the power ids one
 * string each, ended by an empty string.
 */
#include "gamedata/WorldHooks.h"

#include "gamedata/SaveFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

const GameCtrlHooks* worldHooksCtrl = nullptr;
const GameEventHooks* worldHooksEvent = nullptr;
const MapObjectHooks* worldHooksMap = nullptr;

// Never returns, so a getter can never hand back a reference through a null pointer.
[[noreturn]] void worldHooksMissing(const char* table) {
    std::fprintf(stderr, "internal error: the game data called the %s before one was built\n", table);
    std::abort();
}

} // namespace

void writeTurnState(SaveOutStream& out, bool stopped, bool gameClear, int32_t turn, int32_t phase,
                    const std::vector<std::string>& powerOrder) {
    writeSaveBool(out, stopped);
    writeSaveBool(out, gameClear);
    writeSaveInt(out, turn);
    writeSaveInt(out, phase);
    // Empty ids are dropped because an empty string ends the list on reading, and ids that fail
    // isSavableText are dropped too, so the order read back can be shorter than the one written.
    for (const std::string& id : powerOrder) {
        if (!id.empty() && isSavableText(id))
            writeSaveString(out, id);
    }
    writeSaveString(out, {});
}

SavedTurnState readTurnState(SaveInStream& in) {
    SavedTurnState state;
    state.stopped = readSaveBool(in);
    state.gameClear = readSaveBool(in);
    state.turn = readSaveInt(in);
    state.phase = readSaveInt(in);
    // Reads ids until the empty terminator; an id after it is never reached.
    for (std::string id = readSaveString(in); !id.empty(); id = readSaveString(in))
        state.powerOrder.push_back(std::move(id));
    return state;
}

// Passing nullptr makes gameCtrlHooks abort again until a table is set.
void setGameCtrlHooks(const GameCtrlHooks* hooks) {
    worldHooksCtrl = hooks;
}

void setGameEventHooks(const GameEventHooks* hooks) {
    worldHooksEvent = hooks;
}

void setMapObjectHooks(const MapObjectHooks* hooks) {
    worldHooksMap = hooks;
}

const GameCtrlHooks& gameCtrlHooks() {
    if (!worldHooksCtrl)
        worldHooksMissing("world-turn controller");
    return *worldHooksCtrl;
}

const GameEventHooks& gameEventHooks() {
    if (!worldHooksEvent)
        worldHooksMissing("event runner");
    return *worldHooksEvent;
}

const MapObjectHooks& mapObjectHooks() {
    if (!worldHooksMap)
        worldHooksMissing("world map's spot objects");
    return *worldHooksMap;
}
