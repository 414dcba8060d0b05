// The event runner: frames of blocks, branches and loops, the flow commands that edit the stack,
// waits, the step budget and the depth limit; on a headless manager, the fades between stages and
// the idle passes while modal. Calls are recorded; the flow commands and "add" run through the real
// dispatch.
#include "gamedata/GameDataTestUtil.h"

#include "flow/GameManager.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "engine/ui/Sheet.h"
#include "flow/CommandDispatch.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "gamedata/SpotData.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptParser.h"
#include "scriptlang/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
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
    dialogWnd.queue.resize(1);
    w.event().runScript(true);
    dialogWnd.queue.clear();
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

// An event that runs past the bound of steps without yielding a frame is stopped with a script
// error naming the event and the loop that turned most; the count starts over at every yield, so a
// loop that waits, or a long one that ends, runs on. The budget splits the steps over passes as in
// play, which is no yield.
TEST(EventRunner, AnEventThatNeverYieldsIsStoppedNamingItsLoop) {
    const std::string endless = "が終わりません\n1000ステップを過ぎても待つことなく動き続けています\n"
                                "while文の中に wait などの待つ命令が要るかもしれません\n\nファイル名：test.dat\n行：";
    const struct {
        const char* name;
        const char* script;
        const char* start; // the event started
        std::string error; // empty: runs to its end
    } cases[] = {
        {"a while without a wait", "event e {\n mark(a)\n while (1 == 1) {\n  add(n, 1)\n }\n}", "e",
         "イベント「e」" + endless + "3"},
        {"the endless outer loop, not the short inner one",
         "event e {\n while (1 == 1) {\n  while (i < 3) {\n   add(i, 1)\n  }\n  set(i, 0)\n }\n}", "e",
         "イベント「e」" + endless + "2"},
        {"the endless inner loop, not the outer one that turns once",
         "event e {\n while (k < 2) {\n  add(k, 1)\n  if (1 == 1) {\n   while (1 == 1) {\n    add(n, 1)\n   }\n  }\n }\n}",
         "e", "イベント「e」" + endless + "5"},
        {"the event called, not its caller", "event e {\n event(f)\n}\nevent f {\n\n while (1 == 1) {\n }\n}", "e",
         "イベント「f」" + endless + "6"},
        {"a loop that waits each round", "event e {\n while (n < 900) {\n  add(n, 1)\n  wait(0)\n }\n}", "e", ""},
        {"a loop that ends under the bound", "event e {\n while (n < 300) {\n  add(n, 1)\n }\n}", "e", ""},
        {"loops under the bound each, with a yield between",
         "event e {\n while (n < 300) {\n  add(n, 1)\n }\n next()\n while (m < 300) {\n  add(m, 1)\n }\n}", "e",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerWorld w(c.script);
        w.event().stepBudget = 100;
        w.event().maxStepsWithoutYield = 1000;
        w.event().startEvent(c.start, 1, true, 1);
        std::string error;
        int passes = 0;
        try {
            for (; w.event().isBusy() && passes < 5000; ++passes)
                w.event().runScript(true);
        } catch (const GameException& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        if (c.error.empty())
            EXPECT_FALSE(w.event().isBusy());
        else
            EXPECT_GE(passes, 9) << "the budget's passes count as one run";
    }
    // Scripts forgotten (a new game, the title) owe nothing to the bound: the next event counts afresh.
    RunnerWorld w("event e {\n while (1 == 1) {\n }\n}");
    w.event().stepBudget = 100;
    w.event().maxStepsWithoutYield = 1000;
    w.event().startEvent("e", 1, true, 1);
    for (int i = 0; i < 9; ++i)
        w.event().runScript(true);
    w.event().clearScript();
    w.event().startEvent("e", 1, true, 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_NO_THROW(w.event().runScript(true)) << i;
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

// What a started sheet is: a darkening fade by its target stage, a caption by its centre line and
// frames, followed by the sheet it chains into.
std::string describeStartedSheet(const Sheet& sheet) {
    if (const auto* caption = dynamic_cast<const MessageSheet*>(&sheet)) {
        const int32_t centre = (caption->skin->rect.top + caption->skin->rect.bottom) / 2;
        std::string text =
            "caption y" + std::to_string(centre) + " " + std::to_string(caption->duration) + " frames";
        return caption->next ? text + " > " + describeStartedSheet(*caption->next) : text;
    }
    if (const auto* fade = dynamic_cast<const FadeSheet*>(&sheet))
        return (fade->darken ? "fade to " : "brighten to ") + std::to_string(fade->targetStage);
    return "sheet";
}

// Frames without a window and a clock that never waits. It notes each stage's number as its frame
// loop begins (the loop clears the screen then) and each sheet as it starts acting, and quits once
// the script is done and nothing is modal.
class StageRunnerHost : public FrameHost {
  public:
    explicit StageRunnerHost(GameManager& manager) : manager_(manager) {}
    uint32_t now() override { return clock_ += 1000; }
    void sleep(uint32_t) override {}
    bool takeMessage(bool& quit) override {
        quit = ++loops_ > 2000 || (manager_.gameEvent.scriptFrames.empty() && !manager_.task.isModal());
        return quit;
    }
    bool windowActive() override { return true; }
    void clear() override {
        if (manager_.task.frameCounter() == 0)
            stages.push_back(manager_.gameEvent.stage);
    }
    void draw() override {
        for (Actionable* actor : manager_.task.activeList())
            if (const auto* sheet = dynamic_cast<const Sheet*>(actor);
                sheet && seen_.insert(sheet->name).second)
                sheets.push_back(sheet->next ? "caption" : describeStartedSheet(*sheet));
    }
    void present() override {}

    std::vector<int32_t> stages;
    std::vector<std::string> sheets;

  private:
    GameManager& manager_;
    uint32_t clock_ = 0;
    int32_t loops_ = 0;
    std::set<std::string> seen_;
};

// A headless manager whose own game state runs the script, calls recorded as above.
struct StageRunnerRig {
    std::unique_ptr<GameManager> manager = std::make_unique<GameManager>();
    RunnerRecorder recorder;
    StageRunnerHost host{*manager};

    explicit StageRunnerRig(const std::string& script) {
        GameManager& m = *manager;
        static const ScriptFile file{"stage.dat", "stage.dat"};
        const char* error = m.gameData.scripts.parser().parseScriptText(script, file);
        EXPECT_EQ(error ? std::string(error) : std::string(), "");
        m.gameData.gameEvent = &m.gameEvent;
        m.gameData.gameCtrl = &m.gameCtrl;
        m.gameCtrl.gameData = &m.gameData;
        GameEvent& e = m.gameEvent;
        e.manager = &m;
        e.gameWindow = &m.gameWindow;
        e.gameData = &m.gameData;
        e.gameCtrl = &m.gameCtrl;
        e.commandHandler = [this](GameEvent& event, const ScriptFunc& call) { return recorder(event, call); };
        m.task.setHost(&host);
        dialogWnd.queue.clear();
    }
    ~StageRunnerRig() {
        dialogWnd.queue.clear();
        manager->task.deleteStageObjects();
        manager->endStage();
    }
    StageRunnerRig(const StageRunnerRig&) = delete;
    StageRunnerRig& operator=(const StageRunnerRig&) = delete;

    GameEvent& event() { return manager->gameEvent; }
    void frame() { manager->task.runFrame(host); }
    // The sheets the last pass started, in the order they will run.
    std::string startedSheets() const {
        std::string out;
        for (const Actionable* actor : manager->task.pendingList())
            if (const auto* sheet = dynamic_cast<const Sheet*>(actor))
                out += (out.empty() ? "" : ", ") + describeStartedSheet(*sheet);
        return out;
    }
    // Frames until a sheet ends the stage: the stage the loop starts next, or -1.
    int32_t nextStage() {
        for (int32_t i = 0; i < 200 && manager->runState == 0; ++i)
            frame();
        return manager->runState == 1 ? event().stage : -1;
    }
};

// One pass, then the frames of whatever sheet it started: a frame whose stage differs from the
// frame below fades there; the last frame of a battle-stage scene fades back to the world map; an
// event with a map or a background fills the battle record and leads to the battle stage.
TEST(EventRunnerStages, FramesOfAnotherStageFadeToIt) {
    const char* const script = "event w {\n mark(w)\n}\nevent w2 {\n mark(w2)\n}\nevent b {\n mark(b)\n}\n"
                               "event none {\n}\n"
                               "event toCave {\n event(cave)\n mark(back)\n}\n"
                               "event cave {\n bcg = cave.png\n mark(cave)\n}\n"
                               "event toField {\n event(field)\n}\nevent field {\n map = field.map\n}\n"
                               "event toHall {\n event(hall)\n}\n"
                               "event hall {\n bcg = hall.png\n pretitle = Opening\n}\n";
    const struct {
        std::vector<std::pair<const char*, int32_t>> starts; // pushed on top, in this order
        const char* calls;
        const char* sheets;
        size_t framesLeft;
        int32_t nextStage;
        const char* record; // map, background, its event
    } cases[] = {
        {{{"w", 1}, {"b", 2}}, "mark:b", "fade to 1", 1, 1, "||"},
        {{{"b", 2}, {"w", 1}}, "mark:w", "fade to 2", 1, 2, "||"},
        {{{"w", 1}, {"w2", 1}}, "mark:w2 mark:w", "", 0, -1, "||"},
        {{{"b", 2}}, "mark:b", "fade to 1", 0, 1, "||"},
        // A scene on a background fades back even when no battle was fought.
        {{{"none", 2}}, "", "fade to 1", 0, 1, "||"},
        {{{"w", 1}}, "mark:w", "", 0, -1, "||"},
        {{{"toCave", 1}}, "event:cave", "fade to 2", 2, 2, "|cave.png|cave"},
        {{{"toField", 1}}, "event:field", "fade to 2", 2, 2, "field.map||field"},
        {{{"toHall", 1}}, "event:hall", "caption y200 40 frames > fade to 2", 2, 2, "|hall.png|hall"},
    };
    for (const auto& c : cases) {
        const std::string label = c.starts.back().first;
        SpotData staleSpot;
        StageRunnerRig rig(script);
        GameEvent& e = rig.event();
        e.battleSpot = &staleSpot;
        e.battleParties["stale"] = 1;
        for (const auto& [name, mode] : c.starts)
            e.startEvent(name, mode, true, 1);
        e.runScript(false);
        EXPECT_EQ(rig.recorder.joined(), c.calls) << label;
        EXPECT_EQ(rig.startedSheets(), c.sheets) << label;
        EXPECT_EQ(e.scriptFrames.size(), c.framesLeft) << label;
        EXPECT_EQ(e.battleMapName + "|" + e.battleBackground + "|" + e.battleBackgroundEvent, c.record)
            << label;
        const bool scene = *c.record != '|' || c.record[1] != '|';
        EXPECT_EQ(e.battleSpot == nullptr, scene) << label;
        EXPECT_EQ(e.battleParties.empty(), scene) << label;
        // A started sheet holds the runner until its stage begins.
        rig.frame();
        e.runScript(false);
        EXPECT_EQ(rig.recorder.joined(), c.calls) << label;
        EXPECT_EQ(rig.nextStage(), c.nextStage) << label;
    }
}

// The stage loop itself: the world event calls a scene with a caption, the scene runs on the
// battle stage, and its end leads back to the world map, where the caller goes on after the call.
TEST(EventRunnerStages, ASceneRunsOnTheBattleStageAndTheCallerResumesOnTheWorldMap) {
    StageRunnerRig rig("event world {\n if (seen == 0) {\n  add(seen, 1)\n  mark(w1)\n  event(cave)\n"
                       "  mark(w2)\n }\n}\n"
                       "event cave {\n bcg = cave.png\n pretitle = Cave\n mark(cave)\n}\n");
    GameManager& m = *rig.manager;
    m.gameEvent.stage = 1;
    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(m.runState, 2);
    EXPECT_EQ(rig.host.stages, (std::vector<int32_t>{1, 2, 1}));
    // Each stage start brightens from black; the scene's end already fades back as its stage begins.
    EXPECT_EQ(rig.host.sheets, (std::vector<std::string>{"caption", "brighten to 10000", "fade to 2", "fade to 1",
                                                         "brighten to 10000", "brighten to 10000"}));
    EXPECT_EQ(rig.recorder.joined(), "add:seen mark:w1 event:cave mark:cave mark:w2");
    EXPECT_TRUE(m.gameEvent.scriptFrames.empty());
}

// No pass runs while the frame loop's modal set holds a name, a message waits or a dialog is busy;
// once clear, the runner resumes at the element it stopped before. A modal name leaves the set only
// when the next frame begins; the sheets' own call that ignores them passes the modal set alone.
TEST(EventRunnerStages, NoPassRunsWhileModalOrWaitingAndThenResumesInPlace) {
    using Toggle = void (*)(StageRunnerRig&);
    const struct {
        const char* label;
        Toggle block;
        Toggle unblock;
        bool heldUntilNextFrame;
        bool runsIgnoringSheets;
    } cases[] = {
        {"choice", [](StageRunnerRig& r) { r.manager->task.beginModal("choice"); },
         [](StageRunnerRig& r) { r.manager->task.endModal("choice"); }, true, true},
        {"sctext", [](StageRunnerRig& r) { r.manager->task.beginModal("sctext"); },
         [](StageRunnerRig& r) { r.manager->task.endModal("sctext"); }, true, true},
        {"message", [](StageRunnerRig& r) { r.event().messageWait = true; },
         [](StageRunnerRig& r) { r.event().messageWait = false; }, false, false},
        {"dialog", [](StageRunnerRig&) { dialogWnd.queue.resize(1); },
         [](StageRunnerRig&) { dialogWnd.queue.clear(); },
         false, false},
    };
    for (const auto& c : cases) {
        StageRunnerRig rig("event e {\n mark(a)\n stop()\n mark(b)\n stop()\n mark(c)\n}\n");
        GameEvent& e = rig.event();
        e.startEvent("e", 1, true, 1);
        e.runScript(false);
        ASSERT_EQ(rig.recorder.joined(), "mark:a stop") << c.label;
        c.block(rig);
        for (int i = 0; i < 3; ++i) {
            e.runScript(false);
            rig.frame();
        }
        EXPECT_EQ(rig.recorder.joined(), "mark:a stop") << c.label;
        EXPECT_EQ(e.topFrame().nextIndex, 2) << c.label;
        c.unblock(rig);
        e.runScript(false);
        EXPECT_EQ(rig.recorder.joined(), c.heldUntilNextFrame ? "mark:a stop" : "mark:a stop mark:b stop")
            << c.label;
        rig.frame();
        if (c.heldUntilNextFrame)
            e.runScript(false);
        EXPECT_EQ(rig.recorder.joined(), "mark:a stop mark:b stop") << c.label;
        c.block(rig);
        e.runScript(true);
        EXPECT_EQ(rig.recorder.joined(),
                  c.runsIgnoringSheets ? "mark:a stop mark:b stop mark:c" : "mark:a stop mark:b stop")
            << c.label;
        c.unblock(rig);
    }
}

} // namespace
