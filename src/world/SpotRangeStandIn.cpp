/*
 * Builds a set of SpotData records: the start spot's own, plus those of its joined spots that have
 * game data and the same owner. All of them go into one reused static set.
 */
#include "world/SpotRangeStandIn.h"

#include "gamedata/SpotData.h"
#include "world/Spot.h"

const std::set<SpotData*>& collectSpotsInRange(const Spot* start, bool /*employment*/) {
    static std::set<SpotData*> result;
    result.clear();
    // An empty set when the start spot, its record or the record's game data is missing.
    if (!start || !start->record || !start->record->gameData)
        return result;
    const PowerData* owner = start->record->getPower();
    result.insert(start->record);
    for (const Spot* joined : start->joined) {
        if (joined && joined->record && joined->record->gameData && joined->record->getPower() == owner)
            result.insert(joined->record);
    }
    return result;
}
