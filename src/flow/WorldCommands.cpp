// The event commands that change which powers exist, which spots they own, whom the player plays
// and who roams.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <algorithm>

namespace {

constexpr int32_t kWorldMap = 1;

bool addPower(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    for (const std::string& name : a.list(0)) {
        PowerData* power = data.registerPower(*data.getOrLoadPower(name));
        if (!power)
            continue;
        if (event.gameCtrl)
            event.gameCtrl->addPower(*power);
        if (event.gameMode == kWorldMap)
            refreshPowerSpots(event, *power);
    }
    return false;
}

bool addSpot(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    PowerData* power = a.count() > 1 ? data.findPower(a.text(1)) : nullptr;
    if (power && !power->isOnMap())
        power = nullptr;
    for (const std::string& name : a.list(0)) {
        SpotData* spot = data.getOrLoadSpot(name);
        if (!power)
            continue;
        PowerData* former = spot->getPower();
        if (former && !former->id.empty())
            former->spots.erase(spot->id);
        power->spots.insert(spot->id);
    }
    if (power && event.gameMode == kWorldMap)
        refreshPowerSpots(event, *power);
    return false;
}

bool erasePower(CommandArgs& a) {
    GameEvent& event = a.event;
    for (const std::string& name : a.list(0)) {
        PowerData* power = event.gameData->findPower(name);
        if (power && power->isOnMap())
            event.removePower(*power);
    }
    return false;
}

bool changePlayer(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    UnitData* person = data.findPerson(a.text(0));
    if (!person)
        return false;
    if (data.playerPerson && data.playerPerson->isMaster)
        data.clearPlayerPower();
    data.setPlayerPerson(*person);
    if (person->isMaster)
        if (PowerData* power = person->getPower())
            data.setPlayerPower(*power);
    return false;
}

} // namespace

void refreshPowerSpots(GameEvent& event, PowerData& power) {
    GameData& data = *event.gameData;
    // A copy: a fire's flag update reads the owners, which must not change the walk.
    const std::set<std::string> names = power.spots;
    for (const std::string& name : names) {
        SpotData* record = data.findSpot(name);
        if (!record)
            continue;
        Spot* spot = record->getMapObject();
        if (!spot->isShown())
            continue;
        spot->flag.update();
        if (!record->getValue("image").text.empty())
            spot->fire.show(false);
    }
}

const std::vector<CommandEntry>& worldCommands() {
    static const std::vector<CommandEntry> table = {
        {"addPower", addPower},
        {"addSpot", addSpot},
        {"erasePower", erasePower},
        {"changePlayer", changePlayer},
    };
    return table;
}
