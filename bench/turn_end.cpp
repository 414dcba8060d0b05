// One turn end of a world of 500 spots and 20 powers: every power's phase end (salaries, merits,
// training) and the turn end itself (income, alliance expiry, friendship decay between neighbours,
// roamers).
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// With 500 spots and 20 powers each power gets 25 spots; a count that does not divide evenly would
// leave the last spots out of every power's member list and name a lord that is never declared.
constexpr int32_t kTurnSpots = 500;
constexpr int32_t kTurnPowers = 20;

struct TurnWorld {
    GameData data;
    GameCtrl ctrl;
    GameEvent event;
};

// Spots in a ring, each joined to the next and to the one ten further; each power owns a run of 25
// spots with its lord and four soldiers on each.
TurnWorld& turnWorld() {
    // Built once, on first use, and never freed; every run of the benchmark keeps working on the
    // same world, so each turn end starts from the state the last one left.
    static TurnWorld* world = [] {
        auto* w = new TurnWorld;
        std::string text = "context\n{\n\tdefault_ending = off\n}\n"
                           "class tsol\n{\n\trace = human\n\texp = 10\n\texp_mul = 110\n\tcost = 12\n}\n"
                           "unit tleader\n{\n\tclass = tsol\n\tlevel = 5\n\tmember = tsol*3\n}\n";
        const int32_t perPower = kTurnSpots / kTurnPowers;
        for (int32_t p = 0; p < kTurnPowers; ++p) {
            const std::string id = "p" + std::to_string(p);
            text += "unit lord" + id + "\n{\n\tclass = tsol\n\ttalent = on\n\tlevel = 30\n}\n";
            // The member list reads "s0, s1, …": only the first name goes without a comma.
            text += "power " + id + "\n{\n\tmaster = lord" + id + "\n\tmember = ";
            for (int32_t s = 0; s < perPower; ++s)
                text += (s ? ", s" : "s") + std::to_string(p * perPower + s);
            text += "\n}\n";
        }
        for (int32_t s = 0; s < kTurnSpots; ++s) {
            text += "spot s" + std::to_string(s) + "\n{\n\tgain = 40\n\tmember = ";
            // The first spot of each run gets its power's lord, e.g. s50 → 50 % 25 == 0 → lordp2.
            if (s % perPower == 0)
                text += "lordp" + std::to_string(s / perPower) + ", ";
            text += "tleader, tleader\n}\n";
        }
        GameData& data = w->data;
        // The data, control and event objects are linked before the parse, both ways between data
        // and control.
        data.gameCtrl = &w->ctrl;
        data.gameEvent = &w->event;
        w->ctrl.gameData = &data;
        static const ScriptFile file{"turn.dat", "turn.dat"};
        // A non-null result is the parser's error.
        if (data.scripts.parser().parseScriptText(text, file))
            std::abort();
        data.addBuiltinSkills();
        data.readTuningValues();
        data.gainPer = 100;
        for (int32_t s = 0; s < kTurnSpots; ++s)
            data.getOrLoadSpot("s" + std::to_string(s));
        for (int32_t p = 0; p < kTurnPowers; ++p)
            w->ctrl.addPower(*data.registerPower(*data.getOrLoadPower("p" + std::to_string(p))));
        std::vector<Spot*> objects;
        for (int32_t s = 0; s < kTurnSpots; ++s) {
            const std::string name = "s" + std::to_string(s);
            // The map in the event owns each spot object; the raw pointer is taken before the move
            // so that the neighbours can be linked below.
            auto object = std::make_unique<Spot>(nullptr, s, s, "", data.findSpot(name));
            object->shown = true;
            objects.push_back(object.get());
            w->event.spotObjects[name] = std::move(object);
        }
        for (int32_t s = 0; s < kTurnSpots; ++s) {
            // Links run both ways, so each spot ends with four neighbours; the ring wraps, e.g.
            // s495 with step 10 → 505 % 500 = s5.
            for (int32_t step : {1, 10}) {
                Spot* a = objects[static_cast<size_t>(s)];
                Spot* b = objects[static_cast<size_t>((s + step) % kTurnSpots)];
                a->neighbours.push_back(b);
                b->neighbours.push_back(a);
            }
        }
        // Only neighbouring powers (p and p+1, 19 pairs) start at friendship 100, and only the
        // lower one's diplomacy turns are set.
        for (int32_t p = 0; p + 1 < kTurnPowers; ++p) {
            PowerData& a = *data.findPower("p" + std::to_string(p));
            PowerData& b = *data.findPower("p" + std::to_string(p + 1));
            data.setFriendship(a, b, 100);
            a.diplomacyTurns[b.id] = 0;
        }
        return w;
    }();
    return *world;
}

void BM_TurnEnd(benchmark::State& state) {
    TurnWorld& w = turnWorld();
    // Seeded once per run, not per iteration, so later iterations draw on from where the earlier
    // ones stopped.
    plat::srand15(5);
    for (auto _ : state) {
        // Every power's phase end, then the turn end and the next turn's opening.
        w.ctrl.phase = 2;
        // 21 calls: one per power and one more.
        for (int32_t p = 0; p <= kTurnPowers; ++p)
            w.ctrl.finishPhase();
        // Clears what the turn end queued, so that these queues do not grow from iteration to
        // iteration.
        w.event.scriptFrames.clear();
        dialogWnd.queue.clear();
    }
    benchmark::DoNotOptimize(w.ctrl.turn);
}
BENCHMARK(BM_TurnEnd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
