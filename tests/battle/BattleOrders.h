#pragma once
// What a battle's commanders do once the armies stand, given from test code: the start of the
// fight and troop orders; and a digest of the battle's state to compare runs by.
#include <cstdint>

namespace battletest {

class BattleHarness;

// Every commander prepared for the fight and the battle flag set, as the battle entry does.
void beginFighting(BattleHarness& harness);
// Every troop with a living member moves in formation toward the centre of its opponent's living
// units, facing them.
void orderTroopsAtEachOther(BattleHarness& harness);
// Units in creation order with their place, life, gauges, facing, route and flags, the troops and
// with it the next random number, which is drawn.
uint64_t battleDigest(BattleHarness& harness, bool withNextRandom = true);

} // namespace battletest
