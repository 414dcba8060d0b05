// The event runner on loop-heavy events: one full pass of its step budget per iteration.
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Wires data, control and event together and parses the given script; a parse error aborts.
struct BenchWorld {
    GameData data;
    GameCtrl ctrl;
    GameEvent event;

    explicit BenchWorld(const std::string& script) {
        data.gameCtrl = &ctrl;
        data.gameEvent = &event;
        ctrl.gameData = &data;
        event.gameData = &data;
        event.gameCtrl = &ctrl;
        static const ScriptFile file{"bench.dat", "bench.dat"};
        if (data.scripts.parser().parseScriptText(script, file))
            std::abort();
    }
};

// Each pass runs the runner's whole step budget over an endless loop; items are steps.
void runLoop(benchmark::State& state, const char* script) {
    BenchWorld w(script);
    // Started once outside the loop, so every iteration resumes the same endless loop and no event
    // start is timed.
    w.event.startEvent("loop", 1, true, 1);
    for (auto _ : state) {
        w.event.runScript(true);
        // If the budget is not spent, runScript returned because the script ended. None of these
        // loops should end, so the measurement would be meaningless.
        if (!w.event.budgetSpent())
            state.SkipWithError("the loop ended");
    }
    // Each iteration is credited with exactly kStepBudget steps.
    state.SetItemsProcessed(state.iterations() * GameEvent::kStepBudget);
}

void BM_CountingLoop(benchmark::State& state) {
    runLoop(state, "event loop {\n while (1 == 1) {\n  add(n, 1)\n }\n}\n");
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

void BM_BranchingLoop(benchmark::State& state) {
    // mod keeps n in 0..999, so n stays at or above zero and the while never exits. The set branch
    // runs once in every 1000 passes and the sub branch on the rest.
    runLoop(state, "event loop {\n while (n >= 0) {\n  add(n, 1)\n  mod(n, 1000)\n  if (n == 500) {\n"
                   "   set(half, n)\n  } else {\n   sub(k, 1)\n  }\n }\n}\n");
}
BENCHMARK(BM_BranchingLoop)->Unit(benchmark::kMillisecond);

void BM_ListLoop(benchmark::State& state) {
    // Each pass runs three list-variable commands on l after it is first set to a.
    runLoop(state, "event loop {\n setVar(l, a)\n while (1 == 1) {\n  addVar(l, b)\n  subVar(l, b)\n"
                   "  pushVar(l, c)\n }\n}\n");
}
BENCHMARK(BM_ListLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
