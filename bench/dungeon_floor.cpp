// Generating dungeon floor maps: the default 20 x 20 grid at scale 5, and the largest grid,
// 255 x 255 at scale 1, each with monsters and items to place.
#include "battle/DungeonFloor.h"
#include "gamedata/GameData.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Twelve monster tags "monster0".."monster11" and twelve item strings. Item i is 100*(i+1), so
// items run from "100" to "1200".
DungeonFloor floorOf(int32_t side, int32_t scale) {
    DungeonFloor f;
    f.tag = "d_bench";
    f.width = f.height = side;
    f.scale = scale;
    f.floorChip = "dirt";
    f.wall = "rock";
    f.start = "entrance";
    f.goal = "exit";
    f.box = "chest";
    for (int32_t i = 0; i < 12; ++i) {
        f.monsters.push_back("monster" + std::to_string(i));
        f.items.push_back(std::to_string(100 * (i + 1)));
    }
    return f;
}

// The seed advances every iteration, so each iteration generates a different layout. bytes is
// reused across iterations, and the reported size is the last map's.
void generate(benchmark::State& state, int32_t side, int32_t scale) {
    GameData data;
    const DungeonFloor f = floorOf(side, scale);
    std::vector<uint8_t> bytes;
    uint32_t seed = 1;
    for (auto _ : state) {
        plat::srand15(seed++);
        // On failure the iteration is flagged and the benchmark reports an error instead of a
        // time.
        if (!f.generateMap(data, bytes))
            state.SkipWithError("no map");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_GenerateDefaultFloor(benchmark::State& state) {
    generate(state, 20, 5);
}
BENCHMARK(BM_GenerateDefaultFloor)->Unit(benchmark::kMillisecond);

void BM_GenerateLargestFloor(benchmark::State& state) {
    generate(state, 255, 1);
}
BENCHMARK(BM_GenerateLargestFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
