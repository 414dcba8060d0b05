/*
 * Gives both status windows fixed stat-table cells in 20-pixel rows from y 110. It also draws a
 * line of two coloured parts centred as one, and looks up an attribute level's word and colour
 * with the level clamped into the table.
 */
#include "engine/ui/StatLines.h"

#include "engine/ui/FrameWnd.h"
#include "engine/ui/WindowText.h"

#include <algorithm>
#include <string_view>

namespace {

struct AttributeLevel {
    const char* text;
    uint32_t colour;
};

// Level 5 is never listed; its colour only fills the table.
constexpr AttributeLevel kAttributeLevels[11] = {
    {"に即死", 0x00FF00},       {"に致命的", 0x00FF00},   {"にとても弱い", 0x00FF00}, {"に弱い", 0x00FF00},
    {"に少し弱い", 0xFFFFFF},   {"に普通", 0xFFFFFF},     {"に少し強い", 0xFFFFFF},   {"に強い", 0xFFFF00},
    {"にとても強い", 0xFFFF00}, {"にほぼ無敵", 0xFFFF00}, {"に無敵", 0xFFFF00},
};

// A null font or empty part measures 0, so the other part is still centred alone.
int32_t measured(const plat::Font* font, std::string_view text) {
    return font && !text.empty() ? font->measure(text) : 0;
}

} // namespace

namespace statlines {

Rect labelCell(int32_t row) {
    // Row 0 spans x 10 to 76 and y 110 to 130; row 2 starts at y 150.
    return Rect{10, 110 + 20 * row, 76, 130 + 20 * row};
}

Rect valueCell(int32_t row) {
    return Rect{76, 110 + 20 * row, 166, 130 + 20 * row};
}

void drawTwoParts(plat::Bitmap& dst, const plat::Font* font, const Rect& box, const std::string& first,
                  uint32_t firstColour, const std::string& second, uint32_t secondColour) {
    const int32_t w1 = measured(font, first);
    const int64_t total = int64_t(w1) + measured(font, second);
    // For example, a box from 10 to 166 (156 wide) with parts 40 and 60 wide gives left 38, and
    // the second part starts at 78.
    const int32_t left = static_cast<int32_t>(box.left + (rectWidth(box) - total) / 2);
    drawLine(dst, font, first, Rect{left, box.top, box.right, box.bottom}, firstColour, LineAlign::Left);
    drawLine(dst, font, second, Rect{left + w1, box.top, box.right, box.bottom}, secondColour,
             LineAlign::Left);
}

const char* attributeLevelText(int32_t level) {
    // A level of -3 reads entry 0, and 14 reads entry 10.
    return kAttributeLevels[std::clamp(level, 0, 10)].text;
}

uint32_t attributeLevelColour(int32_t level) {
    return kAttributeLevels[std::clamp(level, 0, 10)].colour;
}

} // namespace statlines
