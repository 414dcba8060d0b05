// The world turn on a generated world of 500 spots and 20 powers: one turn end (every power's
// phase end with salaries, merits and training; income, alliance expiry, friendship decay between
// neighbours, roamers), the graph searches, the power standing tests and one computer power's war:
// its planning (targets and troop moves, with zones and without) and a raid step.
#include "GeneratedWorld.h"

#include "flow/DialogWnd.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/SpotData.h"
#include "platform/Sys.h"
#include "world/GraphSearch.h"
#include "world/PowerStanding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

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

// The war of one power in the middle of the ring: its phase runs in a later turn than any stamp,
// its neighbours' friendship is below its raid value, the capacities are the defaults a new game
// sets, and the spots' members are kept so that every planning starts from the generated placement.
constexpr int32_t kWarPower = 7;

struct BenchWar {
    std::map<std::string, MemberSet> members;
    int32_t spotCapacity = 0;
    int32_t warCapacity = 0;
    BenchWar() {
        benchworld::World& w = benchworld::world();
        for (const auto& [name, spot] : w.data.spots)
            members[name] = spot->members;
        spotCapacity = std::exchange(w.data.spotCapacity, 12);
        warCapacity = std::exchange(w.data.warCapacity, 16);
        w.ctrl.phase = 2 + kWarPower;
        w.ctrl.raidValue = 50;
        for (int32_t p : {kWarPower - 1, kWarPower + 1})
            w.data.setFriendship(*benchPower(kWarPower), *benchPower(p), 10);
    }
    ~BenchWar() {
        benchworld::World& w = benchworld::world();
        restore();
        w.data.spotCapacity = spotCapacity;
        w.data.warCapacity = warCapacity;
        w.ctrl.phase = 0;
        w.ctrl.raidValue = 100;
        w.ctrl.aiStage = kNoneValue;
        for (int32_t p : {kWarPower - 1, kWarPower + 1})
            w.data.setFriendship(*benchPower(kWarPower), *benchPower(p), 100);
    }
    void restore() {
        for (auto& [name, spot] : benchworld::world().data.spots)
            spot->members = members[name];
    }
    // Spots whose members the last planning changed.
    int32_t changedSpots() {
        int32_t n = 0;
        for (const auto& [name, spot] : benchworld::world().data.spots)
            n += spot->members != members[name];
        return n;
    }
    // Nobody has acted in the new turn.
    static void nextTurn() { ++benchworld::world().ctrl.turn; }
};

// Zones of five spots in a row, as a scenario's zone lists give them; none switched off.
void benchSetZones(bool on) {
    benchworld::World& w = benchworld::world();
    w.data.zones.clear();
    if (on) {
        for (int32_t first = 0; first < kSpots; first += 5) {
            std::set<std::string> zone;
            for (int32_t s = first; s < first + 5; ++s)
                zone.insert("s" + std::to_string(s));
            w.data.zones.push_back(std::move(zone));
        }
    }
    zonesOff = !on;
}

void BM_WarPlanning(benchmark::State& state) {
    const bool zoned = state.range(0) != 0;
    benchSetZones(zoned);
    BenchWar war;
    benchworld::World& w = benchworld::world();
    plat::srand15(5);
    for (auto _ : state) {
        state.PauseTiming();
        war.restore();
        BenchWar::nextTurn();
        state.ResumeTiming();
        w.ctrl.chooseWarTargets();
        if (zoned)
            w.ctrl.planMovesZoned();
        else
            w.ctrl.planMovesNoZone();
    }
    benchmark::DoNotOptimize(w.ctrl.moveList.size());
    state.counters["targets"] = static_cast<double>(w.ctrl.targetList.size());
    state.counters["sources"] = static_cast<double>(w.ctrl.moveList.size());
    state.counters["changed"] = static_cast<double>(war.changedSpots());
    benchSetZones(false);
}
BENCHMARK(BM_WarPlanning)->Arg(1)->Arg(0)->ArgName("zones")->Unit(benchmark::kMillisecond);

// From the first target on, until one is weighed: the troops around it are gathered and measured
// against it, and a battle is prepared when they are strong enough. The generated persons have no
// worth, so every weighing prepares a battle, the longer path.
void BM_RaidStep(benchmark::State& state) {
    BenchWar war;
    benchworld::World& w = benchworld::world();
    plat::srand15(5);
    BenchWar::nextTurn();
    w.ctrl.chooseWarTargets();
    w.ctrl.planMovesNoZone();
    const int32_t before = w.event.battlePreparations;
    for (auto _ : state) {
        BenchWar::nextTurn();
        w.ctrl.aiStage = 0;
        benchmark::DoNotOptimize(w.ctrl.tryRaid());
    }
    state.counters["targets"] = static_cast<double>(w.ctrl.targetList.size());
    // The share of steps that started a battle.
    state.counters["battles"] = static_cast<double>(w.event.battlePreparations - before) /
                                static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RaidStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
