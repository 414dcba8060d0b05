/*
 * Holds the engine manager's defaults and the process-wide pointer to the running manager. The
 * constructor binds the frame task to the manager and touches two registries. The destructor
 * releases the game's objects, then the link pool, then the running registration, in that order.
 * The game-facing virtuals here have no game behind them, so each one reports what was asked for
 * and aborts; a derived manager overrides them.
 */
#include "engine/GameMngBase.h"

#include "engine/TextureHolder.h"
#include "base/Installed.h"
#include "base/Utility.h"
#include "engine/ui/Chara.h"
#include "engine/ui/ChildOwner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constinit Installed<GameMngBase>
    gameMngBaseRunning("the engine asked for the game's manager before one was built");

// Declared noreturn so that the defaults returning references or bools need no return statement
// after the call.
[[noreturn]] void gameMngBaseMissing(const char* what) {
    std::fprintf(stderr, "internal error: the engine asked for %s of a manager that has no game\n", what);
    std::abort();
}

} // namespace

// Every comparison is strict, so an emitter whose left edge equals the visible right edge is not
// audible.
bool isAudible(const GameWindow& window, const Chara& emitter) {
    const Rect visible = window.getVisibleWorldRect();
    return visible.left < emitter.right && visible.right > emitter.left && visible.top < emitter.bottom &&
           visible.bottom > emitter.top;
}

// A rectangle with left == right or top == bottom fails the first checks, so an empty rectangle
// never overlaps anything, even when it lies inside the other.
bool rectsOverlap(const Rect& a, const Rect& b) {
    return a.left < a.right && a.top < a.bottom && b.left < b.right && b.top < b.bottom && a.left < b.right &&
           a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

GameMngBase& runningManager() {
    return gameMngBaseRunning.get();
}

void setRunningManager(GameMngBase* manager) {
    gameMngBaseRunning.set(manager);
}

GameMngBase::GameMngBase() {
    task.bind(this);
    // The registries the destructors at exit reach are made before the manager, so they are
    // destroyed after it.
    registeredTextureCount();
    ChildOwner::linkPoolSize();
}

// The body runs before the members are destroyed, so the game's objects go while the task, window
// and sound still exist.
GameMngBase::~GameMngBase() {
    if (releaseGameObjects)
        releaseGameObjects();
    ChildOwner::deleteLinkPool();
    // Only this manager's own registration is withdrawn; destroying a manager that is not the
    // running one leaves the running one named.
    if (gameMngBaseRunning.is(this))
        gameMngBaseRunning.set(nullptr);
}

void GameMngBase::pollInput() {
    if (GameMouse* mouse = gameWindow.mouse())
        mouse->poll();
}

bool GameMngBase::isPauseToggleRequested() {
    return false;
}

void GameMngBase::playSound(std::string_view name, const Chara* emitter) {
    if (emitter && !isAudible(gameWindow, *emitter))
        return;
    sound.play(name);
}

void GameMngBase::playRandomSound(const std::vector<std::string>& names, const Chara* emitter) {
    if (names.empty())
        return;
    const auto index = static_cast<size_t>(randomInt(0, static_cast<int64_t>(names.size())));
    playSound(names[std::min(index, names.size() - 1)], emitter);
}

void GameMngBase::startUp() {
    gameMngBaseMissing("the start-up");
}

GameData& GameMngBase::mainGameData() {
    gameMngBaseMissing("the game data");
}

const GameEvent& GameMngBase::mainGameEvent() {
    gameMngBaseMissing("the game state");
}

void GameMngBase::setNextStage(int32_t) {
    gameMngBaseMissing("the next stage");
}

bool GameMngBase::isMessageWaiting() {
    gameMngBaseMissing("the caption wait");
}

void GameMngBase::setMessageWait(bool) {
    gameMngBaseMissing("the caption wait");
}

bool GameMngBase::isDialogBusy() {
    gameMngBaseMissing("the dialog queue");
}
