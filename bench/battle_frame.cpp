// One battle frame of two armies of 1000 units in troops of 8, mixed and ordered at each other on a
// 100 x 100 cell flat map: every unit's act (gauges, target searches, contact and walking around
// its neighbours); the same frame with 1000 missiles of mixed kinds in flight among them; and that
// frame again with units that choose among a sword, a volley of arrows and a heal of their own.
#include "battle/Enemy.h"
#include "battle/Missile.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/ObjectPool.h"
#include "battle/RushMissile.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "base/Utility.h"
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
skill bfArrow
{
	func = missile
	range = 400
	speed = 800
	w = 16
	h = 16
}
skill bfLob
{
	func = missile
	movetype = arc
	range = 300
	speed = 600
	w = 24
	h = 24
}
skill bfSeeker
{
	func = missile
	range = 400
	speed = 500
	homing = 8
	w = 16
	h = 16
}
skill bfRing
{
	func = missile
	movetype = circle
	range = 150
	speed = 500
	height = 40
	w = 24
	h = 24
}
skill bfRock
{
	func = missile
	movetype = drop
	speed = 400
	height = 120
	time = 8
	bom = on
	w = 48
	h = 48
}
skill bfBlast
{
	func = missile
	speed = 0
	time = 16
	damage = 6
	bom = on
	w = 96
	h = 96
}
skill bfShot
{
	func = missile
	range = 300
	speed = 600
	rush = 3
	rush_degree = 10
	force_fire = on
	w = 16
	h = 16
}
skill bfMend
{
	func = heal
	attr = hp
	range = 200
	speed = 8
	movetype = arc
	w = 16
	h = 16
}
class bfSkilled : bfSoldier
{
	skill = bfShot, bfMend, bfSlash
}
unit bfSkilledFoot
{
	class = bfSkilled
}
skill bfPierce
{
	func = missile
	range = 300
	speed = 600
	hard = 4
	w = 16
	h = 16
}
)";

// Missile kinds in tenths of the volley: straight, arc, homing, circle, drop, standing blast,
// piercing. None names a strength, so hits land without wounding and the armies stay whole.
const struct {
    const char* skill;
    int32_t share;
} kMissileMix[] = {{"bfArrow", 25}, {"bfLob", 25}, {"bfSeeker", 10}, {"bfRing", 10},
                   {"bfRock", 10},  {"bfBlast", 10}, {"bfPierce", 10}};
constexpr int32_t kMissiles = 1000;

struct FrameBattle {
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    GameCtrl ctrl;
    GameEvent event;
    NewGameStage stage;
    GameTask task;
    // Its grid is the battle's spatial index, as on the battle stage.
    GameWindow window;
    NewGameModel* index = nullptr;
    Enemy left{Person::kMainComputerKind};
    Enemy right{Person::kSecondComputerKind};
    std::vector<Unit*> units;
    std::vector<const SkillData*> volley;
    // The firers stand in for a unit of their side at each firing; they do not act.
    Unit leftFirer, rightFirer;
    std::vector<Missile*> missiles;
    int64_t refired = 0;
    const char* unitName;
    bool runActors = false;

    explicit FrameBattle(const char* unit = "bfFoot") : unitName(unit) {
        auto grid = std::make_unique<NewGameModel>(101);
        index = grid.get();
        window.setUp(&task, std::move(grid), std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        window.resetForStage(0);
        data->gameCtrl = &ctrl;
        data->gameEvent = &event;
        ctrl.gameData = data.get();
        static const ScriptFile file{"bench.dat", "bench.dat"};
        if (data->scripts.parser().parseScriptText(kArmyScript, file))
            std::abort();
        data->addBuiltinSkills();
        data->readTuningValues();
        stage.reset(32 * kCells, 32 * kCells);
        index->attachStage(false, &stage);
        stage.setModel(index);
        event.battleBounds = stage.displayRect;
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

    // As a stage's end: the pooled missiles and the volley emitters idle again for the next run.
    ~FrameBattle() {
        window.clear();
        ObjectPool::releaseAll();
        RushMissile::releaseAll();
    }

    void raise(Person& side, int32_t x, int32_t y) {
        auto* troop = new Troop(nullptr, &side);
        for (int32_t k = 0; k < kTroopSize; ++k) {
            UnitData* record = data->createPerson(unitName, false, false);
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

    void prepareVolley() {
        for (const auto& kind : kMissileMix)
            for (int32_t k = 0; k < kind.share * kMissiles / 100; ++k)
                volley.push_back(data->getSkill(kind.skill));
        for (Unit* firer : {&leftFirer, &rightFirer}) {
            firer->owner = &window;
            firer->gameEvent = &event;
            firer->stage = &stage;
        }
        leftFirer.side = &left;
        rightFirer.side = &right;
        missiles.assign(volley.size(), nullptr);
        for (size_t k = 0; k < volley.size(); ++k)
            missiles[k] = fire(volley[k], static_cast<int32_t>(k));
    }

    // From a random unit at a random unit of the other side.
    Missile* fire(const SkillData* skill, int32_t shot) {
        const Unit* from = units[static_cast<size_t>(randomInt(0, static_cast<int64_t>(units.size())))];
        Unit& firer = from->side == &left ? leftFirer : rightFirer;
        firer.left = from->left;
        firer.top = from->top;
        firer.right = from->right;
        firer.bottom = from->bottom;
        const Person& enemy = from->side == &left ? right : left;
        Unit* target = enemy.units[static_cast<size_t>(randomInt(0, static_cast<int64_t>(enemy.units.size())))];
        return Unit::fireSkill(skill, &firer, target, std::nullopt, Unit::kNonePoint, shot);
    }

    // The units, then the missiles; a missile that ended is followed by a new one of its kind, so
    // that the volley stays whole.
    void frameWithMissiles() {
        frame();
        // The volleys the units launched fire their shots, as their task would have them.
        if (runActors)
            for (size_t i = 0; i < rushMissiles().size(); ++i)
                if (rushMissiles()[i]->inUse)
                    rushMissiles()[i]->act();
        for (size_t k = 0; k < missiles.size(); ++k) {
            if (missiles[k] && missiles[k]->inUse && missiles[k]->skill == volley[k])
                missiles[k]->act();
            if (!missiles[k] || !missiles[k]->inUse || missiles[k]->skill != volley[k]) {
                missiles[k] = fire(volley[k], static_cast<int32_t>(k));
                ++refired;
            }
        }
    }

    size_t liveMissiles() const { return Missile::liveCount(); }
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

void BM_MissileFrame(benchmark::State& state) {
    FrameBattle battle;
    for (int32_t k = 0; k < 100; ++k)
        battle.frame();
    battle.prepareVolley();
    // Past the first flights, so that every kind is met at every stage of its flight.
    for (int32_t k = 0; k < 50; ++k)
        battle.frameWithMissiles();
    battle.refired = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        battle.frameWithMissiles();
        benchmark::ClobberMemory();
        ++frames;
    }
    state.counters["units"] = static_cast<double>(battle.units.size());
    state.counters["missiles"] = static_cast<double>(battle.liveMissiles());
    // Missiles that ended (range, landing, a hit) and were fired again, per frame.
    state.counters["refired"] = frames ? static_cast<double>(battle.refired) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_MissileFrame)->Unit(benchmark::kMillisecond);

// The units use their own skills as well: arrows in volleys of three, heals, sword strokes.
void BM_SkillFrame(benchmark::State& state) {
    FrameBattle battle("bfSkilledFoot");
    battle.runActors = true;
    for (int32_t k = 0; k < 100; ++k)
        battle.frame();
    battle.prepareVolley();
    for (int32_t k = 0; k < 50; ++k)
        battle.frameWithMissiles();
    for (auto _ : state) {
        battle.frameWithMissiles();
        benchmark::ClobberMemory();
    }
    state.counters["units"] = static_cast<double>(battle.units.size());
    state.counters["missiles"] = static_cast<double>(battle.liveMissiles());
    // Emitters the units' volleys have needed at once.
    state.counters["emitters"] = static_cast<double>(rushMissiles().size());
}
BENCHMARK(BM_SkillFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
