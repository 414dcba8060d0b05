// One frame of the player's battle input: the left button let go over a rectangle that covers the
// whole 1024 x 768 screen, with 2000 of the player's units in troops of 8 under it. The frame
// collects the units, selects their 250 troops in order and lays the rectangle away.
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>

namespace {

// The constructor writes these into the global screenWidth and screenHeight and uses them to size
// the mouse and the view.
constexpr int32_t kScreenW = 1024;
constexpr int32_t kScreenH = 768;
constexpr int32_t kUnits = 2000;
constexpr int32_t kTroopSize = 8;

struct InputBattle {
    GameTask task;
    GameWindow window;
    NewGameStage stage;
    NewGameModel* index = nullptr;
    NewGameMouse* mouse = nullptr;
    GameEvent event;
    PowerData power;
    // A deque keeps the addresses of earlier records stable as new ones are added, because each
    // unit holds a pointer to its record.
    std::deque<UnitData> records;
    Player player;

    InputBattle() {
        screenWidth = kScreenW;
        screenHeight = kScreenH;
        // The window takes ownership of the mouse; the raw pointer is kept for player.mouse.
        auto input = std::make_unique<NewGameMouse>(kScreenW, kScreenH, nullptr);
        mouse = input.get();
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(kScreenW, kScreenH), std::move(input));
        window.resetForStage(0);
        // This is the grid handed to setUp, cast back to its own type.
        index = static_cast<NewGameModel*>(window.model());
        stage.reset(4096, 4096);
        index->attachStage(false, &stage);
        stage.setModel(index);
        event.gameMode = 2;
        event.inBattle = true;
        player.gameWindow = &window;
        player.mouse = mouse;
        player.gameEvent = &event;
        player.fieldStage = &stage;
        player.dragRect.owner = &window;
        player.setSide(&power, 1, nullptr);
        plat::srand15(5);
        // 2000 / 8 gives 250 troops.
        for (int32_t k = 0; k < kUnits / kTroopSize; ++k) {
            auto* troop = new Troop(nullptr, &player);
            for (int32_t m = 0; m < kTroopSize; ++m) {
                auto* u = new Unit;
                u->side = &player;
                u->stage = &stage;
                u->radius = u->pressRadius = 8;
                UnitData& record = records.emplace_back();
                // Two troops in three (those with k % 3 != 0) are front-line.
                record.frontLine = k % 3 != 0;
                record.sortPriority = randomInt(0, 100);
                u->record = &record;
                u->hp = u->maxHp = 10;
                u->playerControlled = 1;
                // Centres stay 20 pixels inside the screen, so each 16 x 16 box lies within 1024 x
                // 768 and the full-screen rectangle covers every unit.
                const int32_t x = randomInt(20, kScreenW - 20), y = randomInt(20, kScreenH - 20);
                u->left = x - 8;
                u->right = x + 8;
                u->top = y - 8;
                u->bottom = y + 8;
                player.units.push_back(u);
                // Without this insertion, the rectangle's search over the grid would find no
                // units.
                index->insertAt(x, y, u);
                troop->addUnit(u);
            }
        }
        // The view is centred on the screen.
        player.screenX = kScreenW / 2;
        player.screenY = kScreenH / 2;
    }
};

void BM_BattleInputScreenRectangle(benchmark::State& state) {
    InputBattle battle;
    Player& player = battle.player;
    for (auto _ : state) {
        // The press of the frame before: the rectangle's anchor at the top-left corner.
        player.dragAnchorX = 0;
        player.dragAnchorY = 0;
        player.dragRect.shown = false;
        player.mapX = kScreenW;
        player.mapY = kScreenH;
        player.handleBattleInput();
        benchmark::ClobberMemory();
    }
    state.counters["units"] = static_cast<double>(player.units.size());
    // This is the selection left by the last run.
    state.counters["selected"] = static_cast<double>(player.troopSelection.size());
}
BENCHMARK(BM_BattleInputScreenRectangle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
