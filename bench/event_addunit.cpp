// addUnit of a generic tag into a power of 500 spots whose capital is full: 1000 calls, each finding
// the nearest spot with room from the capital, making a new person and placing it. The spots fill
// outward from the capital, so later calls search further.
#include "GeneratedWorld.h"

#include "flow/CommandDispatch.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptElement.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>

namespace {

constexpr int32_t kCalls = 1000;
constexpr int32_t kCapacity = 12;

// Every spot belongs to p0, whose lord stands in s0; s0 holds as many leaders as a spot may.
void giveAllSpotsToOnePower(benchworld::World& w) {
    GameData& data = w.data;
    PowerData& realm = *data.findPower("p0");
    for (int32_t p = 1; p < benchworld::kPowers; ++p)
        data.findPower("p" + std::to_string(p))->spots.clear();
    for (int32_t s = 0; s < benchworld::kSpots; ++s)
        realm.spots.insert("s" + std::to_string(s));
    data.spotCapacity = kCapacity;
    SpotData& capital = *data.findSpot("s0");
    while (capital.countLeaders() < kCapacity) {
        UnitData* leader = data.createPerson("tleader", false, true);
        leader->isLeader = true;
        capital.addTroop(*leader);
    }
}

// Back to the persons before the run: the added ones leave their spots and the game.
void removeAddedPersons(GameData& data, const std::set<std::string>& before) {
    for (auto& [name, spot] : data.spots)
        for (auto it = spot->members.begin(); it != spot->members.end();)
            it = before.count(*it) ? std::next(it) : spot->members.erase(it);
    for (auto it = data.persons.begin(); it != data.persons.end();)
        it = before.count(it->first) ? std::next(it) : data.deletePerson(it);
}

void BM_AddUnitIntoAFullCapital(benchmark::State& state) {
    benchworld::World& w = benchworld::world();
    giveAllSpotsToOnePower(w);
    std::set<std::string> before;
    for (const auto& [id, person] : w.data.persons)
        before.insert(id);
    ScriptFunc call("addUnit");
    call.arguments.push_back(std::make_unique<ExpresString>("tsol"));
    call.arguments.push_back(std::make_unique<ExpresString>("p0"));
    plat::srand15(3);
    for (auto _ : state) {
        for (int32_t i = 0; i < kCalls; ++i)
            interpretCommand2(w.event, call);
        state.PauseTiming();
        if (w.data.persons.size() != before.size() + kCalls)
            state.SkipWithError("not every call added a person");
        removeAddedPersons(w.data, before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_AddUnitIntoAFullCapital)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
