#include "engine/GameTask.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ProgramEntry.h"
#include "base/Utility.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "platform/Gfx.h"
#include "platform/Sys.h"
#include "platform/Window.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {

// The main window's messages go to the entry's window procedure; the frame is the manager's game
// window. The renderer has no lost device to wait for: a device it cannot get back closes the
// window.
class MainWindowHost final : public FrameHost {
  public:
    explicit MainWindowHost(GameMngBase* manager) : manager_(manager) {}

    uint32_t now() override { return plat::clockMs(); }
    void sleep(uint32_t ms) override { plat::sleepMs(ms); }
    bool takeMessage(bool& quit) override {
        plat::Window* window = mainWindow();
        if (!window) {
            // Nothing to run in: the loop ends as on a quit.
            quit = true;
            return true;
        }
        plat::Event e;
        if (!window->pollEvent(e))
            return false;
        quit = e.type == plat::EventType::Quit;
        if (!quit)
            handleWindowEvent(e);
        return true;
    }
    bool windowActive() override { return ::windowActive; }
    void clear() override { plat::gfx::clear(0xFF000000); }
    void draw() override {
        if (manager_)
            manager_->gameWindow.draw();
    }
    // In a window run the present waits for the retrace (vsync); with the pacing of runFrame that sets
    // the game speed the README gives. A headless run never waits.
    void present() override {
        if (plat::Window* window = mainWindow())
            window->endFrame();
    }

  private:
    GameMngBase* manager_;
};

} // namespace

GameTask::GameTask() {
    active_.reserve(1000);
    stageEnd_.reserve(100);
    disposal_.reserve(100);
    pending_.reserve(100);
}

GameTask::~GameTask() {
    deleteActors();
}

FrameHost& GameTask::host() {
    if (host_)
        return *host_;
    if (!mainHost_)
        mainHost_ = std::make_unique<MainWindowHost>(manager_);
    return *mainHost_;
}

int32_t GameTask::run() {
    if (!manager_)
        return 0;
    FrameHost& h = host();
    manager_->runState = 0;
    h.clear();
    h.present();
    while (manager_->runState == 0) {
        bool quit = false;
        if (h.takeMessage(quit)) {
            if (quit) {
                manager_->runState = 2;
                exitCode_ = 0;
            }
            continue;
        }
        if (!h.windowActive()) {
            h.sleep(10);
            continue;
        }
        runFrame(h);
    }
    deleteStageObjects();
    if (manager_->runState != 2) {
        h.clear();
        h.present();
    }
    manager_->endStage();
    return exitCode_;
}

void GameTask::runFrame(FrameHost& h) {
    // The stamp is the time read before the sleep, so a frame that waited lets the next one start
    // sooner.
    const uint32_t now = h.now();
    const uint32_t elapsed = now - frameStamp_;
    if (elapsed < static_cast<uint32_t>(msPerFrame_))
        h.sleep(static_cast<uint32_t>(msPerFrame_) - elapsed);
    frameStamp_ = now;

    if (!ending_.empty()) {
        for (const std::string& name : ending_)
            modal_.erase(name);
        ending_.clear();
        if (modal_.empty())
            manager_->setConfiguredSpeed();
    }
    if (frameCounter_ % 4 == 0)
        manager_->music.update(frameCounter_);
    manager_->pollInput();
    if (paused_) {
        if (manager_->isPauseToggleRequested()) {
            paused_ = false;
            manager_->leavePause();
        }
    } else if (manager_->isPauseToggleRequested()) {
        paused_ = true;
        manager_->enterPause();
    }
    updateActors();

    if (framesPerSecond_ == 100) {
        // Every second frame is drawn in the fast mode.
        if (!drawAlternate_) {
            drawAlternate_ = true;
            return;
        }
        drawAlternate_ = false;
    }
    h.draw();
    h.present();
}

void GameTask::updateActors() {
    const size_t count = active_.size();
    const bool modal = !modal_.empty();
    for (size_t i = 0; i < count; ++i) {
        Actionable* actor = active_[i];
        if (!actor)
            continue;
        if (paused_ ? !actor->actsWhilePaused() : modal && !actor->actsDuringSheet())
            continue;
        actor->act();
    }
    if (frameCounter_ % 16 == 0)
        active_.erase(std::remove(active_.begin(), active_.end(), nullptr), active_.end());
    active_.insert(active_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    if (++frameCounter_ == INT32_MAX)
        frameCounter_ = 0;
}

void GameTask::beginModal(std::string_view name) {
    const bool wasEmpty = modal_.empty();
    modal_.emplace(name);
    if (wasEmpty && manager_)
        manager_->setNormalSpeed();
}

void GameTask::endModal(std::string_view name) {
    ending_.emplace(name);
}

void GameTask::setFrameRate(int32_t fps) {
    framesPerSecond_ = std::max(fps, 1);
    msPerFrame_ = static_cast<int32_t>(1000.0 / framesPerSecond_ + 0.5);
}

void GameTask::resetForStage() {
    paused_ = false;
    modal_.clear();
    ending_.clear();
    frameCounter_ = 0;
    active_.clear();
    stageEnd_.clear();
    disposal_.clear();
    pending_.clear();
    seedRandom();
}

void GameTask::addActor(Actionable* actor) {
    pending_.push_back(actor);
}

void GameTask::removeActor(Actionable* actor, bool dispose) {
    const auto slot = std::find(active_.begin(), active_.end(), actor);
    if (slot != active_.end())
        *slot = nullptr;
    const auto waiting = std::find(pending_.begin(), pending_.end(), actor);
    if (waiting != pending_.end())
        pending_.erase(waiting);
    if (dispose && actor && std::find(disposal_.begin(), disposal_.end(), actor) == disposal_.end())
        disposal_.push_back(actor);
}

void GameTask::deleteAtStageEnd(Actionable* object) {
    if (object && std::find(stageEnd_.begin(), stageEnd_.end(), object) == stageEnd_.end())
        stageEnd_.push_back(object);
}

void GameTask::deleteStageObjects() {
    // An object on both lists is deleted once.
    std::unordered_set<Actionable*> deleted;
    for (Actionable* actor : disposal_)
        if (!actor->isOwnedElsewhere() && deleted.insert(actor).second)
            delete actor;
    disposal_.clear();
    for (Actionable* object : stageEnd_)
        if (deleted.insert(object).second)
            delete object;
    stageEnd_.clear();
}

void GameTask::deleteActors() {
    // Actors added since the last frame are the stage's too; an actor listed twice is deleted once.
    std::unordered_set<const Actionable*> seen;
    // A stage that an error ended never reached its end: what waited for it goes now.
    for (Actionable* actor : disposal_)
        if (!actor->isOwnedElsewhere() && seen.insert(actor).second)
            delete actor;
    for (Actionable* object : stageEnd_)
        if (seen.insert(object).second)
            delete object;
    const auto dispose = [&](Actionable* actor) {
        if (actor && seen.insert(actor).second && !isChara(actor) && !isNoDeletedObject(actor))
            delete actor;
    };
    for (Actionable* actor : active_)
        dispose(actor);
    for (Actionable* actor : pending_)
        dispose(actor);
    active_.clear();
    stageEnd_.clear();
    disposal_.clear();
    pending_.clear();
}
