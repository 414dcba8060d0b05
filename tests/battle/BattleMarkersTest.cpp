// The battle's markers: the drag rectangle's outline, the move-order arrow's vertices and pulse,
// the lock-on flag's bobbing and timing, and the frame's ray batch with its bound.
#include "battle/BattleMarkers.h"
#include "engine/Device.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

TEST(SelectedRect, TheOutlineIsClippedToTheScreenAndColouredByTheFlag) {
    SelectedRect r;
    // The corners come bottom-right first and run past the 640 x 480 screen on three sides; the
    // stored rectangle is sorted but not clipped, keeping left -10 and bottom 500.
    r.setCorners(700, 500, -10, 20);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.rect.left, -10);
    EXPECT_EQ(r.rect.bottom, 500);
    const struct {
        bool green;
        uint32_t colour;
    } cases[] = {{false, 0xFFFFFF00u}, {true, 0xFF00FF00u}};
    for (const auto& c : cases) {
        r.green = c.green;
        const auto strip = r.outline(640, 480);
        // Five points, the last repeating the first, close the outline: x -10 clips to 0, x 700 to
        // 640 and y 500 to 480, while y 20 is on screen and stays.
        const float expected[5][2] = {{0, 20}, {0, 480}, {640, 480}, {640, 20}, {0, 20}};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(strip[i].x, expected[i][0]) << i;
            EXPECT_EQ(strip[i].y, expected[i][1]) << i;
            EXPECT_EQ(strip[i].colour, c.colour);
        }
    }
    r.hide();
    EXPECT_FALSE(r.shown);
}

TEST(PathArrow, VerticesOfALongAndAShortArrow) {
    PathArrow arrow;
    // The length sets the tail, vertices 9 to 11, 160 px behind the start: y 100 becomes -60 for
    // the downward arrows, and x 100 becomes -59 for the rightward one, a pixel short by that
    // rounding.
    arrow.length = 160;
    // Offsets round by + 0.5 and truncation toward zero, so those toward -x or +y come out a
    // pixel short (-96 gives -95).
    const struct {
        const char* what;
        Point e;
        std::array<Point, 12> points;
    } cases[] = {
        {"200 px down: the tip at the end, the head's base 96 px before it",
         {100, 300},
         {{{100, 100}, {100, 300}, {140, 203}, {61, 203}, {100, 300}, {100, 100}, {196, 100}, {5, 100},
           {100, 100}, {100, -60}, {196, -60}, {5, -60}}}},
        {"50 px down: a full 96-px head from the start",
         {100, 150},
         {{{100, 100}, {100, 195}, {140, 100}, {61, 100}, {100, 195}, {100, 100}, {196, 100}, {5, 100},
           {100, 100}, {100, -60}, {196, -60}, {5, -60}}}},
        {"200 px right",
         {300, 100},
         {{{100, 100}, {300, 100}, {204, 60}, {204, 139}, {300, 100}, {100, 100}, {100, 4}, {100, 195},
           {100, 100}, {-59, 100}, {-59, 4}, {-59, 195}}}},
    };
    for (const auto& c : cases) {
        // The start is (100, 100) in every case, so vertices 0, 5 and 8 are the start each time
        // and only the rest follow the end.
        const auto got = arrow.vertices({100, 100}, c.e);
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(got[i].x, c.points[i].x) << c.what << " vertex " << i;
            EXPECT_EQ(got[i].y, c.points[i].y) << c.what << " vertex " << i;
        }
    }
}

TEST(PathArrow, HeadingFollowsThePointsOnlyBeyondEightPixels) {
    PathArrow arrow;
    arrow.setStraight(kHalfPi, 100, 100);
    EXPECT_TRUE(arrow.shown);
    // A 5 x 5 step is about 7.07 px, within the 8-px bound, so the straight heading stays; the
    // true flag still sets the length to 1.25 times that distance, about 8.84.
    arrow.setSegment(100, 100, 105, 105, true);
    EXPECT_EQ(arrow.heading(), kHalfPi) << "8 px or less keeps the heading set before";
    EXPECT_DOUBLE_EQ(arrow.length, 1.25 * std::sqrt(50.0));
    // 100 px to the right passes the bound, so the heading is worked from the points, three
    // half-turns for rightward; the false flag leaves the length of the step before.
    arrow.setSegment(100, 100, 200, 100, false);
    EXPECT_EQ(arrow.storedHeading, PathArrow::kFromPoints);
    EXPECT_NEAR(arrow.heading(), 3 * kHalfPi, 1e-6) << "to the right";
    EXPECT_DOUBLE_EQ(arrow.length, 1.25 * std::sqrt(50.0)) << "kept unless asked";
}

TEST(PathArrow, TheCounterPulsesFromRedToYellowAndWraps) {
    PathArrow arrow;
    // Each setSegment advances the counter by one, from 0 after the first call; it runs to 32 and
    // the 34th call wraps it to 0. Green climbs 0x10 a step to 0xFF at 16, where 16 x 0x10 would
    // be 0x100, then falls back, 0x80 at 24 and 0 at 32.
    const struct {
        int32_t segments;
        int32_t counter;
        uint32_t colour;
    } cases[] = {{1, 0, 0xFFFF0000u}, {2, 1, 0xFFFF1000u}, {17, 16, 0xFFFFFF00u},
                 {25, 24, 0xFFFF8000u}, {33, 32, 0xFFFF0000u}, {34, 0, 0xFFFF0000u}};
    int32_t done = 0;
    for (const auto& c : cases) {
        for (; done < c.segments; ++done)
            arrow.setSegment(0, 0, 50, 50, false);
        EXPECT_EQ(arrow.counter, c.counter) << c.segments;
        EXPECT_EQ(arrow.pulseColour(), c.colour) << c.segments;
    }
}

TEST(ShotTargetFlag, BobsTurnsGreyAt400AndHidesAt500) {
    ShotTargetFlag flag;
    flag.showAt(500, 600);
    EXPECT_EQ(flag.counter, 0);
    EXPECT_EQ(flag.alpha(), 160);
    EXPECT_EQ(flag.bottom, 600);
    // The flag's left is 32 px left of the given x, so 500 gives 468, and its bottom is the given
    // y.
    EXPECT_EQ(flag.left, 468);
    const struct {
        int32_t acts;
        int32_t bottom;
        uint32_t colour;
    } cases[] = {{1, 595, 0xFFFFFF}, {4, 580, 0xFFFFFF}, {8, 560, 0xFFFFFF}, {12, 580, 0xFFFFFF},
                 {16, 600, 0xFFFFFF}, {399, 595, 0xFFFFFF}, {400, 600, 0x808080}, {499, 585, 0x808080}};
    // The bottom rises 5 px an act for 8 acts, 40 px up, then falls back over 8 more, a 16-act
    // cycle: act 399 is 15 into a cycle (595) and act 499 is 3 in (585); from act 400 the flag is
    // grey.
    int32_t done = 0;
    for (const auto& c : cases) {
        for (; done < c.acts; ++done)
            flag.act();
        EXPECT_EQ(flag.counter, c.acts);
        EXPECT_EQ(flag.bottom, c.bottom) << c.acts;
        EXPECT_EQ(flag.left, 468) << c.acts;
        EXPECT_EQ(flag.colour(), c.colour) << c.acts;
    }
    // The 500th act hides the flag.
    flag.act();
    EXPECT_FALSE(flag.shown());
    flag.showAt(10, 20);
    EXPECT_EQ(flag.counter, 0);
    EXPECT_EQ(flag.colour(), 0xFFFFFFu) << "a new target is white again";
}

TEST(AttackRays, The501stSegmentIsDroppedAndTheBatchEmptiedWhenDrawn) {
    AttackRays rays;
    for (int32_t i = 0; i < 501; ++i)
        rays.addSegment({i, 0}, {i, 10}, static_cast<int32_t>(0x80FF0000u) + i);
    ASSERT_EQ(rays.points.size(), 1000u);
    ASSERT_EQ(rays.colours.size(), 500u);
    // Only the first 500 segments are kept, two points and one colour each, so the last point is
    // the end of segment 499.
    EXPECT_EQ(rays.points.back().x, 499);

    std::vector<QuadVertex> buffer(1010);
    // Filling from index 4 writes each segment's two points as two vertices, 1000 in all; the
    // start takes the colour with its alpha cleared and the end the full colour.
    EXPECT_EQ(rays.fillVertices(buffer, 4), 1000);
    EXPECT_EQ(buffer[4].colour, 0x00FF0000u) << "the start fades in";
    EXPECT_EQ(buffer[5].colour, 0x80FF0000u);
    EXPECT_EQ(buffer[5].y, 10.0f);
    EXPECT_EQ(buffer[1003].x, 499.0f);
    // From 1005 only 5 slots remain in the 1010-slot buffer, room for two whole segments, so 4
    // vertices.
    EXPECT_EQ(rays.fillVertices(buffer, 1005), 4) << "whole pairs that fit the buffer";

    // Drawing empties both lists, so the next segment starts a fresh batch.
    rays.drawCustom(buffer, 0);
    EXPECT_TRUE(rays.points.empty());
    EXPECT_TRUE(rays.colours.empty());
    rays.addSegment({1, 2}, {3, 4}, 7);
    EXPECT_EQ(rays.points.size(), 2u);
}

TEST(ShotTargetFlag, ANewTargetWhileShownMovesTheFlagAndRestartsIt) {
    ShotTargetFlag flag;
    flag.showAt(100, 100);
    for (int32_t i = 0; i < 420; ++i)
        flag.act();
    ASSERT_EQ(flag.colour(), 0x808080u);
    // After 420 acts the flag is grey; a new target resets the counter, so the colour and the bob
    // restart from the new place, its left again 32 px left of x.
    flag.showAt(300, 400);
    EXPECT_EQ(flag.counter, 0);
    EXPECT_EQ(flag.bottom, 400);
    EXPECT_EQ(flag.left, 268);
    flag.act();
    EXPECT_EQ(flag.bottom, 395);
    flag.hide();
    EXPECT_FALSE(flag.shown());
}
