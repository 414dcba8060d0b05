// The player's battle selection on a hand-built side: selecting and dropping troops and single
// units, the move orders in line, dense and one-point formation, and the finds under the pointer.
#include "flow/BattleSelection.h"

#include "battle/DungeonObjects.h"
#include "battle/FlatField.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "engine/GameModel.h"
#include "base/Utility.h"
#include "flow/Player.h"
#include "gamedata/UnitData.h"
#include "scriptlang/NoneValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

// The player's side on a wide flat field; every troop built here is led by a player's unit.
class BattleSelectionTest : public ::testing::Test {
  protected:
    // The player is given a side and pointed at this fixture's field stage before any unit is
    // added for it; the formation cases build their own local player and field and repeat these
    // two steps.
    BattleSelectionTest() {
        player.setSide(nullptr, 0, nullptr);
        player.fieldStage = &field.stage;
    }

    // One unit of radius 8 at (x, y), far from every order's point.
    Unit* selUnitAt(int32_t x, int32_t y, bool front = true, int32_t priority = 0) {
        // Each unit is controlled by the player, so it counts for selection and for select-all.
        Unit* u = field.addUnit<Unit>(player, 8);
        u->playerControlled = 1;
        u->footX = u->indexX = x;
        u->footY = u->indexY = y;
        // The box is 16 by 16 with the foot at its bottom middle, so a unit at (1000, 1000) has
        // its centre at (1000, 992), which the heading test depends on.
        u->left = x - 8;
        u->right = x + 8;
        u->top = y - 16;
        u->bottom = y;
        // Full health gives a ratio of 1; the health selection test overwrites both values.
        u->hp = u->maxHp = 100;
        // The record's front-line flag and sort priority decide the selection order that
        // selectionNames reads back.
        u->record->frontLine = front;
        u->record->sortPriority = priority;
        return u;
    }
    // A troop of one member whose formation is `width` wide.
    Troop* selTroopAt(int32_t x, int32_t y, bool front = true, int32_t width = 100, int32_t priority = 0) {
        // The troop's commander is the player, and its spread is the width the formation cases
        // average.
        auto* t = new Troop(nullptr, &player);
        t->addUnit(selUnitAt(x, y, front, priority));
        t->spread = width;
        return t;
    }
    // Where the troop's leader was sent; none without an order.
    static Point sentTo(const Troop* troop) {
        // Only the leader's last route point is read, so the result is the end of the most recent
        // order.
        const Unit* leader = troop->members.front();
        return leader->route.empty() ? Unit::kNonePoint : leader->route.back();
    }
    // Lists each selected troop as its leader's sort priority, or "G" for the single-unit group;
    // e.g. troops of priority 2, 5 and 1 in that order give "251". Every priority used here is one
    // digit, so the string stays unambiguous.
    std::string selectionNames() {
        std::string names;
        for (const Troop* t : player.selectedTroops())
            names += t == &player.unitSelectionTroop
                         ? "G"
                         : std::to_string(t->members.front()->record->sortPriority);
        return names;
    }

    // An 8192 by 8192 field holds both the units near (1000, 1000) and the order point at (4000,
    // 4000).
    battletest::FlatField field{8192, 8192};
    Player player;
};

namespace {

constexpr Point kSelOrderPoint{4000, 4000};

} // namespace

// Rank offsets are traced from these widths. Widths 100 and 60 average 80, so the two troops stand
// 40 either side, at 3960 and 4040. Three troops of width 50 stand 50 apart. With heading 0 the
// rear rank stands the arrow's length, 160, below the point.
TEST_F(BattleSelectionTest, TroopsStandInTwoRanksAlongTheHeading) {
    struct Placed {
        bool front;
        int32_t width;
        bool able;
        Point expected;
    };
    const struct {
        const char* name;
        int32_t mode;
        double arrow;
        std::vector<Placed> troops; // laid out left to right
    } cases[] = {
        {"one troop goes exactly to the point", 1, 160.0, {{true, 100, true, {4000, 4000}}}},
        {"two troops stand half the mean width to each side",
         1,
         160.0,
         {{true, 100, true, {3960, 4000}}, {true, 60, true, {4040, 4000}}}},
        {"three troops: the middle one on the point",
         1,
         160.0,
         {{true, 50, true, {3950, 4000}}, {true, 50, true, {4000, 4000}}, {true, 50, true, {4050, 4000}}}},
        {"the rear rank stands the arrow's length behind",
         1,
         160.0,
         {{true, 80, true, {4000, 4000}}, {false, 80, true, {4000, 4160}}}},
        {"a rear rank alone stands on the point", 1, 160.0, {{false, 80, true, {4000, 4000}}}},
        {"a short arrow puts the rear troops into the first rank",
         1,
         95.4,
         {{true, 80, true, {3960, 4000}}, {false, 80, true, {4040, 4000}}}},
        {"96 after rounding is no longer short",
         1,
         95.5,
         {{true, 80, true, {4000, 4000}}, {false, 80, true, {4000, 4096}}}},
        {"dense: each rank on one point",
         2,
         160.0,
         {{true, 80, true, {4000, 4000}}, {true, 80, true, {4000, 4000}}, {false, 80, true, {4000, 4160}}}},
        {"a rank without able members is left out, and the rear closes up",
         1,
         160.0,
         {{true, 80, false, Unit::kNonePoint}, {false, 80, true, {4000, 4000}}}},
        {"mode 0 sends every troop to the point, able or not",
         0,
         160.0,
         {{true, 80, true, {4000, 4000}}, {false, 80, false, {4000, 4000}}}},
    };
    // A fresh field and player for each case keep one case's troops and selection out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battletest::FlatField localField{8192, 8192};
        Player local;
        local.setSide(nullptr, 0, nullptr);
        local.fieldStage = &localField.stage;
        local.setFormationMode(c.mode);
        local.routeArrow.length = c.arrow;
        std::vector<Troop*> built;
        for (size_t k = 0; k < c.troops.size(); ++k) {
            auto* t = new Troop(nullptr, &local);
            Unit* u = localField.addUnit<Unit>(local, 8);
            u->playerControlled = 1;
            // Members are laid out 100 apart from x = 1000, so the order of the cases' troops is
            // their left-to-right order on screen.
            u->footX = u->indexX = 1000 + 100 * static_cast<int32_t>(k);
            u->footY = u->indexY = 1000;
            u->left = u->footX - 8;
            u->right = u->footX + 8;
            u->top = 984;
            u->bottom = 1000;
            u->record->frontLine = c.troops[k].front;
            // This paralysis entry is what makes the member count as not able in these cases.
            if (!c.troops[k].able)
                u->ailment[Unit::kParalysis] = -1;
            t->addUnit(u);
            t->spread = c.troops[k].width;
            built.push_back(t);
        }
        // Selected in reverse, so that the troop list's order cannot stand in for the sort.
        for (auto it = built.rbegin(); it != built.rend(); ++it)
            local.selectTroop(*it);
        // Heading 0: the formation faces up the screen, its rear rank below it.
        local.orderTroopsTo(kSelOrderPoint.x, kSelOrderPoint.y, 0.0);
        for (size_t k = 0; k < built.size(); ++k) {
            const Point at = sentTo(built[k]);
            EXPECT_EQ(at.x, c.troops[k].expected.x) << "troop " << k;
            EXPECT_EQ(at.y, c.troops[k].expected.y) << "troop " << k;
        }
        // In modes 1 and 2 the unit group takes the order's heading; mode 0 is not checked for it.
        if (c.mode != 0) {
            EXPECT_EQ(local.unitSelectionTroop.heading, 0.0);
        }
    }
}

// The widths of 80 again give offsets of 40 on either side, and the rear rank now stands 160 above
// the point, at y = 3840.
TEST_F(BattleSelectionTest, TheRanksTurnWithTheHeading) {
    // Facing down the screen: the rank's right end lies to the left, the rear rank above.
    Troop* a = selTroopAt(1000, 1000, true, 80);
    Troop* b = selTroopAt(1100, 1000, true, 80);
    Troop* rear = selTroopAt(1200, 1000, false, 80);
    for (Troop* t : {a, b, rear})
        player.selectTroop(t);
    player.orderTroopsTo(kSelOrderPoint.x, kSelOrderPoint.y, kPi);
    EXPECT_EQ(sentTo(a).x, 3960);
    EXPECT_EQ(sentTo(b).x, 4040);
    EXPECT_EQ(sentTo(rear).x, 4000);
    EXPECT_EQ(sentTo(rear).y, 4000 - 160);
    EXPECT_EQ(player.unitSelectionTroop.heading, kPi);
}

// A troop that is selected together with the single units stays where it is, because the unit
// group takes the order.
TEST_F(BattleSelectionTest, AnOrderToAPointTakesItsHeadingFromTheFirstLivingUnit) {
    const struct {
        const char* name;
        bool unitGroup;
        bool troop;
        bool firstDead;
        bool ordered;
    } cases[] = {
        {"nothing selected", false, false, false, false},
        {"a troop", false, true, false, true},
        {"a troop whose members are all dead", false, true, true, false},
        {"single units", true, false, false, true},
        {"single units that all died", true, false, true, false},
        {"single units and a troop: the units", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's player is shared by every case, so both selections are emptied before each
        // one.
        player.prepareBattleSelection();
        player.refreshUnitSelection();
        Troop* t = selTroopAt(1000, 1000);
        Unit* single = selUnitAt(2000, 1000);
        if (c.troop)
            player.selectTroop(t);
        if (c.unitGroup)
            player.addUnitToSelection(single);
        // The troop's leader and the single unit are both killed, so whichever one would move is
        // dead.
        if (c.firstDead)
            t->members.front()->dead = single->dead = 1;
        // Set beforehand, so its value afterwards shows that an order to the unit group keeps the
        // drag and an order to a troop clears it.
        player.headingDrag = true;
        // Straight below the unit's centre: atan2(0, +) + pi.
        const Unit* mover = c.unitGroup ? single : t->members.front();
        const int32_t cx = mover->footX;
        // The result is whether anything was ordered; the point straight below the centre gives dx
        // 0 and dy positive, so the heading comes out as exactly pi.
        EXPECT_EQ(player.orderSelectionTo(cx, 3000), c.ordered);
        const Unit* other = c.unitGroup ? t->members.front() : single;
        // Whichever selection did not take the order never gets a route.
        EXPECT_TRUE(other->route.empty());
        if (!c.ordered) {
            EXPECT_TRUE(mover->route.empty());
            continue;
        }
        ASSERT_FALSE(mover->route.empty());
        EXPECT_EQ(mover->route.back().x, cx);
        EXPECT_EQ(mover->route.back().y, 3000);
        EXPECT_EQ(player.unitSelectionTroop.heading, kPi);
        EXPECT_EQ(player.headingDrag, c.unitGroup);
    }
}

// dx = 1300 - 1000 = 300 and dy = 592 - 992 = -400. The heading is atan2 of dx then dy, which is
// the reverse of the usual argument order.
TEST_F(BattleSelectionTest, TheHeadingIsAtan2OfDxThenDyPlusSinglePrecisionPi) {
    Unit* single = selUnitAt(1000, 1000);
    player.addUnitToSelection(single);
    // The centre is (1000, 992); a point up and to the right.
    ASSERT_TRUE(player.orderSelectionTo(1300, 592));
    // The comparison is exact, so pi has to be its single-precision value widened to double, not
    // kPi.
    EXPECT_EQ(player.unitSelectionTroop.heading, std::atan2(300.0, -400.0) + 3.1415927410125732);
}

// Front-line troops come first, highest priority first, so the order is 5 then 2, then the rear
// troop 1. A repeated troop is listed once; the wiped-out troop and the player's own unit group
// are not added by selectTroop.
TEST_F(BattleSelectionTest, SelectingTroopsKeepsOneEntryEachInFrontLineAndPriorityOrder) {
    Troop* rear1 = selTroopAt(100, 100, false, 100, 1);
    Troop* front5 = selTroopAt(200, 100, true, 100, 5);
    Troop* front2 = selTroopAt(300, 100, true, 100, 2);
    Troop* wiped = selTroopAt(400, 100, true, 100, 9);
    wiped->wipedOut = 1;
    for (Troop* t : {rear1, front5, front2, front5, wiped, &player.unitSelectionTroop})
        player.selectTroop(t);
    EXPECT_EQ(selectionNames(), "251");
    EXPECT_TRUE(front5->highlighted);
    EXPECT_FALSE(wiped->highlighted);
    EXPECT_TRUE(player.isTroopSelected(rear1));
    EXPECT_FALSE(player.isTroopSelected(&player.unitSelectionTroop));

    // The leader is given a shot point and a lock-on counter of 0, so the test can check that
    // dropping the troop clears both.
    front5->members.front()->shotPoint = {1, 1};
    player.lockOnFlag.counter = 0;
    player.unselectTroop(front5);
    EXPECT_EQ(selectionNames(), "21");
    EXPECT_FALSE(front5->highlighted);
    EXPECT_EQ(front5->members.front()->shotPoint.x, kNoneValue);
    EXPECT_FALSE(player.lockOnFlag.shown());

    // One single unit and the selection is that unit group alone.
    player.addUnitToSelection(front5->members.front());
    // Adding a single unit replaces the troop list with the unit group alone.
    EXPECT_EQ(selectionNames(), "G");
    EXPECT_TRUE(player.unitSelectionTroop.highlighted);
    // The member of rear1 still counts as in the player's selection, even though only the group is
    // listed; the wiped troop's member does not.
    EXPECT_TRUE(inPlayerSelection(*rear1->members.front()));
    EXPECT_TRUE(inPlayerSelection(*front5->members.front()));
    EXPECT_FALSE(inPlayerSelection(*wiped->members.front()));
}

// a, b, a selects two troops, both of priority 0, so the list reads "00".
TEST_F(BattleSelectionTest, DroppingTheLastSelectedTroopHidesTheArrow) {
    Troop* a = selTroopAt(100, 100);
    Troop* b = selTroopAt(200, 100);
    player.selectTroop(a);
    player.selectTroop(b);
    player.selectTroop(a);
    const struct {
        Troop* dropped;
        const char* left;
        bool arrow;
    } steps[] = {
        {&player.unitSelectionTroop, "00", true},
        {a, "0", true},
        {b, "", false},
    };
    for (const auto& s : steps) {
        // Both flags are raised again before each step, so each drop shows its own effect:
        // dropping the unit group changes nothing, and only the last troop's drop clears them.
        player.headingDrag = true;
        player.routeArrow.shown = true;
        player.deselectTroop(s.dropped);
        EXPECT_EQ(selectionNames(), s.left);
        EXPECT_EQ(player.headingDrag, s.arrow);
        EXPECT_EQ(player.routeArrow.shown, s.arrow);
    }
}

// Kind 0 takes both lines (front 3, 2, then rear 1), kind 1 takes the front line and kind 2 the
// rear line. Map-placed, computer-controlled and wiped-out troops are never taken.
TEST_F(BattleSelectionTest, SelectAllTakesThePlayersOwnTroopsByLine) {
    Troop* front = selTroopAt(100, 100, true, 100, 3);
    Troop* rear = selTroopAt(200, 100, false, 100, 1);
    Troop* front2 = selTroopAt(300, 100, true, 100, 2);
    Troop* placed = selTroopAt(400, 100, true, 100, 7);
    placed->mapPlaced = 1;
    Troop* computer = selTroopAt(500, 100, true, 100, 8);
    computer->members.front()->playerControlled = 0;
    Troop* wiped = selTroopAt(600, 100, true, 100, 9);
    wiped->wipedOut = 1;
    const struct {
        int32_t kind;
        const char* selected;
    } cases[] = {{0, "231"}, {1, "23"}, {2, "1"}};
    for (const auto& c : cases) {
        // A unit group and the map-placed troop are selected first, so each case shows that
        // selectAllTroops drops both.
        player.addUnitToSelection(front->members.front());
        player.selectTroop(placed);
        player.selectAllTroops(c.kind);
        EXPECT_EQ(selectionNames(), c.selected) << c.kind;
        EXPECT_TRUE(player.unitSelectionTroop.members.empty());
        EXPECT_FALSE(front->members.front()->selected);
        EXPECT_FALSE(placed->highlighted);
        EXPECT_EQ(rear->highlighted, c.kind != 1);
        EXPECT_EQ(front2->highlighted, c.kind != 2);
    }
}

// A unit with no maximum has a ratio of 0. Dead units, escaping units and units outside a troop
// are never taken.
TEST_F(BattleSelectionTest, HealthSelectionTakesSelectableUnitsAtOrPastTheThreshold) {
    struct Member {
        int32_t hp, maxHp;
        bool front;
        int32_t priority;
        bool dead, escaping, inTroop;
    };
    const std::vector<Member> members = {
        {50, 100, false, 1, false, false, true}, // exactly half
        {49, 100, true, 2, false, false, true},  {51, 100, true, 3, false, false, true},
        {100, 0, true, 4, false, false, true}, // no maximum: ratio 0
        {10, 100, true, 5, true, false, true},   {10, 100, true, 6, false, true, true},
        {10, 100, true, 7, false, false, false},
    };
    std::vector<Unit*> built;
    for (const Member& m : members) {
        Unit* u = selUnitAt(100 * m.priority, 100, m.front, m.priority);
        u->hp = m.hp;
        u->maxHp = m.maxHp;
        u->dead = m.dead;
        u->escaping = m.escaping;
        // Only unit 7 is left without a troop, and it is never picked even though its health is
        // low.
        if (m.inTroop)
            (new Troop(nullptr, &player))->addUnit(u);
        built.push_back(u);
    }
    const struct {
        double threshold;
        bool below;
        const char* selected; // sort priorities in selection order
    } cases[] = {{0.5, true, "241"}, {0.5, false, "31"}, {0.0, false, "2341"}, {-1.0, true, ""}};
    for (const auto& c : cases) {
        // A troop is selected first, so each case shows that selecting by health empties the troop
        // list.
        player.selectTroop(built[0]->troop);
        player.selectUnitsByHealth(c.threshold, c.below);
        std::string names;
        for (const Unit* u : player.unitSelectionTroop.members)
            names += std::to_string(u->record->sortPriority);
        EXPECT_EQ(names, c.selected) << c.threshold << c.below;
        EXPECT_TRUE(player.troopSelection.empty());
        // The first member's selected flag follows whether priority 1 is in the result. For
        // example, threshold 0.5 below gives ratios 0.49, 0 and 0.5, which is "241", with the
        // front line before the rear.
        EXPECT_EQ(built[0]->selected, std::string(c.selected).find('1') != std::string::npos);
    }
}

TEST_F(BattleSelectionTest, RemovingAUnitUnmarksItAndItsShotTarget) {
    Unit* a = selUnitAt(100, 100);
    Unit* b = selUnitAt(200, 100);
    (new Troop(nullptr, &player))->addUnit(a);
    player.addUnitToSelection(a);
    player.addUnitToSelection(b);
    player.addUnitToSelection(a);
    EXPECT_EQ(player.unitSelectionTroop.members, (std::vector<Unit*>{a, b}));
    a->shotPoint = {5, 5};
    // A non-zero lock-on counter before the removal shows that removing the unit hides the flag.
    player.lockOnFlag.counter = 3;
    player.removeUnitFromSelection(a);
    EXPECT_EQ(player.unitSelectionTroop.members, (std::vector<Unit*>{b}));
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(a->shotPoint.x, kNoneValue);
    EXPECT_FALSE(player.lockOnFlag.shown());

    b->shotPoint = {5, 5};
    // A refresh empties the group, removes its highlight and clears the remaining member's shot
    // point.
    player.refreshUnitSelection();
    EXPECT_TRUE(player.unitSelectionTroop.members.empty());
    EXPECT_FALSE(player.unitSelectionTroop.highlighted);
    EXPECT_EQ(b->shotPoint.x, kNoneValue);
}

TEST_F(BattleSelectionTest, ASelectedUnitsDeathTakesItOutOfTheGroup) {
    Troop* t = selTroopAt(100, 100);
    Unit* lone = selUnitAt(300, 100);
    player.addUnitToSelection(lone);
    player.addUnitToSelection(t->members.front());
    player.headingDrag = true;
    // Detaching a unit that is still alive leaves it in the group; only a dead unit's detach
    // removes it.
    lone->detachFromField();
    EXPECT_EQ(player.unitSelectionTroop.members.size(), 2u);
    lone->dead = 1;
    lone->detachFromField();
    EXPECT_EQ(player.unitSelectionTroop.members, (std::vector<Unit*>{t->members.front()}));
    // The drag survives because the group still has a living member.
    EXPECT_TRUE(player.headingDrag);
    // The troop's last member: the troop is wiped out and the group is empty.
    player.selectTroop(t);
    t->members.front()->dead = 1;
    t->members.front()->detachFromField();
    EXPECT_TRUE(t->wipedOut);
    EXPECT_TRUE(player.troopSelection.empty());
    EXPECT_TRUE(player.unitSelectionTroop.members.empty());
    EXPECT_FALSE(player.headingDrag);
}

// Both selections and the player's troop list are filled before the release, so the test can check
// that the release clears them all.
TEST_F(BattleSelectionTest, TheSidesReleaseAndAStageStartEmptyTheSelections) {
    Troop* t = selTroopAt(100, 100);
    player.selectTroop(t);
    player.addUnitToSelection(selUnitAt(200, 100));
    player.unitSelectionTroop.heading = 1.0;
    player.setFormationMode(2);
    player.headingDrag = true;
    player.releaseUnits();
    EXPECT_TRUE(player.troopSelection.empty());
    EXPECT_TRUE(player.unitSelectionTroop.members.empty());
    EXPECT_TRUE(player.troops.empty());
    // A stage start restores formation mode 1, heading pi, the group's selection flag and its
    // commander, and ends any drag.
    player.resetBattleSelection();
    EXPECT_EQ(player.formationMode(), 1);
    EXPECT_EQ(player.unitSelectionTroop.heading, kPi);
    EXPECT_TRUE(player.unitSelectionTroop.selectionGroup);
    EXPECT_EQ(player.unitSelectionTroop.commander, &player);
    EXPECT_FALSE(player.headingDrag);
}

// A higher draw pass wins before depth is looked at; at equal pass the greater depth comes first;
// at equal depth the greater serial comes first. Two equal sprites give false, so the comparison
// stays strict.
TEST(BattleSelectionFinds, SpritesDrawnOnTopComeFirst) {
    struct Drawn : Chara {
        Drawn(int32_t pass, int32_t key, int32_t order) : Chara(nullptr, 0, 0, 1, 1), pass_(pass) {
            depth = key;
            serial = order;
        }
        int32_t drawPass() const override { return pass_; }
        int32_t pass_;
    };
    const struct {
        Drawn a, b;
        bool aFirst;
    } cases[] = {
        {{1, 0, 0}, {0, 99, 99}, true},
        {{0, 5, 0}, {0, 4, 9}, true},
        {{0, 5, 3}, {0, 5, 4}, false},
        {{0, 5, 4}, {0, 5, 4}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareSpritesTopFirst(&c.a, &c.b), c.aFirst);
}

// Rectangles touch a bar only by overlap. The bar at x 100 to 124 is missed by a rectangle that
// starts at 124.
TEST(BattleSelectionFinds, TheLifeBarUnderARectangleIsTheFirstOfTheRowsTopDown) {
    GameModel grid(16);
    LifeBar upper, lower, wide;
    Unit other;
    upper.place(nullptr, 300, 100, 24, 4);
    lower.place(nullptr, 100, 300, 24, 4);
    // Filed under the cell of its centre, (500, 1012), three cells right of its left end.
    wide.place(nullptr, 0, 1000, 1000, 24);
    // A plain unit covering most of the rectangles is filed too, so the search has to skip sprites
    // that are not life bars.
    other.place(nullptr, 0, 0, 600, 600);
    const std::initializer_list<Chara*> filed{&other, &lower, &upper, &wide};
    for (Chara* c : filed)
        grid.insert(c);
    const struct {
        const char* name;
        Rect rect;
        const LifeBar* found;
    } cases[] = {
        {"both bars: the upper row first", {0, 0, 400, 400}, &upper},
        {"one pixel of the lower bar", {123, 303, 124, 304}, &lower},
        {"touching its right edge only", {124, 300, 130, 304}, nullptr},
        {"a cell two to the right of the rectangle's", {300, 1010, 301, 1011}, &wide},
        {"a cell three to the right is not visited", {10, 1010, 11, 1011}, nullptr},
    };
    // The search reaches cells up to two to the right of the rectangle's cell, not three, so the
    // wide bar is found from x = 300 but not from x = 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findLifeBarInRect(grid, c.rect), c.found);
    }
    // A grid without treasure boxes gives null for any rectangle.
    EXPECT_EQ(findDItemInRect(grid, Rect{0, 0, 2000, 2000}), nullptr);
    // The sprites were declared after the grid and are destroyed before it, so they are taken out
    // first and the grid is left holding none of them.
    for (Chara* c : filed)
        grid.remove(c);
}

// A box at (100, 300), 32 wide, covers pixels up to 131, so (131, 331) hits it. A rectangle whose
// top is 332 only touches its bottom edge and finds nothing.
TEST(BattleSelectionFinds, TheTreasureBoxUnderARectangleIsTheFirstOfTheRowsTopDown) {
    GameModel grid(16);
    DItem upper, lower;
    DGoal exit;
    LifeBar bar;
    upper.place(nullptr, 300, 100, 32, 32);
    lower.place(nullptr, 100, 300, 32, 32);
    exit.place(nullptr, 500, 500, 32, 32);
    bar.place(nullptr, 700, 700, 24, 4);
    const std::initializer_list<Chara*> filed{&exit, &bar, &lower, &upper};
    for (Chara* c : filed)
        grid.insert(c);
    const struct {
        const char* name;
        Rect rect;
        const DItem* found;
    } cases[] = {
        {"both boxes: the upper row first", {0, 0, 400, 400}, &upper},
        {"one pixel of the lower box", {131, 331, 132, 332}, &lower},
        {"touching its bottom edge only", {100, 332, 132, 340}, nullptr},
        {"an exit is no box", {510, 510, 511, 511}, nullptr},
        {"a life bar is no box", {701, 701, 702, 702}, nullptr},
    };
    // Neither the exit nor the life bar is returned, even when a rectangle lies right on it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findDItemInRect(grid, c.rect), c.found);
    }
    // The grid drops the sprites before they are destroyed, since it outlives them.
    for (Chara* c : filed)
        grid.remove(c);
}
