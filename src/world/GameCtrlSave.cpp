// The turn state in save files.
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "world/GameCtrl.h"

#include <set>

void GameCtrl::saveState(SaveOutStream& out) const {
    writeSaveBool(out, stopped);
    writeSaveBool(out, gameClear);
    writeSaveInt(out, turn);
    writeSaveInt(out, phase);
    for (const std::string& id : powerOrder) {
        if (!id.empty() && isSavableText(id))
            writeSaveString(out, id);
    }
    writeSaveString(out, {});
}

GameCtrl::TurnState GameCtrl::readState(SaveInStream& in) {
    TurnState state;
    state.stopped = readSaveBool(in);
    state.gameClear = readSaveBool(in);
    state.turn = readSaveInt(in);
    state.phase = readSaveInt(in);
    for (std::string id = readSaveString(in); !id.empty(); id = readSaveString(in))
        state.powerOrder.push_back(std::move(id));
    return state;
}

void GameCtrl::applyState(const TurnState& state) {
    stopped = state.stopped;
    gameClear = state.gameClear;
    turn = state.turn;
    phase = state.phase;
    powerOrder.clear();
    std::set<std::string_view> seen;
    for (const std::string& id : state.powerOrder) {
        if (gameData && !gameData->findPower(id))
            continue;
        if (seen.insert(id).second)
            powerOrder.push_back(id);
    }
}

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
    if (!peekOnly)
        applyState(state);
}
