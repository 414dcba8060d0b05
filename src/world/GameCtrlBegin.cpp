// The start of the turn logic for a new game.
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "world/GameCtrl.h"

#include <algorithm>

void GameCtrl::beginGame() {
    clearForNewWorld();
    if (!gameData)
        return;
    for (const auto& [id, power] : gameData->powers)
        powerOrder.push_back(id);
    // Each new game gets a random power order.
    randomShuffle(powerOrder);
    // Only under the "test" power_order with a player power is that power swapped to the front;
    // the rest keep their shuffled places.
    if (gameData->getContextString("power_order", "normal") != "test" || !gameData->playerPower)
        return;
    const auto found = std::find(powerOrder.begin(), powerOrder.end(), gameData->playerPower->id);
    if (found != powerOrder.end())
        std::iter_swap(powerOrder.begin(), found);
}
