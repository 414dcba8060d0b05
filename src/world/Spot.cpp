#include "world/Spot.h"

#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"

namespace {

int32_t bloomSetting(const SpotData* record, const char* key, int32_t fallback) {
    if (!record || !record->gameData)
        return fallback;
    return record->gameData->getContextInt(key, fallback);
}

} // namespace

Spot::Spot(SpotData* spotRecord, const Rect& mapRect, GameWindow* window)
    : rect(mapRect), record(spotRecord),
      bloom(this, window, bloomSetting(spotRecord, "zone_radius", SpotBloom::kDefaultRadius),
            bloomSetting(spotRecord, "zone_alpha", SpotBloom::kDefaultAlpha)) {
    if (spotRecord)
        name = spotRecord->id;
}

void Spot::setZoneColor(uint32_t colour) {
    if (isShown())
        bloom.show(colour);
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
