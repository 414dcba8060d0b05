// The world map's spots: 500 spots built and shown with their name plates and flags, and one frame
// of their acting (flags waving, every ring pulsing).
#include "engine/GameModel.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/SharedFonts.h"
#include "gamedata/GameData.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"
#include "scriptlang/ScriptParser.h"
#include "world/Spot.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Used for the script text, the map build and the item counts.
constexpr int32_t kSpots = 500;
constexpr int32_t kW = 1024;
constexpr int32_t kH = 768;

// A scenario folder holding only the flag, and a world of one power that owns every spot.
GameData& spotWorld() {
    // Built once per process under a temporary folder named by the process id. The flag bitmap is
    // 64 x 32, with different colours in its left and right halves, and is written as a 32-bit
    // BMP.
    static GameData* data = [] {
        namespace fs = std::filesystem;
        const fs::path root =
            fs::temp_directory_path() / ("marchlands_bench_spots_" + std::to_string(getpid()));
        fs::create_directories(root / "a_default" / "flag");
        plat::Bitmap flag(64, 32);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 64; ++x)
                flag.setPixel(x, y, x < 32 ? 0xFF2040C0u : 0xFFC04020u);
        const std::vector<uint8_t> bytes = plat::encodeBmp32(flag);
        std::ofstream(root / "a_default" / "flag" / "red.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        dataRoot = root.string();
        scenarioFolderHost = (root / "a_default").string();
        plat::forgetDirectoryCache();
        atlasColourKey = makeColorRef(1, 0, 0);
        // "town" is the image name every Spot is built with in build().
        imageUVs["town"] = ImageUV{0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f};
        createSharedFonts();

        // One power, red, whose flag is the bitmap written above and whose members are "s0, s1, …,
        // s499", followed by one block per spot.
        std::string text = "power red\n{\n\tflag = red\n\tmember = ";
        for (int32_t i = 0; i < kSpots; ++i)
            text += (i ? ", s" : "s") + std::to_string(i);
        text += "\n}\n";
        for (int32_t i = 0; i < kSpots; ++i)
            text += "spot s" + std::to_string(i) + "\n{\n\tname = 拠点" + std::to_string(i) + "\n}\n";
        auto* d = new GameData;
        // Static, so the file record lives as long as the program.
        static const ScriptFile file{"spots.dat", "spots.dat"};
        if (const char* error = d->scripts.parser().parseScriptText(text, file)) {
            std::fprintf(stderr, "spots: line %d: %s\n", d->scripts.parser().lineNumber(), error);
            std::exit(1);
        }
        d->readTuningValues();
        // Every spot is loaded before the power that lists them as members.
        for (int32_t i = 0; i < kSpots; ++i)
            d->getOrLoadSpot("s" + std::to_string(i));
        d->getOrLoadPower("red");
        return d;
    }();
    return *data;
}

struct SpotMap {
    SpotMap() {
        window.setUp(&task, std::make_unique<GameModel>(101), std::make_unique<GameView>(kW, kH), nullptr);
        window.resetForStage(GameView::kNoBackground);
    }
    // Spread over a 2048-pixel square, 40 pixels apart at least.
    void build(GameData& data) {
        for (int32_t i = 0; i < kSpots; ++i) {
            // There are 25 columns 80 pixels apart and 20 rows 96 apart: spot 499 sits at x = 40 +
            // 24·80 = 1960 and y = 40 + 19·96 = 1864.
            const int32_t x = 40 + (i % 25) * 80, y = 40 + (i / 25) * 96;
            spots.push_back(
                std::make_unique<Spot>(&window, x, y, "town", data.findSpot("s" + std::to_string(i))));
            spots.back()->showOnMap();
        }
    }
    // The spots are dropped first, while the window and task they were built on still exist, and
    // only then is the task reset.
    ~SpotMap() {
        spots.clear();
        task.resetForStage();
    }
    // Declared before the window, which is given its address in the constructor; members are
    // destroyed in reverse order.
    GameTask task;
    GameWindow window;
    std::vector<std::unique_ptr<Spot>> spots;
};

void BM_ShowSpotsWithPlatesAndFlags(benchmark::State& state) {
    GameData& data = spotWorld();
    for (auto _ : state) {
        // Creating and destroying the map is left untimed, so only build() is measured.
        state.PauseTiming();
        auto map = std::make_unique<SpotMap>();
        state.ResumeTiming();
        map->build(data);
        // Reading the last spot's flag width keeps the build's result in use.
        benchmark::DoNotOptimize(map->spots.back()->flag.width());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSpots);
}
BENCHMARK(BM_ShowSpotsWithPlatesAndFlags)->Unit(benchmark::kMillisecond);

void BM_SpotsActOneFrame(benchmark::State& state) {
    SpotMap map;
    map.build(spotWorld());
    // Every spot gets its mark before the first frame, so each ring has something to pulse.
    for (const auto& spot : map.spots)
        spot->showMark(0);
    // The first frame moves the newcomers onto the active list.
    map.task.updateActors();
    // Each iteration is one frame of acting for all 500 spots.
    for (auto _ : state)
        map.task.updateActors();
    state.SetItemsProcessed(state.iterations() * kSpots);
}
BENCHMARK(BM_SpotsActOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
