#pragma once
// Clock, sleep and the game's random numbers.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plat {

// Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
uint32_t clockMs();
void sleepMs(uint32_t ms);
// A fixed clock stands still except that sleeping advances it, so paced loops run without waiting
// and repeat exactly.
void setFixedClock(bool on);
bool fixedClock();
// Seconds since the epoch, for seeding.
uint32_t timeSeconds();

// The classic linear congruential generator: 0..32767.
void srand15(uint32_t seed);
int32_t rand15();

} // namespace plat
