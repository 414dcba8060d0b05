// The battle clock and the battle events on the real frame loop: the tick's order, events fired
// once each in their order, messages that freeze the clock, wait, the end of the battle from an
// event, the step budget, and the modal name that holds the battle while an event waits.
#include "gamedata/GameDataTestUtil.h"

#include "battle/TimeWnd.h"
#include "flow/GameManager.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Nothing to draw and no messages: every frame runs at once.
class ClockNullHost : public FrameHost {
  public:
    uint32_t now() override { return 0; }
    void sleep(uint32_t) override {}
    bool takeMessage(bool& quit) override {
        quit = false;
        return false;
    }
    bool windowActive() override { return true; }
    void clear() override {}
    void draw() override {}
    void present() override {}
};

// A game state in a running battle on a frame loop of its own, with the registered events of the
// event "be". Commands are recorded as frame:name[:first word]; "mark" does nothing, "msg" waits
// for a click like a message, the others run through the real dispatch.
struct ClockWorld {
    std::unique_ptr<gdtest::World> world;
    std::unique_ptr<GameManager> manager = std::make_unique<GameManager>();
    ClockNullHost host;
    std::vector<std::string> calls;

    explicit ClockWorld(const std::string& script) : world(gdtest::load(script)) {
        manager->task.bind(manager.get());
        manager->task.setHost(&host);
        GameEvent& e = event();
        e.gameData = world->data.get();
        e.gameCtrl = &world->ctrl;
        e.manager = manager.get();
        e.gameMode = 2;
        e.inBattle = true;
        e.commandHandler = [this](GameEvent& ev, const ScriptFunc& call) { return record(ev, call); };
        e.battleEventName = "be";
        for (const ScriptElement* element : world->data->getStructList("event", "be", "block", 0).elements)
            if (const auto* branch = dynamic_cast<const ScriptIF*>(element))
                e.battleEventList.push_back(branch);
        // The actor joins after a frame; the frames the cases count begin after it.
        manager->task.addActor(&e);
        frame();
        firstFrame_ = manager->task.frameCounter();
    }
    ~ClockWorld() {
        // The captions an ending started are the stage's to delete.
        manager->task.deleteStageObjects();
        manager->task.deleteActors();
    }

    GameEvent& event() { return world->event; }
    void frame() { manager->task.runFrame(host); }
    bool holdsBattle() const { return manager->task.modalSet().count("btlevent") != 0; }
    std::string joined() const {
        std::string out;
        for (const std::string& c : calls)
            out += (out.empty() ? "" : " ") + c;
        return out;
    }

  private:
    bool record(GameEvent& e, const ScriptFunc& call) {
        std::string entry = std::to_string(manager->task.frameCounter() - firstFrame_) + ":" + call.name;
        if (!call.arguments.empty())
            if (const auto* word = dynamic_cast<const ExpresString*>(call.arguments[0].get()))
                entry += ":" + word->text;
        calls.push_back(entry);
        if (call.name == "mark")
            return false;
        if (call.name == "msg") {
            e.messageWait = true;
            return true;
        }
        return interpretCommand1(e, call);
    }

    int32_t firstFrame_ = 0;
};

// The time window's clock is global: each case starts it afresh and leaves it without a limit.
class BattleClock : public ::testing::Test {
  protected:
    void SetUp() override { startClock(); }
    void TearDown() override { timeWnd.timeLimit = timeWnd.clock = kNoneValue; }
    static void startClock() { timeWnd.timeLimit = timeWnd.clock = kClockLimit; }
    static int32_t ticksGone() { return kClockLimit - timeWnd.clock; }
    static constexpr int32_t kClockLimit = 100;
};

struct ClockCase {
    const char* name;
    const char* events; // the body of the event "be"
    int32_t frames;
    int32_t messageClickedAt; // the frame before which a waiting message is clicked away, or -1
    int32_t stepBudget;
    const char* calls;
    int32_t ticks;
    bool inBattle;
};

TEST_F(BattleClock, TicksEveryTwentyCountedFramesAndRunsTheEventsItFires) {
    const std::vector<ClockCase> cases = {
        {"true at the start: fires on the first frame, once", "if (1 == 1) {\n mark(x)\n}", 45, -1, 100000,
         "0:mark:x", 3, true},
        {"the events are tested in order, each after the one before has run",
         "if (1 == 1) {\n add(n, 1)\n}\nif (n == 1) {\n mark(second)\n}", 5, -1, 100000,
         "0:add:n 0:mark:second", 1, true},
        {"a message holds the clock; the next event waits for a tick 20 frames after it ends",
         "if (1 == 1) {\n msg(hi)\n}\nif (1 == 1) {\n mark(two)\n}", 30, 5, 100000, "0:msg:hi 25:mark:two", 2,
         true},
        {"wait 3: the next element runs on the fourth frame, the clock standing still",
         "if (1 == 1) {\n mark(a)\n wait(3)\n mark(b)\n}", 10, -1, 100000,
         "0:mark:a 0:wait 1:wait 2:wait 3:wait 4:mark:b", 1, true},
        {"an if chooses its branch when it is reached; a while is skipped with its body",
         "if (1 == 1) {\n while (1 == 1) {\n  mark(loop)\n }\n add(n, 1)\n if (n == 1) {\n  mark(then)\n } "
         "else {\n  "
         "mark(else)\n }\n}",
         3, -1, 100000, "0:add:n 0:mark:then", 1, true},
        {"endBattle ends the event: the rest never runs",
         "if (1 == 1) {\n wait(2)\n endBattle(0)\n mark(b)\n}", 10, -1, 100000,
         "0:wait 1:wait 2:wait 3:endBattle", 1, false},
        {"an event longer than the step budget goes on in the next frame",
         "if (1 == 1) {\n mark(a)\n mark(b)\n mark(c)\n mark(d)\n}", 3, -1, 3,
         "0:mark:a 0:mark:b 0:mark:c 1:mark:d", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startClock();
        ClockWorld w(std::string("event be {\n") + c.events + "\n}\n");
        w.event().stepBudget = c.stepBudget;
        for (int32_t i = 0; i < c.frames; ++i) {
            if (i == c.messageClickedAt)
                w.event().messageWait = false;
            w.frame();
        }
        EXPECT_EQ(w.joined(), c.calls);
        EXPECT_EQ(ticksGone(), c.ticks);
        EXPECT_EQ(w.event().inBattle, c.inBattle);
        EXPECT_TRUE(w.event().battleEventStack.empty());
        EXPECT_FALSE(w.holdsBattle()) << "no event runs any more";
    }
}

// While an event waits the battle is held under "btlevent": the units, which do not act during a
// modal, stand still; the name goes at the start of the frame after the event's end.
TEST_F(BattleClock, AWaitingEventHoldsTheBattleUntilItsStackIsEmpty) {
    ClockWorld w("event be {\n if (1 == 1) {\n  wait(2)\n  mark(end)\n }\n}\n");
    std::string held;
    for (int i = 0; i < 6; ++i) {
        w.frame();
        held += w.holdsBattle() ? "H" : ".";
    }
    // Frames 0-2 count the wait, frame 3 runs the mark and empties the stack.
    EXPECT_EQ(held, "HHHH..");
    EXPECT_EQ(w.joined(), "0:wait 1:wait 2:wait 3:mark:end");
}

// The clock goes on once the stack is empty and fires nothing twice; a battle that has ended is
// not ticked any more.
TEST_F(BattleClock, AnEndedBattleStopsTheClock) {
    ClockWorld w("event be {\n if (1 == 1) {\n  mark(x)\n }\n}\n");
    for (int i = 0; i < 41; ++i)
        w.frame();
    EXPECT_EQ(ticksGone(), 3);
    w.event().inBattle = false;
    for (int i = 0; i < 40; ++i)
        w.frame();
    EXPECT_EQ(ticksGone(), 3);
    EXPECT_EQ(w.joined(), "0:mark:x");
    EXPECT_EQ(w.event().firedBattleEvents.size(), 1u);
}

// A command's error inside a battle event names the script's file and line.
TEST_F(BattleClock, AnEventsErrorNamesItsLine) {
    ClockWorld w("event be {\n if (1 == 1) {\n  mark(a)\n  break()\n }\n}\n");
    std::string error;
    try {
        w.frame();
    } catch (const GameException& x) {
        error = x.what();
    }
    EXPECT_EQ(error, "break文の使い方が間違ってます。while内でしか使えません\n\nファイル名：test.dat\n行：4");
    EXPECT_FALSE(w.event().inBattleEvent);
}

// A battle event that runs past the bound of steps without yielding a frame is stopped as the main
// runner stops one, naming the event and the branch that fired; the budget's passes are no yield,
// a waiting command is.
TEST_F(BattleClock, ABattleEventThatNeverYieldsIsStoppedNamingItsBranch) {
    const auto marks = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += " mark(m)\n";
        return text;
    };
    const struct {
        const char* name;
        std::string events;
        bool stopped;
    } cases[] = {
        {"fifty steps without a yield, over the budget's passes",
         "if (n == 0) {\n add(n, 1)\n}\nif (1 == 1) {\n" + marks(50) + "}", true},
        {"a wait between", "if (1 == 1) {\n" + marks(30) + " wait(0)\n" + marks(30) + "}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockWorld w("event be {\n" + c.events + "\n}\n");
        w.event().stepBudget = 7;
        w.event().maxStepsWithoutYield = 40;
        std::string error;
        try {
            for (int i = 0; i < 20; ++i)
                w.frame();
        } catch (const GameException& x) {
            error = x.what();
        }
        if (c.stopped) {
            EXPECT_EQ(error,
                      "イベント「be」が終わりません\n40ステップを過ぎても待つことなく動き続けています\n"
                      "while文の中に wait などの待つ命令が要るかもしれません\n\nファイル名：test.dat\n行：5");
            EXPECT_TRUE(w.event().battleEventStack.empty());
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(w.calls.size(), 62u) << w.joined();
        }
    }
}

// Only the count modulo 20 matters: a long battle's count starts again at a multiple of 20 instead
// of overflowing, and the clock keeps its step.
TEST_F(BattleClock, TheFrameCountStartsAgainBeforeItCouldOverflow) {
    ClockWorld w("event be {\n}\n");
    w.event().clockTickCounter = 1999999999;
    w.frame();
    EXPECT_EQ(w.event().clockTickCounter, 0);
    EXPECT_EQ(ticksGone(), 0);
    w.frame();
    EXPECT_EQ(ticksGone(), 1);
    EXPECT_EQ(w.event().clockTickCounter, 1);
}

} // namespace
