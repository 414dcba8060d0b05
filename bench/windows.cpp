// The global windows: the start-up's layout of all of them (initWindows) with the bundled
// scenario's skins, and the person list of a new game opened for the neutral power over a world of
// 10,000 roaming persons (listing, sorting, the cut at 200 rows and their drawing).
#include "battle/NewGameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GlobalWindows.h"
#include "flow/PersonSelectWnd.h"
#include "flow/Player.h"
#include "flow/PowerSelectWnd.h"
#include "gamedata/GameData.h"
#include "platform/PathResolver.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"

#include "BundledData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int32_t kRoamers = 10000;

// A game window with its frame loop and a player, as a stage has them.
struct WindowsStage {
    WindowsStage() {
        benchdata::useBundledScenario();
        createSharedFonts();
        game.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                   std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        game.resetForStage(0);
    }
    GameTask task;
    GameWindow game;
    Player player;
};

WindowsStage& stage() {
    static auto* s = new WindowsStage;
    return *s;
}

void BM_InitWindows(benchmark::State& state) {
    stage();
    for (auto _ : state)
        initWindows();
}
BENCHMARK(BM_InitWindows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Talents roaming at a few spots, with sort keys spread so that the sort has work to do.
GameData& roamerWorld() {
    static GameData* data = [] {
        std::string text = "race human\n{\n\tname = 人\n}\nclass soldier\n{\n\tname = 兵士\n\trace = human\n}\n";
        text.reserve(size_t(kRoamers) * 80);
        for (int32_t i = 0; i < kRoamers; ++i)
            text += "unit r" + std::to_string(i) + "\n{\n\tclass = soldier\n\ttalent = on\n\tname = 浪人" +
                    std::to_string(i) + "\n\tsortkey = " + std::to_string((i * 7919) % 1000) + "\n}\n";
        auto* d = new GameData;
        auto* ctrl = new GameCtrl;
        d->gameCtrl = ctrl;
        ctrl->gameData = d;
        const ScriptFile file{"roamers.dat", "roamers.dat"};
        if (const char* error = d->scripts.parser().parseScriptText(text, file)) {
            std::fprintf(stderr, "roamers.dat: line %d: %s\n", d->scripts.parser().lineNumber(), error);
            std::exit(1);
        }
        d->addBuiltinSkills();
        d->readTuningValues();
        plat::srand15(1);
        for (int32_t i = 0; i < kRoamers; ++i) {
            UnitData* person = d->createPerson("r" + std::to_string(i), false, false);
            if (!person) {
                std::fprintf(stderr, "roamer r%d was not built\n", i);
                std::exit(1);
            }
            d->addRoamer(*person, "spot" + std::to_string(i % 20));
        }
        return d;
    }();
    return *data;
}

void BM_PersonListOfTheNeutralPower(benchmark::State& state) {
    WindowsStage& s = stage();
    GameData& data = roamerWorld();
    powerSelectWnd.setup();
    personSelectWnd.setup();
    powerSelectWnd.reset(&s.game, &s.player);
    personSelectWnd.reset(&s.game, &s.player);
    for (auto _ : state) {
        personSelectWnd.open(data.neutralPower);
        state.PauseTiming();
        personSelectWnd.close(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = personSelectWnd.rowCount;
    state.counters["roamers"] = kRoamers;
}
BENCHMARK(BM_PersonListOfTheNeutralPower)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
