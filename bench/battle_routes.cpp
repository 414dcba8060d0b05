// Battle routes: the area graph of a 200 x 200 map of woods, rivers and walls (about 15 % blocked)
// and of a random 30 %-blocked one, and 1000 routes asked of the first with an empty cache.
#include "battle/RouteFinder.h"
#include "base/Utility.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kSide = 200;

using Cells = std::vector<uint8_t>;

void blockAt(Cells& cells, int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < kSide && y < kSide)
        cells[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] = 1;
}

// Woods (round clumps with a ragged rim and a few clearings), three rivers that wander a column
// every few rows with a ford every 40 rows, and wall lines with gates.
const Cells& woodsRiversWalls() {
    static const Cells cells = [] {
        plat::srand15(1105);
        Cells out(static_cast<size_t>(kSide) * kSide, 0);
        for (int32_t wood = 0; wood < 25; ++wood) {
            const int32_t cx = randomInt(0, kSide), cy = randomInt(0, kSide), r = randomInt(4, 11);
            for (int32_t y = cy - r - 1; y <= cy + r + 1; ++y) {
                const int32_t rim = r + randomInt(-1, 2);
                for (int32_t x = cx - r - 1; x <= cx + r + 1; ++x) {
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rim * rim && randomInt(0, 100) < 94)
                        blockAt(out, x, y);
                }
            }
        }
        for (int32_t river = 0; river < 3; ++river) {
            int32_t x = randomInt(20, kSide - 20);
            for (int32_t y = 0; y < kSide; ++y) {
                if (y % 6 == 0)
                    x = std::clamp(x + randomInt(-1, 2), 0, kSide - 1);
                if (y % 40 < 36) {
                    for (int32_t w = 0; w < 3; ++w)
                        blockAt(out, x + w, y);
                }
            }
        }
        for (int32_t wall = 0; wall < 8; ++wall) {
            const bool vertical = wall % 2 == 0;
            const int32_t at = randomInt(10, kSide - 10), from = randomInt(0, kSide / 2),
                          length = randomInt(40, 120);
            for (int32_t k = from; k < from + length; ++k) {
                if (k % 30 < 27)
                    vertical ? blockAt(out, at, k) : blockAt(out, k, at);
            }
        }
        return out;
    }();
    return cells;
}

const Cells& randomThirty() {
    static const Cells cells = [] {
        plat::srand15(30);
        Cells out(static_cast<size_t>(kSide) * kSide, 0);
        for (auto& c : out)
            c = randomInt(0, 100) < 30 ? 1 : 0;
        return out;
    }();
    return cells;
}

void loadCells(RouteFinder& finder, const Cells& cells) {
    finder.resetAreas(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            if (cells[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] != 0)
                finder.markBlocked(y, x);
        }
    }
}

void graphOf(benchmark::State& state, const Cells& cells) {
    RouteFinder finder;
    int64_t blocked = 0;
    for (const uint8_t c : cells)
        blocked += c;
    for (auto _ : state) {
        loadCells(finder, cells);
        finder.buildAreaGraph();
        benchmark::DoNotOptimize(finder.areas().data());
    }
    state.counters["areas"] = static_cast<double>(finder.areas().size());
    state.counters["blocked%"] = 100.0 * static_cast<double>(blocked) / static_cast<double>(cells.size());
}

void BM_GraphWoodsRiversWalls(benchmark::State& state) {
    graphOf(state, woodsRiversWalls());
}
BENCHMARK(BM_GraphWoodsRiversWalls)->Unit(benchmark::kMillisecond);

void BM_GraphRandom30(benchmark::State& state) {
    graphOf(state, randomThirty());
}
BENCHMARK(BM_GraphRandom30)->Unit(benchmark::kMillisecond);

// 1000 routes between random free cells, half of them for computer units, each time on a fresh
// graph so that every route is searched; with the four-lane search where the processor has it, or
// the plain one.
void coldRoutes(benchmark::State& state, bool vectorSearch) {
    const Cells& cells = woodsRiversWalls();
    plat::srand15(1000);
    std::vector<std::pair<Point, Point>> queries;
    while (queries.size() < 1000) {
        const Point a{randomInt(0, kSide), randomInt(0, kSide)};
        const Point b{randomInt(0, kSide), randomInt(0, kSide)};
        if (cells[static_cast<size_t>(a.y) * kSide + a.x] == 0 &&
            cells[static_cast<size_t>(b.y) * kSide + b.x] == 0)
            queries.push_back({{32 * a.x + 16, 32 * a.y + 16}, {32 * b.x + 16, 32 * b.y + 16}});
    }
    RouteFinder finder;
    finder.setVectorSearch(vectorSearch);
    state.SetLabel(finder.vectorSearch() ? "four lanes" : "plain");
    size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadCells(finder, cells);
        finder.buildAreaGraph();
        state.ResumeTiming();
        points = 0;
        for (size_t i = 0; i < queries.size(); ++i)
            points += finder.findRoute(0, i % 2 == 0, queries[i].first, queries[i].second).size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["cached"] = static_cast<double>(finder.cachedRouteCount());
    state.counters["points"] = static_cast<double>(points);
}

void BM_ColdRoutes1000(benchmark::State& state) {
    coldRoutes(state, true);
}
BENCHMARK(BM_ColdRoutes1000)->Unit(benchmark::kMillisecond);

void BM_ColdRoutes1000Plain(benchmark::State& state) {
    coldRoutes(state, false);
}
BENCHMARK(BM_ColdRoutes1000Plain)->Unit(benchmark::kMillisecond);

// 1000 orders as a battle gives them: 100 units standing in a 30 x 20 cell camp, each sent to
// each of 10 points across the map; the cache answers the repeated pairs of rectangles.
void BM_ColdOrders1000(benchmark::State& state) {
    const Cells& cells = woodsRiversWalls();
    const auto freeCell = [&cells](int32_t x0, int32_t y0, int32_t w, int32_t h) {
        for (;;) {
            const Point p{randomInt(x0, x0 + w), randomInt(y0, y0 + h)};
            if (cells[static_cast<size_t>(p.y) * kSide + static_cast<size_t>(p.x)] == 0)
                return Point{32 * p.x + 16, 32 * p.y + 16};
        }
    };
    plat::srand15(1001);
    std::vector<Point> units;
    while (units.size() < 100)
        units.push_back(freeCell(10, 90, 30, 20));
    std::vector<Point> targets;
    while (targets.size() < 10)
        targets.push_back(freeCell(150, 20, 40, 160));
    RouteFinder finder;
    size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadCells(finder, cells);
        finder.buildAreaGraph();
        state.ResumeTiming();
        points = 0;
        for (const Point& target : targets) {
            for (size_t i = 0; i < units.size(); ++i)
                points += finder.findRoute(0, i % 2 == 0, units[i], target).size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["cached"] = static_cast<double>(finder.cachedRouteCount());
}
BENCHMARK(BM_ColdOrders1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
