// Battle units walking: the search for a free step when blocked, arrival at waypoints, the step
// path over frames with its caps and climbs, route lengths and move orders.
#include "battle/FieldData.h"
#include "battle/FlatField.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "base/Utility.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWalkCentre = 640;

// One computer unit of radius 16 in the middle of a flat field, walking up toward (640, 100).
struct WalkField : battletest::FlatField {
    WalkField() : FlatField(1280, 1280) {
        walker = addUnit<Unit>(side, 16);
        walker->move = 100;
        walker->placeOnField(kWalkCentre, kWalkCentre, 0, 0);
    }

    // Blockers of radius 24 at 40 px in every octant but the free ones: a step of 16 toward a
    // blocked octant overlaps by 16, one toward a free octant beside a blocked one by 9 only.
    void surround(const std::vector<int32_t>& freeOctants) {
        for (int32_t d = 0; d < 8; ++d) {
            if (std::find(freeOctants.begin(), freeOctants.end(), d) != freeOctants.end())
                continue;
            Unit* blocker = addUnit<Unit>(side, 24);
            const Point at = direction8Offset(d, 40);
            blocker->placeOnField(kWalkCentre + at.x, kWalkCentre + at.y, 4, 0);
        }
    }

    // The call (1-based) on which the walker first steps, 0 when it never does within the calls.
    int32_t firstStepCall(int32_t calls) {
        for (int32_t k = 1; k <= calls; ++k) {
            const Point step = walker->walkToward(kWalkCentre, 100);
            if (step.x != 0 || step.y != 0)
                return k;
        }
        return 0;
    }

    // Cells under the whole field, all at altitude 0.
    void giveCells() {
        stage.width = 40;
        stage.height = 40;
        stage.cells = std::make_unique<FieldData[]>(40 * 40);
    }

    Unit* walker = nullptr;
};

} // namespace

TEST(UnitWalk, ABlockedUnitWaitsThenWidensItsSideStepsButNeverTurnsAbout) {
    const struct {
        int32_t facing;
        int32_t freeOctant;
        int32_t call;
    } cases[] = {
        // The current facing is tried on the second call.
        {2, 2, 2},
        // Side steps around the current facing: +-1 on the second call, +-2 on the third, +-3 on
        // the fourth.
        {0, 1, 2},
        {0, 7, 2},
        {0, 2, 3},
        {0, 6, 3},
        {0, 3, 4},
        {0, 5, 4},
        // The +4 entry is never tried.
        {0, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facing << " " << c.freeOctant);
        plat::srand15(7);
        WalkField field;
        field.walker->facing = c.facing;
        field.surround({c.freeOctant});
        EXPECT_EQ(field.firstStepCall(40), c.call);
        if (c.call != 0) {
            EXPECT_EQ(field.walker->facing, c.freeOctant);
            EXPECT_EQ(field.walker->blockedCount, 0);
        }
    }
}

TEST(UnitWalk, AStrictUnitNeverSideStepsThreeOctantsOffTheWantedOne) {
    const struct {
        bool player;
        int32_t orderMode;
        int32_t orderTimer;
        int32_t call;
    } cases[] = {
        {false, 0, 0, 4},
        // The player's unit under manual command, or still following an order.
        {true, 0, 0, 0},
        {true, 2, 2, 0},
        // In automatic mode with no order running it is not strict, but still keeps near.
        {true, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " " << c.orderMode << " " << c.orderTimer);
        plat::srand15(7);
        WalkField field;
        field.walker->playerControlled = c.player ? 1 : 0;
        field.walker->orderMode = c.orderMode;
        field.walker->orderTimer = c.orderTimer;
        field.surround({3});
        EXPECT_EQ(field.firstStepCall(40), c.call);
    }
}

TEST(UnitWalk, AfterTheFifthFailureAComputerUnitStandsStillForTwentyCalls) {
    plat::srand15(3);
    WalkField field;
    Unit* u = field.walker;
    field.surround({});
    u->walkCounter = 9;
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(field.firstStepCall(1), 0);
        EXPECT_EQ(u->stallTimer, 0) << k;
    }
    EXPECT_EQ(field.firstStepCall(1), 0);
    EXPECT_EQ(u->stallTimer, 20);
    EXPECT_EQ(u->walkCounter, 0);
    EXPECT_EQ(u->blockedCount, 5);
    EXPECT_EQ(u->pressTimer, 0);

    // Stalled calls leave the blocked state alone and draw nothing.
    plat::srand15(11);
    const int32_t expectedDraw = plat::rand15();
    plat::srand15(11);
    for (int32_t k = 1; k <= 20; ++k)
        EXPECT_EQ(field.firstStepCall(1), 0);
    EXPECT_EQ(plat::rand15(), expectedDraw);
    EXPECT_EQ(u->stallTimer, 0);
    EXPECT_EQ(u->blockedCount, 5);
}

TEST(UnitWalk, AStrictUnitPressesInsteadOfStalling) {
    plat::srand15(3);
    WalkField field;
    Unit* u = field.walker;
    u->playerControlled = 1;
    field.surround({});
    EXPECT_EQ(field.firstStepCall(8), 0);
    EXPECT_EQ(u->stallTimer, 0);
    EXPECT_EQ(u->detourSteps, 0);
    EXPECT_EQ(u->pressTimer, 8);
    // The first call only waited.
    EXPECT_EQ(u->stuckCount, 7);
}

TEST(UnitWalk, OnlyTheSideStepsDrawARandomNumber) {
    const struct {
        std::vector<int32_t> freeOctants;
        int32_t calls;
        int32_t draws;
    } cases[] = {
        // A free way ahead, and the first blocked call that only waits.
        {{0}, 1, 0},
        {{}, 1, 0},
        // The second blocked call reaches the side steps.
        {{}, 2, 1},
        {{1}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        WalkField field;
        field.surround(c.freeOctants);
        plat::srand15(5);
        std::vector<int32_t> sequence;
        for (int32_t k = 0; k < 4; ++k)
            sequence.push_back(plat::rand15());
        plat::srand15(5);
        field.firstStepCall(c.calls);
        EXPECT_EQ(plat::rand15(), sequence[c.draws]);
    }
}

TEST(UnitWalk, WaypointsAreReachedWithinTheArrivalRadius) {
    const struct {
        std::vector<Point> route;
        int32_t stuckCount;
        size_t left;
    } cases[] = {
        // The last waypoint counts as reached within 4 px.
        {{{640, 637}}, 0, 0},
        {{{640, 635}}, 0, 1},
        // Others within 32, widened by 16 for every four stuck calls.
        {{{640, 608}, {640, 100}}, 0, 1},
        {{{640, 607}, {640, 100}}, 0, 2},
        {{{640, 592}, {640, 100}}, 4, 1},
        {{{640, 591}, {640, 100}}, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.route.front().y << " " << c.stuckCount);
        WalkField field;
        Unit* u = field.walker;
        u->route = c.route;
        u->stuckCount = c.stuckCount;
        u->walkStep();
        EXPECT_EQ(u->route.size(), c.left);
    }
}

TEST(UnitWalk, ArrivingAtTheLastWaypointEndsTheOrderAndFacesTheTroopsHeading) {
    WalkField field;
    Unit* u = field.walker;
    Troop* troop = new Troop(nullptr, &field.side);
    troop->addUnit(u);
    troop->heading = kHalfPi;
    u->route = {{642, 642}};
    u->orderTimer = 2;
    u->walkStep();
    EXPECT_TRUE(u->route.empty());
    EXPECT_EQ(u->orderTimer, 0);
    EXPECT_EQ(u->facing, 2);
    EXPECT_EQ(u->stepIndex, kNoneValue);
}

TEST(UnitWalk, AStepMovesTheIndexAtOnceAndTheSpriteOverTheNextFrames) {
    WalkField field;
    Unit* u = field.walker;
    u->route = {{640, 100}};
    u->walkStep();
    // A step of the radius, 16 frames at 1 px per frame.
    EXPECT_EQ(u->indexX, 640);
    EXPECT_EQ(u->indexY, 624);
    EXPECT_EQ(u->footY, 640);
    EXPECT_EQ(u->stepCount, 16);
    EXPECT_EQ(u->walkCounter, 1);
    int32_t frames = 1;
    while (u->followStepPath())
        ++frames;
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(u->footY, 624);
    EXPECT_EQ(u->bottom, 624);
    EXPECT_EQ(u->stepIndex, kNoneValue);
}

TEST(UnitWalk, CountersRunDownWhileIdleFrozenOrBlocked) {
    const struct {
        bool route;
        int32_t speedTimer;
        double speedFactor;
        int32_t walkCounter;
        int32_t expected;
    } cases[] = {
        {false, 0, 1.0, 5, 4},
        {false, 0, 1.0, 1, 0},
        {true, 3, 0.0, 5, 0},
        // A running speed timer with a positive factor walks on.
        {true, 3, 0.5, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.route << " " << c.speedTimer << " " << c.speedFactor);
        WalkField field;
        Unit* u = field.walker;
        if (c.route)
            u->route = {{640, 100}};
        u->speedTimer = c.speedTimer;
        u->speedFactor = c.speedFactor;
        u->walkCounter = c.walkCounter;
        u->pressTimer = 3;
        u->walkStep();
        EXPECT_EQ(u->walkCounter, c.expected);
    }
}

TEST(UnitWalk, AChaseOrBackOffPointWithin32IsDropped) {
    const struct {
        bool backOff;
        int32_t distance;
        bool dropped;
    } cases[] = {{false, 31, true}, {false, 32, false}, {true, 31, true}, {true, 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.backOff << " " << c.distance);
        WalkField field;
        Unit* u = field.walker;
        const Point p{640, 640 - c.distance};
        (c.backOff ? u->avoidPoint : u->chasePoint) = p;
        u->walkStep();
        const Point& kept = c.backOff ? u->avoidPoint : u->chasePoint;
        EXPECT_EQ(kept.x == kNoneValue, c.dropped);
        EXPECT_EQ(u->stepIndex == kNoneValue, c.dropped);
    }
}

TEST(UnitWalk, StepFramesFollowSpeedWithShortStepsAndACap) {
    const struct {
        bool player;
        int32_t move;
        int32_t speedTimer;
        double speedFactor;
        Point to;
        int32_t frames;
    } cases[] = {
        {false, 100, 0, 1.0, {16, 0}, 16},
        // A short step of a computer unit takes 2 px a frame, unless boosted or the player's.
        {false, 400, 0, 1.0, {10, 0}, 5},
        {true, 400, 0, 1.0, {10, 0}, 3},
        {false, 200, 3, 2.0, {10, 0}, 3},
        // Speed is held to 0.5..20 px a frame; a long step is cut to 198 frames.
        {false, 100, 3, 0.01, {40, 0}, 80},
        {false, 100, 3, 0.01, {300, 0}, 198},
        {false, 9000, 0, 1.0, {100, 0}, 5},
        // Never fewer than one frame.
        {false, 100, 0, 1.0, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << " " << c.to.x);
        WalkField field;
        Unit* u = field.walker;
        u->playerControlled = c.player ? 1 : 0;
        u->move = c.move;
        u->speedTimer = c.speedTimer;
        u->speedFactor = c.speedFactor;
        u->planStep({0, 0}, c.to);
        EXPECT_EQ(u->stepCount, c.frames);
        EXPECT_EQ(u->stepIndex, 0);
        EXPECT_EQ(u->stepPoints[c.frames - 1].x, c.to.x);
    }
}

TEST(UnitWalk, ClimbingTakesItsAltitudeInFramesAtOnePixelAFrame) {
    const struct {
        int32_t move;
        int32_t frames;
    } cases[] = {
        // 0.75 x 1 px is not above one: a frame per unit of altitude.
        {100, 30},
        // 0.75 x 4 px: 30 / 3 frames.
        {400, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        WalkField field;
        field.giveCells();
        field.stage.cellAt(650, 640)->altitude = 30;
        Unit* u = field.walker;
        u->move = c.move;
        u->planStep({640, 640}, {650, 640});
        ASSERT_EQ(u->stepCount, c.frames);
        EXPECT_EQ(u->stepHeights[c.frames / 2 - 1], 15);
        EXPECT_EQ(u->stepHeights[c.frames - 1], 30);
        // The sprite rises with the ground while the foot keeps to the map.
        while (u->followStepPath()) {
        }
        EXPECT_EQ(u->footX, 650);
        EXPECT_EQ(u->groundHeight, 30);
        EXPECT_EQ(u->bottom, 610);
    }
}

TEST(UnitWalk, PathPointsAreRoundedAlongTheLine) {
    WalkField field;
    Unit* u = field.walker;
    u->move = 200;
    u->planStep({0, 0}, {-7, 3});
    ASSERT_EQ(u->stepCount, 4);
    const Point expected[] = {{-1, 1}, {-3, 2}, {-4, 2}, {-7, 3}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(u->stepPoints[i].x, expected[i].x) << i;
        EXPECT_EQ(u->stepPoints[i].y, expected[i].y) << i;
    }
}

TEST(UnitWalk, ASlideMovesTheSpriteButNotTheFoot) {
    WalkField field;
    Unit* u = field.walker;
    u->planStep({640, 640}, {680, 640});
    u->stepIsSlide = 1;
    while (u->followStepPath()) {
    }
    EXPECT_EQ(u->footX, 640);
    EXPECT_EQ((u->left + u->right) / 2, 680);
    EXPECT_EQ(u->stepIsSlide, 0);
}

TEST(UnitWalk, RemainingLengthRunsThroughEveryFourthWaypoint) {
    const struct {
        std::vector<Point> route;
        int32_t length;
    } cases[] = {
        {{}, 0},
        // Fewer than four: straight to the last.
        {{{300, 0}, {0, 0}, {0, 50}}, 50},
        // Nine: through the 4th and the 8th to the 9th.
        {{{9, 9}, {9, 9}, {9, 9}, {0, 30}, {9, 9}, {9, 9}, {9, 9}, {40, 60}, {40, 70}}, 30 + 50 + 10},
        // Eight: the 8th is the last.
        {{{9, 9}, {9, 9}, {9, 9}, {0, 30}, {9, 9}, {9, 9}, {9, 9}, {40, 60}}, 30 + 50},
        {{{9, 9}, {9, 9}, {9, 9}, {3, 4}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route.size());
        Unit u;
        u.route = c.route;
        EXPECT_EQ(u.remainingRouteLength({0, 0}), c.length);
    }
}

TEST(UnitWalk, DestinationsEndWithThePointAndTurnTheUnitUnlessTheChaseIsKept) {
    const struct {
        bool keepChase;
        Point goal;
        int32_t facing;
        bool chaseKept;
    } cases[] = {
        {false, {100, 640}, 2, false},
        {false, {900, 900}, 5, false},
        // The foot point itself keeps the facing.
        {false, {640, 640}, 7, false},
        {true, {100, 640}, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.goal.x << " " << c.goal.y << " " << c.keepChase);
        WalkField field;
        Unit* u = field.walker;
        u->facing = 7;
        u->chasePoint = {1, 1};
        u->avoidPoint = {2, 2};
        u->setDestination(c.goal.x, c.goal.y, c.keepChase, 0);
        ASSERT_EQ(u->route.size(), 1u);
        EXPECT_EQ(u->route.back().x, c.goal.x);
        EXPECT_EQ(u->facing, c.facing);
        EXPECT_EQ(u->chasePoint.x != kNoneValue, c.chaseKept);
        EXPECT_EQ(u->avoidPoint.x != kNoneValue, c.chaseKept);
    }
}

TEST(UnitWalk, TheFirstWaypointOrEveryWaypointIsDropped) {
    WalkField field;
    Unit* u = field.walker;
    u->route = {{1, 1}, {2, 2}, {3, 3}};
    u->clearRoute(false);
    ASSERT_EQ(u->route.size(), 2u);
    EXPECT_EQ(u->route.front().x, 2);
    u->chasePoint = {5, 5};
    u->stopMoving();
    EXPECT_TRUE(u->route.empty());
    EXPECT_EQ(u->chasePoint.x, kNoneValue);
    u->clearRoute(true);
    EXPECT_TRUE(u->route.empty());
}

TEST(UnitWalk, APlayersMoveOrderStepsAtOnceAndAnEscapingUnitIgnoresOrders) {
    const struct {
        bool player;
        bool escaping;
        size_t routeLeft;
        int32_t indexY;
        int32_t orderTimer;
    } cases[] = {
        {true, false, 1, 624, 2},
        {false, false, 1, 640, 0},
        {true, true, 0, 640, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " " << c.escaping);
        WalkField field;
        Unit* u = field.walker;
        u->playerControlled = c.player ? 1 : 0;
        u->escaping = c.escaping ? 1 : 0;
        u->orderMove(640, 100);
        EXPECT_EQ(u->route.size(), c.routeLeft);
        EXPECT_EQ(u->indexY, c.indexY);
        EXPECT_EQ(u->orderTimer, c.orderTimer);
    }
}
