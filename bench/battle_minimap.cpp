// The minimap of a 100 x 100 cell map in the quarter view: one frame of 2000 marching units whose
// marks all move, plus the minimap's one draw into the shared vertex buffer (target 0.5 ms); and
// the terrain of the full 130 x 130 grid painted into the window (target 2 ms).
#include "battle/MiniMapWnd.h"

#include "battle/GameStage.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The stage is sized from this value in pixels, kCells * kCellPixels on each side.
constexpr int32_t kCells = 100;
// Units alternate by index: odd ones are player-controlled and even ones are not.
constexpr int32_t kUnits = 2000;

// Owns the units alongside their marks, since each mark is initialised with a pointer to its unit.
// Members are destroyed only after the destructor body has detached the global miniMapWnd and the
// model from them.
struct MinimapField {
    GameTask task;
    GameWindow window;
    NewGameStage stage;
    std::vector<std::unique_ptr<Unit>> units;
    std::vector<std::unique_ptr<Dot>> marks;
    std::vector<Point> points;

    MinimapField() {
        quotaView = true;
        window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        // The stage is attached to the model before setSize and the minimap build read its display
        // rect.
        static_cast<NewGameModel*>(window.model())->attachStage(false, &stage);
        stage.setScales();
        stage.setSize(false, kCells * kCellPixels, kCells * kCellPixels);
        miniMapWnd.setup();
        miniMapWnd.build(&window, nullptr, kCells, kCells, stage.displayRect);
        stage.minimapColumns = MiniMapWnd::kGridCells;
        // The grid is kGridCells squared, one colour per entry, filled with random 24-bit colours
        // from a fixed seed so both benchmarks paint the same terrain.
        stage.minimapGrid.resize(size_t(MiniMapWnd::kGridCells) * MiniMapWnd::kGridCells);
        plat::srand15(7);
        for (int32_t& colour : stage.minimapGrid)
            colour = randomInt(0, 0xFFFFFF);
        for (int32_t i = 0; i < kUnits; ++i) {
            auto unit = std::make_unique<Unit>();
            unit->playerControlled = i % 2;
            auto mark = std::make_unique<Dot>();
            mark->init(&window, unit.get());
            // The original positions are kept so each frame offsets marks from them instead of
            // letting them drift.
            points.push_back(Point{randomInt(0, stage.displayRect.right), randomInt(0, stage.displayRect.bottom)});
            miniMapWnd.placeDot(mark.get(), points.back().x, points.back().y);
            units.push_back(std::move(unit));
            marks.push_back(std::move(mark));
        }
    }
    // miniMapWnd is global and each benchmark builds a new field, so the minimap is closed and
    // rebuilt with a null window and an empty rect before this field's window and stage are
    // destroyed.
    ~MinimapField() {
        miniMapWnd.close(false);
        miniMapWnd.build(nullptr, nullptr, 0, 0, Rect{});
        static_cast<NewGameModel*>(window.model())->attachStage(false, nullptr);
    }
};

void BM_MinimapMarksAndDraw(benchmark::State& state) {
    MinimapField field;
    int32_t step = 0;
    for (auto _ : state) {
        // Step runs 1, 2, ..., 7, 0, 1, ..., so every frame places each mark somewhere other than
        // the frame before. Going from 7 to 0, the marks move back by 7 pixels on each axis.
        step = (step + 1) & 7;
        for (size_t i = 0; i < field.marks.size(); ++i) {
            const Point& p = field.points[i];
            miniMapWnd.placeDot(field.marks[i].get(), p.x + step, p.y - step);
        }
        miniMapWnd.drawCustom(std::span<QuadVertex>(sharedVertexBuffer), 0);
        // Reading one vertex keeps the buffer writes from being treated as unused.
        benchmark::DoNotOptimize(sharedVertexBuffer[7]);
    }
}
BENCHMARK(BM_MinimapMarksAndDraw)->Unit(benchmark::kMicrosecond);

void BM_MinimapTerrainPaint(benchmark::State& state) {
    MinimapField field;
    for (auto _ : state) {
        miniMapWnd.paintTerrain();
        // The painted bitmap's data is marked as used so the painting counts.
        benchmark::DoNotOptimize(miniMapWnd.contentDC.bitmap.data());
    }
}
BENCHMARK(BM_MinimapTerrainPaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
