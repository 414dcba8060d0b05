/*
 * Implements the text, rounding, random and angle helpers of Utility.h. Every random draw goes
 * through the platform's 15-bit generator seeded by seedRandom. A fixed session seed therefore
 * replays the same values as long as the calls come in the same order. The geometry uses screen
 * coordinates with y growing downward. That is why the offset functions negate their sine term and
 * why angles come from atan2 of the x difference over the y difference.
 */
#include "base/Utility.h"

#include "platform/Session.h"
#include "platform/Sys.h"

#include <cmath>

std::string concatStrings(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

std::string concatStringList(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts)
        out.append(p);
    return out;
}

std::string formatInt(int32_t value) {
    return std::to_string(value);
}

int32_t roundToInt(double v) {
    const double t = v + 0.5;
    // Out-of-range doubles saturate instead of invoking undefined conversion.
    if (!(t > -2147483649.0))
        return INT32_MIN;
    if (!(t < 2147483648.0))
        return INT32_MAX;
    return static_cast<int32_t>(t);
}

void seedRandom() {
    // A run given a seed repeats exactly.
    plat::srand15(plat::session().seed.value_or(plat::timeSeconds()));
}

int32_t randomInt(int64_t lo, int64_t hi) {
    // The span is taken in double so that hi - lo cannot overflow. With lo 0 and hi 10, the top
    // draw 32767 gives trunc(9.9997) = 9, the highest value.
    const double span = static_cast<double>(hi) - static_cast<double>(lo);
    const auto offset = static_cast<int64_t>(static_cast<double>(plat::rand15()) / 32768.0 * span);
    return static_cast<int32_t>(lo + offset);
}

uint64_t randomBelow(uint64_t n) {
    if (n == 0)
        return 0;
    uint64_t value = static_cast<uint64_t>(plat::rand15());
    // A list of 32,768 entries already takes two draws: one reaches only 32,767.
    for (uint64_t reach = 0x8000; reach <= n && reach < (uint64_t{1} << 48); reach <<= 15)
        value = (value << 15) | static_cast<uint64_t>(plat::rand15());
    return value % n;
}

double randomReal(double lo, double hi) {
    return lo + static_cast<double>(plat::rand15()) / 32768.0 * (hi - lo);
}

double degreesToRadians(double degrees) {
    return degrees * kDegree;
}

double angleBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return std::atan2(static_cast<double>(x1) - x2, static_cast<double>(y1) - y2) + kPi;
}

namespace {

// This is roundToInt's saturation without the added half; its callers add 0.5 themselves.
int32_t truncToInt(double v) {
    if (!(v > -2147483649.0))
        return INT32_MIN;
    if (!(v < 2147483648.0))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

} // namespace

Point polarOffset(double angle, double r) {
    // The quarter turn makes angle 0 point up once y is negated: cos gives about 0 and sin gives
    // 1, so the offset is (0, -r) for a whole r.
    const double x = std::cos(angle + kHalfPi) * r + 0.5;
    const double y = std::sin(angle + kHalfPi) * r + 0.5;
    return Point{truncToInt(x), -truncToInt(y)};
}

int32_t direction8Of(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t defaultIndex) {
    if (x1 == x2 && y1 == y2)
        return defaultIndex;
    // Adding an eighth turn centres each 45-degree sector on its direction before the division. A
    // result of 8, reached just below straight up, is folded back to 0 by & 7.
    const double a = std::atan2(static_cast<double>(x1) - x2, static_cast<double>(y1) - y2) + kPi + kEighthPi;
    return static_cast<int32_t>(a / kQuarterPi) & 7;
}

Point direction8Offset(int32_t d, double r) {
    // Direction 0 maps to 90 degrees, which is straight up after the y negation, matching
    // direction8Of. Direction 2 maps to 180 degrees, pointing left.
    const double angle = static_cast<double>((static_cast<int64_t>(d) + 2) * 45) * kDegree;
    return Point{truncToInt(std::cos(angle) * r + 0.5), -truncToInt(std::sin(angle) * r + 0.5)};
}

double distanceBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Summed in 64 bits: a 32-bit sum wraps negative for far points and gives no distance at all.
    const int64_t dx = static_cast<int64_t>(x1) - x2;
    const int64_t dy = static_cast<int64_t>(y1) - y2;
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

double pointDistance(const Point& p, const Point& q) {
    return distanceBetween(p.x, p.y, q.x, q.y);
}
