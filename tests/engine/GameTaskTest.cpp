#include "TestSprites.h"

#include "flow/GameManager.h"
#include "engine/GameTask.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"
#include "platform/Session.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class Actor : public Actionable {
  public:
    Actor(int* deletions, bool ownedElsewhere = false) : deletions_(deletions), owned_(ownedElsewhere) {}
    ~Actor() override { ++*deletions_; }
    bool isOwnedElsewhere() const override { return owned_; }

  private:
    int* deletions_;
    bool owned_;
};

TEST(GameTask, RemovedActorsAreDeletedAtTheStageEndUnlessOwnedElsewhere) {
    int deleted = 0;
    GameTask task;
    auto* a = new Actor(&deleted);
    Actor owned(&deleted, true);
    auto* b = new Actor(&deleted);
    task.addActor(a);
    task.addActor(&owned);
    task.addActor(b);
    task.removeActor(a, true);
    task.removeActor(a, true);
    task.removeActor(&owned, true);
    task.removeActor(b, false);
    EXPECT_TRUE(task.pendingList().empty());
    EXPECT_EQ(deleted, 0);
    task.deleteAtStageEnd(b);
    task.deleteAtStageEnd(b);
    task.deleteAtStageEnd(a); // on both lists
    task.deleteStageObjects();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(task.disposalList().empty());
    EXPECT_TRUE(task.stageEndList().empty());
}

// A clock that moves only when the loop sleeps or an actor works, and a window whose messages
// arrive at chosen frames.
class FakeHost : public FrameHost {
  public:
    explicit FakeHost(GameTask& task) : task_(task) {}

    uint32_t now() override { return clock; }
    void sleep(uint32_t ms) override {
        clock += ms;
        sleeps.push_back(ms);
    }
    bool takeMessage(bool& quit) override {
        const int32_t frame = task_.frameCounter();
        if (frame >= quitAtFrame || clock >= quitAtClock) {
            quit = true;
            return true;
        }
        const auto it = messagesAtFrame.find(frame);
        if (it == messagesAtFrame.end() || it->second == 0)
            return false;
        --it->second;
        quit = false;
        ++messagesTaken;
        return true;
    }
    bool windowActive() override {
        if (inactivePasses > 0) {
            --inactivePasses;
            return false;
        }
        return true;
    }
    void clear() override { ++clears; }
    void draw() override { drawnAtFrame.push_back(task_.frameCounter()); }
    void present() override {
        ++presents;
        if (retraceHz == 0)
            return;
        // A present that waits for the display: time moves to the next retrace, which falls between
        // two milliseconds of the clock.
        const uint64_t us = static_cast<uint64_t>(clock) * 1000 + clockFractionUs;
        const uint64_t retrace = us * retraceHz / 1000000 + 1;
        const uint64_t retraceUs = (retrace * 1000000 + retraceHz - 1) / retraceHz;
        clock = static_cast<uint32_t>(retraceUs / 1000);
        clockFractionUs = static_cast<uint32_t>(retraceUs % 1000);
    }

    uint32_t clock = 100000;
    uint32_t retraceHz = 0; // 0: presents return at once
    uint32_t clockFractionUs = 0;
    int32_t quitAtFrame = 1000;
    uint32_t quitAtClock = UINT32_MAX;
    std::map<int32_t, int32_t> messagesAtFrame;
    int32_t messagesTaken = 0;
    int32_t inactivePasses = 0;
    std::vector<uint32_t> sleeps;
    int32_t clears = 0;
    int32_t presents = 0;
    std::vector<int32_t> drawnAtFrame;

  private:
    GameTask& task_;
};

// The frame loop's owner: records what the loop asks of it.
class FakeManager : public GameMngBase {
  public:
    FakeManager() : host(task) { task.setHost(&host); }

    int32_t run() override { return task.run(); }
    void endStage() override {
        ++endStages;
        task.deleteActors();
    }
    bool isPauseToggleRequested() override {
        const bool asked = toggleAtFrames.count(task.frameCounter()) > 0;
        return asked;
    }
    void enterPause() override { calls.push_back("enter@" + std::to_string(task.frameCounter())); }
    void leavePause() override { calls.push_back("leave@" + std::to_string(task.frameCounter())); }
    void setNormalSpeed() override { calls.push_back("normal@" + std::to_string(task.frameCounter())); }
    void setConfiguredSpeed() override { calls.push_back("configured@" + std::to_string(task.frameCounter())); }

    FakeHost host;
    std::set<int32_t> toggleAtFrames;
    std::vector<std::string> calls;
    int32_t endStages = 0;
};

// Records the frames it acted in and runs a step of its own; the test owns it.
class Probe : public Actionable, public NoDeletedObject {
  public:
    Probe(GameTask& task, bool whilePaused = false, bool duringSheet = false)
        : task_(task), whilePaused_(whilePaused), duringSheet_(duringSheet) {}
    void act() override {
        actedAt.push_back(task_.frameCounter());
        if (step)
            step();
    }
    bool actsWhilePaused() const override { return whilePaused_; }
    bool actsDuringSheet() const override { return duringSheet_; }
    bool isOwnedElsewhere() const override { return true; }

    std::vector<int32_t> actedAt;
    std::function<void()> step;

  private:
    GameTask& task_;
    bool whilePaused_;
    bool duringSheet_;
};

std::vector<int32_t> framesFrom(int32_t first, int32_t last) {
    std::vector<int32_t> out;
    for (int32_t f = first; f <= last; ++f)
        out.push_back(f);
    return out;
}

TEST(GameTaskLoop, FramesArePacedFromTheStampTakenBeforeTheSleep) {
    const struct {
        int32_t fps;
        uint32_t workMs;
        std::vector<uint32_t> gaps; // between the starts of successive frames
    } cases[] = {
        {25, 10, {40, 10, 40, 10}},
        {25, 0, {40, 0, 40, 0}},
        {25, 50, {50, 50, 50, 50}},
        {50, 5, {20, 5, 20, 5}},
    };
    for (const auto& c : cases) {
        FakeManager m;
        m.task.setFrameRate(c.fps);
        m.host.quitAtFrame = 6;
        std::vector<uint32_t> starts;
        Probe worker(m.task);
        worker.step = [&] {
            starts.push_back(m.host.clock);
            m.host.clock += c.workMs;
        };
        m.task.addActor(&worker);
        m.task.updateActors(); // joins; frame 0 has passed
        m.task.run();
        ASSERT_EQ(starts.size(), 5u) << c.fps;
        // The first frame follows the stage start at once: the last stamp is long past.
        EXPECT_EQ(starts[0], 100000u);
        std::vector<uint32_t> gaps;
        for (size_t i = 1; i < starts.size(); ++i)
            gaps.push_back(starts[i] - starts[i - 1]);
        EXPECT_EQ(gaps, c.gaps) << c.fps << " fps, " << c.workMs << " ms of work";
    }
}

// The game speed a window run gets: the pacing sleeps only what is left of the frame time since
// the stamp taken before the last sleep, and the present then waits for the display's retrace.
TEST(GameTaskLoop, PresentsThatWaitForTheRetraceSetTheGameSpeed) {
    const struct {
        int32_t fps;        // the frame rate set
        uint32_t retraceHz; // 0: no vsync (a headless run)
        int32_t frames;     // frames per second that result, with 1 ms of work each
        int32_t presents;   // presents per second
    } cases[] = {
        {25, 60, 40, 40},   // frames start 16.7 and 33.3 ms apart in turn
        {50, 60, 60, 60},   // one frame a retrace
        {100, 60, 120, 60}, // every second frame is drawn, one a retrace
        {25, 75, 37, 37},   // 37.6 at 75 Hz
        {25, 0, 48, 48},    // two frames every 40 ms plus their work (48.8)
    };
    for (const auto& c : cases) {
        FakeManager m;
        m.task.setFrameRate(c.fps);
        m.host.retraceHz = c.retraceHz;
        // Ten seconds after a second of settling.
        int32_t presentsBefore = 0;
        int32_t frames = 0;
        Probe worker(m.task);
        worker.step = [&] {
            m.host.clock += 1;
            if (m.host.clock < 101000)
                return;
            if (frames++ == 0)
                presentsBefore = m.host.presents;
        };
        m.host.quitAtClock = 111000;
        m.host.quitAtFrame = INT32_MAX;
        m.task.addActor(&worker);
        m.task.run();
        EXPECT_NEAR(frames / 10.0, c.frames, 1.0) << c.fps << " fps at " << c.retraceHz << " Hz";
        EXPECT_NEAR((m.host.presents - presentsBefore) / 10.0, c.presents, 1.0)
            << c.fps << " fps at " << c.retraceHz << " Hz";
    }
}

TEST(GameTaskLoop, MessagesAndAnInactiveWindowRunNoFrame) {
    FakeManager m;
    Probe probe(m.task);
    m.task.addActor(&probe);
    m.host.inactivePasses = 3;
    m.host.messagesAtFrame = {{0, 2}, {2, 1}};
    m.host.quitAtFrame = 4;
    m.task.run();
    EXPECT_EQ(m.host.messagesTaken, 3);
    // Three 10 ms waits while inactive come before the first frame's pacing.
    ASSERT_GE(m.host.sleeps.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(m.host.sleeps.begin(), m.host.sleeps.begin() + 3),
              (std::vector<uint32_t>{10, 10, 10}));
    EXPECT_EQ(probe.actedAt, framesFrom(1, 3));
    // The quit: no black screen after the loop; one clear at its start.
    EXPECT_EQ(m.host.clears, 1);
    EXPECT_EQ(m.runState, 2);
    EXPECT_EQ(m.endStages, 1);
}

TEST(GameTaskLoop, LeavingAStageClearsTheScreenAndEndsTheStage) {
    FakeManager m;
    Probe leaver(m.task);
    leaver.step = [&] {
        if (m.task.frameCounter() == 2)
            m.runState = 1;
    };
    m.task.addActor(&leaver);
    EXPECT_EQ(m.task.run(), 0);
    EXPECT_EQ(m.runState, 1);
    EXPECT_EQ(m.host.clears, 2);
    // The start's black frame, frames 0..2 (frame 2 drawn as the state changed), the end's black.
    EXPECT_EQ(m.host.presents, 5);
    EXPECT_EQ(m.endStages, 1);
}

TEST(GameTaskLoop, PausedOnlyTheActorsThatActWhilePausedAct) {
    FakeManager m;
    Probe plain(m.task), whilePaused(m.task, true), duringSheet(m.task, false, true);
    for (Probe* p : {&plain, &whilePaused, &duringSheet})
        m.task.addActor(p);
    m.toggleAtFrames = {2, 5};
    m.host.quitAtFrame = 8;
    m.task.run();
    EXPECT_EQ(m.calls, (std::vector<std::string>{"enter@2", "leave@5"}));
    EXPECT_EQ(plain.actedAt, (std::vector<int32_t>{1, 5, 6, 7}));
    EXPECT_EQ(whilePaused.actedAt, framesFrom(1, 7));
    EXPECT_EQ(duringSheet.actedAt, (std::vector<int32_t>{1, 5, 6, 7}));
}

TEST(GameTaskLoop, TheModalSetHoldsUntilTheFrameAfterItsLastNameEnds) {
    FakeManager m;
    Probe plain(m.task), sheet(m.task, true, true);
    m.task.addActor(&plain);
    m.task.addActor(&sheet);
    sheet.step = [&] {
        const int32_t f = m.task.frameCounter();
        if (f == 2) {
            m.task.beginModal("fade");
            m.task.beginModal("dialog");
        }
        if (f == 4)
            m.task.endModal("fade");
        if (f == 5)
            m.task.endModal("dialog");
    };
    m.host.quitAtFrame = 8;
    m.task.run();
    // Actors see the set as it was when the pass began.
    EXPECT_EQ(plain.actedAt, (std::vector<int32_t>{1, 2, 6, 7}));
    EXPECT_EQ(sheet.actedAt, framesFrom(1, 7));
    // The normal speed when the first name enters; the configured one at the start of the frame
    // after the last name ended.
    EXPECT_EQ(m.calls, (std::vector<std::string>{"normal@2", "configured@6"}));
}

TEST(GameTaskLoop, ASheetStartedWhilePausedActs) {
    FakeManager m;
    Probe sheet(m.task, true, true);
    bool started = false;
    Probe starter(m.task, true, true);
    starter.step = [&] {
        if (m.task.frameCounter() == 3 && !started) {
            started = true;
            m.task.addActor(&sheet);
        }
    };
    m.task.addActor(&starter);
    m.toggleAtFrames = {2};
    m.host.quitAtFrame = 6;
    m.task.run();
    EXPECT_EQ(sheet.actedAt, (std::vector<int32_t>{4, 5}));
}

TEST(GameTaskLoop, RemovedAndDisposedActorsSurviveUntilTheStageEnds) {
    FakeManager m;
    int deleted = 0;
    auto* doomed = new Actor(&deleted);
    Probe self(m.task), adder(m.task), late(m.task);
    self.step = [&] {
        if (m.task.frameCounter() == 2) {
            m.task.removeActor(&self, false);
            m.task.removeActor(doomed, true);
        }
    };
    adder.step = [&] {
        if (m.task.frameCounter() == 3)
            m.task.addActor(&late);
        EXPECT_EQ(deleted, 0);
    };
    m.task.addActor(&self);
    m.task.addActor(doomed);
    m.task.addActor(&adder);
    m.host.quitAtFrame = 6;
    m.task.run();
    EXPECT_EQ(self.actedAt, framesFrom(1, 2));
    EXPECT_EQ(late.actedAt, framesFrom(4, 5));
    EXPECT_EQ(deleted, 1);
}

TEST(GameTaskLoop, EmptySlotsAreCompactedEverySixteenFrames) {
    FakeManager m;
    Probe a(m.task), b(m.task), c(m.task);
    for (Probe* p : {&a, &b, &c})
        m.task.addActor(p);
    m.task.updateActors(); // frame 0: they join
    std::vector<size_t> slots;
    a.step = [&] { slots.push_back(m.task.activeList().size()); };
    b.step = [&] {
        if (m.task.frameCounter() == 3)
            m.task.removeActor(&b, false);
    };
    m.host.quitAtFrame = 18;
    m.task.run();
    // Frames 1..16 still hold the emptied slot; the compaction at the end of frame 16 removes it.
    ASSERT_EQ(slots.size(), 17u);
    EXPECT_EQ(slots[15], 3u) << "frame 16";
    EXPECT_EQ(slots[16], 2u) << "frame 17";
    EXPECT_EQ(b.actedAt, framesFrom(1, 3));
    EXPECT_EQ(c.actedAt, framesFrom(1, 17));
}

TEST(GameTaskLoop, TheFastModeDrawsEverySecondFrame) {
    FakeManager m;
    m.task.setFrameRate(100);
    m.host.quitAtFrame = 5;
    m.task.run();
    EXPECT_EQ(m.host.drawnAtFrame, (std::vector<int32_t>{2, 4}));
    // The alternation is kept across stages.
    m.task.setFrameRate(100);
    m.host.drawnAtFrame.clear();
    m.host.quitAtFrame = 2;
    m.task.resetForStage();
    m.task.run();
    EXPECT_EQ(m.host.drawnAtFrame, (std::vector<int32_t>{1}));
}

TEST(GameTask, FrameRatesGiveRoundedMillisecondsAndAtLeastOneFrame) {
    const struct {
        int32_t fps;
        int32_t expectedFps;
        int32_t ms;
    } cases[] = {{25, 25, 40}, {50, 50, 20}, {100, 100, 10}, {30, 30, 33}, {60, 60, 17}, {0, 1, 1000}, {-5, 1, 1000}};
    for (const auto& c : cases) {
        GameTask task;
        task.setFrameRate(c.fps);
        EXPECT_EQ(task.framesPerSecond(), c.expectedFps) << c.fps;
        EXPECT_EQ(task.msPerFrame(), c.ms) << c.fps;
    }
}

TEST(GameTask, StageResetEmptiesEverythingWithoutDeletingAndReseeds) {
    int deleted = 0;
    GameTask task;
    auto* a = new Actor(&deleted);
    auto* b = new Actor(&deleted);
    task.addActor(a);
    task.updateActors();
    task.addActor(b);
    task.removeActor(a, true);
    task.deleteAtStageEnd(b);
    task.beginModal("fade");
    task.setPaused(true);
    const plat::SessionOptions saved = plat::session();
    plat::SessionOptions seeded = saved;
    seeded.seed = 7;
    plat::setSession(seeded);
    plat::srand15(12345);
    task.resetForStage();
    const int32_t draw = plat::rand15();
    plat::setSession(saved);
    plat::srand15(7);
    EXPECT_EQ(draw, plat::rand15()) << "reseeded with the run's seed";
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(task.activeList().empty());
    EXPECT_TRUE(task.pendingList().empty());
    EXPECT_TRUE(task.disposalList().empty());
    EXPECT_TRUE(task.stageEndList().empty());
    EXPECT_FALSE(task.isModal());
    EXPECT_FALSE(task.isPaused());
    EXPECT_EQ(task.frameCounter(), 0);
    delete a;
    delete b;
}

TEST(GameTask, DeleteActorsSparesSpritesAndUndeletableObjects) {
    struct Kept : Actionable, NoDeletedObject {
        explicit Kept(int* d) : deletions(d) {}
        ~Kept() override { ++*deletions; }
        int* deletions;
    };
    int deleted = 0;
    GameTask task;
    Kept kept(&deleted);
    Actor* twice = new Actor(&deleted);
    task.addActor(twice);
    task.addActor(twice);
    task.addActor(&kept);
    task.updateActors();
    // Handed over again, and one that has not had a frame yet: each is deleted once.
    task.addActor(twice);
    Actor* late = new Actor(&deleted);
    task.addActor(late);
    task.addActor(late);
    task.deleteActors();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(task.activeList().empty());
    EXPECT_TRUE(task.pendingList().empty());
}

// A stage that an error ends never reaches its end: what waited for the end (a finished fade, say)
// is deleted with the actors, each once, and one owned elsewhere is spared.
TEST(GameTask, DeleteActorsAlsoDeletesWhatWaitedForTheStageEnd) {
    int deleted = 0;
    GameTask task;
    auto* finished = new Actor(&deleted);
    auto* kept = new Actor(&deleted);
    auto* both = new Actor(&deleted);
    Actor owned(&deleted, true);
    task.addActor(finished);
    task.addActor(both);
    task.addActor(&owned);
    task.updateActors();
    task.removeActor(finished, true);
    task.removeActor(both, true);
    task.removeActor(&owned, true);
    task.deleteAtStageEnd(kept);
    task.deleteAtStageEnd(both);
    task.addActor(both);
    task.deleteActors();
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(task.disposalList().empty());
    EXPECT_TRUE(task.stageEndList().empty());
}

} // namespace
