#include "platform/Sys.h"

#include <cerrno>
#include <ctime>

namespace plat {
namespace {

// Both clocks start well above 0, which event stamps use to mean "never".
constexpr uint32_t kClockStart = 65536;
bool gFixed = false;
uint32_t gFixedNow = kClockStart;
uint32_t gRandState = 1;

// <chrono> cannot be compiled with the CP932 execution character set, so the POSIX clock serves.
uint64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint32_t steadyMs() {
    static const uint64_t start = monotonicMs();
    return static_cast<uint32_t>(monotonicMs() - start) + kClockStart;
}

} // namespace

uint32_t clockMs() {
    return gFixed ? gFixedNow : steadyMs();
}

void sleepMs(uint32_t ms) {
    if (gFixed) {
        gFixedNow += ms;
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void setFixedClock(bool on) {
    gFixed = on;
}

bool fixedClock() {
    return gFixed;
}

uint32_t timeSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}

void srand15(uint32_t seed) {
    gRandState = seed;
}

int32_t rand15() {
    gRandState = gRandState * 214013u + 2531011u;
    return static_cast<int32_t>((gRandState >> 16) & 0x7FFF);
}

} // namespace plat
