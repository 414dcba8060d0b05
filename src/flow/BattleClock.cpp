// The battle clock and the battle events: the tick of every battle frame, the scan of the
// registered events on each clock tick and the small runner the fired events run on.
#include "battle/TimeWnd.h"
#include "flow/GameManager.h"
#include "engine/ui/Sheet.h"
#include "flow/DialogWnd.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "scriptlang/GameException.h"
#include "flow/GameScriptRuntime.h"

#include <memory>

namespace {

constexpr int32_t kFramesPerClockTick = 20;
// A multiple of 20 well below the int32 limit: only the count modulo 20 matters.
constexpr int32_t kClockCounterRestart = 2000000000;
constexpr const char* kBattleEventModal = "btlevent";

int32_t nextClockCount(int32_t counter) {
    return counter + 1 >= kClockCounterRestart ? 0 : counter + 1;
}

bool conditionHolds(GameEvent& event, const ScriptIF& branch) {
    if (!branch.condition || !event.gameData)
        return false;
    GameScriptRuntime runtime(*event.gameData, event);
    return branch.condition->evalInt(runtime) != 0;
}

// The command runs as part of the battle event: the commands that work on the running frame
// take the battle events' stack.
bool runEventCommand(GameEvent& event, const ScriptFunc& call) {
    event.inBattleEvent = true;
    try {
        const bool stop =
            event.commandHandler ? event.commandHandler(event, call) : interpretCommand1(event, call);
        event.inBattleEvent = false;
        return stop;
    } catch (...) {
        event.inBattleEvent = false;
        throw;
    }
}

} // namespace

void GameEvent::battleTick() {
    if (dungeonMap) {
        checkDungeonEnd();
        return;
    }
    // A message or a dialog stops the clock.
    if (messageWait || isDialogBusy())
        return;
    runClockStep();
}

void GameEvent::runClockStep() {
    if (battleEventStack.empty() && manager && manager->task.isModal())
        endMessage();
    if (!battleEventStack.empty()) {
        runBattleEvents();
        return;
    }
    if (clockTickCounter % kFramesPerClockTick != 0) {
        clockTickCounter = nextClockCount(clockTickCounter);
        return;
    }
    timeWnd.tick();
    clockTickCounter = nextClockCount(clockTickCounter);
    checkBattleEvents();
}

void GameEvent::checkBattleEvents() {
    // A fired event may register a new list: the scan goes on over whatever list is there.
    for (size_t i = 0; i < battleEventList.size(); ++i) {
        const ScriptIF* branch = battleEventList[i];
        if (!branch || firedBattleEvents.count(branch) != 0)
            continue;
        try {
            if (!conditionHolds(*this, *branch))
                continue;
        } catch (const GameException& error) {
            rethrowWithPlace(error, branch);
        }
        if (player)
            player->clearSelection();
        firedBattleEvents.insert(branch);
        runningBattleEvent_ = branch;
        battleEventStack.push_back(
            BattleEventFrame{std::make_unique<ScriptElements>(branch->thenStatements), 0});
        // The events after a waiting one are tested on a later tick.
        if (runBattleEvents())
            return;
    }
}

void GameEvent::stopEndlessBattleEvent() const {
    const std::string name = battleEventName;
    throw GameException(endlessEventText(name.empty() ? nullptr : &name,
                                         runningBattleEvent_ ? &runningBattleEvent_->place : nullptr));
}

bool GameEvent::runBattleEvents() {
    for (int32_t steps = 0;; ++steps) {
        if (battleEventStack.empty()) {
            battleStepsWithoutYield_ = 0;
            endMessage();
            if (manager)
                manager->task.endModal(kBattleEventModal);
            return false;
        }
        // An endless event must not freeze the game: the battle stands still until it goes on.
        if (steps >= stepBudget) {
            if (manager)
                manager->task.beginModal(kBattleEventModal);
            return true;
        }
        // The budget's passes are no yield: an event that never waits is stopped as the main
        // runner stops one.
        if (++battleStepsWithoutYield_ > maxStepsWithoutYield) {
            battleStepsWithoutYield_ = 0;
            battleEventStack.clear();
            stopEndlessBattleEvent();
        }
        BattleEventFrame& top = battleEventStack.back();
        if (static_cast<size_t>(top.nextIndex) >= top.elements->size()) {
            battleEventStack.pop_back();
            continue;
        }
        const ScriptElement* element = (*top.elements)[static_cast<size_t>(top.nextIndex++)];
        try {
            if (const auto* branch = dynamic_cast<const ScriptIF*>(element)) {
                const ScriptElements& taken =
                    conditionHolds(*this, *branch) ? branch->thenStatements : branch->elseStatements;
                battleEventStack.push_back(BattleEventFrame{std::make_unique<ScriptElements>(taken), 0});
                continue;
            }
            const auto* call = dynamic_cast<const ScriptFunc*>(element);
            if (!call)
                continue;
            const bool stop = runEventCommand(*this, *call);
            // The battle's end leaves nothing of the event to run and nothing holding the battle,
            // since no later tick would take the name back.
            if (!inBattle) {
                battleEventStack.clear();
                if (manager)
                    manager->task.endModal(kBattleEventModal);
                return true;
            }
            if (stop) {
                battleStepsWithoutYield_ = 0;
                if (manager)
                    manager->task.beginModal(kBattleEventModal);
                return true;
            }
        } catch (const GameException& error) {
            rethrowWithPlace(error, element);
        }
    }
}
