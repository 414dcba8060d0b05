// The turn state in save files, and the game data's calls into the controller.
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "world/GameCtrl.h"

#include <set>

namespace {

// The entries read turn, phase and delegated, or forward to the controller's own methods; the
// sixth clears both stopped and endedWhenLoaded.
const GameCtrlHooks kGameCtrlSaveHooks = {
    [](const GameCtrl& ctrl) { return ctrl.turn; },
    [](const GameCtrl& ctrl) { return ctrl.phase; },
    [](const GameCtrl& ctrl) { return ctrl.delegated; },
    [](GameCtrl& ctrl) { ctrl.clearForNewWorld(); },
    [](GameCtrl& ctrl) { ctrl.beginGame(); },
    [](GameCtrl& ctrl) { ctrl.stopped = ctrl.endedWhenLoaded = false; },
    [](const GameCtrl& ctrl, SaveOutStream& out) { ctrl.saveState(out); },
    [](GameCtrl& ctrl, const SavedTurnState& state) { ctrl.applyState(state); },
    [](GameCtrl& ctrl) { ctrl.resumeAfterLoad(); },
};

} // namespace

GameCtrl::GameCtrl() {
    setGameCtrlHooks(&kGameCtrlSaveHooks);
}

void GameCtrl::saveState(SaveOutStream& out) const {
    writeTurnState(out, stopped, gameClear, turn, phase, powerOrder);
}

GameCtrl::TurnState GameCtrl::readState(SaveInStream& in) {
    return readTurnState(in);
}

void GameCtrl::applyState(const TurnState& state) {
    // endedWhenLoaded keeps whether the saved game had already stopped.
    stopped = endedWhenLoaded = state.stopped;
    gameClear = state.gameClear;
    turn = state.turn;
    phase = state.phase;
    powerOrder.clear();
    std::set<std::string_view> seen;
    // Ids the loaded data lacks are dropped, and a repeated id keeps only its first place; the
    // views in seen point into state.powerOrder, which outlives the loop.
    for (const std::string& id : state.powerOrder) {
        if (gameData && !gameData->findPower(id))
            continue;
        if (seen.insert(id).second)
            powerOrder.push_back(id);
    }
}

// Clears the same transient state as finishPhase and startNextPhase without moving the phase, then
// draws the raid value again for the current power.
void GameCtrl::resumeAfterLoad() {
    delegated = playerTurnBegun = false;
    newTurn = playerTurn = playerEnd = computerTurn = false;
    personsList.clear();
    personsCursor = 0;
    targetList.clear();
    moveList.clear();
    aiStage = kNoneValue;
    replan = false;
    raidValue = 100;
    if (PowerData* power = currentPower())
        raidValue = drawRaidValue(*gameData, *power);
}

void GameCtrl::loadState(SaveInStream& in, bool peekOnly) {
    const TurnState state = readState(in);
    // With peekOnly the state is still read, which moves the stream past it.
    if (!peekOnly)
        applyState(state);
}
