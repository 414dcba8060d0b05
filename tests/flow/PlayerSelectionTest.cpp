// The new-game selection map through the player's own dispatch: hovering and clicking spots, the
// roamers' list off the spots, the spectator question, the way back to the prologue, the spot
// under the pointer, and the three answers that start the new game.
#include "battle/NewGameModel.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/SharedFonts.h"
#include "flow/CommandWorld.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/PersonSelectWnd.h"
#include "flow/Player.h"
#include "flow/PowerSelectWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/InputQueue.h"
#include "platform/PointerEvents.h"
#include "platform/Sys.h"
#include "world/Spot.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// s1 and s2 belong to power p_a, whose master is m_a; s3 belongs to no power. s1 and s2 share y
// 350, and s3 lies 100 below s1. The hero is the initial player unit, and the roamer belongs to no
// power.
const char* const kSelectionWorld = R"(
scenario first {
 name = 北の国
}
power p_a {
 name = A
 master = m_a
 member = s1, s2
}
spot s1 {
 name = One
 x = 200
 y = 350
}
spot s2 {
 name = Two
 x = 400
 y = 350
}
spot s3 {
 name = Three
 x = 200
 y = 450
}
unit m_a {
 name = 主君
}
unit hero {
 name = 勇者
 initial = on
 player = on
}
unit roamer {
 name = 旅人
}
)";

// Where the pointer goes: a spot's centre, a spot's name plate, or off every spot and window.
enum class SelAt { S1, S1Plate, S2, S3, Off };
// Double is a full click followed by a second press a little later, as built in selFrame.
enum class SelButton { None, Left, Double, Right };

// One frame of input: the pointer moves to at, then button is clicked there. With the default None
// the frame only hovers.
struct SelStep {
    SelAt at;
    SelButton button = SelButton::None;
};

// The fixture builds a game window with a new-game model, loads kSelectionWorld, and points the
// player and the global selection, help, dialog and power-list windows at it.
class PlayerSelectionTest : public ::testing::Test {
  public:
    void SetUp() override {
        windowActive = true;
        // The fixed clock makes times come from the pushed events. Its earlier state is kept so
        // that TearDown can restore it.
        wasFixed_ = plat::fixedClock();
        plat::setFixedClock(true);
        createSharedFonts();
        // The mouse is moved into game.setUp, which owns it; mouse keeps a raw pointer that stays
        // valid while game lives.
        auto input = std::make_unique<NewGameMouse>(screenWidth, screenHeight, &queue);
        mouse = input.get();
        game.setUp(&task, std::make_unique<NewGameModel>(101),
                   std::make_unique<GameView>(screenWidth, screenHeight), std::move(input));
        game.resetForStage(0);
        world = std::make_unique<CommandWorld>(kSelectionWorld);
        gdtest::buildRecords(data(), {"s1", "s2", "s3"}, {"p_a"});
        data().findPower("p_a")->active = true;
        data().scenarioName = "first";
        // fadeOwner is a separate GameManager, and the event's manager points at it. selFades
        // reads the fade sheets from its task.
        fadeOwner = std::make_unique<GameManager>();
        event().manager = fadeOwner.get();
        event().gameWindow = &game;
        // An empty result from run means all three show calls passed, so every spot is on the map
        // before a test starts.
        EXPECT_EQ(world->run("showSpot(s1)\nshowSpot(s2)\nshowSpot(s3)"), "");
        event().gameMode = 5;
        event().viewBounds = Rect{0, 0, screenWidth, screenHeight};
        player.gameWindow = &game;
        player.mouse = mouse;
        player.gameData = &data();
        player.gameEvent = &event();
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        dialogWnd.reset(&game, &player);
        // The two selection windows are paired before either is set up.
        pairSelectionWindows(powerSelectWnd, personSelectWnd);
        powerSelectWnd.setup();
        powerSelectWnd.reset(&game, &player);
        personSelectWnd.setup();
        personSelectWnd.reset(&game, &player);
        worldWindowCloseLog.clear();
        powersInfoWnd.setup();
        powersInfoWnd.reset(&game, &player);
    }
    void TearDown() override {
        // The selection windows are global and hold pointers into this fixture's data, so they are
        // closed and their power and person pointers nulled before the reset detaches them.
        powerSelectWnd.close(false);
        personSelectWnd.close(false);
        powerSelectWnd.power = nullptr;
        personSelectWnd.listedPower = nullptr;
        personSelectWnd.chosen = nullptr;
        powerSelectWnd.reset(nullptr, nullptr);
        personSelectWnd.reset(nullptr, nullptr);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
        dialogWnd.answer = 0;
        dialogWnd.close(false);
        dialogWnd.reset(nullptr, nullptr);
        worldWindowCloseLog.clear();
        powersInfoWnd.close(false);
        powersInfoWnd.reset(nullptr, nullptr);
        tempStatusWnd.close(false);
        // Fade sheets queued on fadeOwner's task are deleted before fadeOwner is destroyed with
        // the fixture.
        fadeOwner->task.deleteActors();
        // The spots leave the grid before the window that holds it goes.
        event().clearSpotObjects();
        task.deleteStageObjects();
        task.resetForStage();
        deleteSharedFonts();
        plat::setFixedClock(wasFixed_);
        windowActive = false;
    }

    GameEvent& event() { return world->event(); }
    GameData& data() { return world->data(); }
    // The result of findSpotObject is dereferenced without a check. It is used only with s1, s2
    // and s3, which SetUp shows.
    Spot& spot(const char* name) { return *event().findSpotObject(name); }

    // A window over the first spot that takes no hover.
    struct SelCoverWnd : FrameWnd {
        // The rect spans x 150 to 250 and y 300 to 400, so it covers s1's centre (200, 350).
        // onHover returns 0 for every point.
        SelCoverWnd() { rect = Rect{150, 300, 250, 400}; }
        int32_t onHover(int32_t, int32_t) override { return 0; }
    };

    // S1, S2 and S3 are the spot coordinates from kSelectionWorld. Off, which is also the value
    // after the switch, is (780, 560).
    Point selPoint(SelAt at) {
        switch (at) {
        case SelAt::S1:
            return Point{200, 350};
        case SelAt::S1Plate: {
            const SpotLabel& plate = spot("s1").label;
            // The point is the plate's horizontal middle, one pixel above its bottom, so it lies
            // inside the plate.
            return Point{(plate.left + plate.right) / 2, plate.bottom - 1};
        }
        case SelAt::S2:
            return Point{400, 350};
        case SelAt::S3:
            return Point{200, 450};
        case SelAt::Off:
            break;
        }
        return Point{780, 560};
    }
    void push(plat::EventType type, const Point& p, plat::MouseButton button, uint32_t time) {
        ptrtest::pushPointer(queue, type, p.x, p.y, button, time);
    }
    // One frame; a left or right click is pressed and released within it, a double-click adds a
    // second press soon after.
    void selFrame(const SelStep& step) {
        const Point p = selPoint(step.at);
        // Each frame is 400 later than the one before. In the first frame, for example, the move
        // is at 1400, the press at 1401, the release at 1402, and a double-click's second press at
        // 1440.
        clock_ += 400;
        push(plat::EventType::MouseMove, p, plat::MouseButton::Left, clock_);
        // The right button is used only for Right; None and Double use the left button, and the
        // move always carries the button chosen here.
        const plat::MouseButton b =
            step.button == SelButton::Right ? plat::MouseButton::Right : plat::MouseButton::Left;
        if (step.button != SelButton::None) {
            push(plat::EventType::MouseDown, p, b, clock_ + 1);
            push(plat::EventType::MouseUp, p, b, clock_ + 2);
        }
        if (step.button == SelButton::Double)
            push(plat::EventType::MouseDown, p, b, clock_ + 40);
        mouse->poll();
        player.act();
        // The second release of a double-click is pushed and polled after act, so the mouse takes
        // it in but the player does not act on it in this frame.
        if (step.button == SelButton::Double) {
            push(plat::EventType::MouseUp, p, b, clock_ + 60);
            mouse->poll();
        }
    }
    // "s1:5 s2:5": the shown rings in name order with their kinds.
    std::string selRings() {
        // The fixed order s1, s2, s3 keeps the string stable, whatever order the marks were shown
        // in.
        std::string out;
        for (const char* name : {"s1", "s2", "s3"})
            if (spot(name).mark.isShown())
                out += (out.empty() ? "" : " ") + std::string(name) + ":" +
                       std::to_string(spot(name).mark.kind());
        return out;
    }
    // Returns the spot whose label the player highlights, "?" for any other non-null label, and ""
    // when nothing is highlighted.
    std::string highlighted() {
        for (const char* name : {"s1", "s2", "s3"})
            if (player.highlightedLabel == &spot(name).label)
                return name;
        return player.highlightedLabel ? "?" : "";
    }
    std::string queuedTags() const {
        std::string out;
        for (const DialogEntry& d : dialogWnd.queue)
            out += (out.empty() ? "" : " ") + (d.tag.empty() ? std::string("-") : d.tag);
        return out;
    }
    // Lists the target stage of each darkening FadeSheet waiting on fadeOwner's task, in list
    // order. For example, "4" after the way back to the prologue, and "1" after an answer that
    // starts a game.
    std::string selFades() const {
        std::string out;
        for (const Actionable* actor : fadeOwner->task.pendingList())
            if (const auto* sheet = dynamic_cast<const FadeSheet*>(actor); sheet && sheet->darken)
                out += (out.empty() ? "" : " ") + std::to_string(sheet->targetStage);
        return out;
    }
    int listedOpen(const FrameWnd* w) const {
        // 1 means the window is in the player's open list exactly once.
        return static_cast<int>(std::count(player.openWindows.begin(), player.openWindows.end(), w));
    }
    // For example, a null power gives "none", a power with an empty id gives "neutral", and p_a
    // gives "p_a".
    static std::string idOf(const PowerData* power) {
        return !power ? "none" : power->id.empty() ? "neutral" : power->id;
    }

    plat::InputQueue queue;
    NewGameMouse* mouse = nullptr;
    GameTask task;
    GameWindow game;
    Player player;
    std::unique_ptr<CommandWorld> world;
    std::unique_ptr<GameManager> fadeOwner;
    SelCoverWnd cover;
    // clock_ starts at 1000 and only grows, by 400 for each selFrame and for the drag test's
    // frames.
    uint32_t clock_ = 1000;

  private:
    bool wasFixed_ = false;
};

// player.mapX and mapY are set directly, so spotUnderPointer is tested without any mouse input.
TEST_F(PlayerSelectionTest, TheSpotUnderThePointerIsTheSpriteOrItsPlate) {
    const struct {
        const char* name;
        Point at;
        const char* spot;
    } cases[] = {
        {"a spot's centre", {200, 350}, "s1"},
        {"a spot's top-left pixel", {184, 334}, "s1"},
        {"just right of the spot, above its plate", {216, 334}, ""},
        {"another spot", {400, 350}, "s2"},
        {"empty map", {600, 100}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.mapX = c.at.x;
        player.mapY = c.at.y;
        const Spot* found = player.spotUnderPointer();
        EXPECT_EQ(found ? found->name : std::string(), c.spot);
    }
    // The plate hangs below the spot, outside the sprite.
    const Point plate = selPoint(SelAt::S1Plate);
    // The plate point is at or below the sprite's bottom, so the next hit comes from the plate and
    // not from the sprite.
    ASSERT_GE(plate.y, spot("s1").bottom);
    player.mapX = plate.x;
    player.mapY = plate.y;
    EXPECT_EQ(player.spotUnderPointer(), &spot("s1"));
    // A hidden spot is off the grid.
    spot("s2").removeFromMap();
    player.mapX = 400;
    player.mapY = 350;
    EXPECT_EQ(player.spotUnderPointer(), nullptr);
}

// findSpotInRect is called on the game model directly, with rects around s1, whose sprite spans x
// 184 to 215.
TEST_F(PlayerSelectionTest, FindSpotInRectVisitsRowsTopDownAndKeepsToItsCells) {
    GameModel& grid = *game.model();
    const struct {
        const char* name;
        Rect rect;
        const char* spot;
    } cases[] = {
        {"both spots overlapped: the upper row first", {150, 300, 450, 400}, "s1"},
        {"touching the right edge only is no overlap", {216, 340, 230, 341}, ""},
        {"one pixel inside", {215, 340, 230, 341}, "s1"},
        {"a rectangle over the plane's corner finds nothing and ends",
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Spot* found = findSpotInRect(grid, c.rect);
        EXPECT_EQ(found ? found->name : std::string(), c.spot);
    }
}

// Each case runs prepare, plays its frames through selFrame, checks the map and windows, then puts
// the selection map back for the next case.
TEST_F(PlayerSelectionTest, SelectionInputFrameByFrame) {
    struct SelCase {
        const char* name;
        std::function<void(PlayerSelectionTest&)> prepare;
        std::vector<SelStep> steps;
        const char* highlighted;
        const char* rings;
        const char* powerWindow; // the power shown in the power window
        const char* personList;  // the power whose persons are listed
        const char* queued;
        const char* fades;
        bool listOpen;
        // guide is whether the help window is open afterwards; it is false only where an event is
        // running.
        bool guide = true;
    };
    const std::vector<SelCase> cases = {
        {"hovering a power's spot highlights it and rings the power's spots",
         nullptr,
         {{SelAt::S1}},
         "s1",
         "s1:6 s2:6",
         "none",
         "none",
         "",
         "",
         {}},
        {"its plate counts as the spot",
         nullptr,
         {{SelAt::S1Plate}},
         "s1",
         "s1:6 s2:6",
         "none",
         "none",
         "",
         "",
         {}},
        {"a neutral spot highlights nothing",
         nullptr,
         {{SelAt::S1}, {SelAt::S3}},
         "",
         "",
         "none",
         "none",
         "",
         "",
         {}},
        {"over a window that lets the hover through the spot is not highlighted",
         [](PlayerSelectionTest& t) { t.player.addOpenWindow(&t.cover); },
         {{SelAt::S1}},
         "",
         "",
         "none",
         "none",
         "",
         "",
         {}},
        {"a click on a power's spot opens its window and its persons, closing the powers list",
         [](PlayerSelectionTest&) { powersInfoWnd.open(); },
         {{SelAt::S1, SelButton::Left}},
         "s1",
         "s1:6 s2:6",
         "p_a",
         "p_a",
         "",
         "",
         false},
        {"a click off the spots lists the roamers with the powers list",
         nullptr,
         {{SelAt::S1}, {SelAt::Off, SelButton::Left}},
         "",
         "",
         "none",
         "neutral",
         "",
         "",
         true},
        {"a double-click off the spots asks for the spectator mode and closes the lists",
         nullptr,
         {{SelAt::Off, SelButton::Left}, {SelAt::Off, SelButton::Double}},
         "",
         "",
         "none",
         "neutral",
         "nopower",
         "",
         false},
        {"with enable_select off it only closes the lists",
         [](PlayerSelectionTest& t) {
             // The file name and path are both "sel.dat". The parsed text adds scenario second
             // with enable_select off, and the next line makes it current.
             const ScriptFile file{"sel.dat", "sel.dat"};
             t.data().scripts.parser().parseScriptText("scenario second {\n enable_select = off\n}\n", file);
             t.data().scenarioName = "second";
         },
         {{SelAt::Off, SelButton::Left}, {SelAt::Off, SelButton::Double}},
         "",
         "",
         "none",
         "neutral",
         "",
         "",
         false},
        {"a right click goes back to the prologue",
         nullptr,
         {{SelAt::S1, SelButton::Right}},
         "",
         "",
         "none",
         "none",
         "",
         "4",
         {}},
        {"nothing while an event runs",
         [](PlayerSelectionTest& t) { t.event().pushFrame(ScriptElements{}, 5, 0); },
         {{SelAt::S1, SelButton::Left}, {SelAt::Off, SelButton::Right}},
         "",
         "",
         "none",
         "none",
         "",
         "",
         {},
         false},
    };
    // The cases share one fixture and the global windows, so every piece of state a case can
    // change is undone after its checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare(*this);
        for (const SelStep& s : c.steps)
            selFrame(s);
        EXPECT_EQ(highlighted(), c.highlighted);
        EXPECT_EQ(selRings(), c.rings);
        EXPECT_EQ(idOf(powerSelectWnd.power), c.powerWindow);
        EXPECT_EQ(idOf(personSelectWnd.listedPower), c.personList);
        EXPECT_EQ(queuedTags(), c.queued);
        EXPECT_EQ(selFades(), c.fades);
        EXPECT_EQ(powersInfoWnd.isOpen(true), c.listOpen);
        EXPECT_EQ(helpWnd.isOpen(false), c.guide);
        // Back to a neutral selection map.
        player.removeOpenWindow(&cover);
        helpWnd.close(false);
        event().scriptFrames.clear();
        data().scenarioName = "first";
        player.pointerOverWindow = false;
        player.clearSelection();
        event().hideSpotMarks();
        player.hoverPointX = player.hoverPointY = kNoneValue;
        powerSelectWnd.close(false);
        personSelectWnd.close(false);
        powerSelectWnd.power = nullptr;
        personSelectWnd.listedPower = nullptr;
        dialogWnd.queue.clear();
        dialogWnd.close(false);
        task.resetForStage();
        fadeOwner->task.deleteActors();
        worldWindowCloseLog.clear();
        powersInfoWnd.close(false);
        // The mouse is reset last so that no button or click state carries over into the next
        // case.
        mouse->reset();
    }
}

// The data's game mode of 2 is expected to appear as "Hard", and the scenario name comes from the
// scenario's name field. One double-click frame off the spots is enough to queue the question.
TEST_F(PlayerSelectionTest, TheSpectatorQuestionNamesModeAndScenario) {
    data().gameMode = 2;
    selFrame({SelAt::Off, SelButton::Double});
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().text,
              "ゲームモード：  Hard\nシナリオ：  北の国\n観戦モード\n\nこれでよろしいですか？");
    EXPECT_EQ(dialogWnd.queue.front().sound, "decide11");
}

TEST_F(PlayerSelectionTest, HoveringAgainShowsTheSummaryOnlyForAnotherSpot) {
    selFrame({SelAt::S1});
    // The hover point is the top-left of the hovered spot, not the pointer position.
    EXPECT_EQ(player.hoverPointX, spot("s1").left);
    EXPECT_EQ(player.hoverPointY, spot("s1").top);
    selFrame({SelAt::S2});
    EXPECT_EQ(highlighted(), "s2");
    EXPECT_EQ(player.hoverPointX, spot("s2").left);
    // Off the spots the guide comes back and the point is forgotten.
    selFrame({SelAt::Off});
    EXPECT_EQ(player.hoverPointX, kNoneValue);
    EXPECT_EQ(highlighted(), "");
    EXPECT_TRUE(helpWnd.isOpen(false));
}

// The view bounds are enlarged to 4000 by 4000 so that the view can move. Shift is held while the
// right button is pressed at x 500.
TEST_F(PlayerSelectionTest, AMapDragMovesTheViewAndLeavesTheEdgeQuiet) {
    event().viewBounds = Rect{0, 0, 4000, 4000};
    const int32_t left = game.rect().left;
    plat::Event key;
    key.type = plat::EventType::KeyDown;
    key.keyCode = 0x2A; // left Shift
    queue.push(key);
    clock_ += 400;
    push(plat::EventType::MouseMove, Point{500, 300}, plat::MouseButton::Right, clock_);
    push(plat::EventType::MouseDown, Point{500, 300}, plat::MouseButton::Right, clock_ + 1);
    mouse->poll();
    player.act();
    EXPECT_EQ(game.rect().left, left);
    // Dragged onto the left edge: the drag alone moves the view.
    push(plat::EventType::MouseMove, Point{1, 300}, plat::MouseButton::Right, clock_ + 40);
    mouse->poll();
    player.act();
    // Dragging from x 500 to x 1 moves the view's left by 500 - 1 = 499.
    EXPECT_EQ(game.rect().left, left + 499);
    // Shift and the right button together are no way back to the prologue.
    EXPECT_EQ(selFades(), "");
    push(plat::EventType::MouseUp, Point{1, 300}, plat::MouseButton::Right, clock_ + 80);
    mouse->poll();
    player.act();
    // After the release grabX is kNoneValue, and the view has not scrolled at the edge even though
    // the pointer is still at x 1.
    EXPECT_EQ(player.grabX, kNoneValue);
    EXPECT_EQ(game.rect().left, left + 499);
    // Once the pointer has left the edge, the edge scrolls again.
    selFrame({SelAt::Off});
    push(plat::EventType::MouseMove, Point{1, 300}, plat::MouseButton::Left, clock_ + 400);
    mouse->poll();
    player.act();
    EXPECT_LT(game.rect().left, left + 499);
}

TEST_F(PlayerSelectionTest, TheStageStartGivesTheGuideAFreshHelpWindow) {
    // Left open by the title's hint, the help window would count as open off the screen.
    helpWnd.showText("辺境の争い");
    // The help window is detached and marked opened by hand, as if the title's hint had left it
    // open.
    helpWnd.attach(nullptr, nullptr);
    helpWnd.opened = true;
    player.clearUnits();
    // clearUnits binds the help window to this game again but does not count it as open. The next
    // frame opens it and adds it to the open list once.
    EXPECT_EQ(helpWnd.gameWindow, &game);
    EXPECT_FALSE(helpWnd.isOpen(false));
    selFrame({SelAt::Off});
    EXPECT_TRUE(helpWnd.isOpen(false));
    EXPECT_EQ(listedOpen(&helpWnd), 1);
}

struct SelAnswerCase {
    const char* name;
    const char* tag;
    int32_t answer;
    const char* power;  // the played power after the answer
    const char* person; // the played person
    const char* fades;
};

// Each case restarts the scenario, creates the roamer and m_a, sets the chosen power and person,
// and sets the dialog's tag and answer. One act then handles the answer and clears the tag.
TEST_F(PlayerSelectionTest, TheAnswersStartTheChosenGame) {
    const std::vector<SelAnswerCase> cases = {
        {"a power: its master is played", "power_select", 1, "p_a", "m_a", "1"},
        {"a roaming person alone", "person_select", 1, "none", "roamer", "1"},
        {"neither: the spectator", "nopower", 1, "none", "none", "1"},
        {"no to a power changes nothing", "power_select", 2, "none", "hero", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data().startScenario("first");
        gdtest::buildRecords(data(), {"s1", "s2", "s3"}, {"p_a"});
        UnitData* roamer = data().createPerson("roamer", false, false);
        ASSERT_NE(roamer, nullptr);
        data().createPerson("m_a", false, false);
        ASSERT_NE(data().playerPerson, nullptr); // the scenario's initial hero
        powerSelectWnd.power = data().findPower("p_a");
        personSelectWnd.chosen = roamer;
        dialogWnd.currentTag = c.tag;
        dialogWnd.answer = c.answer;
        fadeOwner->task.deleteActors();
        player.act();
        EXPECT_TRUE(dialogWnd.currentTag.empty());
        EXPECT_EQ(selFades(), c.fades);
        // Answer 2 queues no fade. The played power and person are not checked for it; its "none"
        // and "hero" values go unused.
        if (c.answer != 1)
            continue;
        EXPECT_EQ(idOf(data().playerPower), c.power);
        EXPECT_EQ(data().playerPerson ? data().playerPerson->id : std::string("none"), c.person);
        // The hero that the scenario start marked is not played beside the choice.
        int played = 0;
        // isPlayerPerson is counted over every person, and must be 1 when a person is played and 0
        // for the spectator.
        for (const auto& [id, p] : data().persons)
            played += p->isPlayerPerson;
        EXPECT_EQ(played, data().playerPerson ? 1 : 0);
        // Only the played power may be player-controlled. With no played power, every power must
        // be uncontrolled.
        for (const auto& [id, p] : data().powers)
            EXPECT_EQ(p->playerControlled, p.get() == data().playerPower) << id;
    }
}

} // namespace
