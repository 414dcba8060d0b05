#include "engine/GameTask.h"

#include "engine/ui/Actionable.h"
#include "engine/ui/Chara.h"
#include "engine/ui/NoDeletedObject.h"

#include <algorithm>
#include <unordered_set>

GameTask::GameTask() {
    active_.reserve(1000);
    stageEnd_.reserve(100);
    disposal_.reserve(100);
    pending_.reserve(100);
}

GameTask::~GameTask() {
    deleteActors();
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
    for (Actionable*& actor : active_) {
        if (actor && !isChara(actor) && !isNoDeletedObject(actor))
            delete actor;
        actor = nullptr;
    }
    active_.clear();
    stageEnd_.clear();
    disposal_.clear();
    pending_.clear();
}
