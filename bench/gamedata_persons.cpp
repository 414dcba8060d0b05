// Builds every person and every skill of a generated scenario of about 20 MB of script text.
#include "gamedata/GameData.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"

#include "GeneratedScenario.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace benchgen;

// Built on the first call and shared by both benchmarks. The pointer is never deleted, so the data
// lives until exit.
GameData& world() {
    static GameData* data = [] {
        const Generated g = generateScenario();
        auto* d = new GameData;
        const ScriptFile file{"generated.dat", "generated.dat"};
        // A parse error is reported with the parser's current line and ends the process, since
        // nothing can be measured without the scenario.
        if (const char* error = d->scripts.parser().parseScriptText(g.text, file)) {
            std::fprintf(stderr, "generated scenario: line %d: %s\n", d->scripts.parser().lineNumber(),
                         error);
            std::exit(1);
        }
        // Built-in skills and tuning values are added only after the scripts are parsed.
        d->addBuiltinSkills();
        d->readTuningValues();
        std::fprintf(stderr, "generated scenario: %zu bytes, %zu units, %zu classes, %zu skills\n",
                     g.text.size(), g.units.size(), g.classes.size(), g.skills.size());
        return d;
    }();
    return *data;
}

// The kind must exist in the parsed scripts, because findKind's result is used without a check.
std::vector<std::string> tagsOf(const GameData& data, const char* kind) {
    std::vector<std::string> tags;
    for (const auto& [tag, s] : data.scripts.findKind(kind)->structs())
        tags.push_back(tag);
    return tags;
}

// Every unit and every class once, as a new person each; members are left out so that each
// counted person is built once.
void BM_BuildEveryPerson(benchmark::State& state) {
    GameData& data = world();
    std::vector<std::string> tags = tagsOf(data, "unit");
    const std::vector<std::string> classes = tagsOf(data, "class");
    tags.insert(tags.end(), classes.begin(), classes.end());
    for (auto _ : state) {
        // Persons and variables are cleared and the seed reset outside the timing, so every round
        // builds the same persons into an empty table.
        state.PauseTiming();
        data.persons.clear();
        data.variables.clear();
        plat::srand15(1);
        state.ResumeTiming();
        for (const std::string& tag : tags)
            benchmark::DoNotOptimize(data.createPerson(tag, true, false));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tags.size()));
    state.counters["persons"] = static_cast<double>(tags.size());
    // With an iteration-invariant rate, the value is multiplied by iterations and divided by time,
    // and kInvert flips it to seconds per 1000 persons. For example, 5,000 persons at 0.25 s per
    // iteration give 5 / 0.25 = 20 per second, inverted to 0.05 s.
    state.counters["s_per_1000"] =
        benchmark::Counter(static_cast<double>(tags.size()) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildEveryPerson)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadEverySkill(benchmark::State& state) {
    GameData& data = world();
    const std::vector<std::string> tags = tagsOf(data, "skill");
    for (auto _ : state) {
        state.PauseTiming();
        // Skills are cleared untimed, so every getSkill in the timed part starts from an empty
        // skills table.
        data.skills.clear();
        state.ResumeTiming();
        for (const std::string& tag : tags)
            benchmark::DoNotOptimize(data.getSkill(tag));
    }
    // Items are skill lookups: the number of tags times the iterations.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tags.size()));
}
BENCHMARK(BM_LoadEverySkill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
