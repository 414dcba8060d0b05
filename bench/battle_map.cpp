// Loading a 255 x 255 battle map in the quarter view: every cell a floor of random altitude with
// smoothing, a tenth of them with an object on top, and blocking walls along some rows; the relief,
// borders, minimap grid and route graph are built with it.
#include "battle/Block.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "engine/ImageAtlas.h"
#include "gamedata/ContextSettings.h"
#include "platform/Session.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The map header stores each side in one byte, so 255 is the largest side that fits the uint8_t
// braces below without narrowing.
constexpr int32_t kMapSide = 255;

// Each cell is written as one or two layers in row-major order. A layer is a kind byte and the
// name's characters, then 0xFE if another layer of the same cell follows or 0xFF if it is the
// cell's last. A floor therefore ends with 0xFF only when no wall or tree sits on it.
std::vector<uint8_t> largeBattleMap() {
    std::vector<uint8_t> bytes{kMapSide, kMapSide};
    auto layer = [&](uint8_t kind, const std::string& name, bool last) {
        bytes.push_back(kind);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(last ? 0xFF : 0xFE);
    };
    // A fixed seed gives the same trees on every run.
    plat::srand15(5);
    for (int32_t r = 0; r < kMapSide; ++r)
        for (int32_t c = 0; c < kMapSide; ++c) {
            // Walls fill rows 20, 60, 100, 140, 180 and 220, with gaps at columns 0, 50, 100, 150,
            // 200 and 250: six rows of 249 wall cells each.
            const bool wall = r % 40 == 20 && c % 50 != 0;
            // The && short-circuits, so rand15 is drawn only for non-wall cells and the tree
            // layout depends on where the walls are.
            const bool tree = !wall && plat::rand15() % 10 == 0;
            // Diagonal bands 30 cells wide are hill. Elsewhere, 20-column strips are dirt every
            // fourth strip. For example, c=85, r=0 gives 2+0=2, so not hill, and 85/20=4, 4%4==0,
            // so dirt.
            layer(0,
                  (c / 30 + r / 30) % 3 == 0 ? "hill"
                  : (c / 20) % 4 == 0        ? "dirt"
                                             : "grass",
                  !wall && !tree);
            if (wall)
                layer(1, "wall", true);
            else if (tree)
                layer(1, "tree", true);
        }
    return bytes;
}

void BM_LoadLargeBattleMap(benchmark::State& state) {
    plat::SessionOptions options = plat::session();
    options.headless = true;
    plat::setSession(options);
    quotaView = true;
    Block::createPool();
    // Every image named by the defs below needs an entry here; hill draws with "stone".
    for (const char* name : {"grass", "stone", "dirt", "forest", "wall"})
        imageUVs[name] = ImageUV{0, 0, 0.5f, 0.5f, 0.5f, 0.5f};
    NewGameStage stage;
    stage.setScales();
    stage.fieldDefs["grass"].image = "grass";
    MapFieldDef& hill = stage.fieldDefs["hill"];
    hill.image = "stone";
    hill.alt = 0;
    hill.altMax = 64;
    MapFieldDef& dirt = stage.fieldDefs["dirt"];
    dirt.image = "dirt";
    dirt.edge = true;
    stage.objectDefs["tree"].image = "forest";
    MapObjectDef& wall = stage.objectDefs["wall"];
    wall.type = kWallObject;
    wall.image = "wall";
    NewGameModel model(101);
    stage.setModel(&model);
    // Built once outside the timed loop, so only loadMap is measured.
    const std::vector<uint8_t> bytes = largeBattleMap();
    for (auto _ : state) {
        // The pool reset is inside the timed loop, so its cost counts toward every load.
        Block::resetPool();
        stage.loadMap(nullptr, nullptr, bytes, "large.map");
        benchmark::DoNotOptimize(stage.cells.get());
    }
    // Read after the loop, so it counts the objects placed by the last load only.
    state.counters["objects"] = static_cast<double>(stage.placedObjects.size());
}
BENCHMARK(BM_LoadLargeBattleMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
