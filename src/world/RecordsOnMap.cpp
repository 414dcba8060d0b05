// The records' calls that walk the world map: the roamers' moves, the zone colours, a power's home
// point and a person's employment outlook. They are the game data's members, but read the map's
// spot objects and their routes, so they are built with the world.
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/NoneValue.h"
#include "world/GraphSearch.h"
#include "world/Spot.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Halves rounded down, for negative sizes too.
int32_t recordsOnMapMiddle(int32_t low, int32_t high) {
    // Widened to 64 bits so that high - low cannot overflow. Example: low 10 and high 3 give span
    // -7, half -4 and result 6; low 3 and high 10 give half 3 and the same 6.
    const int64_t span = int64_t{high} - low;
    const int64_t half = span >= 0 ? span / 2 : -((-span + 1) / 2);
    return saturateInt32(low + half);
}

plat::Point recordsOnMapCentre(const Spot& spot) {
    return {recordsOnMapMiddle(spot.left, spot.right), recordsOnMapMiddle(spot.top, spot.bottom)};
}

// Sorting by id gives an order that does not depend on the pointer values the set is ordered by.
std::vector<UnitData*> recordsOnMapInIdOrder(const std::set<UnitData*>& roamers) {
    std::vector<UnitData*> list(roamers.begin(), roamers.end());
    std::sort(list.begin(), list.end(), [](const UnitData* a, const UnitData* b) { return a->id < b->id; });
    return list;
}

} // namespace

// Played persons are skipped, as are persons not yet appeared and those whose fix value is "on".
// Each other roamer moves to a random spot joined to its own at depth 2, or stays, because its own
// spot is also a candidate.
void GameData::moveRoamers() {
    const int32_t t = currentTurn();
    SpotSet joined;
    for (UnitData* p : recordsOnMapInIdOrder(roamers)) {
        if (p->isPlayerPerson || p->appearanceTurn > t || p->getUnitValue("fix").text == "on")
            continue;
        const SpotData* spot = findSpot(p->locationSpot);
        if (!spot)
            continue;
        const Spot* object = spot->getMapObject();
        collectAdjacentSpots(joined, object, nullptr, 2);
        // A spot with no joined neighbours leaves the roamer in place, and no draw is made.
        if (joined.empty())
            continue;
        std::vector<const Spot*> candidates(joined.begin(), joined.end());
        candidates.push_back(object);
        // The min keeps the index inside the list even if the draw equals its size.
        const auto index = static_cast<size_t>(randomInt(0, static_cast<int64_t>(candidates.size())));
        p->locationSpot = candidates[std::min(index, candidates.size() - 1)]->name;
    }
}

// Zones take palette colours in turn, wrapping after kZoneColorCount. The colour advances once per
// zone even when none of its spots is shown, so a zone's colour depends only on its position in
// the list.
void GameData::showZoneColors(bool show) {
    if (zonesOff)
        return;
    int32_t colour = 0;
    for (const auto& zone : zones) {
        for (const std::string& name : zone) {
            const SpotData* spot = findSpot(name);
            if (!spot)
                continue;
            Spot* object = spot->getMapObject();
            if (!object->isShown())
                continue;
            if (show)
                object->setZoneColor(zonePalette[colour]);
            else
                object->bloom.hide();
        }
        colour = colour + 1 < kZoneColorCount ? colour + 1 : 0;
    }
}

// Walks the scenario's home list for this power. A shown home spot the power owns gives its
// centre. Otherwise the first owned spot among those joined to it gives that spot's centre. When
// no home list entry leads to an owned spot, fallback gives the centre of the first shown home
// spot, and without fallback both coordinates are kNoneValue.
plat::Point PowerData::getHomePoint(bool fallback) const {
    const plat::Point none{kNoneValue, kNoneValue};
    plat::Point remembered = none;
    bool haveFallback = false;
    SpotSet joined;
    for (const ScriptElement* e : gameData->getScenarioStructList("power", id, "home").elements) {
        const ScriptData* entry = asData(e);
        const SpotData* home = entry ? gameData->findSpot(entry->text) : nullptr;
        if (!home)
            continue;
        const Spot* object = home->getMapObject();
        if (!object->isShown())
            continue;
        // Only the first shown home spot is remembered for the fallback.
        if (!haveFallback) {
            remembered = recordsOnMapCentre(*object);
            haveFallback = true;
        }
        if (spots.count(home->id))
            return recordsOnMapCentre(*object);
        collectAdjacentSpots(joined, object, nullptr, 2);
        for (const Spot* next : joined) {
            if (spots.count(next->record->id))
                return recordsOnMapCentre(*next);
        }
    }
    return fallback ? remembered : none;
}

// Returns a pointer to one static string that the next call overwrites. It is null when the person
// has no spot, when the spot's power has an empty id, or when no leader in reach can employ the
// person.
const std::string* UnitData::getEmploymentOutlook() const {
    static std::string text;
    text.clear();
    const SpotData* spot = getSpot();
    if (!spot)
        return nullptr;
    PowerData* power = spot->getPower();
    if (power->id.empty())
        return nullptr;
    GameData& data = *gameData;
    // The checks go in order: a spot at leader capacity, then the power's affinity with the person
    // at or below compati_bad, then the leaders of this spot and of the spots in range.
    if (spot->countLeaders() >= data.spotCapacity) {
        text = "この領地は定員一杯の為、登用される可能性はありません";
        return &text;
    }
    if (PowerData::getAffinityOf(*power, *this) <= data.contextInt("compati_bad")) {
        text = "当地の" + power->getName() + "は" + getName() + "の登用を見送る方針です";
        return &text;
    }
    // The leaders of the person's own spot employ too, as the employment step has them.
    std::vector<const SpotData*> area{spot};
    const SpotDataSet& inRange = collectSpotsInRange(spot->getMapObject(), true);
    area.insert(area.end(), inRange.begin(), inRange.end());
    for (const SpotData* reachable : area) {
        for (const UnitData* leader : reachable->getLeaders(false, false)) {
            if (leader && canEmploy(*leader, *this)) {
                text = "当地では" + power->getName() + "から登用される可能性があります";
                return &text;
            }
        }
    }
    return nullptr;
}
