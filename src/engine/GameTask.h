#pragma once
// The frame loop's actor lists: what acts each frame, what joins after the frame's actors have
// acted, and what is deleted when the stage's frame loop ends.
#include <cstddef>
#include <vector>

class Actionable;

class GameTask {
  public:
    GameTask();
    virtual ~GameTask();
    GameTask(const GameTask&) = delete;
    GameTask& operator=(const GameTask&) = delete;

    // Joins the active list after the current frame's actors have acted.
    void addActor(Actionable* actor);
    // Empties the actor's slot (compaction comes later) and, with dispose, hands it over for
    // deletion at the stage end unless it is owned elsewhere.
    void removeActor(Actionable* actor, bool dispose);
    // Deleted when the stage's frame loop ends; an object handed over twice is deleted once.
    void deleteAtStageEnd(Actionable* object);

    // The end of a stage's frame loop: the disposed actors not owned elsewhere and the stage-end
    // objects are deleted.
    void deleteStageObjects();
    // Deletes the actors that are neither sprites nor marked as never deleted, then empties every
    // list.
    void deleteActors();

    const std::vector<Actionable*>& activeList() const { return active_; }
    const std::vector<Actionable*>& pendingList() const { return pending_; }
    const std::vector<Actionable*>& disposalList() const { return disposal_; }
    const std::vector<Actionable*>& stageEndList() const { return stageEnd_; }

  private:
    std::vector<Actionable*> active_;
    std::vector<Actionable*> stageEnd_;
    std::vector<Actionable*> disposal_;
    std::vector<Actionable*> pending_;
};
