#pragma once
// The world map's range search as the game data needs it until the world-turn logic builds it: the
// start spot and the spots of its owner that a route joins to it.
#include <set>

class Spot;
class SpotData;

// The set is replaced by the next call.
const std::set<SpotData*>& collectSpotsInRange(const Spot* start, bool employment);
