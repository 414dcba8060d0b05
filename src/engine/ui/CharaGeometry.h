#pragma once
// Sprite rectangles in 32-bit map pixels, computed in 64 bits so that far-off positions from
// scenario data saturate instead of overflowing.
#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// |b - a|.
inline int32_t spanBetween(int32_t a, int32_t b) {
    const int64_t d = int64_t(b) - a;
    return saturate(d < 0 ? -d : d);
}

// a + ((b - a) >> 1), halving by arithmetic shift.
inline int32_t halfwayBetween(int32_t a, int32_t b) {
    return saturate(a + ((int64_t(b) - a) >> 1));
}
