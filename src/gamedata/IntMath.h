#pragma once
// Storing wide results in 32-bit record fields without undefined conversions.
#include <algorithm>
#include <cstdint>

inline int32_t saturateInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// trunc(v + 0.5) in 64 bits; out-of-range values saturate and NaN gives 0.
inline int64_t roundToInt64(double v) {
    constexpr double kLimit = 9.2e18;
    if (!(v > -kLimit))
        return v != v ? 0 : static_cast<int64_t>(-kLimit);
    return static_cast<int64_t>(std::min(v + 0.5, kLimit));
}

// Cut toward zero; out-of-range values and NaN saturate.
inline int32_t truncToInt32(double v) {
    if (!(v > -2147483649.0))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}
