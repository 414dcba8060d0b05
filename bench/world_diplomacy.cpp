// One computer power's diplomacy step on the generated world of 500 spots and 20 powers: its
// partners gathered around its enemies and its own border, then an act weighed for each partner
// it can afford. Every pair of powers starts at friendship 50 without alliances, and the power is
// rich enough to deal with every partner, so each step walks the whole list.
#include "GeneratedWorld.h"

#include "flow/DialogWnd.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using benchworld::kPowers;

constexpr int32_t kDiploPower = 7;

PowerData* diploBenchPower(int32_t i) {
    return benchworld::world().data.findPower("p" + std::to_string(i));
}

// Every pair back to friendship 50 with no alliance, common front, peace or contact.
void resetDiplomacy() {
    GameData& data = benchworld::world().data;
    for (int32_t a = 0; a < kPowers; ++a) {
        PowerData& p = *diploBenchPower(a);
        p.diplomacyTurns.clear();
        p.peaceUntil.clear();
        p.money = 1000000;
        p.attitude = 1;
        data.eraseVariable("@com_" + p.id);
        for (int32_t b = a + 1; b < kPowers; ++b) {
            data.setFriendship(p, *diploBenchPower(b), 50);
            data.setLeague(p, *diploBenchPower(b), 0);
        }
    }
    dialogWnd.queue.clear();
}

void BM_DiplomacyStep(benchmark::State& state) {
    benchworld::World& w = benchworld::world();
    // Outside the turns that draw the attitude anew.
    w.ctrl.turn = 5;
    w.ctrl.phase = 2 + kDiploPower;
    plat::srand15(5);
    size_t notices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetDiplomacy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.ctrl.runDiplomacy());
        notices += dialogWnd.queue.size();
    }
    const PowerData& power = *diploBenchPower(kDiploPower);
    state.counters["partners"] = static_cast<double>(power.diplomacyTurns.size());
    state.counters["accepted"] =
        static_cast<double>(notices) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    resetDiplomacy();
    w.ctrl.phase = 0;
    w.ctrl.turn = 0;
}
BENCHMARK(BM_DiplomacyStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
