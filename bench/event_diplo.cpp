// The list form of the truce command over 200 powers: 39,800 one-way truces set through the event
// runner in one pass.
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every ordered pair of distinct powers gets a truce: 200 * 199 = 39,800.
constexpr int32_t kTrucePowers = 200;

struct TruceBenchWorld {
    GameData data;
    GameCtrl ctrl;
    GameEvent event;

    // The data, control and event objects must point at each other before the script is parsed and
    // run.
    TruceBenchWorld() {
        data.gameCtrl = &ctrl;
        data.gameEvent = &event;
        ctrl.gameData = &data;
        event.gameData = &data;
        event.gameCtrl = &ctrl;
        std::string text = "event truce {\n setTruce(@powers, 5)\n}\n";
        for (int32_t p = 0; p < kTrucePowers; ++p)
            text += "power p" + std::to_string(p) + " {\n name = P" + std::to_string(p) + "\n}\n";
        static const ScriptFile file{"bench.dat", "bench.dat"};
        // A non-null result is a parse error; without the script the benchmark has nothing to run.
        if (data.scripts.parser().parseScriptText(text, file))
            std::abort();
        std::vector<std::string> names;
        for (int32_t p = 0; p < kTrucePowers; ++p) {
            names.push_back("p" + std::to_string(p));
            // Each power is loaded up front so the names in the list resolve when the event runs.
            data.getOrLoadPower(names.back());
        }
        // This list is the @powers argument of setTruce in the event script.
        event.setStringVar("powers", names);
        ctrl.turn = 3;
    }
};

void BM_SetTruceOverAList(benchmark::State& state) {
    TruceBenchWorld w;
    for (auto _ : state) {
        w.event.startEvent("truce", 1, true, 1);
        // runScript can return before the event finishes, so it is called until the runner is
        // idle. The whole list is timed as one pass.
        while (w.event.isBusy())
            w.event.runScript(true);
    }
    const int64_t pairs = int64_t{kTrucePowers} * (kTrucePowers - 1);
    // One pair, last to first, is checked against the 5 turns that the script passes to setTruce.
    if (w.data.getTruceTurnsLeft(w.data.findPower("p199"), w.data.findPower("p0")) != 5)
        state.SkipWithError("the truces were not set");
    state.counters["pairs"] = static_cast<double>(pairs);
    state.SetItemsProcessed(state.iterations() * pairs);
}
BENCHMARK(BM_SetTruceOverAList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
