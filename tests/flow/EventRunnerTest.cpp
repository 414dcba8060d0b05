// The event runner: frames of blocks, branches and loops, the flow commands that edit the stack,
// waits, the step budget and the depth limit. Calls are recorded; the flow commands and "add" run
// through the real dispatch.
#include "gamedata/GameDataTestUtil.h"

#include "engine/ui/Sheet.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call by name (with its first argument when it has one) and runs the real command
// for the flow and variable names; "stop" ends the pass.
struct RunnerRecorder {
    std::vector<std::string> calls;

    bool operator()(GameEvent& event, const ScriptFunc& call) {
        std::string entry = call.name;
        if (!call.arguments.empty())
            if (const auto* word = dynamic_cast<const ExpresString*>(call.arguments[0].get()))
                entry += ":" + word->text;
        calls.push_back(entry);
        if (call.name == "stop")
            return true;
        if (call.name == "mark")
            return false;
        return interpretCommand1(event, call);
    }
    std::string joined() const {
        std::string out;
        for (const std::string& c : calls)
            out += (out.empty() ? "" : " ") + c;
        return out;
    }
};

struct RunnerWorld {
    std::unique_ptr<gdtest::World> world;
    RunnerRecorder recorder;

    explicit RunnerWorld(const std::string& script) : world(gdtest::load(script)) {
        GameEvent& e = world->event;
        e.gameData = world->data.get();
        e.gameCtrl = &world->ctrl;
        e.commandHandler = [this](GameEvent& event, const ScriptFunc& call) { return recorder(event, call); };
    }
    GameEvent& event() { return world->event; }
    int32_t number(const std::string& name) { return world->data->getVariable(name).value; }
};

TEST(EventRunner, RunsBlocksBranchesAndLoopsUntilACommandStops) {
    const struct {
        const char* script;
        int passes;
        const char* calls;
    } cases[] = {
        // A loop's body ends and its condition is tested again in the same pass.
        {"event e {\n while (n < 3) {\n  add(n, 1)\n }\n mark(end)\n}", 1, "add:n add:n add:n mark:end"},
        {"event e {\n if (1 == 0) {\n  mark(a)\n } else if (1 == 1) {\n  mark(b)\n } else {\n  mark(c)\n }\n}", 1,
         "mark:b"},
        {"event e {\n while (1 == 0) {\n  mark(never)\n }\n mark(after)\n}", 1, "mark:after"},
        // A stopping command ends the pass; the next element runs in the next pass.
        {"event e {\n mark(a)\n stop()\n mark(b)\n}", 1, "mark:a stop"},
        {"event e {\n mark(a)\n stop()\n mark(b)\n}", 2, "mark:a stop mark:b"},
        // break from an if inside a loop leaves the loop; the pass ends with it.
        {"event e {\n while (1 == 1) {\n  add(n, 1)\n  if (n == 2) {\n   break()\n  }\n }\n mark(out)\n}", 2,
         "add:n add:n break mark:out"},
        // continue skips the rest of the body and tests the condition again in the next pass.
        {"event e {\n while (n < 2) {\n  add(n, 1)\n  if (1 == 1) {\n   continue()\n  }\n  mark(skipped)\n }\n mark(out)\n}",
         3, "add:n continue add:n continue mark:out"},
        // return inside two nested ifs ends the event.
        {"event e {\n if (1 == 1) {\n  if (1 == 1) {\n   return()\n  }\n  mark(a)\n }\n mark(b)\n}", 3, "return"},
        {"event e {\n}", 1, ""},
    };
    for (const auto& c : cases) {
        RunnerWorld w(c.script);
        w.event().startEvent("e", 1, true, 1);
        for (int i = 0; i < c.passes; ++i)
            w.event().runScript(true);
        EXPECT_EQ(w.recorder.joined(), c.calls) << c.script;
    }
}

// The stories are elements of the event's own block, so return skips them too.
TEST(EventRunner, ReturnEndsTheEventWithTheStoriesAfterIt) {
    RunnerWorld w("event e {\n return()\n mark(skipped)\n}\nstory s {\n mark(story)\n}\n");
    w.event().startEvent("e", 1, true, 1);
    for (int i = 0; i < 3; ++i)
        w.event().runScript(true);
    EXPECT_EQ(w.recorder.joined(), "return");
    EXPECT_TRUE(w.event().scriptFrames.empty());
}

TEST(EventRunner, FightStoriesJoinOnlyFightEvents) {
    RunnerWorld w("event e {\n mark(e)\n}\nstory w {\n mark(world)\n}\nstory f {\n fight = on\n mark(fight)\n}\n");
    w.event().startEvent("e", 1, true, 1);
    w.event().runScript(true);
    w.event().startEvent("e", 2, true, 2);
    w.event().runScript(true);
    EXPECT_EQ(w.recorder.joined(), "mark:e mark:world mark:e mark:fight");
}

TEST(EventRunner, BottomInsertionRunsAfterTheFramesAlreadyThere) {
    RunnerWorld w("event a {\n mark(a)\n}\nevent b {\n mark(b)\n}\n");
    // On an empty stack the bottom is the top.
    w.event().startEvent("a", 1, false, 1);
    EXPECT_EQ(w.event().scriptFrames.size(), 1u);
    w.event().startEvent("b", 1, false, 1);
    w.event().runScript(true);
    EXPECT_EQ(w.recorder.joined(), "mark:a mark:b");
}

TEST(EventRunner, AnExhaustedFrameStillCountsAsBusyUntilThePassDropsIt) {
    RunnerWorld w("event e {\n}\n");
    EXPECT_FALSE(w.event().isBusy());
    w.event().startEvent("e", 1, true, 1);
    EXPECT_TRUE(w.event().isBusy());
    w.event().runScript(true);
    EXPECT_FALSE(w.event().isBusy());
}

TEST(EventRunner, WaitsWhileAMessageOrADialogIsPending) {
    RunnerWorld w("event e {\n mark(a)\n}\n");
    w.event().startEvent("e", 1, true, 1);
    w.event().messageWait = true;
    w.event().runScript(true);
    EXPECT_EQ(w.recorder.joined(), "");
    w.event().messageWait = false;
    dialogBusy = true;
    w.event().runScript(true);
    dialogBusy = false;
    EXPECT_EQ(w.recorder.joined(), "");
    w.event().runScript(true);
    EXPECT_EQ(w.recorder.joined(), "mark:a");
}

TEST(EventRunner, WaitLetsTheNextElementRunNPlusOnePassesLater) {
    const struct {
        const char* script;
        int passesBeforeNext;
    } cases[] = {
        {"event e {\n wait(3)\n mark(next)\n}", 4},
        {"event e {\n wait(0)\n mark(next)\n}", 2},
        {"event e {\n wait(-5)\n mark(next)\n}", 2},
        {"event e {\n wait(-2147483648)\n mark(next)\n}", 2},
    };
    for (const auto& c : cases) {
        RunnerWorld w(c.script);
        w.event().startEvent("e", 1, true, 1);
        w.event().runScript(true); // the pass the wait begins in
        int passes = 0;
        while (w.recorder.calls.back() != "mark:next" && passes < 100) {
            w.event().runScript(true);
            ++passes;
        }
        EXPECT_EQ(passes, c.passesBeforeNext) << c.script;
        EXPECT_EQ(w.event().waitCounter, kNoneValue) << c.script;
    }
}

TEST(EventRunner, AnEndlessLoopEndsEachPassOnTheBudgetAndResumesAtTheSameElement) {
    RunnerWorld w("event e {\n while (n < 150000) {\n  add(n, 1)\n }\n mark(done)\n}");
    w.event().startEvent("e", 1, true, 1);
    w.event().runScript(true);
    EXPECT_TRUE(w.event().budgetSpent());
    // A round is three steps: the loop's test, the add and the drop of the body.
    EXPECT_EQ(w.number("n"), GameEvent::kStepBudget / 3);
    // The last step tested the loop again: the next pass begins at the body's first element.
    EXPECT_EQ(w.event().topFrame().kind, ScriptFrame::kWhile);
    EXPECT_EQ(w.event().topFrame().nextIndex, 0);
    w.event().runScript(true);
    EXPECT_EQ(w.number("n"), 2 * (GameEvent::kStepBudget / 3) + 1);
    while (w.event().isBusy())
        w.event().runScript(true);
    EXPECT_EQ(w.number("n"), 150000);
    EXPECT_EQ(w.recorder.calls.back(), "mark:done");
}

TEST(EventRunner, AnEventThatCallsItselfStopsAtTheDepthLimit) {
    RunnerWorld w("event e {\n event(e)\n}\n");
    w.event().startEvent("e", 1, true, 1);
    std::string error;
    try {
        for (int i = 0; i < 2000; ++i)
            w.event().runScript(true);
    } catch (const GameException& e) {
        error = e.what();
    }
    EXPECT_EQ(error.substr(0, error.find("\n\n")),
              "event：関数でエラーが発生しました\nイベントの呼び出しが深すぎます");
    EXPECT_EQ(w.event().scriptFrames.size(), GameEvent::kMaxFrames);
}

TEST(EventRunner, ErrorsNameTheFileAndTheLine) {
    RunnerWorld w("event e {\n mark(a)\n\n break()\n}\n");
    w.event().startEvent("e", 1, true, 1);
    std::string error;
    try {
        w.event().runScript(true);
    } catch (const GameException& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "break文の使い方が間違ってます。while内でしか使えません\n\nファイル名：test.dat\n行：4");
}

TEST(EventRunner, ANamedEventRunsBeforeTheRestOfItsCallerAndMarksItsEnd) {
    RunnerWorld w("event e {\n mark(a)\n event(f)\n mark(c)\n}\nevent f {\n mark(b)\n}\n");
    w.event().startEvent("e", 1, true, 1);
    for (int i = 0; i < 3; ++i)
        w.event().runScript(true);
    EXPECT_EQ(w.recorder.joined(), "mark:a event:f mark:b mark:c");
    EXPECT_EQ(w.number("@evtend_f"), 1);
}

TEST(EventRunner, AnEventWithABackgroundFillsTheBattleRecordAndRunsOnTheBattleStage) {
    RunnerWorld w("event e {\n event(scene)\n mark(back)\n}\nevent scene {\n bcg = cave.png\n mark(there)\n}\n");
    GameEvent& e = w.event();
    e.gameMode = 1;
    e.startEvent("e", 1, true, 1);
    e.runScript(true);
    EXPECT_EQ(e.battleBackground, "cave.png");
    EXPECT_EQ(e.battleBackgroundEvent, "scene");
    ASSERT_EQ(e.scriptFrames.size(), 2u);
    EXPECT_EQ(e.topFrame().gameMode, 2);
    // The scene runs in battle mode; its end hands back to the world frame's mode.
    e.runScript(true);
    EXPECT_EQ(w.recorder.joined(), "event:scene mark:there");
    EXPECT_EQ(e.gameMode, 2);
    e.runScript(true);
    EXPECT_EQ(e.gameMode, 1);
    EXPECT_EQ(w.recorder.joined(), "event:scene mark:there mark:back");
}

// A battle event runs on a stack of its own: break and continue there report their misuse and
// leave the main stack, which holds the suspended battle script, alone; wait counts on the battle
// events' stack.
TEST(EventRunner, BattleEventsKeepOffTheMainStack) {
    RunnerWorld w("event main {\n mark(a)\n mark(b)\n}\nevent be {\n break()\n continue()\n wait(1)\n}\n");
    GameEvent& e = w.event();
    const ScriptElements main = w.world->data->getStructList("event", "main", "block", 0).elements;
    e.pushFrame(main, 2, ScriptFrame::kBlock);
    e.pushFrame(main, 2, ScriptFrame::kWhile);
    e.topFrame().nextIndex = 1;
    const ScriptElements be = w.world->data->getStructList("event", "be", "block", 0).elements;
    e.battleEventStack.push_back(BattleEventFrame{std::make_unique<ScriptElements>(be), 0});
    e.inBattle = true;
    e.inBattleEvent = true;
    const char* const texts[] = {"break文の使い方が間違ってます。while内でしか使えません",
                                 "continue文の使い方が間違ってます。while内でしか使えません"};
    for (int i = 0; i < 2; ++i) {
        e.battleEventStack.back().nextIndex = i + 1;
        std::string error;
        try {
            interpretCommand1(e, *dynamic_cast<const ScriptFunc*>(be[static_cast<size_t>(i)]));
        } catch (const GameException& x) {
            error = x.what();
        }
        EXPECT_EQ(error, texts[i]);
    }
    ASSERT_EQ(e.scriptFrames.size(), 2u);
    EXPECT_EQ(e.topFrame().kind, ScriptFrame::kWhile);
    EXPECT_EQ(e.topFrame().nextIndex, 1);
    // The wait element has been passed; counting moves the battle event's index back onto it.
    e.battleEventStack.back().nextIndex = 3;
    EXPECT_TRUE(interpretCommand1(e, *dynamic_cast<const ScriptFunc*>(be[2])));
    EXPECT_EQ(e.battleEventStack.back().nextIndex, 2);
    EXPECT_EQ(e.topFrame().nextIndex, 1);
    // return during a battle only ends the pass.
    RunnerWorld r("event e {\n return()\n}\n");
    r.event().inBattle = true;
    r.event().startEvent("e", 2, true, 1);
    r.event().runScript(true);
    ASSERT_EQ(r.event().scriptFrames.size(), 1u);
    EXPECT_EQ(r.event().topFrame().nextIndex, 1);
}

} // namespace
