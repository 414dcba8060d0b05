// A crowded world: a ring of 40 spots and 4 powers, where the first power's capital holds a crowd
// of leaders (the benchmark's argument) beside two leaders of three soldiers at every spot, as a
// scenario's event adding troops to one spot makes it. Measured: the crowded power's whole phase,
// frame after frame from its start until the next power's (diplomacy, war targets, the troop
// moves without zones, employment, the raids weighed and the phase end), while its neighbours are
// friends enough that no raid starts; the same phase at war, where every battle started (the
// battle itself is not fought here) has the targets and moves planned again; and the persons
// phase of the same world with every crowded leader a ranked actor. The world is built anew for
// every run.
#include "GeneratedWorld.h"

#include "flow/DialogWnd.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int32_t kSpots = 40;
constexpr int32_t kPowers = 4;
// Frames enough for any phase; a phase still running after them has stuck.
constexpr int64_t kMostFrames = 100000;

struct CrowdedWorld {
    benchworld::World w;
    GameData& data = w.data;
    GameCtrl& ctrl = w.ctrl;
    GameEvent& event = w.event;

    CrowdedWorld(int64_t crowd, bool atWar) {
        // Without fighting spirit the raid value stays below a friendship of 100.
        const std::string text = "context\n{\n\tdefault_ending = off\n}\n"
                                 "class tsol\n{\n\trace = human\n\texp = 10\n\texp_mul = 110\n\tcost = 1\n}\n"
                                 "unit tleader\n{\n\tclass = tsol\n\tlevel = 5\n\tmember = tsol*2\n}\n" +
                                 benchworld::ringScript(kSpots, kPowers, atWar ? "\tkosen = 50\n" : "\tkosen = 0\n");
        benchworld::buildRing(w, text, kSpots, kPowers, 5, 37, 53);
        data.spotCapacity = 12;
        data.warCapacity = 16;
        data.maxUnit = static_cast<int32_t>(GameData::kMaxPersons);
        PowerData& crowded = *data.findPower("p0");
        for (int32_t p = 0; p < kPowers; ++p) {
            PowerData& power = *data.findPower("p" + std::to_string(p));
            power.money = 500;
            if (p > 0)
                data.setFriendship(crowded, power, atWar ? 10 : 100);
        }
        SpotData& capital = *data.findSpot("s0");
        for (int64_t i = 0; i < crowd; ++i) {
            UnitData* leader = data.createPerson("tleader", true, true);
            leader->isLeader = true;
            leader->appearanceTurn = 0;
            capital.addTroop(*leader);
        }
        // Raids are weighed from the first turn on.
        ctrl.turn = 1;
    }

    // Frames until the phase is over; the dialogs and scripts a frame started are taken as done.
    int64_t runPhase() {
        const int32_t phase = ctrl.phase;
        int64_t frames = 0;
        while (ctrl.phase == phase && frames < kMostFrames) {
            event.scriptFrames.clear();
            dialogWnd.queue.clear();
            ctrl.act();
            ++frames;
        }
        if (ctrl.phase == phase)
            std::abort();
        return frames;
    }
};

void crowdedPowerPhase(benchmark::State& state, bool atWar) {
    int64_t frames = 0;
    int64_t battles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plat::srand15(5);
        auto world = std::make_unique<CrowdedWorld>(state.range(0), atWar);
        // The persons phase ends and the crowded power's phase starts.
        world->ctrl.phase = 1;
        world->ctrl.finishPhase();
        state.ResumeTiming();
        frames = world->runPhase();
        state.PauseTiming();
        battles = world->event.battlePreparations;
        world.reset();
        dialogWnd.queue.clear();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["battles"] = static_cast<double>(battles);
}

void BM_CrowdedPowerPhase(benchmark::State& state) {
    crowdedPowerPhase(state, false);
}
BENCHMARK(BM_CrowdedPowerPhase)->ArgName("leaders")->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_CrowdedPowerPhaseAtWar(benchmark::State& state) {
    crowdedPowerPhase(state, true);
}
// The battles grow with the leaders, and each plans the whole power again.
BENCHMARK(BM_CrowdedPowerPhaseAtWar)->ArgName("leaders")->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CrowdedPersonsPhase(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plat::srand15(5);
        auto world = std::make_unique<CrowdedWorld>(state.range(0), false);
        for (UnitData* leader : world->data.findSpot("s0")->getLeaders(false, false)) {
            leader->isActor = true;
            leader->rank = 1;
        }
        world->ctrl.phase = 0;
        world->ctrl.finishPhase();
        state.ResumeTiming();
        frames = world->runPhase();
        state.PauseTiming();
        world.reset();
        dialogWnd.queue.clear();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_CrowdedPersonsPhase)->ArgName("leaders")->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
