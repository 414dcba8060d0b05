// The player's battle input on a hand-built field: presses and rectangles that select, the click
// that sets a shot target, the double-click's unit rectangle, both buttons, the heading arrow and
// its order, the zoom keys, the automatic key, the paused pointer and the speech boards it holds.
#include "battle/BattleHarness.h"
#include "battle/BattleOrders.h"
#include "battle/BattleStatusWnd.h"
#include "battle/GrassMap.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/PauseWnd.h"
#include "battle/StaticUnit.h"
#include "battle/TimeWnd.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/SharedFonts.h"
#include "flow/ChoiceWnd.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PictureWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "platform/InputQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kInputLeftKey = 0x1D; // Ctrl
// The Shift key code, used by the first test's Shift case to add a unit to the selection.
constexpr int32_t kInputShiftKey = 0x2A;

// Field-by-field equality of two points, used to compare shot points and pending orders with
// Unit::kNonePoint or with a map point.
bool inputSamePoint(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

// Fixture: a window whose model, view and mouse are built here, the mouse reading the test's own
// input queue, a 1280 x 1280 stage attached to the model, and a player on side 0 and a foe on side
// 1; tests place units with unitAt or troopAt and drive the input with frame.
class BattleInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // windowActive is a global: its value is saved here and restored last in TearDown.
        wasActive_ = windowActive;
        windowActive = true;
        auto input = std::make_unique<NewGameMouse>(screenWidth, screenHeight, &queue);
        // The raw pointer is taken before the unique_ptr moves into the window, which then holds
        // the mouse.
        mouse = input.get();
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight), std::move(input));
        window.resetForStage(0);
        // The model the window holds is the NewGameModel handed to setUp above, so this downcast
        // matches it.
        index = static_cast<NewGameModel*>(window.model());
        stage.reset(1280, 1280);
        // The model and stage are linked both ways: the stage to the model here and the model to
        // the stage on the next line.
        index->attachStage(false, &stage);
        stage.setModel(index);
        // Game mode 2 with inBattle set is the state every battle test runs in; the world-map test
        // switches to mode 1 and restores these two values at its end.
        event.gameMode = 2;
        event.inBattle = true;
        player.gameWindow = &window;
        player.mouse = mouse;
        player.gameEvent = &event;
        player.fieldStage = &stage;
        player.dragRect.owner = &window;
        player.routeArrow.owner = &window;
        // The shot-target flag is placed at the origin with its fixed size; the tests read only
        // its shown state and target.
        player.lockOnFlag.place(&window, 0, 0, ShotTargetFlag::kSize, ShotTargetFlag::kSize);
        // The player takes side 0 with the fixture's power; the foe takes side 1 with no power and
        // the player as its third argument.
        player.setSide(&power, 0, nullptr);
        foe.setSide(nullptr, 1, &player);
        foe.fieldStage = &stage;
    }
    void TearDown() override {
        // The field is cleared before the overlays are hidden and the selections emptied, and
        // windowActive is restored last.
        clearInputField();
        player.dragRect.hide();
        player.routeArrow.hide();
        player.unitSelectionTroop.members.clear();
        player.troopSelection.clear();
        // The status window is a global that several tests open, so it is closed here for the next
        // test.
        battleStatusWnd.close(false);
        windowActive = wasActive_;
    }

    // A unit of the owner standing with its 20 x 20 rectangle centred on (x, y), in the troop.
    Unit* unitAt(Person& owner, Troop* troop, int32_t x, int32_t y, bool frontLine = true) {
        auto* u = new Unit;
        u->stage = &stage;
        u->side = &owner;
        // records_ is a deque, so emplace_back leaves the references held by earlier units' record
        // pointers valid.
        UnitData& record = records_.emplace_back();
        record.frontLine = frontLine;
        // As every scenario person: the status window reads the record's pictures through it.
        record.gameData = &recordsData_;
        u->record = &record;
        u->hp = u->maxHp = 10;
        // Only a unit of the fixture player is marked player-controlled.
        u->playerControlled = &owner == &player ? 1 : 0;
        // For unitAt(player, t, 200, 200) the rectangle is 190..210 by 190..210, and the foot is
        // at (200, 210), on the bottom edge.
        u->left = x - 10;
        u->right = x + 10;
        u->top = y - 10;
        u->bottom = y + 10;
        u->footX = x;
        u->footY = y + 10;
        owner.units.push_back(u);
        // The unit is entered in the model's index at its centre, which is where the input's map
        // lookups find it.
        index->insertAt(x, y, u);
        // With a null troop the unit stands alone; it is still in the owner's units and in the
        // index.
        if (troop)
            troop->addUnit(u);
        return u;
    }
    // Every unit and troop of the player off the field and deleted, the selection emptied.
    void clearInputField() {
        // The selections are emptied before the units are released, so neither keeps a pointer to
        // a unit about to be freed.
        player.troopSelection.clear();
        player.unitSelectionTroop.members.clear();
        player.lockOnFlag.hide();
        // Each player unit leaves the index before releaseUnits, so the index holds none of them
        // afterwards.
        for (Unit* u : player.units)
            index->removeUnit(u);
        player.releaseUnits();
    }
    // A troop of n members in a row 30 px apart from (x, y).
    Troop* troopAt(Person& owner, int32_t x, int32_t y, int32_t n = 2, bool frontLine = true) {
        // With n = 0 the troop stays empty; the speech-board test fills such a troop with one
        // unitAt call. For troopAt(player, 100, 100) the members stand at (100, 100) and (130,
        // 100), their rectangles spanning x 90..140.
        auto* t = new Troop(nullptr, &owner);
        for (int32_t k = 0; k < n; ++k)
            unitAt(owner, t, x + 30 * k, y, frontLine);
        return t;
    }

    // The time stamp matters to the double-click tests: a second press 40 ms after a release, or
    // 10 ms after it in the same frame, makes a double click.
    static plat::Event button(plat::MouseButton which, bool down, uint32_t ms) {
        plat::Event e;
        e.type = down ? plat::EventType::MouseDown : plat::EventType::MouseUp;
        e.button = which;
        e.timeMs = ms;
        return e;
    }
    static plat::Event key(int32_t code, bool down) {
        plat::Event e;
        e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
        e.keyCode = code;
        return e;
    }
    // Positive notches turn the wheel forward, as the zoom test's cases use them.
    static plat::Event wheelTurn(int32_t notches) {
        plat::Event e;
        e.type = plat::EventType::Wheel;
        e.wheel = notches;
        return e;
    }
    // One frame of the battle input with the pointer on the map point, the screen pointer in the
    // middle so that no edge scrolls.
    void frame(int32_t x, int32_t y, const std::vector<plat::Event>& events = {}) {
        for (const plat::Event& e : events)
            queue.push(e);
        mouse->poll();
        player.mapX = x;
        player.mapY = y;
        player.screenX = screenWidth / 2;
        player.screenY = screenHeight / 2;
        player.wheelDelta = mouse->takeWheel();
        player.pauseRequested = false;
        player.handleBattleInput();
    }
    // A left press at one point, dragged to another and released there.
    void leftDrag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t ms = 1000) {
        frame(x0, y0, {button(plat::MouseButton::Left, true, ms)});
        frame(x1, y1);
        frame(x1, y1, {button(plat::MouseButton::Left, false, ms + 80)});
    }
    std::vector<Unit*> pickedUnits() const { return player.unitSelectionTroop.members; }
    // The troop selection is copied in its own iteration order; the tests compare it with vectors
    // in that order.
    std::vector<Troop*> pickedTroops() const {
        return std::vector<Troop*>(player.troopSelection.begin(), player.troopSelection.end());
    }

    GameTask task;
    GameWindow window;
    NewGameStage stage;
    NewGameModel* index = nullptr;
    plat::InputQueue queue;
    NewGameMouse* mouse = nullptr;
    GameEvent event;
    PowerData power;
    Player player;
    Enemy foe{Person::kMainComputerKind};

  private:
    // recordsData_ is shared by every record that unitAt makes; records_ keeps the records
    // themselves for the fixture's lifetime.
    GameData recordsData_;
    std::deque<UnitData> records_;
    bool wasActive_ = false;
};

// Each case starts from a fresh field with the troop selected: a plain press on member a at (200,
// 200) must select a alone, then a press on b at (230, 200) either replaces a or, with the
// modifier held, adds b after it.
TEST_F(BattleInputTest, ALeftPressOnAnOwnUnitSelectsItAloneOrAddsItWithCtrlOrShift) {
    const struct {
        const char* name;
        int32_t modifier; // 0: none
        bool keepsFirst;
    } cases[] = {
        {"alone", 0, false}, {"Ctrl adds", kInputLeftKey, true}, {"Shift adds", kInputShiftKey, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearInputField();
        Troop* troop = troopAt(player, 200, 200);
        Unit* a = troop->members[0];
        Unit* b = troop->members[1];
        // The troop is selected on an emptied selection so that the first press has a troop
        // selection to replace.
        player.troopSelection.clear();
        player.selectTroop(troop);
        frame(200, 200, {button(plat::MouseButton::Left, true, 1000)});
        frame(200, 200, {button(plat::MouseButton::Left, false, 1020)});
        ASSERT_EQ(pickedUnits(), std::vector<Unit*>{a});
        // The press selects single units in place of troops and starts no rectangle.
        EXPECT_TRUE(player.troopSelection.empty());
        EXPECT_EQ(player.dragAnchorX, kNoneValue);
        EXPECT_FALSE(player.dragRect.shown);
        std::vector<plat::Event> press;
        if (c.modifier)
            press.push_back(key(c.modifier, true));
        press.push_back(button(plat::MouseButton::Left, true, 2000));
        frame(230, 200, press);
        // In the alone case the release still carries a Ctrl key-up, so every case sends the same
        // pair of release events.
        frame(230, 200,
              {button(plat::MouseButton::Left, false, 2020), key(c.modifier ? c.modifier : 0x1D, false)});
        EXPECT_EQ(pickedUnits(), c.keepsFirst ? (std::vector<Unit*>{a, b}) : std::vector<Unit*>{b});
    }
}

// The drag starts at (70, 95), left of the picked troop, whose first member's rectangle begins at
// x 90. A 7 x 7 drag stays a click, while 8 px in either direction makes a rectangle; the 300 x
// 200 drag spans x 70..370 and y 95..295 and covers both members of the picked troop but not the
// troop at (600, 600).
TEST_F(BattleInputTest, ADragOfEightPixelsSelectsWhileASmallerOneSetsTheShotTarget) {
    const struct {
        const char* name;
        int32_t dx, dy;
        bool selects;
    } cases[] = {
        {"7 x 7 is a click", 7, 7, false},
        {"8 wide selects", 8, 0, true},
        {"8 high selects", 0, -8, true},
        {"a long drag selects", 300, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearInputField();
        Troop* picked = troopAt(player, 100, 100);
        Troop* other = troopAt(player, 600, 600);
        player.troopSelection.clear();
        // The other troop is selected so that a click has a selection to give the shot target to.
        player.selectTroop(other);
        // The drag starts beside the troop, so it does not press on a unit.
        leftDrag(70, 95, 70 + c.dx, 95 + c.dy);
        EXPECT_FALSE(player.dragRect.shown);
        EXPECT_EQ(player.dragAnchorX, kNoneValue);
        if (c.selects) {
            // Only the long drag reaches the troop; a thin one selects what it touches: nothing.
            const bool reaches = c.dx >= 30;
            // A rectangle replaces the selection even when it covers nothing: the other troop is
            // no longer selected afterwards.
            EXPECT_EQ(pickedTroops(), reaches ? std::vector<Troop*>{picked} : std::vector<Troop*>{});
            EXPECT_FALSE(player.lockOnFlag.shown());
            EXPECT_TRUE(inputSamePoint(other->members[0]->shotPoint, Unit::kNonePoint));
        } else {
            EXPECT_EQ(pickedTroops(), std::vector<Troop*>{other});
            // For the 7 x 7 click the flag's target is x 77, and each member of the selected troop
            // gets (77, 102) as its shot point.
            EXPECT_TRUE(player.lockOnFlag.shown());
            EXPECT_EQ(player.lockOnFlag.targetX, 70 + c.dx);
            for (const Unit* u : other->members)
                EXPECT_TRUE(inputSamePoint(u->shotPoint, Point{70 + c.dx, 95 + c.dy}));
            // Only the selected troop takes the target; the troop near the click keeps no shot
            // point.
            EXPECT_TRUE(inputSamePoint(picked->members[0]->shotPoint, Unit::kNonePoint));
        }
        player.lockOnFlag.hide();
    }
}

// The rectangle 50..500 by 50..150 covers all four troops, yet only the first is taken: not the
// map-placed one, not the foe's, and not the one whose only member is escaping.
TEST_F(BattleInputTest, ARectangleSelectsOnlyTroopsTheSideCommandsAndNotMapPlacedOnes) {
    Troop* ours = troopAt(player, 100, 100);
    Troop* placed = troopAt(player, 200, 100);
    placed->mapPlaced = 1;
    Troop* theirs = troopAt(foe, 300, 100);
    Troop* fleeing = troopAt(player, 400, 100, 1);
    fleeing->members[0]->escaping = 1;
    leftDrag(50, 50, 500, 150);
    EXPECT_EQ(pickedTroops(), std::vector<Troop*>{ours});
    (void)theirs;
}

TEST_F(BattleInputTest, AtAScreenEdgeTheRectangleFollowsTheScrollAndEndsWithTheRelease) {
    // Wide view bounds leave the view room to scroll right from the edge.
    event.viewBounds = Rect{-4000, -4000, 4000, 4000};
    Troop* troop = troopAt(player, 300, 100);
    frame(100, 100, {button(plat::MouseButton::Left, true, 1000)});
    ASSERT_EQ(player.dragAnchorX, 100);
    // The window rectangle's left edge before the scroll, compared after the edge frame.
    const int32_t left = window.rect().left;
    // The pointer on the right edge: the view scrolls and the rectangle takes the new map point.
    auto edgeFrame = [&](int32_t x, const std::vector<plat::Event>& events) {
        for (const plat::Event& e : events)
            queue.push(e);
        mouse->poll();
        player.mapX = x;
        player.mapY = 120;
        player.screenX = screenWidth - 1;
        player.screenY = screenHeight / 2;
        player.handleBattleInput();
    };
    edgeFrame(340, {});
    EXPECT_GT(window.rect().left, left);
    EXPECT_TRUE(player.dragRect.shown);
    // The second corner follows the new map point while the first stays at the press's anchor.
    EXPECT_EQ(player.dragRect.secondX, 340);
    EXPECT_EQ(player.dragRect.firstX, 100);
    // The release at 360 ends the rectangle 100..360 by 100..120, which covers both members of the
    // troop (290..340).
    edgeFrame(360, {button(plat::MouseButton::Left, false, 1100)});
    EXPECT_FALSE(player.dragRect.shown);
    EXPECT_EQ(player.dragAnchorX, kNoneValue);
    EXPECT_EQ(pickedTroops(), std::vector<Troop*>{troop});
}

// The first click's press and release fall in one frame, an empty frame follows, and the second
// press comes at 1050 ms. The green rectangle then runs from (60, 60) to (145, 120): the members'
// left edges are 90, 120 and 150, so the third, starting at 150, is left out.
TEST_F(BattleInputTest, ADoubleClickMakesTheNextRectangleGreenAndSelectUnits) {
    Troop* troop = troopAt(player, 100, 100, 3);
    Troop* far = troopAt(player, 600, 600);
    player.selectTroop(far);
    // The first click of the pair lands beside the units; the second press comes 40 ms after its
    // release and is dragged over two of the three members.
    frame(60, 60,
          {button(plat::MouseButton::Left, true, 1000), button(plat::MouseButton::Left, false, 1010)});
    // An empty frame between the clicks, so the double click spans separate frames.
    frame(60, 60);
    frame(60, 60, {button(plat::MouseButton::Left, true, 1050)});
    EXPECT_TRUE(player.unitRectMode);
    EXPECT_TRUE(player.dragRect.green);
    frame(145, 120);
    EXPECT_TRUE(player.dragRect.shown);
    frame(145, 120, {button(plat::MouseButton::Left, false, 1100)});
    EXPECT_EQ(pickedUnits(), (std::vector<Unit*>{troop->members[0], troop->members[1]}));
    // A unit rectangle empties the troop selection, which held the far troop.
    EXPECT_TRUE(player.troopSelection.empty());
    EXPECT_FALSE(player.unitRectMode);
    // The next rectangle selects troops again.
    leftDrag(500, 500, 700, 700);
    EXPECT_EQ(pickedTroops(), std::vector<Troop*>{far});
    EXPECT_TRUE(pickedUnits().empty());
}

// Each case first sets a target with a single click far from the units, then sends a second click
// pair in one frame, with 10 ms between the release and the next press, which must clear the
// target without leaving a green rectangle.
TEST_F(BattleInputTest, ADoubleClickAloneCancelsEveryShotTarget) {
    for (const bool units : {false, true}) {
        SCOPED_TRACE(units ? "unit selection" : "troop selection");
        clearInputField();
        Troop* troop = troopAt(player, 100, 100);
        if (units)
            player.addUnitToSelection(troop->members[0]);
        else
            player.selectTroop(troop);
        // A click away from the units sets the target.
        frame(700, 700,
              {button(plat::MouseButton::Left, true, 1000), button(plat::MouseButton::Left, false, 1010)});
        frame(700, 700);
        // ASSERT, because the rest of the case checks that this target is cleared.
        ASSERT_TRUE(inputSamePoint(troop->members[0]->shotPoint, Point{700, 700}));
        ASSERT_TRUE(player.lockOnFlag.shown());
        frame(700, 700,
              {button(plat::MouseButton::Left, true, 2000), button(plat::MouseButton::Left, false, 2010),
               button(plat::MouseButton::Left, true, 2020), button(plat::MouseButton::Left, false, 2030)});
        frame(700, 700);
        EXPECT_TRUE(inputSamePoint(troop->members[0]->shotPoint, Unit::kNonePoint));
        EXPECT_FALSE(player.lockOnFlag.shown());
        EXPECT_FALSE(player.unitRectMode);
        EXPECT_FALSE(player.dragRect.shown);
    }
}

// Both buttons go down in the same frame with the same time stamp; the rear troop is made with
// frontLine false.
TEST_F(BattleInputTest, BothButtonsSelectEveryTroopFrontAndRear) {
    Troop* front = troopAt(player, 100, 100, 2, true);
    Troop* rear = troopAt(player, 100, 300, 2, false);
    frame(700, 700,
          {button(plat::MouseButton::Left, true, 1000), button(plat::MouseButton::Right, true, 1000)});
    std::vector<Troop*> got = pickedTroops();
    // The expected order is the order in which the troops were made.
    EXPECT_EQ(got, (std::vector<Troop*>{front, rear}));
    EXPECT_FALSE(player.dragRect.shown);
    EXPECT_FALSE(player.headingDrag);
}

// The right press at (400, 100) starts the arrow at the press point and the next frame moves its
// end to (400, 300); the release then orders the selection, by a pending order point or by a
// route, as the check on the moved member accepts either.
TEST_F(BattleInputTest, ARightDragStretchesTheArrowAndItsReleaseOrdersTheSelection) {
    for (const bool units : {false, true}) {
        SCOPED_TRACE(units ? "units" : "troop");
        clearInputField();
        Troop* troop = troopAt(player, 100, 100);
        if (units)
            player.addUnitToSelection(troop->members[0]);
        else
            player.selectTroop(troop);
        frame(400, 100, {button(plat::MouseButton::Right, true, 1000)});
        EXPECT_TRUE(player.headingDrag);
        ASSERT_TRUE(player.routeArrow.shown);
        EXPECT_EQ(player.routeArrow.startX, 400);
        frame(400, 300);
        EXPECT_EQ(player.routeArrow.endY, 300);
        // The arrow from (400, 100) down to (400, 300) heads down the screen.
        const double heading = player.routeArrow.heading();
        frame(400, 300, {button(plat::MouseButton::Right, false, 1100)});
        EXPECT_FALSE(player.headingDrag);
        EXPECT_FALSE(player.routeArrow.shown);
        const Unit* moved = troop->members[0];
        EXPECT_TRUE(!inputSamePoint(moved->pendingOrder, Unit::kNonePoint) || !moved->route.empty())
            << "the selection was given no order";
        if (units) {
            // For a unit selection, the selection's troop takes the arrow's heading.
            EXPECT_DOUBLE_EQ(player.unitSelectionTroop.heading, heading);
        }
    }
}

// With nothing selected the right press starts no arrow, and the mouse reports the right button as
// not down even before its release event arrives.
TEST_F(BattleInputTest, ARightDragWithNothingSelectedLeavesNoArrow) {
    troopAt(player, 100, 100);
    frame(400, 100, {button(plat::MouseButton::Right, true, 1000)});
    frame(400, 300);
    EXPECT_FALSE(player.headingDrag);
    EXPECT_FALSE(player.routeArrow.shown);
    EXPECT_FALSE(mouse->isRightDown());
    frame(400, 300, {button(plat::MouseButton::Right, false, 1100)});
    EXPECT_FALSE(player.routeArrow.shown);
}

// The zoom target takes the values 0, 50 and 100: a backward notch or Down adds 50, a forward
// notch or Up takes 50 off, the ends hold, and Up from 80 lands on 0 rather than 30.
TEST_F(BattleInputTest, TheWheelAndTheArrowKeysMoveTheZoomTargetInStepsOfFifty) {
    constexpr int32_t kUp = 0xC8, kDown = 0xD0;
    const struct {
        const char* name;
        int32_t from;
        int32_t notches; // forward is positive
        int32_t key;
        int32_t to;
    } cases[] = {
        {"backward from 0", 0, -1, 0, 50},    {"forward from 50", 50, 1, 0, 0},
        {"backward at 100", 100, -1, 0, 100}, {"forward from 100", 100, 1, 0, 50},
        {"Up from 50", 50, 0, kUp, 0},        {"Down from 50", 50, 0, kDown, 100},
        {"Down from 0", 0, 0, kDown, 50},     {"Up from 80 snaps to 0", 80, 0, kUp, 0},
    };
    // The field is not cleared between cases; only zoomTarget is set and read.
    troopAt(player, 100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.zoomTarget = c.from;
        std::vector<plat::Event> events;
        if (c.notches)
            events.push_back(wheelTurn(c.notches));
        if (c.key) {
            events.push_back(key(c.key, true));
            events.push_back(key(c.key, false));
        }
        // The key's press and release are sent in the same frame.
        frame(700, 700, events);
        EXPECT_EQ(player.zoomTarget, c.to);
    }
}

// Each case rebuilds the side with or without a power. With a power, key 0x2D sets the living
// members' orderMode to 2 and empties their routes; without a power nothing changes. The dead
// member is untouched in both cases.
TEST_F(BattleInputTest, XMakesEveryLivingUnitOfTheSideAutomatic) {
    for (const bool withPower : {true, false}) {
        SCOPED_TRACE(withPower ? "with a power" : "without");
        clearInputField();
        player.setSide(withPower ? &power : nullptr, 0, nullptr);
        Troop* troop = troopAt(player, 100, 100, 3);
        Unit* dead = troop->members[2];
        dead->dead = 1;
        // Every member gets a route, so that emptying it shows.
        for (Unit* u : troop->members)
            u->route = {Point{500, 500}};
        frame(700, 700, {key(0x2D, true), key(0x2D, false)});
        for (Unit* u : {troop->members[0], troop->members[1]}) {
            EXPECT_EQ(u->orderMode, withPower ? 2 : 0);
            EXPECT_EQ(u->route.empty(), withPower);
        }
        EXPECT_EQ(dead->orderMode, 0);
        EXPECT_FALSE(dead->route.empty());
    }
}

// Each case reopens the status window and zeroes the life-bar timer so that both a close and a
// restart show. The pass is driven by hand, with pointerOverWindow set for that case.
TEST_F(BattleInputTest, WhilePausedTheUnitUnderThePointerFillsTheStatusWindowUnlessAWindowIsThere) {
    const struct {
        const char* name;
        bool paused;
        bool overWindow;
        bool onUnit;
        bool statusOpen;
    } cases[] = {
        {"a unit", true, false, true, true},
        {"nothing", true, false, false, false},
        {"a window over the unit", true, true, true, false},
        {"running", false, false, true, true}, // left as it was: open
    };
    Troop* troop = troopAt(player, 100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        task.setPaused(c.paused);
        battleStatusWnd.open(nullptr);
        troop->members[0]->lifeBarTimer = 0;
        player.pointerOverWindow = c.overWindow;
        mouse->poll();
        player.mapX = c.onUnit ? 100 : 700;
        player.mapY = c.onUnit ? 100 : 700;
        player.screenX = screenWidth / 2;
        player.screenY = screenHeight / 2;
        player.handleBattleInput();
        EXPECT_EQ(battleStatusWnd.isOpen(false), c.statusOpen);
        // The timer starts only while paused, with the pointer on the unit and no window over it.
        EXPECT_EQ(troop->members[0]->lifeBarTimer > 0, c.paused && c.onUnit && !c.overWindow);
    }
    task.setPaused(false);
}

// Board 3 is given its face on the left and the rectangle 100..500 by 100..180; the pointer at x
// 110 lies near its left edge and x 300 lies well inside. Only the held case changes the counter,
// from 40 to 66.
TEST_F(BattleInputTest, ThePointerOnABoardsFaceHoldsItWhenThePlayerTakesPart) {
    const struct {
        const char* name;
        bool defends;
        int32_t counter;
        int32_t x;
        int32_t expected;
    } cases[] = {
        {"grown board held", true, 40, 110, 66},
        {"still growing", true, 20, 110, 20},
        {"off the face", true, 40, 300, 40},
        {"a watched battle", false, 40, 110, 40},
    };
    // The speaker is added to an empty troop made with n = 0 and stands at (700, 700), away from
    // the board.
    Unit* speaker = unitAt(player, troopAt(player, 600, 600, 0), 700, 700);
    BattleMsgBoard& board = event.msgBoards[3];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        event.playerDefends = c.defends;
        board.unit = speaker;
        board.faceLeft = true;
        board.left = 100;
        board.top = 100;
        board.right = 500;
        board.bottom = 180;
        board.displayCounter = c.counter;
        frame(c.x, 120);
        EXPECT_EQ(board.displayCounter, c.expected);
    }
    // The board is emptied so that the following tests find no speaker and no counter.
    board.unit = nullptr;
    board.displayCounter = kNoneValue;
}

TEST_F(BattleInputTest, OnlyTheHelpWindowLetsThePausedPointerThroughToTheUnits) {
    // The shared fonts are created before the two windows are set up and are deleted at the test's
    // end.
    createSharedFonts();
    helpWnd.setup();
    helpWnd.reset(&window, &player);
    pauseWnd.setup();
    pauseWnd.reset(&window, &player);
    Troop* troop = troopAt(player, 100, 100);
    task.setPaused(true);
    const struct {
        const char* name;
        FrameWnd* window;
        bool statusOpen;
    } cases[] = {{"the help window", &helpWnd, true}, {"the pause window", &pauseWnd, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.window == &helpWnd)
            helpWnd.showText("help");
        else
            pauseWnd.show();
        battleStatusWnd.close(false);
        mouse->poll();
        // The screen pointer goes to the centre of the window in front.
        player.screenX = (c.window->rect.left + c.window->rect.right) / 2;
        player.screenY = (c.window->rect.top + c.window->rect.bottom) / 2;
        player.pointerOverWindow = false;
        // dispatchMouse decides whether the window takes the pointer: over the help window
        // pointerOverWindow stays false, over the pause window it becomes true.
        player.dispatchMouse();
        EXPECT_EQ(player.pointerOverWindow, !c.statusOpen);
        // The unit under the pointer's map point is shown unless a window other than the help
        // window lies over it.
        player.mapX = 100;
        player.mapY = 100;
        player.handleBattleInput();
        EXPECT_EQ(battleStatusWnd.isOpen(false), c.statusOpen);
        c.window->close(false);
    }
    (void)troop;
    task.setPaused(false);
    // The global windows and the player's window list are reset, so later tests meet no window
    // from this one.
    player.openWindows.clear();
    player.hoveredWindow = nullptr;
    pauseWnd.reset(nullptr, nullptr);
    pauseWnd.attached = false;
    helpWnd.reset(nullptr, nullptr);
    deleteSharedFonts();
}

// A click on the object breaks it only when side 0 attacks with the game data's player power,
// nothing is selected and the object is of type kBreak2Object; each of the other cases changes one
// of these.
TEST_F(BattleInputTest, AnAttackingPlayerWithNothingSelectedBreaksTheBreak2ObjectUnderAClick) {
    const struct {
        const char* name;
        int32_t side;
        bool ownPower;
        int32_t type;
        bool selected;
        bool broken;
    } cases[] = {
        {"attacking with its power", 0, true, kBreak2Object, false, true},
        {"a troop selected", 0, true, kBreak2Object, true, false},
        {"defending", 1, true, kBreak2Object, false, false},
        {"another power", 0, false, kBreak2Object, false, false},
        {"a plain breakable object", 0, true, kBreakObject, false, false},
    };
    // A local game data whose playerPower each case points at the fixture's power or at another;
    // player.gameData is cleared at the end.
    GameData data;
    PowerData other;
    player.gameData = &data;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearInputField();
        data.playerPower = c.ownPower ? &power : &other;
        player.setSide(&power, c.side, nullptr);
        Troop* troop = troopAt(player, 600, 600);
        if (c.selected)
            player.selectTroop(troop);
        auto* object = new StaticUnit;
        object->stage = &stage;
        object->definition.type = c.type;
        object->hp = object->maxHp = 10;
        // The object's rectangle 180..220 is centred on the click point (200, 200).
        object->left = 180;
        object->right = 220;
        object->top = 180;
        object->bottom = 220;
        player.staticObjects.push_back(object);
        index->insertAt(200, 200, object);
        frame(200, 200,
              {button(plat::MouseButton::Left, true, 1000), button(plat::MouseButton::Left, false, 1010)});
        EXPECT_EQ(object->dead != 0, c.broken);
        // The press starts a rectangle all the same; the next frame takes it as a click.
        EXPECT_EQ(player.dragAnchorX, 200);
        frame(200, 200);
        // An object left alive is taken off the index, so that the next case's click meets only
        // its own object.
        if (!object->dead)
            index->removeUnit(object);
    }
    player.gameData = nullptr;
}

// A script with two armies of two ipFoot each, a grass field and the ipFoot class, fed to the
// harness below.
const char* const kInputPassScript =
    "context {\n"
    " ipFoes = ipFoot, ipFoot\n"
    " ipOurs = ipFoot, ipFoot\n"
    "}\n"
    "field grass {\n image = grass\n}\n"
    "class ipFoot {\n image = soldier\n hp = 60\n speed = 90\n move = 120\n}\n";

// The global windows the harness's battle attached would keep its freed window and controller.
void detachInputPassWindows() {
    // The dialog window is reset and marked detached; the windows below only have their window and
    // controller pointers cleared.
    dialogWnd.reset(nullptr, nullptr);
    dialogWnd.attached = false;
    FrameWnd* const attached[] = {&messageWnd, &nameLabelWnd, &choiceWnd, &pictureWnd[0],
                                  &pauseWnd,   &helpWnd,      &timeWnd};
    for (FrameWnd* window : attached) {
        window->gameWindow = nullptr;
        window->controller = nullptr;
    }
}

// The acted frames (from 1, the frame the opening scroll ends in) in which the player's own
// commander part ran a pass in a map battle it attacks in, its computer-led troops generated;
// pausedFrom..pausedTo pass paused.
std::vector<int32_t> inputPassFrames(int32_t frames, int32_t pausedFrom = 0, int32_t pausedTo = 0) {
    // Detach is declared before the harness, so it is destroyed after it: on every return path the
    // windows are detached once the harness is gone.
    struct Detach {
        ~Detach() { detachInputPassWindows(); }
    } detachAfterTheHarness;
    // The pointer rests at the screen's centre: on this screen that is the field, clear of the
    // corps strip and the other battle windows, which would take the mouse from the battle input.
    battletest::BattleHarness harness(640, 480);
    harness.write("stage/field.map", battletest::grassMapBytes(30));
    EXPECT_TRUE(harness.startUp(kInputPassScript, 3));
    GameData& data = harness.manager().gameData;
    // Attacker and defender each get one army by name and a minimum and maximum of 4.
    data.setVariableText("atk_army", "ipOurs", true);
    data.setVariableInt("atk_min", 4, true);
    data.setVariableInt("atk_max", 4, true);
    data.setVariableText("def_army", "ipFoes", true);
    data.setVariableInt("def_min", 4, true);
    data.setVariableInt("def_max", 4, true);
    harness.setMapBattle("field");
    GameEvent& event = harness.manager().gameEvent;
    // Both sides fight for the neutral power, with the player as the attacking commander.
    event.attackingPower = event.defendingPower = &data.neutralPower;
    event.attackerCommander = event.player;
    harness.startBattleStage();
    // The script frames are emptied before the first 60 frames run.
    event.scriptFrames.clear();
    harness.runFrames(60);
    Player& player = *event.player;
    EXPECT_FALSE(player.troops.empty());
    battletest::beginFighting(harness);
    // The preparation scrolls the view smoothly to the first troop and the input waits for it: the
    // passes are counted from the frame the scroll ends in.
    EXPECT_TRUE(player.isViewMoving());
    // settled holds the first frame in which the view is no longer moving, or 0 if it never stops.
    int32_t settled = 0;
    std::vector<int32_t> passes;
    for (int32_t frame = 1; frame <= frames; ++frame) {
        // Frames pausedFrom up to pausedTo - 1 run paused; with the defaults 0 and 0 none are.
        harness.manager().task.setPaused(frame >= pausedFrom && frame < pausedTo);
        // commandState is zeroed before each frame, so a non-zero value after it marks a pass in
        // that frame.
        player.commandState = 0;
        harness.runFrames(1);
        if (settled == 0 && !player.isViewMoving())
            settled = frame;
        if (player.commandState != 0)
            passes.push_back(frame);
    }
    EXPECT_GT(settled, 0);
    // The passes are rebased so that the settling frame is 1: with settled at 5, a pass in frame 5
    // becomes 1 and one in frame 105 becomes 101.
    for (int32_t& pass : passes)
        pass -= settled - 1;
    // After the run, every troop of the player has a target.
    for (const Troop* troop : player.troops)
        EXPECT_NE(troop->target, nullptr);
    return passes;
}

TEST(BattleInputPass, ThePlayersComputerLedTroopsAreLedFromTheInputOnTheAttackersSchedule) {
    // The passes fall in acted frames 1, 101 and 401. Pausing frames 50 to 89 holds 40 frames
    // back, so the later passes move to 141 and 441, while the first, before the pause, stays at
    // 1.
    EXPECT_EQ(inputPassFrames(450), (std::vector<int32_t>{1, 101, 401}));
    // Paused frames are no acted frames.
    EXPECT_EQ(inputPassFrames(450, 50, 90), (std::vector<int32_t>{1, 141, 441}));
}

// On the world map (mode 1, not in battle), act turns the Space key (57 here) or a middle press
// into a pause request only while the game data has no player power; the release in the next act
// clears it. The battle state is restored at the end.
TEST_F(BattleInputTest, WatchingPlayPausesOnTheWorldMapWithSpaceOrTheMiddleButton) {
    const struct {
        const char* name;
        bool watching;
        bool space;
    } cases[] = {{"watching, Space", true, true},
                 {"watching, middle button", true, false},
                 {"power play, Space", false, true},
                 {"power play, middle button", false, false}};
    clearInputField();
    event.gameMode = 1;
    event.inBattle = false;
    GameData world;
    PowerData played;
    player.gameData = &world;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.playerPower = c.watching ? nullptr : &played;
        if (c.space)
            queue.push(key(57, true));
        else
            queue.push(button(plat::MouseButton::Middle, true, 1000));
        mouse->poll();
        // act is called rather than the battle input, since this test runs on the world map.
        player.act();
        EXPECT_EQ(player.pauseRequested, c.watching);
        // The request lives for one frame.
        queue.push(c.space ? key(57, false) : button(plat::MouseButton::Middle, false, 1100));
        mouse->poll();
        player.act();
        EXPECT_FALSE(player.pauseRequested);
    }
    world.playerPower = nullptr;
    player.gameData = nullptr;
    event.gameMode = 2;
    event.inBattle = true;
}

} // namespace
