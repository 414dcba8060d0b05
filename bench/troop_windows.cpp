// The troop windows over a world of 50,000 persons, of whom 200 stand in the player's 25 troops of
// eight: the formation window's rebuild, the status window of a person with 100 skills, and a
// right-click hire of seven into one troop (its persons made, paid for, and both lists rebuilt).
#include "battle/NewGameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GlobalWindows.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/PathResolver.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"

#include "BundledData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPersons = 50000;
constexpr int32_t kTroops = 25;
constexpr int32_t kSkills = 100;

std::string worldScript() {
    std::string text = "context\n{\n\tbench_merc = bsol\n}\n"
                       "race human\n{\n\tname = 人\n}\n"
                       "class bsol\n{\n\tname = 兵士\n\trace = human\n\thp = 40\n\tattack = 12\n\tdefense = 9\n"
                       "\tspeed = 50\n\tmove = 60\n\texp = 10\n\texp_mul = 110\n\tprice = 30\n\tt_price = 5\n"
                       "\tconsti = fire*3, ice*7, poison*0\n}\n";
    // Status skills on every kind of stat and attribute, so the passive passes have work to do.
    static const char* const attrs[] = {"hp",    "mp",   "attack", "defense", "magic", "magdef", "speed",
                                        "dext",  "move", "hprec",  "mprec",   "fire",  "ice",    "poison"};
    for (int32_t i = 0; i < kSkills; ++i) {
        text += "skill bsk" + std::to_string(i) + "\n{\n\tname = 技" + std::to_string(i) +
                "\n\tfunc = status\n\tattr = " + attrs[i % 14] + "\n\ttime = " + std::to_string(i % 7 - 2) +
                "\n\ttype = " + std::to_string(i % 3) + (i % 2 ? "\n\tdirect = on\n" : "\n") + "}\n";
    }
    return text;
}

// The world: the player's 25 troops of a leader and seven members first, the rest idle persons.
struct TroopWorld {
    TroopWorld() {
        data.gameCtrl = &ctrl;
        ctrl.gameData = &data;
        const ScriptFile file{"troops.dat", "troops.dat"};
        if (const char* error = data.scripts.parser().parseScriptText(worldScript(), file)) {
            std::fprintf(stderr, "troops.dat: line %d: %s\n", data.scripts.parser().lineNumber(), error);
            std::exit(1);
        }
        data.addBuiltinSkills();
        data.readTuningValues();
        plat::srand15(1);
        std::vector<UnitData*> made;
        made.reserve(kPersons);
        for (int32_t i = 0; i < kPersons; ++i) {
            UnitData* person = data.createPerson("bsol", false, false);
            if (!person) {
                std::fprintf(stderr, "person %d was not built\n", i);
                std::exit(1);
            }
            person->level = 10 + i % 20;
            made.push_back(person);
        }
        for (int32_t t = 0; t < kTroops; ++t) {
            UnitData* leader = made[size_t(t) * 8];
            leader->isActor = leader->isLeader = true;
            // Priorities out of order, so the rebuild sorts and renumbers them.
            leader->sortPriority = (t * 7) % kTroops;
            for (int32_t m = 1; m < 8; ++m) {
                UnitData* member = made[size_t(t) * 8 + m];
                member->isActor = true;
                leader->troopMembers.push_back(member->id);
            }
        }
        data.setPlayerPerson(*made[0]);
        shown = made[9];
        shown->skills.clear();
        for (int32_t i = 0; i < kSkills; ++i)
            shown->skills.push_back("bsk" + std::to_string(i));
        // An idle leader takes the batch of hires.
        employer = made[size_t(kTroops) * 8];
        employer->isActor = employer->isLeader = true;
        data.setVariableInt("capacity", kTroops + 1, true);
        data.setVariableInt("money", 1000000, true);
        data.setVariableInt("training", 100, true);
        data.setVariableText("mercenary", "bench_merc", true);
    }
    GameData data;
    GameCtrl ctrl;
    UnitData* shown = nullptr;
    UnitData* employer = nullptr;
};

// A game window with its frame loop and a player, the world's windows laid out and attached.
struct TroopStage {
    TroopStage() {
        benchdata::useBundledScenario();
        createSharedFonts();
        game.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                   std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        game.resetForStage(0);
        player.gameData = &world.data;
        player.gameWindow = &game;
        initWindows();
        player.clearUnits();
        brigadeWnd.reset(&game, &player);
    }
    // Runs the opening animations out.
    static void settle() {
        for (int i = 0; i < 12; ++i) {
            charaWnd.act();
            statusWnd.act();
            mercenaryWnd.act();
        }
    }
    TroopWorld world;
    GameTask task;
    GameWindow game;
    Player player;
};

TroopStage& stage() {
    static auto* s = new TroopStage;
    return *s;
}

void BM_FormationRebuild(benchmark::State& state) {
    TroopStage& s = stage();
    charaWnd.open(Point{100, 100});
    TroopStage::settle();
    for (auto _ : state)
        charaWnd.buildMemberList(true);
    state.counters["persons"] = static_cast<double>(s.world.data.persons.size());
    state.counters["troops"] = s.world.data.countActorLeaders();
    charaWnd.close(false);
}
BENCHMARK(BM_FormationRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_StatusWindowOfHundredSkills(benchmark::State& state) {
    TroopStage& s = stage();
    statusWnd.open(*s.world.shown);
    TroopStage::settle();
    for (auto _ : state)
        statusWnd.drawStats(true);
    state.counters["skills"] = static_cast<double>(s.world.shown->skills.size());
    statusWnd.close(false);
}
BENCHMARK(BM_StatusWindowOfHundredSkills)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A right click on the first entry hires seven into the employer's empty troop; between the
// rounds the hired persons go again, untimed.
void BM_BatchHireIntoOneTroop(benchmark::State& state) {
    TroopStage& s = stage();
    GameData& data = s.world.data;
    UnitData& employer = *s.world.employer;
    mercenaryWnd.open(&employer, Point{100, 100});
    TroopStage::settle();
    const Point at{mercenaryWnd.rect.left + mercenaryWnd.contentViewRect.left + 20,
                   mercenaryWnd.rect.top + mercenaryWnd.contentViewRect.top + 20 - mercenaryWnd.scrollOffset()};
    size_t hired = 0;
    for (auto _ : state) {
        mercenaryWnd.onPress(false, at.x, at.y);
        mercenaryWnd.onRelease(at.x, at.y);
        state.PauseTiming();
        hired = employer.troopMembers.size();
        for (const std::string& id : employer.troopMembers)
            data.deletePerson(data.findPerson(id));
        employer.troopMembers.clear();
        data.setVariableInt("money", 1000000, true);
        state.ResumeTiming();
    }
    if (hired != 7)
        state.SkipWithError("the batch did not fill the troop");
    state.counters["hired"] = static_cast<double>(hired);
    mercenaryWnd.close(false);
    charaWnd.close(false);
}
BENCHMARK(BM_BatchHireIntoOneTroop)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
