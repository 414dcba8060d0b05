/*
 * Turn-state housekeeping of the controller: clearing the turn and world state, finding the power
 * whose phase it is from the phase index, adding powers to the order without duplicates, drawing
 * the raid threshold, and reaching the game event and player through the bound game data.
 */
#include "world/GameCtrl.h"

#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/WorldHost.h"

#include <algorithm>

void GameCtrl::reset() {
    stopped = gameClear = endedWhenLoaded = delegated = playerTurnBegun = false;
    newTurn = playerTurn = playerEnd = computerTurn = false;
    turn = 0;
    phase = 0;
    powerOrder.clear();
    personsList.clear();
    personsCursor = 0;
}

void GameCtrl::clearForNewWorld() {
    reset();
    targetList.clear();
    moveList.clear();
    aiStage = kNoneValue;
    replan = false;
    raidValue = 100;
}

PowerData* GameCtrl::currentPower() const {
    if (!gameData || phase < 2)
        return nullptr;
    // Phase 2 maps to index 0; for example, phase 4 is the third power in the order.
    const size_t index = static_cast<size_t>(phase) - 2;
    if (index >= powerOrder.size())
        return nullptr;
    return gameData->findPower(powerOrder[index]);
}

void GameCtrl::addPower(const PowerData& power) {
    // The "world" event runs at every phase start: adding again must not grow the order.
    if (std::find(powerOrder.begin(), powerOrder.end(), power.id) == powerOrder.end())
        powerOrder.push_back(power.id);
}

int32_t GameCtrl::drawRaidValue(GameData& data, const PowerData& power) {
    // Without a master, kosen stays at 50, which adds 25 to the draw.
    int32_t kosen = 50;
    const UnitData* master = power.getMaster();
    if (master && master->isMaster && !master->id.empty())
        kosen = master->getPercentValue("kosen");
    const int32_t border = data.contextInt("raid_bdr");
    const double r = static_cast<double>(plat::rand15());
    // rand15 over 32768 lies in [0, 1), so the drawn part runs from 0 up to just under raid_bdr.
    const int64_t drawn = truncToInt32(r / 32768.0 * border);
    // For example, kosen 50 gives 50 × 50 × 0.01 + 0.5 = 25.5, truncated to 25.
    const int64_t kept = truncToInt32(static_cast<double>(kosen) * kosen * 0.01 + 0.5);
    return saturateInt32(drawn + kept);
}

GameEvent* GameCtrl::event() const {
    return gameData ? gameData->gameEvent : nullptr;
}

Player* GameCtrl::player() const {
    GameEvent* e = event();
    return e ? worldHost().player(*e) : nullptr;
}
