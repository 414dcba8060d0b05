// Pixel lines and double frames: the points a line steps through, its end, its pen, and clipping.
#include "engine/ui/WndLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Any pixel whose value differs from this colour prints as '.', so the pictures below show only
// what was drawn in kInk.
constexpr uint32_t kInk = 0x123456;

// The bitmap as rows of '#' (ink) and '.' (untouched).
std::vector<std::string> linesPicture(const plat::Bitmap& b) {
    // Rows go top to bottom and each string goes left to right, so an expected picture reads as
    // picture[y][x].
    std::vector<std::string> rows;
    for (int32_t y = 0; y < b.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < b.width(); ++x)
            row += b.pixel(x, y) == kInk ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(WndLines, LinesStepFromEndToEndWithTheirPen) {
    const plat::Rect dot{0, 0, 1, 1};
    // The pen is a rectangle stamped at every point the line steps through. withEnd decides
    // whether the point 'to' is stamped too: from (1,1) to (5,1), x=1..4 is inked without it and
    // x=1..5 with it.
    const struct {
        const char* name;
        plat::Point from, to;
        plat::Rect pen;
        bool withEnd;
        std::vector<std::string> picture;
    } cases[] = {
        {"across, the end left out", {1, 1}, {5, 1}, dot, false, {"......", ".####.", "......"}},
        {"across with the end", {1, 1}, {5, 1}, dot, true, {"......", ".#####", "......"}},
        {"backwards with the end", {5, 1}, {1, 1}, dot, true, {"......", ".#####", "......"}},
        {"a diagonal, the end left out", {0, 0}, {3, 3}, dot, false, {"#...", ".#..", "..#.", "...."}},
        {"the other diagonal", {3, 0}, {0, 3}, dot, false, {"...#", "..#.", ".#..", "...."}},
        {"steep", {0, 0}, {1, 4}, dot, true, {"#.", "#.", ".#", ".#", ".#"}},
        {"shallow", {0, 0}, {4, 1}, dot, true, {"##...", "..###"}},
        {"a single point with its end", {1, 1}, {1, 1}, dot, true, {"...", ".#.", "..."}},
        {"a single point without its end is nothing", {1, 1}, {1, 1}, dot, false, {"...", "...", "..."}},
        {"a pen two wide and one high", {0, 0}, {2, 2}, plat::Rect{0, 0, 2, 1}, true, {"##..", ".##.", "..##"}},
        {"a square pen of two reaches up and left", {1, 1}, {3, 1}, wndlines::squarePen(2), true,
         {"####", "####", "...."}},
        {"a square pen of three is centred", {1, 1}, {3, 1}, wndlines::squarePen(3), true,
         {"#####", "#####", "#####", "....."}},
        {"points off the picture are clipped", {-2, 1}, {5, 1}, dot, true, {"....", "####", "...."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bitmap takes its size from the expected picture: its width is the first row's length
        // and its height is the number of rows.
        plat::Bitmap b(static_cast<int32_t>(c.picture.front().size()), static_cast<int32_t>(c.picture.size()));
        // In the clipping case the line runs x=-2..5 on a bitmap four wide, so only x=0..3 appear.
        wndlines::drawLine(b, c.from, c.to, c.pen, c.withEnd, kInk);
        EXPECT_EQ(linesPicture(b), c.picture);
    }
}

TEST(WndLines, ADoubleFrameIsTwoRingsInside) {
    plat::Bitmap b(7, 6);
    // Two one-pixel rings are drawn, the outer at x,y=0..5 and the inner at x,y=1..4. Column 6
    // stays '.', so nothing lands outside the rectangle.
    wndlines::frameTwice(b, plat::Rect{0, 0, 6, 6}, kInk);
    EXPECT_EQ(linesPicture(b), (std::vector<std::string>{"######.", "######.", "##..##.", "##..##.", "######.",
                                                          "######."}));
}

} // namespace
