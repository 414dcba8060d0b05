#pragma once
// Short-lived texts, the integer and angle geometry of sprites and units, and random draws.
#include "platform/Raster.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using Point = plat::Point;

// Angles are single-precision values widened to double, as every angle computation uses them.
constexpr double kPi = 3.1415927410125732;
constexpr double kHalfPi = 1.5707963705062866;
constexpr double kQuarterPi = 0.7853981852531433;
constexpr double kEighthPi = 0.39269909262657166;
constexpr double kDegree = 0.017453293005625408;

// The texts are returned by value, so a result lives as long as its caller keeps it.
std::string concatStrings(std::string_view a, std::string_view b);
std::string concatStringList(std::initializer_list<std::string_view> parts);
std::string formatInt(int32_t value);

// v + 0.5 truncated toward zero: 2.5 gives 3, -1.5 gives -1.
int32_t roundToInt(double v);
// Seeds the game's generator with the current time in seconds, or with the run's fixed seed.
void seedRandom();
// lo + trunc(draw / 32768 x (hi - lo)): lo..hi-1 for hi > lo, always lo for hi == lo. The bounds
// are wide so that hi may lie one past the largest 32-bit value; the result lies between them.
int32_t randomInt(int64_t lo, int64_t hi);
// A draw 0..n-1 as r mod n, r taking 15 bits per draw until it can exceed n - 1: one draw up to
// n = 32,767, two from 32,768 on.
uint64_t randomBelow(uint64_t n);
// The one shuffle: each entry from the second on is swapped with the entry at r mod (its index + 1).
template <class T> void randomShuffle(std::vector<T>& list) {
    for (size_t k = 1; k < list.size(); ++k)
        std::swap(list[k], list[randomBelow(k + 1)]);
}
double randomReal(double lo, double hi);
double degreesToRadians(double degrees);
// atan2(x1 - x2, y1 - y2) + pi: 2pi when point 1 is straight above point 2, pi/2 to its left.
double angleBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
Point polarOffset(double angle, double r);
// 0 above, then counter-clockwise on screen: 1 up-left, 2 left ... 6 right, 7 up-right.
int32_t direction8Of(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t defaultIndex);
Point direction8Offset(int32_t d, double r);
double distanceBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double pointDistance(const Point& p, const Point& q);
