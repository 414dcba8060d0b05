#pragma once
// What a person asks to be taken on: its base price and a surcharge for a poor affinity. A
// negative base stays negative: the hirer earns.
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"

#include <cstdint>

inline int64_t hiringPrice(GameData& data, int32_t affinity, int32_t base) {
    return roundToInt64((100 - int64_t{affinity}) * 0.01 * base * data.contextInt("employ_price_coe") * 0.01) +
           base;
}
