// Troops: spread, gathering, formation slots, orders, membership and deploy-time placement.
#include "battle/FlatField.h"
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// A unit that files itself in the stage's spatial index when placed, as units on the field do.
class TroopFieldUnit : public Unit {
  public:
    void placeOnField(int32_t x, int32_t y, int32_t facingIndex, int32_t mode) override {
        Unit::placeOnField(x, y, facingIndex, mode);
        if (stage && stage->model())
            stage->model()->insertAt(x, y, this);
    }
    void markDead() override {
        Unit::markDead();
        ++markedDead;
    }
    int32_t markedDead = 0;
};

// One computer commander on a flat field; it owns the units and troops made here.
struct TroopField : battletest::FlatField {
    explicit TroopField(int32_t widthPx = 1280, int32_t heightPx = 1280) : FlatField(widthPx, heightPx) {}

    TroopFieldUnit* unit(int32_t radius, bool dead = false) {
        auto* u = addUnit<TroopFieldUnit>(side, radius);
        u->dead = dead;
        return u;
    }

    Troop* troop(const std::vector<int32_t>& radii, const std::vector<bool>& dead = {}) {
        auto* t = new Troop(nullptr, &side);
        for (size_t k = 0; k < radii.size(); ++k)
            t->addUnit(unit(radii[k], k < dead.size() && dead[k]));
        return t;
    }

    // Puts a unit at a point in the index as the field would.
    static void standAt(Unit* u, int32_t x, int32_t y) {
        u->footX = x;
        u->footY = y;
        u->placeOnField(x, y, 4, 0);
    }
};

std::vector<Point> troopSlots(const std::vector<Point>& slots) { return slots; }

} // namespace

TEST(Troop, SpreadCountsLivingMembersOnly) {
    const struct {
        std::vector<int32_t> radii;
        std::vector<bool> dead;
        int32_t expected;
    } cases[] = {
        // Nine of radius 16: 3 x 34.
        {std::vector<int32_t>(9, 16), {}, 102},
        {{10, 10, 10, 10}, {}, 42},
        // 21 + 34 = 55, 27 a member, two columns.
        {{10, 16}, {}, 54},
        {{16, 16}, {true, true}, 0},
        {{30, 10, 10}, {true}, 42},
        {{}, {}, 0},
    };
    for (const auto& c : cases) {
        TroopField field;
        Troop* t = field.troop(c.radii, c.dead);
        EXPECT_EQ(t->spread, c.expected) << c.radii.size();
    }
}

TEST(Troop, FormationSlotsFillRowsOutwardFromTheCentreLine) {
    const struct {
        const char* name;
        std::vector<int32_t> radii;
        std::vector<bool> dead;
        int32_t formation;
        double heading;
        std::vector<Point> expected;
    } cases[] = {
        // Three columns; the second row of two is shifted by the radius.
        {"square of 5", std::vector<int32_t>(5, 10), {}, Troop::kSquare, 0.0,
         {{500, 500}, {521, 500}, {479, 500}, {510, 521}, {490, 521}}},
        // Rows of 15 and 5; 15 - 5 is even, so the second row is not shifted.
        {"line of 20",
         std::vector<int32_t>(20, 10),
         {},
         Troop::kLine,
         0.0,
         {{500, 500}, {521, 500}, {479, 500}, {542, 500}, {458, 500}, {563, 500}, {437, 500},
          {584, 500}, {416, 500}, {605, 500}, {395, 500}, {626, 500}, {374, 500}, {647, 500},
          {353, 500}, {500, 521}, {521, 521}, {479, 521}, {542, 521}, {458, 521}}},
        // A dead first member takes no slot but still gives the shift.
        {"dead leader", {30, 10, 10, 10}, {true}, Troop::kSquare, 0.0, {{500, 500}, {521, 500}, {530, 521}}},
        // Facing left, the rows stand to the right; the single-precision turn leaves 9.999999,
        // which truncates to 9.
        {"facing left", std::vector<int32_t>(5, 10), {}, Troop::kSquare, kHalfPi,
         {{500, 500}, {500, 479}, {500, 521}, {521, 490}, {521, 509}}},
        {"all dead", {10, 10}, {true, true}, Troop::kSquare, 0.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TroopField field;
        Troop* t = field.troop(c.radii, c.dead);
        t->formation = c.formation;
        const std::vector<Point> slots = troopSlots(t->computeFormation(500, 500, c.heading));
        ASSERT_EQ(slots.size(), c.expected.size());
        for (size_t k = 0; k < slots.size(); ++k) {
            EXPECT_EQ(slots[k].x, c.expected[k].x) << k;
            EXPECT_EQ(slots[k].y, c.expected[k].y) << k;
        }
        EXPECT_EQ(t->heading, c.heading);
    }
}

TEST(Troop, GatheredWhenEnoughMembersStandWithinFiveSpreads) {
    // Four units of radius 10: spread 42, reach 210.
    const struct {
        std::vector<int32_t> offsets;
        std::vector<bool> escaping;
        double ratio;
        bool expected;
    } cases[] = {
        {{0, 100, 210, 300}, {}, 0.75, false},
        {{0, 100, 210, 300}, {}, 0.6, true},
        // A retreating member does not count either way.
        {{0, 100, 210, 300}, {false, false, false, true}, 0.75, true},
        {{0, 500, 500, 500}, {false, true, true, true}, 1.0, true},
    };
    for (const auto& c : cases) {
        TroopField field;
        Troop* t = field.troop({10, 10, 10, 10});
        for (size_t k = 0; k < c.offsets.size(); ++k) {
            t->members[k]->indexX = 100 + c.offsets[k];
            t->members[k]->indexY = 100;
            t->members[k]->escaping = k < c.escaping.size() && c.escaping[k];
        }
        EXPECT_EQ(t->isGathered(c.ratio), c.expected) << c.ratio;
    }
    TroopField field;
    EXPECT_TRUE(field.troop({10}, {true})->isGathered(1.0));
    EXPECT_TRUE(field.troop({10})->isGathered(1.0));
}

TEST(Troop, TargetOrdersGoToTheTargetPointFacingAwayFromIt) {
    TroopField field;
    Troop* t = field.troop({10, 10, 10, 10});
    Unit* leader = t->members[0];
    leader->indexX = 300;
    leader->indexY = 300;
    t->members[2]->escaping = 1;
    // A satellite whose owner lives follows its owner, not the troop.
    t->members[3]->satelliteOwner = leader;
    Unit* foe = field.unit(10);
    foe->indexX = 300;
    foe->indexY = 600;
    t->setTarget(foe, 7);
    EXPECT_EQ(t->target, foe);
    // The foe straight below: the formation faces down, its back up.
    EXPECT_DOUBLE_EQ(t->heading, angleBetween(300, 600, 300, 300));
    for (Unit* u : {t->members[0], t->members[1]}) {
        EXPECT_EQ(u->pendingOrder.x, 300);
        EXPECT_EQ(u->pendingOrder.y, 600);
        EXPECT_EQ(u->pendingOrderDelay, 7);
        EXPECT_EQ(u->pendingOrderInPlace, 0);
    }
    EXPECT_EQ(t->members[2]->pendingOrder.x, kNoneValue);
    EXPECT_EQ(t->members[3]->pendingOrder.x, kNoneValue);

    // A regroup on the own leader keeps the heading and orders in place.
    const double before = t->heading;
    t->setTarget(leader, 3);
    EXPECT_EQ(t->heading, before);
    EXPECT_EQ(t->members[1]->pendingOrderInPlace, 1);
    EXPECT_EQ(t->members[1]->pendingOrder.x, 300);

    // A stop drops every living member's route.
    t->members[1]->route = {{1, 1}, {2, 2}};
    t->setTarget(nullptr, 0);
    EXPECT_EQ(t->target, nullptr);
    EXPECT_TRUE(t->members[1]->route.empty());
}

TEST(Troop, PlayerLedTroopsIgnoreComputerOrdersUnlessMapPlaced) {
    for (const bool mapPlaced : {false, true}) {
        TroopField field;
        Troop* t = field.troop({10, 10});
        t->members[0]->playerControlled = 1;
        t->mapPlaced = mapPlaced;
        Unit* foe = field.unit(10);
        foe->indexX = 50;
        t->setTarget(foe, 1);
        EXPECT_EQ(t->target, mapPlaced ? foe : nullptr);
        // Player-controlled members never take pending orders.
        EXPECT_EQ(t->members[0]->pendingOrder.x, kNoneValue);
        EXPECT_EQ(t->members[1]->pendingOrder.x, mapPlaced ? 50 : kNoneValue);
    }
}

TEST(Troop, SelectionGroupMarksMembersAndTroopsDoNot) {
    TroopField field;
    Troop group(nullptr, nullptr);
    group.selectionGroup = 1;
    Unit* a = field.unit(10);
    Unit* b = field.unit(16);
    group.addUnit(a);
    group.addUnit(a);
    group.addUnit(b);
    ASSERT_EQ(group.members.size(), 2u);
    EXPECT_TRUE(a->selected);
    EXPECT_EQ(a->troop, nullptr);
    EXPECT_EQ(group.spread, 2 * ((21 + 34) / 2));
    b->dead = 1;
    group.removeUnit(field.unit(10));
    EXPECT_EQ(group.spread, 21 * 1);
    group.onMemberLost();
    ASSERT_EQ(group.members.size(), 1u);
    EXPECT_FALSE(b->selected);
    group.clearSelection();
    EXPECT_TRUE(group.members.empty());
    EXPECT_FALSE(a->selected);

    // A troop takes a duplicate, and ignores removals.
    Troop* t = field.troop({});
    t->addUnit(a);
    t->addUnit(a);
    t->removeUnit(a);
    EXPECT_EQ(t->members.size(), 2u);
    EXPECT_EQ(a->troop, t);
}

TEST(Troop, WipedOutOnceNoMemberLives) {
    TroopField field;
    Troop* t = field.troop({10, 10});
    t->members[0]->dead = 1;
    t->onMemberLost();
    EXPECT_FALSE(t->wipedOut);
    EXPECT_EQ(t->spread, 21);
    t->eraseAll();
    EXPECT_TRUE(t->wipedOut);
    EXPECT_TRUE(t->members[1]->dead);
    EXPECT_EQ(t->spread, 0);
}

TEST(Troop, QueriesAndGoalsSeeLivingMembersOnly) {
    TroopField field;
    Troop* t = field.troop({10, 10, 10}, {true});
    t->members[0]->escaping = 1;
    EXPECT_FALSE(t->anyMemberEscaping());
    t->members[1]->ailment[Unit::kStone] = -1;
    t->members[2]->ailment[Unit::kConfusion] = -5;
    EXPECT_FALSE(t->canAnyMemberAct());
    t->members[2]->ailment[Unit::kConfusion] = 0;
    EXPECT_TRUE(t->canAnyMemberAct());
    t->setMembersGoal(40, 50);
    EXPECT_EQ(t->members[0]->shotPoint.x, kNoneValue);
    EXPECT_EQ(t->members[1]->shotPoint.y, 50);
    t->clearMembersGoal();
    EXPECT_EQ(t->members[1]->shotPoint.x, kNoneValue);
    // Retreating units off the field would leave the battle at once.
    TroopField::standAt(t->members[1], 600, 600);
    TroopField::standAt(t->members[2], 700, 600);
    t->orderRetreat();
    EXPECT_TRUE(t->anyMemberEscaping());
}

TEST(Troop, ArrangementOrderPutsFrontLineThenFootThenPriority) {
    TroopField field;
    const struct {
        bool front;
        int32_t cavalry;
        int32_t priority;
    } leaders[] = {{false, 0, 1}, {true, 5, 9}, {true, 0, 9}, {true, 0, 3}, {false, 2, 0}};
    std::vector<Troop*> list;
    for (const auto& l : leaders) {
        Troop* t = field.troop({10});
        t->members[0]->record->frontLine = l.front;
        t->members[0]->record->sortPriority = l.priority;
        t->members[0]->cavalryRange = l.cavalry;
        list.push_back(t);
    }
    std::vector<Troop*> sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), Troop::compareForArrangement);
    EXPECT_EQ(sorted, (std::vector<Troop*>{list[3], list[2], list[1], list[0], list[4]}));
    std::stable_sort(sorted.begin(), sorted.end(), Troop::compareLeaderPriority);
    EXPECT_EQ(sorted, (std::vector<Troop*>{list[4], list[0], list[3], list[2], list[1]}));
}

TEST(Troop, PlacementSpacesMembersByTwoRadiiFacingTheHeading) {
    TroopField field;
    Troop* t = field.troop(std::vector<int32_t>(5, 10));
    t->placeInFormation(600, 600, kPi);
    // Facing down (octant 4): rows behind it, upward; sides mirrored. The single-precision turn
    // leaves 9.999998 for the last lateral offset, which truncates to 9.
    const Point expected[] = {{600, 600}, {580, 600}, {620, 600}, {590, 580}, {609, 580}};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(t->members[k]->footX, expected[k].x) << k;
        EXPECT_EQ(t->members[k]->footY, expected[k].y) << k;
        EXPECT_EQ(t->members[k]->facing, 4);
    }
    EXPECT_EQ(t->heading, kPi);
}

TEST(Troop, PlaceUnitNearSearchesFromBehindTheFacing) {
    TroopField field;
    Unit* blocker = field.unit(10);
    TroopField::standAt(blocker, 400, 400);
    const struct {
        Point start;
        int32_t octant;
        Point expected;
    } cases[] = {
        // Free: placed at the start.
        {{600, 600}, 0, {600, 600}},
        // Taken, facing up: the first neighbour tried is below.
        {{400, 400}, 0, {400, 416}},
        // Facing left: the first tried is to the right.
        {{400, 400}, 2, {416, 400}},
        // A start off the stage begins at the fallback point.
        {{-50, 700}, 0, {700, 700}},
    };
    for (const auto& c : cases) {
        Unit* u = field.unit(10);
        placeUnitNear(u, c.octant, c.start, {700, 700});
        EXPECT_EQ(u->footX, c.expected.x) << c.start.x << "," << c.octant;
        EXPECT_EQ(u->footY, c.expected.y) << c.start.x << "," << c.octant;
        field.model.removeUnit(u);
    }
}

TEST(Troop, PlaceUnitNearGivesUpWithoutAFreePoint) {
    // A field smaller than the unit: every point overhangs the map.
    TroopField field(16, 16);
    TroopFieldUnit* u = field.unit(20);
    placeUnitNear(u, 0, {8, 8}, {8, 8});
    EXPECT_EQ(u->markedDead, 1);
    EXPECT_TRUE(u->dead);
}

TEST(Troop, ChangingFormationReformsAroundTheFirstLivingMember) {
    TroopField field;
    Troop* t = field.troop({10, 10, 10, 10, 10}, {true});
    t->members[1]->footX = 300;
    t->members[1]->footY = 400;
    t->heading = 0.0;
    t->changeFormation(Troop::kLine);
    EXPECT_EQ(t->formation, Troop::kLine);
    EXPECT_TRUE(t->members[0]->route.empty());
    // Four living members in one line, each sent to its slot.
    const Point expected[] = {{300, 400}, {321, 400}, {279, 400}, {342, 400}};
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(t->members[k + 1]->route.size(), 1u) << k;
        EXPECT_EQ(t->members[k + 1]->route[0].x, expected[k].x) << k;
        EXPECT_EQ(t->members[k + 1]->route[0].y, expected[k].y) << k;
    }
    // Without a living member nothing is ordered.
    Troop* gone = field.troop({10}, {true});
    gone->changeFormation(Troop::kSquare);
    EXPECT_TRUE(gone->members[0]->route.empty());
}
