// The persons' clean-up of a battle end over the world of a generated scenario of about 20 MB of
// script text: battle-only persons deleted, dead members taken out of their troops, dead leaders
// succeeded by their first member.
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"

#include "GeneratedScenario.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace benchgen;

struct EndWorld {
    GameData data;
    GameEvent event;
    // The persons before the battle, put back before every run; troops of eight.
    std::vector<std::pair<std::string, UnitData>> pristine;
};

EndWorld& world() {
    static EndWorld* built = [] {
        const Generated g = generateScenario();
        auto* w = new EndWorld;
        GameData& d = w->data;
        const ScriptFile file{"generated.dat", "generated.dat"};
        if (const char* error = d.scripts.parser().parseScriptText(g.text, file)) {
            std::fprintf(stderr, "generated scenario: line %d: %s\n", d.scripts.parser().lineNumber(), error);
            std::exit(1);
        }
        d.addBuiltinSkills();
        d.readTuningValues();
        w->event.gameData = &d;
        plat::srand15(1);
        for (const std::string& tag : g.units)
            d.createPerson(tag, true, true);
        for (const std::string& tag : g.classes)
            d.createPerson(tag, true, false);
        size_t index = 0;
        UnitData* leader = nullptr;
        for (auto& [id, person] : d.persons) {
            person->isActor = true;
            person->isDead = false;
            person->isLeader = index % 8 == 0;
            person->troopMembers.clear();
            if (person->isLeader)
                leader = person.get();
            else if (leader)
                leader->troopMembers.push_back(id);
            ++index;
        }
        for (const auto& [id, person] : d.persons)
            w->pristine.emplace_back(id, *person);
        std::fprintf(stderr, "generated scenario: %zu bytes, %zu persons\n", g.text.size(), d.persons.size());
        return w;
    }();
    return *built;
}

// Argument: one person in that many died in the battle, and one in that many existed only for
// it. As on the battle stage, the deleted records are held until the stage's teardown.
void BM_BattleEndCleanUp(benchmark::State& state) {
    EndWorld& w = world();
    const size_t stride = static_cast<size_t>(state.range(0));
    size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.data.releaseDeletedPersons();
        w.data.persons.clear();
        size_t index = 0;
        for (const auto& [id, person] : w.pristine) {
            auto record = std::make_unique<UnitData>(person);
            record->isDead = index % stride == 3;
            record->isActor = index % stride != 5;
            w.data.addPerson(std::move(record));
            ++index;
        }
        w.data.holdDeletedPersons();
        state.ResumeTiming();
        // A break-off: the clean-up alone, without rewards, captions or save.
        w.event.endBattle(3);
        left = w.data.persons.size();
    }
    w.data.releaseDeletedPersons();
    state.counters["persons"] = static_cast<double>(w.pristine.size());
    state.counters["left"] = static_cast<double>(left);
}
BENCHMARK(BM_BattleEndCleanUp)->Arg(80)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
