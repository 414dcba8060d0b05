// One troop pass of a computer commander with 200 troops a side of 8 units each, melee and ranged
// mixed, spread over a 100 x 100 cell flat map: leaders, charges, the distance maps of every troop
// pair, screens, regroups and claims.
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "base/Utility.h"
#include "gamedata/PowerData.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kCells = 100;
constexpr int32_t kTroops = 200;
constexpr int32_t kTroopSize = 8;

struct CommanderBattle {
    NewGameStage stage;
    NewGameModel index{101};
    PowerData leftPower, rightPower;
    Enemy left{Person::kMainComputerKind};
    Enemy right{Person::kSecondComputerKind};

    CommanderBattle() {
        stage.reset(32 * kCells, 32 * kCells);
        index.attachStage(false, &stage);
        stage.setModel(&index);
        left.setSide(&leftPower, 0, &right);
        right.setSide(&rightPower, 1, &left);
        plat::srand15(7);
        for (Enemy* side : {&left, &right})
            for (int32_t k = 0; k < kTroops; ++k)
                raise(*side, k);
        left.prepareBattle();
        right.prepareBattle();
        // The periodic passes: their orders draw delays.
        left.immediatePass = right.immediatePass = 0;
    }

    // Every third troop shoots; every fifth stands scattered, so that it regroups; a few members
    // have seen an archer near enough to charge.
    void raise(Enemy& side, int32_t k) {
        const int32_t half = 16 * kCells;
        const int32_t x = randomInt(64, 32 * kCells - 64);
        const int32_t y = &side == &left ? randomInt(64, half) : randomInt(half, 32 * kCells - 64);
        auto* troop = new Troop(nullptr, &side);
        for (int32_t m = 0; m < kTroopSize; ++m) {
            auto* u = new Unit;
            u->side = &side;
            u->stage = &stage;
            u->radius = u->pressRadius = 12;
            u->stance = k % 3 == 0 ? 1 : 0;
            u->attackRange = 200;
            const int32_t stray = k % 5 == 0 ? 600 : 0;
            u->footX = u->indexX = x + 30 * (m % 4) + stray * (m % 2);
            u->footY = u->indexY = y + 30 * (m / 4);
            side.units.push_back(u);
            troop->addUnit(u);
        }
    }

    // A few members see an enemy archer close by, as their target searches leave them.
    void seeArchers() {
        for (Enemy* side : {&left, &right})
            for (size_t k = 0; k < side->troops.size(); k += 7) {
                Unit* member = side->troops[k]->members[1];
                const Troop* archers = side->opponent->troops[(k * 3) % side->opponent->troops.size()];
                member->target = archers->members[0];
                member->targetDistance = 300.0;
            }
    }
};

void BM_CommanderPass(benchmark::State& state) {
    CommanderBattle battle;
    battle.seeArchers();
    for (auto _ : state) {
        battle.left.assignTroopTargets();
        benchmark::ClobberMemory();
    }
    int64_t ordered = 0;
    for (const Troop* troop : battle.left.troops)
        ordered += troop->target ? 1 : 0;
    state.counters["troops"] = static_cast<double>(battle.left.troops.size());
    state.counters["ordered"] = static_cast<double>(ordered);
}
BENCHMARK(BM_CommanderPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
