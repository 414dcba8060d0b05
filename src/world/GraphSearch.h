#pragma once
// Searches over the world map's graph of spots and route segments. Escape routes never carry a
// search. Two results live in function-local containers that the next call of the same function
// replaces.
#include "world/Spot.h"

#include <set>
#include <vector>

class PowerData;
class SpotData;

// Spot records in id order, so that walks over a result repeat.
struct SpotDataIdLess {
    bool operator()(const SpotData* a, const SpotData* b) const;
};
using SpotDataSet = std::set<SpotData*, SpotDataIdLess>;

// The object a segment leads to from the one behind it, its first link that is not that one, when
// it is a spot: a route of one segment gives the spot at its other end, a longer route nothing.
Spot* otherEndOfSegment(const SpotElm* segment, const SpotElm* behind);
// Whether a search may step onto the object: a spot, or a shown segment that is no escape route.
bool isWalkable(const SpotElm* object);
// The owner of a spot object; null for a segment or a spot without a bound record.
PowerData* ownerOfSpotElm(const SpotElm* object);

// Replaces the set with the spots joined to the start by route segments with no other spot
// between: mode 0 those of the power, mode 1 those of other owners, any other mode all of them.
// Modes 0 and 1 give nothing for a power without a name.
void collectAdjacentSpots(SpotSet& result, const Spot* start, const PowerData* power, int mode);
// With ownOnly the way passes only spots of the named owner of "from".
bool isSpotReachable(const Spot* from, const Spot* to, bool ownOnly);
// The spots from "from" to "to", both included; empty when there is no route. With ownOnly the
// way passes only spots of the owner of "to".
const std::vector<Spot*>& findRoute(const SpotData* from, const SpotData* to, bool ownOnly);
// Where this turn's move from "from" toward "to" ends.
SpotData* nextStopToward(SpotData* from, SpotData* to);
// The spots of the start's owner within the movement number (or the employ range) of zone
// steps, the start left out. Each spot keeps the steps of the first way that took it out.
const SpotDataSet& collectSpotsInRange(const Spot* start, bool employ);
// The nearest spot of the start's owner whose leaders leave room; ties are drawn at random.
SpotData* findNearestSpotWithRoom(const Spot* start);
