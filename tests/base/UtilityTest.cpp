/*
 * Tests the base utilities: the text builders, rounding to int with clamping, seeded random ranges
 * and how many 15-bit draws randomBelow uses, the eight directions, angles, polar offsets and
 * distances, and the picture helpers for points, rectangles, fills, frames and stretching. Each
 * random test reseeds plat::srand15 so its sequence repeats.
 */
#include "engine/Picture.h"
#include "base/Utility.h"
#include "platform/Sys.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Utility, TextBuilders) {
    EXPECT_EQ(concatStrings("face/", "hero"), "face/hero");
    EXPECT_EQ(concatStringList({}), "");
    EXPECT_EQ(concatStringList({"a", "", "bc", "日本"}), "abc日本");
    EXPECT_EQ(formatInt(INT32_MIN), "-2147483648");
    EXPECT_EQ(formatInt(0), "0");
    // Results are values: a long text is kept whole and earlier results survive later calls.
    const std::string first = concatStrings(std::string(3000, 'x'), "y");
    for (int i = 0; i < 9; ++i)
        concatStrings("a", "b");
    EXPECT_EQ(first.size(), 3001u);
}

TEST(Utility, RoundToInt) {
    // Every case matches adding 0.5 and truncating toward zero: -0.7 becomes -0.2 and so 0, and
    // 2.5 becomes 3. Values past int32 clamp to the ends, and NaN gives INT32_MIN.
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.5, 3}, {-0.7, 0}, {-1.5, -1}, {-0.5, 0}, {0.49, 0}, {1e300, INT32_MAX}, {-1e300, INT32_MIN},
                 {NAN, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
}

TEST(Utility, RandomRanges) {
    plat::srand15(12345);
    for (int i = 0; i < 2000; ++i) {
        // Equal bounds always give that bound.
        EXPECT_EQ(randomInt(5, 5), 5);
        const int32_t v = randomInt(0, 10);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 10);
        const int32_t w = randomInt(10, 0); // reversed bounds give hi+1..lo
        EXPECT_GE(w, 1);
        EXPECT_LE(w, 10);
        const double r = randomReal(-1.0, 1.0);
        EXPECT_GE(r, -1.0);
        EXPECT_LT(r, 1.0);
    }
    // Extreme bounds neither overflow nor leave the range.
    const int32_t big = randomInt(INT32_MIN, INT32_MAX);
    // The upper bound stays excluded even at the extreme ends.
    EXPECT_LT(big, INT32_MAX);
}

TEST(Utility, RandomBelowTakesASecondDrawFromAListOf32768On) {
    // The number of draws shows in the value that follows them.
    const struct {
        uint64_t n;
        int draws;
    } cases[] = {{2, 1}, {32767, 1}, {32768, 2}, {32769, 2}, {(uint64_t{1} << 30) - 1, 2}, {uint64_t{1} << 30, 3}};
    // The first four draws from seed 777 are recorded, then the expected value packs the needed
    // draws 15 bits at a time, earliest first. n up to 32767 takes one draw, up to 2^30 - 1 two,
    // and 2^30 three.
    for (const auto& c : cases) {
        plat::srand15(777);
        std::vector<int32_t> seq;
        for (int i = 0; i < 4; ++i)
            seq.push_back(plat::rand15());
        plat::srand15(777);
        uint64_t combined = 0;
        for (int i = 0; i < c.draws; ++i)
            combined = (combined << 15) | static_cast<uint64_t>(seq[static_cast<size_t>(i)]);
        EXPECT_EQ(randomBelow(c.n), combined % c.n) << c.n;
        // The next rand15 has to be the draw right after those used, which shows randomBelow took
        // exactly c.draws.
        EXPECT_EQ(plat::rand15(), seq[static_cast<size_t>(c.draws)]) << c.n;
    }
}

// Directions count from point 1 as seen from point 2: 0 is straight above, then left and down
// through 4 and on to 7 at the upper right.
TEST(Utility, Directions) {
    const struct {
        int32_t x1, y1, x2, y2, dir;
    } cases[] = {
        {0, -10, 0, 0, 0}, {-10, -10, 0, 0, 1}, {-10, 0, 0, 0, 2}, {-10, 10, 0, 0, 3},
        {0, 10, 0, 0, 4},  {10, 10, 0, 0, 5},   {10, 0, 0, 0, 6},  {10, -10, 0, 0, 7},
        {1, -100, 0, 0, 0}, // just right of straight up folds 8 to 0
        {3, 3, 3, 3, 9},    // equal points give the default
    };
    for (const auto& c : cases)
        EXPECT_EQ(direction8Of(c.x1, c.y1, c.x2, c.y2, 9), c.dir) << c.x1 << "," << c.y1;
    const struct {
        int32_t d;
        int32_t x, y;
    } offsets[] = {{0, 0, -10}, {2, -9, 0}, {4, 0, 9}, {6, 10, 0}}; // negatives truncate toward zero
    for (const auto& o : offsets) {
        const Point p = direction8Offset(o.d, 10.0);
        EXPECT_EQ(p.x, o.x) << o.d;
        EXPECT_EQ(p.y, o.y) << o.d;
    }
}

TEST(Utility, AnglesAndDistances) {
    // Point 1 straight above gives 2π, point 1 to the left gives π/2, and equal points give π.
    EXPECT_NEAR(angleBetween(0, -5, 0, 0), 2 * kPi, 1e-6);
    EXPECT_NEAR(angleBetween(-5, 0, 0, 0), kHalfPi, 1e-6);
    EXPECT_NEAR(angleBetween(2, 2, 2, 2), kPi, 1e-12);
    const Point p = polarOffset(kHalfPi, 10.0);
    EXPECT_EQ(p.x, -9); // -10 + 0.5 truncated toward zero
    EXPECT_EQ(p.y, 0);
    // An offset of length r from point 2 toward point 1.
    const Point q = polarOffset(angleBetween(0, -100, 0, 0), 10.0);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, -10);
    // A 3-4-5 triangle, checked both with coordinates and with Points.
    EXPECT_DOUBLE_EQ(distanceBetween(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(pointDistance(Point{1, 1}, Point{4, 5}), 5.0);
    // Far points do not wrap into a negative square sum.
    EXPECT_DOUBLE_EQ(distanceBetween(-40000, 0, 40000, 0), 80000.0);
    EXPECT_DOUBLE_EQ(degreesToRadians(180.0), 180.0 * 0.017453293005625408);
}

// Rectangles are half-open: left and top edges are inside, right and bottom are not. rectCentre
// truncates toward zero, so {0,0,-5,-5} gives -2.
TEST(Picture, PointsAndRectangles) {
    const Rect r{0, 0, 5, 5};
    EXPECT_TRUE(pointInRect(r, Point{0, 0}));
    EXPECT_FALSE(pointInRect(r, Point{5, 5}));
    EXPECT_FALSE(pointInRect(r, Point{4, 5}));
    EXPECT_EQ(rectCentre(r).x, 2);
    EXPECT_EQ(rectCentre(Rect{0, 0, -5, -5}).y, -2);
    EXPECT_TRUE(samePoint(Point{1, 2}, Point{1, 2}));
    EXPECT_FALSE(samePoint(Point{1, 2}, Point{2, 1}));
}

TEST(Picture, FillAndFrameUseColorRefsAndLeaveTheInside) {
    MemoryDC dc;
    dc.bitmap = plat::Bitmap(6, 6);
    fillRectColour(makeColorRef(0x11, 0x22, 0x33), dc, Rect{0, 0, 6, 6});
    // A colour ref of 0x11, 0x22, 0x33 reads back from the bitmap as 0x00112233.
    EXPECT_EQ(dc.bitmap.pixel(3, 3), 0x00112233u);
    // Only the one-pixel border of {1,1,5,5} is drawn: (1,1) and (4,4) lie on it, while (2,2)
    // inside and (0,0) outside keep the fill.
    frameRectColour(makeColorRef(0xFF, 0, 0), dc, Rect{1, 1, 5, 5});
    EXPECT_EQ(dc.bitmap.pixel(1, 1), 0x00FF0000u);
    EXPECT_EQ(dc.bitmap.pixel(4, 4), 0x00FF0000u);
    EXPECT_EQ(dc.bitmap.pixel(2, 2), 0x00112233u);
    EXPECT_EQ(dc.bitmap.pixel(0, 0), 0x00112233u);

    MemoryDC big;
    big.bitmap = plat::Bitmap(12, 12);
    // Doubling 6 to 12 maps big pixel (2,2) onto source (1,1) on the frame, and (5,5) onto source
    // (2,2) inside it.
    dc.stretchTo(big, 0, 0, 12, 12);
    EXPECT_EQ(big.bitmap.pixel(2, 2), 0x00FF0000u);
    EXPECT_EQ(big.bitmap.pixel(5, 5), 0x00112233u);
}

} // namespace
