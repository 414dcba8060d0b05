// Roaming persons and zones.
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <algorithm>

namespace {

// Zone lists are read from the prefix plus 0 to 99; missing or empty numbers are skipped.
constexpr int kZoneListCount = 100;

// The set is ordered by address; sorting by id makes the order the same on every run.
std::vector<UnitData*> inIdOrder(const std::set<UnitData*>& roamers) {
    std::vector<UnitData*> list(roamers.begin(), roamers.end());
    std::sort(list.begin(), list.end(), [](const UnitData* a, const UnitData* b) { return a->id < b->id; });
    return list;
}

} // namespace

const uint32_t GameData::zonePalette[kZoneColorCount] = {
    0xFFFFFF, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x000080, 0x008000, 0x008080,
    0x800000, 0x800080, 0x808000, 0x00FF80, 0xFF0080, 0xFF8000, 0x0080FF, 0x8000FF, 0x80FF00};

// Clears the person's titles, rank and merits, sets loyalty 100 and places them at the spot;
// adding a roamer twice leaves one entry.
void GameData::addRoamer(UnitData& p, std::string_view spotName) {
    p.isMaster = false;
    p.isLeader = false;
    p.isGovernor = false;
    p.isUniqueMember = false;
    p.rank = 0;
    p.merits = 0;
    p.loyal = 100;
    p.sortPriority = spotCapacity;
    p.updateFrontLine();
    p.locationSpot = std::string(spotName);
    roamers.insert(&p);
}

// Returns right after erasing, so the loop never advances past the removed element; null when no
// roamer has the id.
UnitData* GameData::removeRoamer(std::string_view personId) {
    for (UnitData* p : roamers) {
        if (p->id != personId)
            continue;
        roamers.erase(p);
        p->locationSpot.clear();
        return p;
    }
    return nullptr;
}

// With a spot name, only roamers at that spot who have appeared by this turn are listed and
// availableOnly is ignored; without one, all roamers or only those who have appeared.
std::vector<UnitData*> GameData::getRoamers(const std::string* spotName, bool availableOnly) const {
    const int32_t t = currentTurn();
    std::vector<UnitData*> out;
    for (UnitData* p : inIdOrder(roamers)) {
        if (spotName) {
            if (p->locationSpot == *spotName && p->appearanceTurn <= t)
                out.push_back(p);
        } else if (!availableOnly || p->appearanceTurn <= t) {
            out.push_back(p);
        }
    }
    return out;
}

void GameData::loadZones(std::string_view prefix) {
    zones.clear();
    for (int i = 0; i < kZoneListCount; ++i) {
        const ScriptBlock list = getContextList(std::string(prefix) + std::to_string(i));
        std::set<std::string> zone;
        for (const ScriptElement* e : list.elements) {
            if (const auto* d = dynamic_cast<const ScriptData*>(e))
                zone.insert(d->text);
        }
        if (!zone.empty())
            zones.push_back(std::move(zone));
    }
    // Without any zone, zones count as off.
    zonesOff = zones.empty();
}

void GameData::loadScenarioZones() {
    std::string prefix = getStructValue("scenario", scenarioName, "zone").text;
    if (prefix.empty())
        prefix = "zone";
    loadZones(prefix);
    const auto noZone = variables.find(std::string_view("@mode_nozone"));
    // Zones are off when "@mode_nozone" is 1 or no zone list exists.
    zonesOff = (noZone != variables.end() && noZone->second->value == 1) || zones.empty();
}

// The first zone holding a decides; a spot in no zone shares a zone with nothing, and with zones
// off every pair is the same zone.
bool GameData::isSameZone(std::string_view a, std::string_view b) const {
    if (zonesOff)
        return true;
    for (const auto& zone : zones) {
        if (zone.count(std::string(a)))
            return zone.count(std::string(b)) != 0;
    }
    return false;
}

// The buffer is reused, so the returned reference changes on the next call; names without a spot
// record are skipped.
const std::vector<SpotData*>& GameData::getZoneSpots(std::string_view name) {
    zoneSpots_.clear();
    if (zonesOff)
        return zoneSpots_;
    for (const auto& zone : zones) {
        if (!zone.count(std::string(name)))
            continue;
        for (const std::string& member : zone) {
            if (SpotData* spot = findSpot(member))
                zoneSpots_.push_back(spot);
        }
        break;
    }
    return zoneSpots_;
}

