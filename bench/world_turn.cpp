// The world turn on a generated world of 500 spots and 20 powers: one turn end (every power's
// phase end with salaries, merits and training; income, alliance expiry, friendship decay between
// neighbours, roamers), the graph searches and the power standing tests.
#include "GeneratedWorld.h"

#include "flow/DialogWnd.h"
#include "platform/Sys.h"
#include "world/GraphSearch.h"
#include "world/PowerStanding.h"

#include <benchmark/benchmark.h>

namespace {

using benchworld::kPowers;
using benchworld::kSpots;

SpotData* benchSpot(int32_t i) {
    return benchworld::world().data.findSpot("s" + std::to_string(i));
}

Spot* benchObject(int32_t i) {
    return benchworld::world().event.findSpotObject("s" + std::to_string(i));
}

PowerData* benchPower(int32_t i) {
    return benchworld::world().data.findPower("p" + std::to_string(i));
}

void BM_TurnEnd(benchmark::State& state) {
    benchworld::World& w = benchworld::world();
    plat::srand15(5);
    for (auto _ : state) {
        // Every power's phase end, then the turn end and the next turn's opening.
        w.ctrl.phase = 2;
        for (int32_t p = 0; p <= kPowers; ++p)
            w.ctrl.finishPhase();
        w.event.scriptFrames.clear();
        dialogWnd.queue.clear();
    }
    benchmark::DoNotOptimize(w.ctrl.turn);
}
BENCHMARK(BM_TurnEnd)->Unit(benchmark::kMillisecond);

// Across the whole ring, through every power's land.
void BM_FindRoute(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(findRoute(benchSpot(0), benchSpot(kSpots / 2 + 3), false).size());
}
BENCHMARK(BM_FindRoute)->Unit(benchmark::kMicrosecond);

void BM_IsSpotReachableOwnOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(isSpotReachable(benchObject(0), benchObject(24), true));
}
BENCHMARK(BM_IsSpotReachableOwnOnly)->Unit(benchmark::kMicrosecond);

void BM_NextStopToward(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nextStopToward(benchSpot(3), benchSpot(kSpots - 40)));
}
BENCHMARK(BM_NextStopToward)->Unit(benchmark::kMicrosecond);

void BM_CollectSpotsInRange(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(collectSpotsInRange(benchObject(12), false).size());
}
BENCHMARK(BM_CollectSpotsInRange)->Unit(benchmark::kMicrosecond);

void BM_CollectAdjacentSpots(benchmark::State& state) {
    SpotSet found;
    for (auto _ : state) {
        collectAdjacentSpots(found, benchObject(24), benchPower(0), 1);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_CollectAdjacentSpots)->Unit(benchmark::kMicrosecond);

void BM_FindNearestSpotWithRoom(benchmark::State& state) {
    plat::srand15(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(findNearestSpotWithRoom(benchObject(12)));
}
BENCHMARK(BM_FindNearestSpotWithRoom)->Unit(benchmark::kMicrosecond);

void BM_DominantPower(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(dominantPower(benchworld::world().data));
}
BENCHMARK(BM_DominantPower)->Unit(benchmark::kMicrosecond);

void BM_ArePowersAdjacent(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(arePowersAdjacent(*benchPower(3), *benchPower(4)));
}
BENCHMARK(BM_ArePowersAdjacent)->Unit(benchmark::kMicrosecond);

void BM_SplitsTerritory(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(splitsTerritoryOf(*benchPower(3), *benchPower(4)));
}
BENCHMARK(BM_SplitsTerritory)->Unit(benchmark::kMicrosecond);

void BM_RankDiplomacyTargets(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(rankDiplomacyTargets(benchworld::world().data, *benchPower(7), false).size());
}
BENCHMARK(BM_RankDiplomacyTargets)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
