// Text on the screen of a headless run: the scenario chooser's list and label are drawn with an
// antialiased font, so their letters have grey edges between the ink and the paper.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextArea {
    const char* name;
    plat::Rect rect;
    uint32_t paper; // 0x00RRGGBB
};

// Black text over the paper at coverage a, as the antialiased fonts blend it.
uint32_t blackOver(uint32_t paper, uint32_t a) {
    const auto mix = [&](int shift) { return ((paper >> shift & 0xFF) * (255 - a) + 127) / 255; };
    return mix(16) << 16 | mix(8) << 8 | mix(0);
}

TEST(TextRun, TheChoosersLettersHaveGreyEdges) {
    e2e::TempDir dir;
    dir.write("data/a_default/script/a.dat", "");
    dir.write("data/second/script/a.dat", "");
    const std::string shot = dir.path() + "/chooser.png";
    const auto r = e2e::runGame(dir.path(), {"--data", "data", "--frames", "3", "--screenshot", "2:" + shot});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    plat::Bitmap b;
    std::string error;
    ASSERT_TRUE(e2e::decodeFile(shot, b, error)) << error;
    ASSERT_EQ(b.width(), 1024);

    // The list's two names on white, the label on grey.
    const TextArea areas[] = {
        {"first name", {314, 185, 694, 201}, 0xFFFFFF},
        {"second name", {314, 201, 694, 217}, 0xFFFFFF},
        {"label", {212, 120, 812, 144}, 0xC0C0C0},
    };
    for (const TextArea& area : areas) {
        int32_t covered = 0;
        int32_t edges = 0;
        for (int32_t y = area.rect.top; y < area.rect.bottom; ++y) {
            for (int32_t x = area.rect.left; x < area.rect.right; ++x) {
                // Every pixel is the paper or black text over it at some coverage.
                const uint32_t p = b.pixel(x, y) & 0xFFFFFF;
                uint32_t a = 0;
                while (a <= 255 && blackOver(area.paper, a) != p)
                    ++a;
                ASSERT_LE(a, 255u) << area.name << " at " << x << "," << y << " " << std::hex << p;
                covered += a == 255;
                edges += a > 0 && a < 255;
            }
        }
        EXPECT_GT(covered, 10) << area.name;
        EXPECT_GT(edges, 40) << area.name;
    }
}

} // namespace
