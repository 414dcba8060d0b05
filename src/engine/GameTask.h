#pragma once
// The per-stage frame loop and the scheduler of everything that acts each frame: it pumps the
// window's events, paces frames, keeps the modal set, lets the actors act, draws and presents.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Actionable;
class GameMngBase;

// What the frame loop needs of the outside: the clock, the window's messages, drawing and
// presenting. The game's own host is the main window and the manager's game window; tests give
// their own.
class FrameHost {
  public:
    virtual ~FrameHost() = default;
    virtual uint32_t now() = 0;
    virtual void sleep(uint32_t ms) = 0;
    // Takes one waiting window message and handles it; true when one was taken, with quit set for
    // the quit message.
    virtual bool takeMessage(bool& quit) = 0;
    virtual bool windowActive() = 0;
    // The back buffer cleared to opaque black.
    virtual void clear() = 0;
    virtual void draw() = 0;
    virtual void present() = 0;
};

class GameTask {
  public:
    GameTask();
    virtual ~GameTask();
    GameTask(const GameTask&) = delete;
    GameTask& operator=(const GameTask&) = delete;

    // Start-up: the owner whose operations and run state the loop uses.
    void bind(GameMngBase* manager) { manager_ = manager; }
    // None: the main window and the owner's game window.
    void setHost(FrameHost* host) { host_ = host; }

    // The frame loop of one stage; the exit code of the quit that ended it.
    int32_t run();

    // Joins the active list after the current frame's actors have acted.
    void addActor(Actionable* actor);
    // Empties the actor's slot (compaction comes later) and, with dispose, hands it over for
    // deletion at the stage end unless it is owned elsewhere.
    void removeActor(Actionable* actor, bool dispose);
    // Deleted when the stage's frame loop ends; an object handed over twice is deleted once.
    void deleteAtStageEnd(Actionable* object);

    // A running sheet or modal window; battles drop to the normal speed while any runs.
    void beginModal(std::string_view name);
    // Taken out of the modal set at the start of the next frame.
    void endModal(std::string_view name);
    bool isModal() const { return !modal_.empty(); }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    int32_t frameCounter() const { return frameCounter_; }
    int32_t framesPerSecond() const { return framesPerSecond_; }
    int32_t msPerFrame() const { return msPerFrame_; }
    // At least 1 frame per second.
    void setFrameRate(int32_t fps);

    // Every stage handler calls this before it registers its actors.
    void resetForStage();
    // One frame: pacing, modal upkeep, music, input, pause, the actors, drawing and presenting.
    void runFrame(FrameHost& host);
    // One frame's actors: pause and modal rules, compaction every 16 frames, pending actors join.
    void updateActors();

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
    const std::set<std::string, std::less<>>& modalSet() const { return modal_; }

  private:
    FrameHost& host();

    GameMngBase* manager_ = nullptr;
    FrameHost* host_ = nullptr;
    std::unique_ptr<FrameHost> mainHost_;
    bool paused_ = false;
    std::set<std::string, std::less<>> modal_;
    std::set<std::string, std::less<>> ending_;
    std::vector<Actionable*> active_;
    int32_t frameCounter_ = 0;
    std::vector<Actionable*> stageEnd_;
    std::vector<Actionable*> disposal_;
    std::vector<Actionable*> pending_;
    int32_t framesPerSecond_ = 25;
    int32_t msPerFrame_ = 40;
    // Kept across stages: the time read at the start of the last frame, the fast mode's
    // alternation, the exit code of the last message taken.
    uint32_t frameStamp_ = 0;
    bool drawAlternate_ = false;
    int32_t exitCode_ = 0;
};
