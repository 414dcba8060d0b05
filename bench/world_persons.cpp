// The persons phase on the generated world of 500 spots and about 4000 persons: one step that
// walks every computer-led person. Every leader is ranked, disloyal and has a vassal beside it, two
// roamers wait at every tenth spot and the last spot of each power is ownerless and guarded; no
// roamer can be hired and no ownerless spot is weak enough to take, so the step goes through the whole list,
// each person's hiring and rising tests, up to the phase end.
#include "GeneratedWorld.h"

#include "flow/DialogWnd.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using benchworld::kPowers;
using benchworld::kSpots;

// The leaders whose ranks the phase end's ranking of the next power resets.
std::vector<UnitData*>& risingWorld() {
    static std::vector<UnitData*> leaders = [] {
        benchworld::World& w = benchworld::world();
        GameData& data = w.data;
        const int32_t perPower = kSpots / kPowers;
        for (int32_t p = 0; p < kPowers; ++p) {
            const std::string freed = "s" + std::to_string(p * perPower + perPower - 1);
            data.findPower("p" + std::to_string(p))->spots.erase(freed);
            // Guards that outweigh any troop.
            for (int32_t k = 0; k < 2; ++k) {
                UnitData* guard = data.createPerson("tleader", false, true);
                guard->isLeader = true;
                guard->hp = guard->attack = guard->defense = 1000000;
                data.findSpot(freed)->addTroop(*guard);
            }
        }
        std::vector<UnitData*> found;
        for (const auto& [id, person] : data.persons) {
            if (!person->isLeader || person->isMaster || !person->getPower() ||
                person->getPower()->id.empty())
                continue;
            person->isActor = true;
            person->loyal = 0;
            if (UnitData* member =
                    person->troopMembers.empty() ? nullptr : data.findPerson(person->troopMembers[0]))
                member->isUniqueMember = true;
            found.push_back(person.get());
        }
        for (int32_t s = 0; s < kSpots; s += 10) {
            for (int32_t k = 0; k < 2; ++k) {
                UnitData* roamer = data.createPerson("tsol", false, false);
                data.addRoamer(*roamer, "s" + std::to_string(s));
                // A troop of its own keeps it from being hired, so every run finds it again.
                roamer->troopMembers = {"tsol"};
            }
        }
        return found;
    }();
    return leaders;
}

void BM_PersonsPhaseStep(benchmark::State& state) {
    benchworld::World& w = benchworld::world();
    std::vector<UnitData*>& leaders = risingWorld();
    plat::srand15(5);
    int32_t rose = 0;
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (UnitData* leader : leaders)
            leader->rank = 1;
        w.ctrl.turn = 1;
        w.ctrl.phase = 1;
        w.ctrl.personsList.clear();
        w.ctrl.personsCursor = 0;
        w.event.scriptFrames.clear();
        dialogWnd.queue.clear();
        state.ResumeTiming();
        w.ctrl.runPersonsPhase();
        listed = w.ctrl.personsList.size();
        rose += w.ctrl.phase == 1 ? 1 : 0;
    }
    w.event.scriptFrames.clear();
    state.counters["persons"] = static_cast<double>(listed);
    state.counters["risings"] = static_cast<double>(rose);
}
BENCHMARK(BM_PersonsPhaseStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
