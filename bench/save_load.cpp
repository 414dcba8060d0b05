// Saves and loads the world of a generated scenario of about 20 MB of script text.
#include "base/Globals.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"

#include "GeneratedScenario.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace benchgen;

// Relative name; savePath() rebuilds its path under scenarioFolderHost to measure the written
// file.
constexpr const char* kSaveName = "bench.sav";

// Set by world() and reported as a counter by the save benchmark.
size_t gScenarioBytes = 0;

// A started world: every unit and class of the scenario as a person, with the mode variables
// a loaded game reads back.
GameData& world() {
    // Built on the first call and never deleted, so both benchmarks share one world. A parse error
    // prints the parser's line number and ends the program.
    static GameData* data = [] {
        const Generated g = generateScenario();
        auto* d = new GameData;
        const ScriptFile file{"generated.dat", "generated.dat"};
        if (const char* error = d->scripts.parser().parseScriptText(g.text, file)) {
            std::fprintf(stderr, "generated scenario: line %d: %s\n", d->scripts.parser().lineNumber(),
                         error);
            std::exit(1);
        }
        d->addBuiltinSkills();
        d->readTuningValues();
        d->setGameMode(1);
        d->setVariableInt("@gamemode", 1, true);
        d->setVariableText("@scenario", "生成", true);
        d->setVariableInt("@spot_capacity", 24, true);
        d->setVariableInt("@war_capacity", 12, true);
        d->setVariableInt("@max_unit", 9, true);
        d->setVariableInt("@gain_per", 100, true);
        // Seeding before the persons are created means any random draws made while creating them
        // give the same world on each run.
        plat::srand15(1);
        // Units are created with the last argument true and classes with it false.
        for (const std::string& tag : g.units)
            d->createPerson(tag, true, true);
        for (const std::string& tag : g.classes)
            d->createPerson(tag, true, false);
        gScenarioBytes = g.text.size();
        std::fprintf(stderr, "generated scenario: %zu bytes, %zu units, %zu classes, %zu skills, %zu persons\n",
                     g.text.size(), g.units.size(), g.classes.size(), g.skills.size(), d->persons.size());
        return d;
    }();
    return *data;
}

// Serialises the save header once, outside the timed loop; both benchmarks pass these bytes to
// writeSaveFile.
std::vector<uint8_t> headerOf(GameData& data) {
    SaveOutStream out;
    writeSaveHeader(out, data.makeSaveHeader());
    return out.bytes;
}

// Returns 0 when the file cannot be opened or ftell fails, which then reports zero bytes
// processed.
size_t fileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size < 0 ? 0 : static_cast<size_t>(size);
}

std::string savePath() {
    return scenarioFolderHost + "/" + kSaveName;
}

void BM_SaveWorld(benchmark::State& state) {
    GameData& data = world();
    const std::vector<uint8_t> header = headerOf(data);
    // Each iteration writes the whole world to the same file, overwriting the last one.
    for (auto _ : state) {
        if (!data.writeSaveFile(kSaveName, header.data(), header.size())) {
            // After a failure the loop stops, but the counters below are still filled from
            // whatever file exists.
            state.SkipWithError("writeSaveFile failed");
            break;
        }
    }
    const size_t bytes = fileSize(savePath());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["save_bytes"] = static_cast<double>(bytes);
    state.counters["scenario_bytes"] = static_cast<double>(gScenarioBytes);
    state.counters["persons"] = static_cast<double>(data.persons.size());
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);

void BM_LoadWorld(benchmark::State& state) {
    GameData& data = world();
    const std::vector<uint8_t> header = headerOf(data);
    // Loading replaces the world, so the file is written once and read again each time.
    if (!data.writeSaveFile(kSaveName, header.data(), header.size())) {
        state.SkipWithError("writeSaveFile failed");
        return;
    }
    // Taken before any load, so the check after the loop shows whether loading kept the person
    // count.
    const size_t persons = data.persons.size();
    for (auto _ : state) {
        try {
            data.loadGame(kSaveName);
        } catch (const LoadException&) {
            state.SkipWithError("loadGame raised LoadException");
            break;
        }
    }
    if (data.persons.size() != persons)
        state.SkipWithError("loaded world has a different person count");
    const size_t bytes = fileSize(savePath());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["save_bytes"] = static_cast<double>(bytes);
    state.counters["persons"] = static_cast<double>(data.persons.size());
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond);

// Empties the folder (the atomic write may leave its temporary file behind) and removes it.
void removeFolder(const std::string& folder) {
    // Only plain entries are unlinked; if the folder cannot be opened or still holds anything,
    // rmdir fails and the folder stays.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array, not a
    // literal.
    char folder[] = "/tmp/marchlands_save_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    // Set before any benchmark runs, so the world's saves go into the fresh temporary folder.
    scenarioFolderHost = folder;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        // The folder is removed on this early exit as well as after a normal run.
        removeFolder(folder);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeFolder(folder);
    return 0;
}
