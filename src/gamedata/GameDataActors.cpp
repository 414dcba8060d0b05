// Actor troops, the values of the battle's two powers and the soldiers' pay.
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <string>

std::vector<UnitData*> GameData::getActorLeaders() const {
    std::vector<UnitData*> out;
    for (const auto& [id, p] : persons) {
        if (p->isActor && p->isLeader)
            out.push_back(p.get());
    }
    return out;
}

int32_t GameData::countActorLeaders() const {
    return static_cast<int32_t>(getActorLeaders().size());
}

namespace {

// The power structure's item. Reading the variable creates it, and saves carry it from then on.
const ScriptData* battlePowerItem(GameData& data, std::string_view item, bool attacker) {
    const ScriptVar& power = data.getVariable(attacker ? "atk_power" : "def_power");
    return data.findData("power", power.text, item);
}

} // namespace

std::string GameData::getBattlePowerText(std::string_view item, bool attacker) {
    const ScriptData* d = battlePowerItem(*this, item, attacker);
    return d ? d->text : std::string();
}

int32_t GameData::getBattlePowerInt(std::string_view item, bool attacker) {
    const ScriptData* d = battlePowerItem(*this, item, attacker);
    return d ? d->number : 0;
}

void GameData::paySoldierSalaries() {
    int64_t total = 0;
    for (const UnitData* leader : getActorLeaders()) {
        if (!leader->isPlayerPerson)
            total += leader->getValue("cost").number;
        for (const std::string& id : leader->troopMembers) {
            if (const auto found = persons.find(id); found != persons.end())
                total += found->second->getValue("cost").number;
        }
    }
    const auto paid = static_cast<int32_t>(static_cast<uint32_t>(total));
    if (paid == 0)
        return;
    ScriptVar& money = getVariable("money");
    money.value = static_cast<int32_t>(static_cast<uint32_t>(money.value) - static_cast<uint32_t>(paid));
    Player* player = gameEvent ? gameEvent->playerController() : nullptr;
    if (!player)
        return;
    player->clearSelection();
    player->showDialog("配下の兵士達に合計 " + std::to_string(paid) + " の給料を支払いました", "", 1, 100,
                       nullptr);
    player->redrawMainMenu();
}
