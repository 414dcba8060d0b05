#include "world/GameCtrl.h"

#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"

#include <map>
#include <string_view>

void GameCtrl::reset() {
    GameData* const bound = gameData;
    *this = GameCtrl();
    gameData = bound;
}

bool GameCtrl::isPeace() const {
    if (gameOver || !gameData)
        return false;
    GameData& data = *gameData;
    // Owners found once, by the owner rule: the first power in id order that lists the spot.
    std::map<std::string_view, const PowerData*> owners;
    for (const auto& [id, power] : data.powers) {
        for (const std::string& name : power->spots)
            owners.emplace(name, power.get());
    }
    for (const auto& [id, power] : data.powers) {
        if (!power->active)
            continue;
        for (const SpotData* spot : power->getSpots()) {
            for (const Spot* next : spot->getMapObject()->joined) {
                if (!next || !next->record)
                    continue;
                const auto found = owners.find(next->record->id);
                const PowerData* owner = found == owners.end() ? nullptr : found->second;
                if (owner == power.get())
                    continue;
                if (!owner)
                    return false;
                // Read without creating the pair's variable.
                const std::string league = GameData::pairName("@leg_", power->id, owner->id);
                if (!data.variableExists(league) || data.getVariable(league).value != -1)
                    return false;
            }
        }
    }
    return true;
}

PowerData* GameCtrl::currentPower() const {
    if (!gameData || phase < 2)
        return nullptr;
    const size_t index = static_cast<size_t>(phase) - 2;
    if (index >= powerOrder.size())
        return nullptr;
    return gameData->findPower(powerOrder[index]);
}
