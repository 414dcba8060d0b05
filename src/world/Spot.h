#pragma once
// The world-map objects of spots as the game data sees them. For now a spot object carries its
// name, its map rectangle, its record, the spots its routes lead to and its zone glow; the world
// map's pictures, routes and graph searches take their place.
#include "engine/Picture.h"
#include "world/SpotBloom.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class PowerData;
class SpotData;

class SpotElm {
  public:
    virtual ~SpotElm() = default;
    bool isShown() const { return shown; }

    bool shown = false;
};

class Spot : public SpotElm {
  public:
    // The glow's size and alpha come from the record's game data ("zone_radius", "zone_alpha");
    // it is shown through the window.
    Spot(SpotData* spotRecord, const Rect& mapRect, GameWindow* window = nullptr);

    // A shown spot's glow takes the colour (0xRRGGBB) and comes on screen.
    void setZoneColor(uint32_t colour);

    std::string name;
    Rect rect;
    SpotData* record = nullptr;
    // The spots one route segment leads to.
    std::vector<Spot*> joined;
    SpotBloom bloom;
};

// Spot objects in name order, so that walks over a result repeat.
struct SpotNameLess {
    bool operator()(const Spot* a, const Spot* b) const { return a->name < b->name; }
};
using SpotSet = std::set<Spot*, SpotNameLess>;

// Replaces the set with the spots joined to the start: mode 0 those of the power, mode 1 those of
// other owners, any other mode all of them.
void collectAdjacentSpots(SpotSet& result, const Spot* start, const PowerData* power, int mode);
