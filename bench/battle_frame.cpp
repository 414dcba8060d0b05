// One battle frame of two armies of 1000 units in troops of 8, mixed and ordered at each other on a
// 100 x 100 cell flat map: every unit's act (gauges, target searches, contact and walking around
// its neighbours).
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/Utility.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kCells = 100;
constexpr int32_t kArmy = 1000;
constexpr int32_t kTroopSize = 8;

const char* const kArmyScript = R"(
skill bfSlash
{
	func = sword
	range = 40
}
class bfSoldier
{
	image = soldier
	hp = 100
	attack = 10
	defense = 10
	speed = 100
	move = 100
	skill = bfSlash
}
unit bfFoot
{
	class = bfSoldier
}
)";

struct FrameBattle {
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    GameCtrl ctrl;
    GameEvent event;
    NewGameStage stage;
    NewGameModel model{101};
    Enemy left{Person::kMainComputerKind};
    Enemy right{Person::kSecondComputerKind};
    std::vector<Unit*> units;

    FrameBattle() {
        data->gameCtrl = &ctrl;
        data->gameEvent = &event;
        ctrl.gameData = data.get();
        static const ScriptFile file{"bench.dat", "bench.dat"};
        if (data->scripts.parser().parseScriptText(kArmyScript, file))
            std::abort();
        data->addBuiltinSkills();
        data->readTuningValues();
        stage.reset(32 * kCells, 32 * kCells);
        model.attachStage(false, &stage);
        stage.setModel(&model);
        left.setSide(nullptr, 0, &right);
        right.setSide(nullptr, 1, &left);
        left.fieldStage = right.fieldStage = &stage;
        event.inBattle = true;
        plat::srand15(7);
        // Troops of 4 x 2 in a checkerboard of the two sides, so that every unit stands next to
        // enemies, each sent toward the middle of the enemy army.
        for (int32_t block = 0; block < 2 * kArmy / kTroopSize; ++block) {
            const int32_t column = block % 25, row = block / 25;
            raise((column + row) % 2 == 0 ? left : right, 200 + 120 * column, 1300 + 60 * row);
        }
        orderAtEachOther(left, right);
        orderAtEachOther(right, left);
    }

    void raise(Person& side, int32_t x, int32_t y) {
        auto* troop = new Troop(nullptr, &side);
        for (int32_t k = 0; k < kTroopSize; ++k) {
            UnitData* record = data->createPerson("bfFoot", false, false);
            auto* u = new Unit(nullptr, data.get(), &event, &stage, record, &side, troop);
            troop->addUnit(u);
            u->placeOnField(x + 30 * (k % 4), y + 30 * (k / 4), side.kind == Person::kMainComputerKind ? 4 : 0, 0);
            units.push_back(u);
        }
    }

    static void orderAtEachOther(Person& side, const Person& enemy) {
        int64_t sumX = 0, sumY = 0;
        for (const Unit* u : enemy.units) {
            sumX += u->footX;
            sumY += u->footY;
        }
        const auto count = static_cast<int64_t>(enemy.units.size());
        const auto x = static_cast<int32_t>(sumX / count), y = static_cast<int32_t>(sumY / count);
        for (Troop* troop : side.troops) {
            const Unit* leader = troop->firstLivingMember();
            troop->moveInFormation(x, y, angleBetween(x, y, leader->footX, leader->footY));
        }
    }

    void frame() {
        for (Unit* u : units)
            u->act();
    }
};

void BM_MeleeFrame(benchmark::State& state) {
    FrameBattle battle;
    // Past the first steps, into the press of the melee.
    for (int32_t k = 0; k < 100; ++k)
        battle.frame();
    int64_t inContact = 0;
    for (auto _ : state) {
        battle.frame();
        benchmark::ClobberMemory();
    }
    for (const Unit* u : battle.units)
        inContact += u->adjacentEnemy ? 1 : 0;
    state.counters["units"] = static_cast<double>(battle.units.size());
    state.counters["inContact"] = static_cast<double>(inContact);
}
BENCHMARK(BM_MeleeFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
