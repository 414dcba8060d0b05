#pragma once
// Orderings and the connection cache that the computer powers' troop planners share. A leader's
// troop strength is the one stored in its record by the planning (UnitData::employAffinity).
#include <cstdint>
#include <unordered_map>

class Spot;
class SpotData;
class UnitData;

// Strongest troop first.
bool compareTroopStrength(const UnitData* a, const UnitData* b);
// Troops that acted this turn first, then the weaker one.
bool compareActedThenWeaker(const UnitData* a, const UnitData* b);
// The richer spot first.
bool compareSpotGain(const Spot* a, const Spot* b);

// Which own spots one planning found connected: spot record -> group number. Numbers are only
// ever handed out, never merged, so two connected spots numbered apart stay apart.
struct SpotGroups {
    std::unordered_map<const SpotData*, int32_t> numbers;
    int32_t counter = 0;
};
// Whether a and b count as connected through spots of a's power.
bool isSameSpotGroup(const SpotData& a, const SpotData& b, SpotGroups& groups);
