// The event commands that change spots' pictures, income, castle, battle map and dungeon switch.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"

namespace {

// The spot records of the list; names without one are left out.
std::vector<SpotData*> listedSpots(const CommandArgs& a, const std::vector<std::string>& names) {
    std::vector<SpotData*> spots;
    for (const std::string& name : names)
        if (SpotData* spot = a.event.gameData->findSpot(name))
            spots.push_back(spot);
    return spots;
}

bool changeSpotImage(CommandArgs& a) {
    const std::vector<std::string> names = a.list(0);
    const std::string& image = a.literal(1);
    for (SpotData* spot : listedSpots(a, names)) {
        spot->spotImage = image;
        // A hidden object keeps its picture when shown again, so it changes too.
        if (Spot* object = a.event.findSpotObject(spot->id))
            object->setPicture(image);
    }
    return false;
}

// Each listed spot's value: the new one from the old and the amount, held to the int32 range.
bool changeSpotValue(CommandArgs& a, int32_t SpotData::*value, bool add) {
    const std::vector<std::string> names = a.list(0);
    const int32_t amount = a.integer(1);
    for (SpotData* spot : listedSpots(a, names))
        spot->*value = add ? saturateInt32(int64_t{spot->*value} + amount) : amount;
    return false;
}

bool addGain(CommandArgs& a) {
    return changeSpotValue(a, &SpotData::gain, true);
}

bool setGain(CommandArgs& a) {
    return changeSpotValue(a, &SpotData::gain, false);
}

bool addCastle(CommandArgs& a) {
    return changeSpotValue(a, &SpotData::castle, true);
}

bool setCastle(CommandArgs& a) {
    return changeSpotValue(a, &SpotData::castle, false);
}

bool changeMap(CommandArgs& a) {
    const std::vector<std::string> names = a.list(0);
    const std::string& map = a.literal(1);
    for (SpotData* spot : listedSpots(a, names))
        spot->mapName = map;
    return false;
}

// The dungeon reader takes 1 as the dungeon switched off.
bool setDungeon(CommandArgs& a) {
    const std::vector<std::string> names = a.list(0);
    const int32_t disabled = a.literal(1) == "off" ? 1 : 0;
    for (SpotData* spot : listedSpots(a, names))
        a.event.gameData->setVariableInt("@dun_disable_" + spot->id, disabled, true);
    return false;
}

} // namespace

const std::vector<CommandEntry>& spotValueCommands() {
    static const std::vector<CommandEntry> table = {
        {"changeSpotImage", changeSpotImage},
        {"addGain", addGain},
        {"setGain", setGain},
        {"addCastle", addCastle},
        {"setCastle", setCastle},
        {"changeMap", changeMap},
        {"setDungeon", setDungeon},
    };
    return table;
}
