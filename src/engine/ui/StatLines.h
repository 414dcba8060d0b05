#pragma once
// The lines both status windows draw: the stat table's label and value cells, a line of two parts
// in their own colours, and the words and colours of attribute levels.
#include "engine/Picture.h"
#include "platform/Font.h"
#include "platform/Raster.h"

#include <cstdint>
#include <string>

namespace statlines {

// Row `row` of the stat table, its label on the left and its value on the right.
Rect labelCell(int32_t row);
Rect valueCell(int32_t row);

// Two parts of one line centred together in the box, each in its colour.
void drawTwoParts(plat::Bitmap& dst, const plat::Font* font, const Rect& box, const std::string& first,
                  uint32_t firstColour, const std::string& second, uint32_t secondColour);

// The word after an attribute's name for a level (clamped to 0 .. 10) and its colour.
const char* attributeLevelText(int32_t level);
uint32_t attributeLevelColour(int32_t level);

} // namespace statlines
