#pragma once
// Storing wide results in 32-bit record fields without undefined conversions.
#include <algorithm>
#include <cstdint>

inline int32_t saturateInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Cut toward zero; out-of-range values and NaN saturate.
inline int32_t truncToInt32(double v) {
    if (!(v > -2147483649.0))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}
