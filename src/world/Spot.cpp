#include "world/Spot.h"

#include "gamedata/SpotData.h"

Spot::Spot(SpotData* spotRecord, const Rect& mapRect) : rect(mapRect), record(spotRecord) {
    if (spotRecord)
        name = spotRecord->id;
}

void collectAdjacentSpots(SpotSet& result, const Spot* start, const PowerData* power, int mode) {
    result.clear();
    if (!start)
        return;
    for (Spot* next : start->joined) {
        // A spot without a bound record has no owner to test.
        if (!next || !next->record || !next->record->gameData)
            continue;
        const bool own = next->record->getPower() == power;
        if ((mode == 0 && !own) || (mode == 1 && own))
            continue;
        result.insert(next);
    }
}
