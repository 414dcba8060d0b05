// The battle unit's collision radius and hit rectangle, and the side commander's lists.
#include "battle/Enemy.h"
#include "battle/Unit.h"

#include <gtest/gtest.h>

namespace {

// Writes the four picture edges directly; the hit rectangle cases build on the picture (100,
// 36)-(148, 100) set this way.
void setUnitRect(Unit& unit, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    unit.left = left;
    unit.top = top;
    unit.right = right;
    unit.bottom = bottom;
}

} // namespace

// Full radius 30 or press radius 12. A player's unit shrinks only while its press timer runs with
// no adjacent enemy. A computer unit shrinks only when escaping or a general, and its press timer
// alone leaves 30.
TEST(Unit, CollisionRadiusShrinksOnlyInItsStates) {
    const struct {
        bool player;
        int32_t pressTimer;
        bool adjacentEnemy;
        bool escaping;
        bool general;
        int32_t expected;
    } cases[] = {
        {true, 0, false, false, false, 30},
        {true, 5, false, false, false, 12},
        // An enemy at hand keeps the full size even while pressing.
        {true, 5, true, false, false, 30},
        // Escaping or leading shrinks only computer units.
        {true, 0, false, true, true, 30},
        {false, 5, false, false, false, 30},
        {false, 0, false, true, false, 12},
        {false, 0, false, false, true, 12},
    };
    // Only its address is used, to give adjacentEnemy a non-null value.
    Unit enemy;
    for (const auto& c : cases) {
        // The flags stream as 1 or 0 with no separator, so the third case traces as 15100.
        SCOPED_TRACE(testing::Message() << c.player << c.pressTimer << c.adjacentEnemy << c.escaping << c.general);
        Unit unit;
        unit.radius = 30;
        unit.pressRadius = 12;
        unit.playerControlled = c.player;
        unit.pressTimer = c.pressTimer;
        unit.adjacentEnemy = c.adjacentEnemy ? &enemy : nullptr;
        unit.escaping = c.escaping;
        unit.isGeneral = c.general;
        EXPECT_EQ(unit.collisionRadius(), c.expected);
    }
}

// With half size 0 the picture itself comes back. With 20 the square is centred on x (100 + 148) /
// 2 = 124, giving 104..144, and its bottom stays at 100, so its top is 100 - 40 = 60.
TEST(Unit, HitRectIsThePictureOrASquareStandingOnItsBottom) {
    const struct {
        int32_t halfSize;
        Rect expected;
    } cases[] = {
        {0, {100, 36, 148, 100}},
        {20, {104, 60, 144, 100}},
    };
    for (const auto& c : cases) {
        Unit unit;
        setUnitRect(unit, 100, 36, 148, 100);
        unit.hitHalfSize = c.halfSize;
        const Rect r = unit.hitRect();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(Unit, EveryUnitGetsALaterSerialThanTheOneBefore) {
    Unit first;
    Unit second;
    // A fresh unit also faces 8, has no step or shot point, and starts with the largest int32
    // value as its target distance.
    EXPECT_LT(first.battleSerial, second.battleSerial);
    EXPECT_EQ(first.facing, 8);
    EXPECT_EQ(first.stepIndex, kNoneValue);
    EXPECT_EQ(first.shotPoint.x, kNoneValue);
    EXPECT_EQ(first.targetDistance, 2147483647.0);
}

// An empty unit list and a null side both count as all dead.
TEST(Person, AllUnitsDeadWhenNoUnitLives) {
    const struct {
        std::vector<bool> dead;
        bool expected;
    } cases[] = {
        {{}, true},
        {{true, true}, true},
        {{true, false}, false},
        {{false}, false},
    };
    for (const auto& c : cases) {
        Enemy side(2);
        std::vector<Unit> units(c.dead.size());
        for (size_t i = 0; i < units.size(); ++i) {
            units[i].dead = c.dead[i];
            side.units.push_back(&units[i]);
        }
        EXPECT_EQ(side.allUnitsDead(), c.expected);
        EXPECT_EQ(Person::allUnitsDead(&side), c.expected);
        // The units belong to the local vector, so the side forgets its pointers here without
        // deleting them.
        side.clearUnits();
    }
    EXPECT_TRUE(Person::allUnitsDead(nullptr));
}

// Kinds 1 and 4 share a camp and kind 2 has the other; setSide stores the index and opponent and
// moves the side to kSideAssigned.
TEST(Person, SidesAndCampsFollowTheKind) {
    Enemy player(1);
    Enemy main(2);
    Enemy second(4);
    EXPECT_EQ(player.camp(), second.camp());
    EXPECT_NE(player.camp(), main.camp());
    main.setSide(nullptr, 1, &player);
    EXPECT_EQ(main.state(), Person::kSideAssigned);
    EXPECT_EQ(main.sideIndex, 1);
    EXPECT_EQ(main.opponent, &player);
    EXPECT_TRUE(main.isOffensive());
}

TEST(Person, ReleaseDeletesTheSidesUnitsAndClearOnlyForgetsThem) {
    Enemy side(2);
    side.livingUnits = 2;
    side.units = {new Unit, new Unit};
    side.staticObjects = {new Unit};
    // releaseUnits deletes and empties both lists but keeps livingUnits; a second call on empty
    // lists must be harmless. clearUnits forgets without deleting and zeroes the count.
    side.releaseUnits();
    EXPECT_TRUE(side.units.empty());
    EXPECT_TRUE(side.staticObjects.empty());
    EXPECT_EQ(side.livingUnits, 2);
    side.releaseUnits();

    Unit kept;
    side.units = {&kept};
    side.clearUnits();
    EXPECT_TRUE(side.units.empty());
    EXPECT_EQ(side.livingUnits, 0);
}

TEST(Person, LevelUpsReachDeadUnitsToo) {
    Enemy side(2);
    Unit alive;
    Unit fallen;
    fallen.dead = true;
    // The null entry shows that levelUpUnits skips it, while the dead unit still gets its level
    // up.
    side.units = {&alive, nullptr, &fallen};
    side.levelUpUnits();
    EXPECT_EQ(alive.levelUpsApplied, 1);
    EXPECT_EQ(fallen.levelUpsApplied, 1);
    side.clearUnits();
}
