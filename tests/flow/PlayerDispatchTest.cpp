/*
 * Drives Player's mouse dispatch through a real NewGameMouse fed from a plat::InputQueue, using
 * fake windows that log each call into one shared vector and return scripted answers. The fixture
 * wires a GameWindow, GameEvent and Player together. open() registers the fakes, and send() and
 * its helpers push timestamped events. Each frame() runs poll, readPointer and dispatchMouse in
 * that order, and tests then compare the log, the return value and Player's pointer fields. The
 * global dialogWnd and windowActive are shared by every test, so SetUp and TearDown put them into
 * a fixed state, while table-driven tests reset the Player fields they touch before each case.
 */
#include "battle/NewGameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/Sheet.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/MessageWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "platform/InputQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Chooses the base class open() wraps in DispatchFakeWnd; Message and Dialog let the
// dialog-pending cases check how the dispatch singles out those window types.
enum class DispatchKind { Plain, Message, Dialog };

// A window that answers the dispatch from a script and writes what it got into a shared log.
template <class Base> class DispatchFakeWnd : public Base {
  public:
    // Logs "down" for the left button and "rdown" for any other, and returns downAnswer; the specs
    // set it to 0, 1, 2, 3, 7, kMouseCapture or kMouseClosed to choose the outcome the player must
    // act on.
    int32_t mouseDown(bool left, int32_t, int32_t) override {
        log->push_back(tag + (left ? " down" : " rdown"));
        return downAnswer;
    }
    // Logs the coordinates so tests can check where a captured window was told the button went up,
    // such as "A up 500,500" or the -10000 pair sent by clearSelection.
    int32_t mouseUp(int32_t x, int32_t y) override {
        log->push_back(tag + " up " + std::to_string(x) + "," + std::to_string(y));
        return upAnswer;
    }
    // Returns moveAnswer; with 0 the hover cases expect the window to be called yet the frame
    // reported as not taken.
    int32_t mouseMove(int32_t, int32_t) override {
        log->push_back(tag + " move");
        return moveAnswer;
    }
    int32_t mouseLeave() override {
        log->push_back(tag + " leave");
        return 0;
    }
    // A zero delta is neither logged nor answered, so only frames that carry real wheel notches
    // appear as "wheel" in the log.
    int32_t mouseWheel(int32_t delta) override {
        if (delta != 0)
            log->push_back(tag + " wheel");
        return delta != 0 ? wheelAnswer : 0;
    }
    // The busy cases (a modal task or a running event script) expect only windows returning true
    // here to get the press.
    bool acceptsInputWhileBusy() const override { return whileBusy; }
    // False makes the pass-through cases expect the pointer to reach the window behind this one.
    bool acceptsMouse() const override { return takesMouse; }

    std::string tag;
    // Set by open() to the fixture's log, so calls from every fake land in one ordered record.
    std::vector<std::string>* log = nullptr;
    // Each defaults to 1, which the tables treat as handled; open() never changes upAnswer or
    // wheelAnswer.
    int32_t downAnswer = 1, upAnswer = 1, moveAnswer = 1, wheelAnswer = 1;
    bool whileBusy = false;
    bool takesMouse = true;
};

// Positional aggregate for open(): tables fill fields in declaration order, so {"B", Plain, 0, 1,
// left, 1, false, false, 1, false} means layer 0, order 1, down answer 1, shown, not busy-capable,
// move answer 1 and letting the mouse through. Reordering fields would silently change every
// table.
struct DispatchWndSpec {
    const char* tag;
    DispatchKind kind = DispatchKind::Plain;
    int32_t layer = 0;
    int32_t order = 0;
    // Covers (50, 50), where most tests press and hover.
    Rect rect{0, 0, 100, 100};
    int32_t downAnswer = 1;
    bool hidden = false;
    bool whileBusy = false;
    int32_t moveAnswer = 1;
    bool takesMouse = true;
};

class PlayerDispatchTest : public ::testing::Test {
  protected:
    // windowActive is a global set before the mouse is built; the mouse is moved into game.setUp,
    // after which the fixture keeps only the raw pointer.
    void SetUp() override {
        windowActive = true;
        auto input = std::make_unique<NewGameMouse>(screenWidth, screenHeight, &queue);
        mouse = input.get();
        game.setUp(&task, std::make_unique<NewGameModel>(101),
                   std::make_unique<GameView>(screenWidth, screenHeight), std::move(input));
        player.gameWindow = &game;
        player.mouse = mouse;
        player.gameEvent = &event;
        // The reparse test overrides this with 0 for its own cases.
        event.gameMode = 1;
    }
    // dialogWnd is a global that outlives the fixture, so its queue, tag, answer, open state and
    // its links to game and player are cleared; otherwise a later test could see a pending dialog
    // or pointers into this fixture's destroyed objects.
    void TearDown() override {
        dialogWnd.queue.clear();
        windowActive = false;
        dialogWnd.currentTag.clear();
        dialogWnd.answer = 0;
        dialogWnd.close(false);
        dialogWnd.reset(nullptr, nullptr);
    }

    // Builds a fake of the requested kind, copies the spec's answers and geometry, and registers
    // it with player. Windows are opened in table order, which the equal-layer-and-order case
    // relies on to decide which one stays in front.
    FrameWnd* open(const DispatchWndSpec& wanted) {
        FrameWnd* w = nullptr;
        // Generic lambda so one body fills all three fake types; it also records the address so
        // the shared FrameWnd fields can be set below.
        auto fill = [&](auto& fake) {
            fake.tag = wanted.tag;
            fake.log = &log;
            fake.downAnswer = wanted.downAnswer;
            fake.moveAnswer = wanted.moveAnswer;
            fake.whileBusy = wanted.whileBusy;
            fake.takesMouse = wanted.takesMouse;
            w = &fake;
        };
        switch (wanted.kind) {
        case DispatchKind::Plain:
            fill(*plain.emplace_back(std::make_unique<DispatchFakeWnd<FrameWnd>>()));
            break;
        case DispatchKind::Message:
            fill(*messages.emplace_back(std::make_unique<DispatchFakeWnd<MessageWnd>>()));
            break;
        case DispatchKind::Dialog:
            fill(*dialogs.emplace_back(std::make_unique<DispatchFakeWnd<DialogWnd>>()));
            break;
        }
        w->layer = wanted.layer;
        w->order = wanted.order;
        w->rect = wanted.rect;
        w->hidden = wanted.hidden;
        w->controller = &player;
        player.addOpenWindow(w);
        return w;
    }

    // Stamps each event with a strictly increasing time, starting at 1001, so the events of one
    // test stay ordered.
    void send(plat::EventType type, int32_t x, int32_t y,
              plat::MouseButton button = plat::MouseButton::Left) {
        plat::Event e;
        e.type = type;
        e.button = button;
        e.x = x;
        e.y = y;
        e.timeMs = ++clock;
        queue.push(e);
    }
    void moveTo(int32_t x, int32_t y) { send(plat::EventType::MouseMove, x, y); }
    // Moves first so the pointer is already at (x, y) when the button goes down; both events are
    // drained by the same poll when pushed between frames.
    void press(int32_t x, int32_t y, plat::MouseButton button = plat::MouseButton::Left) {
        moveTo(x, y);
        send(plat::EventType::MouseDown, x, y, button);
    }
    void release(int32_t x, int32_t y) { send(plat::EventType::MouseUp, x, y); }
    // Wheel events carry no position or time; the hover test expects the wheel to reach the window
    // that is hovered at that moment.
    void wheel(int32_t notches) {
        plat::Event e;
        e.type = plat::EventType::Wheel;
        e.wheel = notches;
        queue.push(e);
    }
    // One frame of input through the dispatch alone.
    bool frame() {
        // poll must drain the queue before readPointer and dispatchMouse use the mouse state; the
        // returned bool is whether a window took the frame's input.
        mouse->poll();
        player.readPointer();
        return player.dispatchMouse();
    }

    plat::InputQueue queue;
    // After SetUp this is only a raw pointer; it is used for polling and for the button checks.
    NewGameMouse* mouse = nullptr;
    GameTask task;
    GameWindow game;
    GameEvent event;
    Player player;
    std::vector<std::string> log;
    // These vectors own the fakes; player and the tests hold only raw pointers into them.
    std::vector<std::unique_ptr<DispatchFakeWnd<FrameWnd>>> plain;
    std::vector<std::unique_ptr<DispatchFakeWnd<MessageWnd>>> messages;
    std::vector<std::unique_ptr<DispatchFakeWnd<DialogWnd>>> dialogs;
    // Starts at 1000, so the first event is stamped 1001.
    uint32_t clock = 1000;
};

using DispatchLog = std::vector<std::string>;

// Each case presses at (50, 50) and checks whether the press was taken, which fakes were called
// and whether the buttons were cleared; the expectations fix the stacking as higher layer first,
// then higher order, then earlier opened. An answer of 0, 3 or 7 counts as not handled, and the
// window behind still gets nothing.
TEST_F(PlayerDispatchTest, PressGoesToTheFrontMostWindowThatMayTakeIt) {
    const Rect left{0, 0, 100, 100}, far{200, 0, 300, 100};
    const struct {
        const char* name;
        std::vector<DispatchWndSpec> windows; // opened in this order
        // modal begins a modal task, eventRunning pushes a script frame, and dialogPending puts
        // one entry in the global dialog queue.
        bool modal, eventRunning, dialogPending;
        bool right;
        bool taken;
        DispatchLog log;
        bool buttonsCleared;
    } cases[] = {
        {"higher layer first",
         {{"A", DispatchKind::Plain, 0, 9}, {"B", DispatchKind::Plain, 1, 0}},
         false,
         false,
         false,
         false,
         true,
         {"B down"},
         false},
        {"higher order within a layer",
         {{"A", DispatchKind::Plain, 0, 3}, {"B", DispatchKind::Plain, 0, 2}},
         false,
         false,
         false,
         false,
         true,
         {"A down"},
         false},
        {"equal layer and order: the earlier opened stays in front",
         {{"A", DispatchKind::Plain, 0, 0}, {"B", DispatchKind::Plain, 0, 0}},
         false,
         false,
         false,
         false,
         true,
         {"A down"},
         false},
        {"not handled: the window behind gets nothing",
         {{"A", DispatchKind::Plain, 0, 0}, {"B", DispatchKind::Plain, 0, 1, left, 0}},
         false,
         false,
         false,
         false,
         false,
         {"B down"},
         false},
        {"result 3 is not handled",
         {{"A", DispatchKind::Plain, 0, 0, left, 3}},
         false,
         false,
         false,
         false,
         false,
         {"A down"},
         false},
        {"an unknown result is not handled",
         {{"A", DispatchKind::Plain, 0, 0, left, 7}},
         false,
         false,
         false,
         false,
         false,
         {"A down"},
         false},
        {"a window that lets the mouse through: the window under it",
         {{"A", DispatchKind::Plain, 0, 0}, {"B", DispatchKind::Plain, 0, 1, left, 1, false, false, 1, false}},
         false,
         false,
         false,
         false,
         true,
         {"A down"},
         false},
        {"hidden windows are skipped",
         {{"A", DispatchKind::Plain, 0, 0}, {"B", DispatchKind::Plain, 0, 1, left, 1, true}},
         false,
         false,
         false,
         false,
         true,
         {"A down"},
         false},
        {"outside the window",
         {{"A", DispatchKind::Plain, 0, 0, far}},
         false,
         false,
         false,
         false,
         false,
         {},
         false},
        {"right press", {{"A", DispatchKind::Plain}}, false, false, false, true, true, {"A rdown"}, false},
        {"paged clears the buttons",
         {{"A", DispatchKind::Plain, 0, 0, left, 2}},
         false,
         false,
         false,
         false,
         true,
         {"A down"},
         true},
        {"busy in a modal: only windows that take input while busy",
         {{"A", DispatchKind::Plain, 0, 0, left, 1, false, true}, {"B", DispatchKind::Plain, 0, 1}},
         true,
         false,
         false,
         false,
         true,
         {"A down"},
         false},
        {"busy on the world map while an event runs",
         {{"A", DispatchKind::Plain, 0, 0, left, 1, false, true}, {"B", DispatchKind::Plain, 0, 1}},
         false,
         true,
         false,
         false,
         true,
         {"A down"},
         false},
        {"dialog pending: plain windows are skipped for the message window",
         {{"M", DispatchKind::Message}, {"B", DispatchKind::Plain, 0, 1}},
         false,
         false,
         true,
         false,
         true,
         {"M down"},
         false},
        {"dialog pending: the dialog window takes it",
         {{"D", DispatchKind::Dialog, 20}, {"M", DispatchKind::Message}},
         false,
         false,
         true,
         false,
         true,
         {"D down"},
         false},
        {"dialog pending and no window may take it",
         {{"B", DispatchKind::Plain}},
         false,
         false,
         true,
         false,
         false,
         {},
         false},
    };
    // Player's lists and holders, the script frames and the task are reset for every case, so a
    // capture or hover left by the previous case cannot steer this one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        player.openWindows.clear();
        player.capturedWindow = player.hoveredWindow = player.pressHolder = nullptr;
        event.scriptFrames.clear();
        if (c.eventRunning)
            event.pushFrame({}, 1, 0);
        task.resetForStage();
        if (c.modal)
            task.beginModal("dialog");
        // Only the size matters to these cases; the single entry is default-constructed and
        // cleared again right after the frame.
        dialogWnd.queue.resize(c.dialogPending ? 1 : 0);
        for (const auto& wanted : c.windows)
            open(wanted);
        press(50, 50, c.right ? plat::MouseButton::Right : plat::MouseButton::Left);
        EXPECT_EQ(frame(), c.taken);
        EXPECT_EQ(log, c.log);
        // Only the case whose fake answers 2 expects both buttons to be up; in every other case
        // the press is still held after the frame.
        EXPECT_EQ(!mouse->isLeftDown() && !mouse->isRightDown(), c.buttonsCleared);
        // The queue is emptied and the button released before the next case, so neither a held
        // button nor a pending dialog carries over.
        dialogWnd.queue.clear();
        send(plat::EventType::MouseUp, 50, 50, c.right ? plat::MouseButton::Right : plat::MouseButton::Left);
        mouse->poll();
    }
}

// A answers kMouseCapture, so it gets a down on every held frame, even with the pointer over B or
// off every window. It also gets the release wherever it happens, after which the capture is
// dropped.
TEST_F(PlayerDispatchTest, ACapturingWindowGetsEveryHeldFrameAndTheRelease) {
    open({"A", DispatchKind::Plain, 0, 0, {0, 0, 100, 100}, kMouseCapture});
    open({"B", DispatchKind::Plain, 0, 0, {100, 0, 200, 100}});
    press(50, 50);
    EXPECT_TRUE(frame());
    EXPECT_EQ(player.capturedWindow, plain[0].get());
    moveTo(150, 50);
    EXPECT_TRUE(frame());
    moveTo(500, 500);
    EXPECT_TRUE(frame());
    release(500, 500);
    EXPECT_TRUE(frame());
    EXPECT_EQ(log, (DispatchLog{"A down", "A down", "A down", "A up 500,500"}));
    EXPECT_EQ(player.capturedWindow, nullptr);
}

// The kMouseClosed answer leads the player to send the hovered window a leave right after the
// down, forget the hover and clear both buttons.
TEST_F(PlayerDispatchTest, AWindowThatClosesItselfLosesTheHoverAndClearsTheButtons) {
    open({"A", DispatchKind::Plain, 0, 0, {0, 0, 100, 100}, kMouseClosed});
    moveTo(50, 50);
    frame();
    ASSERT_EQ(player.hoveredWindow, plain[0].get());
    log.clear();
    press(50, 50);
    EXPECT_TRUE(frame());
    EXPECT_EQ(log, (DispatchLog{"A down", "A leave"}));
    EXPECT_EQ(player.hoveredWindow, nullptr);
    EXPECT_FALSE(mouse->isLeftDown());
    EXPECT_FALSE(mouse->isRightDown());
}

// A press taken by a window stays with it while the button is held: when the window goes, or the
// pointer leaves it for another window or the map, nothing else gets the press.
TEST_F(PlayerDispatchTest, AHeldPressReachesNoWindowButTheOneThatTookIt) {
    // A stands in front of B at (50, 50) because of its higher order.
    FrameWnd* a = open({"A", DispatchKind::Plain, 0, 1, {0, 0, 100, 100}});
    open({"B", DispatchKind::Plain, 0, 0, {0, 0, 200, 100}});
    press(50, 50);
    EXPECT_TRUE(frame());
    // The button is still held, so A gets a second down on this frame.
    EXPECT_TRUE(frame());
    // Once the pointer is over B or off the windows, or A has been removed, frames still report
    // the press as taken, yet no fake is called.
    moveTo(150, 50);
    EXPECT_TRUE(frame());
    moveTo(500, 500);
    EXPECT_TRUE(frame());
    moveTo(50, 50);
    player.removeOpenWindow(a);
    EXPECT_TRUE(frame());
    // B is called only after the release: the log's "B move" and "B down" both come after it.
    release(50, 50);
    frame();
    press(50, 50);
    EXPECT_TRUE(frame());
    EXPECT_EQ(log, (DispatchLog{"A down", "A down", "B move", "B down"}));
}

// A window that has begun to fade out is off the list but still on screen: until it is gone, the
// presses on the place it stood in go to nothing under it and nothing under it is hovered there.
TEST_F(PlayerDispatchTest, AWindowFadingOutTakesThePressesOnItsPlace) {
    FrameWnd* a = open({"A", DispatchKind::Plain, 0, 1, {0, 0, 100, 100}});
    open({"B", DispatchKind::Plain, 0, 0, {0, 0, 200, 100}});
    open({"C", DispatchKind::Plain, 0, 2, {80, 0, 120, 100}});
    // A shrinks towards a point away from its close box.
    a->opened = true;
    a->closingStep = 0;
    a->finalRect = a->rect;
    // finalRect keeps A's full 0..100 area while rect shrinks to 40..60; (10, 10) lies inside the
    // first and outside the second, and the press is still swallowed there.
    a->rect = Rect{40, 40, 60, 60};
    // A leaves the open list, but opened and closingStep 0 keep it in its closing state.
    player.removeOpenWindow(a);
    press(10, 10);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    release(10, 10);
    EXPECT_TRUE(frame());
    // The release frame still counts the pointer as over a window, though nothing was logged.
    EXPECT_TRUE(player.pointerOverWindow);
    // A window in front of it still takes what lands on it.
    press(90, 10);
    // C spans 80..120 with order 2, so (90, 10) reaches it: "C down" on the press, then "C move"
    // on the release.
    EXPECT_TRUE(frame());
    release(90, 10);
    frame();
    EXPECT_EQ(log, (DispatchLog{"C down", "C move"}));
    // Beside it, and once it is gone, the window under it has the mouse again.
    log.clear();
    // (150, 10) is past A's final area and outside C, so C's hover ends and B takes the press.
    press(150, 10);
    EXPECT_TRUE(frame());
    release(150, 10);
    frame();
    // Clearing the closing state ends the fade, and (10, 10) reaches B again.
    a->closingStep = kNoneValue;
    a->opened = false;
    press(10, 10);
    EXPECT_TRUE(frame());
    EXPECT_EQ(log, (DispatchLog{"C leave", "B down", "B move", "B down"}));
}

TEST_F(PlayerDispatchTest, APressOutsideTheHoveredWindowEndsItsHover) {
    open({"A", DispatchKind::Plain, 0, 0, {0, 0, 100, 100}});
    moveTo(50, 50);
    frame();
    log.clear();
    // No window stands at (300, 300), so the press is not taken, but it still ends A's hover with
    // a leave.
    press(300, 300);
    EXPECT_FALSE(frame());
    EXPECT_EQ(log, (DispatchLog{"A leave"}));
    EXPECT_EQ(player.hoveredWindow, nullptr);
}

// Each case hovers at (50, 50) and checks the frame's result, which fake was called and whether
// the pointer counts as over a window; a move answer of 0 is called but not taken, while still
// leaving the pointer over the window.
TEST_F(PlayerDispatchTest, HoverFindsTheFrontWindowThatTakesTheMouse) {
    const Rect all{0, 0, 100, 100};
    const struct {
        const char* name;
        std::vector<DispatchWndSpec> windows;
        bool dialogPending;
        bool taken;
        DispatchLog log;
        bool overWindow;
    } cases[] = {
        {"front window", {{"A"}, {"B", DispatchKind::Plain, 0, 1}}, false, true, {"B move"}, true},
        {"a zero answer is not taken",
         {{"A", DispatchKind::Plain, 0, 0, all, 1, false, false, 0}},
         false,
         false,
         {"A move"},
         true},
        {"a window that lets the mouse through",
         {{"A"}, {"B", DispatchKind::Plain, 0, 1, all, 1, false, false, 1, false}},
         false,
         true,
         {"A move"},
         true},
        {"hidden", {{"A"}, {"B", DispatchKind::Plain, 0, 1, all, 1, true}}, false, true, {"A move"}, true},
        {"dialog pending: only the dialog window",
         {{"D", DispatchKind::Dialog}, {"M", DispatchKind::Message, 0, 1}},
         true,
         true,
         {"D move"},
         true},
        {"dialog pending without a dialog window", {{"M", DispatchKind::Message}}, true, false, {}, false},
        {"nothing under the pointer",
         {{"A", DispatchKind::Plain, 0, 0, {200, 200, 300, 300}}},
         false,
         false,
         {},
         false},
    };
    // Only the open list and the hover are reset here, since no press happens in these cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        player.openWindows.clear();
        player.hoveredWindow = nullptr;
        // With a dialog pending, only a Dialog window may be hovered; a lone Message window leaves
        // the pointer over nothing.
        dialogWnd.queue.resize(c.dialogPending ? 1 : 0);
        for (const auto& wanted : c.windows)
            open(wanted);
        moveTo(50, 50);
        EXPECT_EQ(frame(), c.taken);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(player.pointerOverWindow, c.overWindow);
    }
}

TEST_F(PlayerDispatchTest, HoverMovesFromWindowToWindowAndTheWheelGoesToTheHovered) {
    // Both windows answer 0 to moves, so the hover frames report false and only the wheel frame is
    // taken.
    open({"A", DispatchKind::Plain, 0, 0, {0, 0, 100, 100}, 1, false, false, 0});
    open({"B", DispatchKind::Plain, 0, 0, {100, 0, 200, 100}, 1, false, false, 0});
    moveTo(50, 50);
    EXPECT_FALSE(frame());
    moveTo(150, 50);
    EXPECT_FALSE(frame());
    // The wheel event has no position; it goes to B because B is hovered.
    wheel(1);
    EXPECT_TRUE(frame());
    // Leaving both windows ends B's hover and clears pointerOverWindow.
    moveTo(500, 500);
    EXPECT_FALSE(frame());
    EXPECT_EQ(log, (DispatchLog{"A move", "A leave", "B move", "B move", "B wheel", "B leave"}));
    EXPECT_FALSE(player.pointerOverWindow);
}

TEST_F(PlayerDispatchTest, NothingIsDispatchedWhileADragRuns) {
    open({"A"});
    // While mapDrag is set, the press reaches no window.
    player.mapDrag = true;
    press(50, 50);
    EXPECT_FALSE(frame());
    player.mapDrag = false;
    // With the drag ended but an anchor at 5, the still-held press is again not dispatched.
    player.dragAnchorX = player.dragAnchorY = 5;
    EXPECT_FALSE(frame());
    EXPECT_TRUE(log.empty());
}

TEST_F(PlayerDispatchTest, ClearSelectionReleasesTheCapturedAndTheHoveredWindow) {
    open({"A", DispatchKind::Plain, 0, 0, {0, 0, 100, 100}, kMouseCapture});
    open({"B", DispatchKind::Plain, 0, 0, {100, 0, 200, 100}});
    moveTo(150, 50);
    frame();
    press(50, 50);
    frame();
    log.clear();
    // The hover is set by hand because the press moved the pointer onto A.
    player.hoveredWindow = plain[1].get();
    player.dragAnchorX = player.dragAnchorY = 3;
    player.mapDrag = true;
    // clearSelection must end both holds in order: A gets an up at -10000,-10000, then B a leave.
    // The drag anchor returns to kNoneValue and mapDrag is cleared.
    player.clearSelection();
    EXPECT_EQ(log, (DispatchLog{"A up -10000,-10000", "B leave"}));
    EXPECT_EQ(player.capturedWindow, nullptr);
    EXPECT_EQ(player.hoveredWindow, nullptr);
    EXPECT_EQ(player.dragAnchorX, kNoneValue);
    EXPECT_FALSE(player.mapDrag);
}

TEST_F(PlayerDispatchTest, FindWindowAtAnswersTheFrontWindowOnScreen) {
    FrameWnd* a = open({"A", DispatchKind::Plain, 0, 0, {0, 0, 100, 100}});
    FrameWnd* b = open({"B", DispatchKind::Plain, 1, 0, {50, 50, 150, 150}});
    // C straddles the right edge of the screen; (screenWidth + 5, 50) is inside its rect but off
    // screen, so no window is found there.
    open({"C", DispatchKind::Plain, 0, 0, {screenWidth - 10, 0, screenWidth + 90, 100}});
    // (20, 20) is only in A; (60, 60) is in both A and B, and B wins on its higher layer.
    EXPECT_EQ(player.findWindowAt(20, 20), a);
    EXPECT_EQ(player.findWindowAt(60, 60), b);
    EXPECT_EQ(player.findWindowAt(screenWidth + 5, 50), nullptr);
    EXPECT_EQ(player.findWindowAt(400, 400), nullptr);
}

TEST_F(PlayerDispatchTest, AFinishedQuestionIsTakenBeforeAnyWindow) {
    open({"A"});
    dialogWnd.currentTag = "war";
    dialogWnd.answer = 1;
    press(50, 50);
    mouse->poll();
    // A question with a tag and an answer of 1 is taken first: this act() clears the tag and the
    // press reaches no window. The next act(), with the button still held, hands the press to A.
    player.act();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(dialogWnd.currentTag.empty());
    player.act();
    EXPECT_EQ(log, (DispatchLog{"A down"}));
}

TEST_F(PlayerDispatchTest, EnterOrAModifierConfirmsTheDialogNotice) {
    dialogWnd.setup();
    dialogWnd.reset(&game, &player);
    // Five notices are queued; act() below opens the first, and each confirmation removes one
    // entry from the queue.
    for (const char* text : {"a", "b", "c", "d", "e"})
        dialogWnd.showDialog("", text, "", 1, 250, "", "");
    // The next entry shows two frames after the last one closed.
    auto showNext = [] {
        for (int i = 0; i < 2; ++i)
            dialogWnd.act();
    };
    dialogWnd.act();
    ASSERT_TRUE(dialogWnd.isOpen(true));
    // Off the window: a pointer over its button would take the frame as a hover.
    moveTo(5, 5);
    // The key goes down and is never released, so it stays held for the rest of the test.
    plat::Event e;
    e.type = plat::EventType::KeyDown;
    e.keyCode = 0x1C;
    queue.push(e);
    mouse->poll();
    player.act();
    // One key press confirms one notice: five queued, now four.
    EXPECT_EQ(dialogWnd.queue.size(), 4u);
    EXPECT_FALSE(dialogWnd.isOpen(true));
    // Enter confirms once per press.
    showNext();
    mouse->poll();
    // The same key is still held, so the next notice is not confirmed and the count stays at 4.
    player.act();
    EXPECT_EQ(dialogWnd.queue.size(), 4u);
    // This second key confirms on every frame while it is held: three frames take the queue from 4
    // to 1.
    e.keyCode = 0x2A;
    queue.push(e);
    for (int i = 0; i < 3; ++i) {
        mouse->poll();
        player.act();
        showNext();
    }
    EXPECT_EQ(dialogWnd.queue.size(), 1u);
}

TEST_F(PlayerDispatchTest, ALeftClickEndsTheWaitOfACaption) {
    const struct {
        const char* name;
        bool modal;
        plat::MouseButton button;
        bool stillWaiting;
    } cases[] = {
        {"left click during the caption", true, plat::MouseButton::Left, false},
        {"left click without a modal", false, plat::MouseButton::Left, false},
        {"right click", true, plat::MouseButton::Right, true},
    };
    // A left click clears messageWait with or without a modal task; a right click leaves it set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        task.resetForStage();
        if (c.modal)
            task.beginModal("Sheet1");
        event.messageWait = true;
        press(10, 10, c.button);
        mouse->poll();
        player.act();
        EXPECT_EQ(event.messageWait, c.stillWaiting);
        // The button is released so the next case starts with it up.
        send(plat::EventType::MouseUp, 10, 10, c.button);
        mouse->poll();
    }
}

TEST_F(PlayerDispatchTest, LevelUpsCloseEveryWindowButTheDialog) {
    Unit unit;
    // The null entry must not stop the real unit from getting exactly one level-up.
    player.units = {&unit, nullptr};
    FrameWnd* a = open({"A"});
    open({"D", DispatchKind::Dialog, 20});
    // A is marked opened so the later isOpen(false) check shows that the level-up closed it.
    a->opened = true;
    player.levelUpUnits();
    EXPECT_EQ(unit.levelUpsApplied, 1);
    EXPECT_FALSE(a->isOpen(false));
    // Only the dialog window stays in the open list.
    EXPECT_EQ(player.openWindows, (std::vector<FrameWnd*>{dialogs[0].get()}));
    // units is cleared before the local unit goes out of scope, so player keeps no pointer to it.
    player.units.clear();
}

// A key down and up in one poll triggers the debug reparse, seen as battleEventList being emptied;
// it is expected to wait while a script frame runs or a battle is fought, and to do nothing
// outside debug mode.
TEST_F(PlayerDispatchTest, TheDebugReparseWaitsUntilNothingPointsIntoTheScripts) {
    const struct {
        const char* name;
        bool debug, scriptRunning, inBattle;
        bool reparsed;
    } cases[] = {
        {"idle in debug mode", true, false, false, true},
        {"an event runs", true, true, false, false},
        {"a battle is fought", true, false, true, false},
        {"not in debug mode", false, false, false, false},
    };
    GameData data;
    player.gameData = &data;
    // A null entry is enough, since the cases check only whether the list gets emptied.
    const ScriptIF* registered = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debugMode = c.debug;
        event.gameMode = 0;
        event.scriptFrames.clear();
        if (c.scriptRunning)
            event.pushFrame({}, 0, 0);
        event.inBattle = c.inBattle;
        event.battleEventList = {registered};
        plat::Event e;
        e.type = plat::EventType::KeyDown;
        e.keyCode = 0x2F;
        queue.push(e);
        e.type = plat::EventType::KeyUp;
        queue.push(e);
        mouse->poll();
        player.act();
        EXPECT_EQ(event.battleEventList.empty(), c.reparsed);
    }
    // debugMode is a global, so it is put back for later tests.
    debugMode = false;
    event.inBattle = false;
}

// Moves clamp the 200x100 window so at least half of it stays on screen: at (-500, -500) the left
// edge stops at -100 and the top at -50, and at the far corner the left edge stops at screenWidth
// - 100 and the top at screenHeight - 50. Each move also brings the window to the front of
// openWindows.
TEST_F(PlayerDispatchTest, AMovedWindowKeepsHalfOnScreenAndComesToTheFront) {
    const struct {
        int32_t x, y;
        Rect expected;
    } cases[] = {
        {10, 20, {10, 20, 210, 120}},
        {-500, -500, {-100, -50, 100, 50}},
        {screenWidth,
         screenHeight,
         {screenWidth - 100, screenHeight - 50, screenWidth + 100, screenHeight + 50}},
    };
    FrameWnd* a = open({"A", DispatchKind::Plain, 0, 0, {0, 0, 200, 100}});
    FrameWnd* b = open({"B", DispatchKind::Plain, 0, 0, {0, 0, 200, 100}});
    // open() leaves gameWindow unset, so it is set here before any move.
    a->gameWindow = b->gameWindow = &game;
    for (const auto& c : cases) {
        player.moveWindow(a, c.x, c.y);
        EXPECT_EQ(a->rect.left, c.expected.left);
        EXPECT_EQ(a->rect.top, c.expected.top);
        EXPECT_EQ(a->rect.right, c.expected.right);
        EXPECT_EQ(a->rect.bottom, c.expected.bottom);
    }
    // Moving B puts it first in openWindows, and moving A afterwards puts A back in front.
    player.moveWindow(b, 0, 0);
    EXPECT_EQ(player.openWindows, (std::vector<FrameWnd*>{b, a}));
    player.moveWindow(a, 0, 0);
    EXPECT_EQ(player.openWindows, (std::vector<FrameWnd*>{a, b}));
}

} // namespace
