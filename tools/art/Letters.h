#pragma once
// Capital latin letters drawn as strokes, for the captions of generated buttons.
#include "Canvas.h"

#include <string_view>

namespace art {

// Width of a caption whose capitals are `size` pixels high.
double captionWidth(std::string_view text, double size);
// Draws the caption with its capitals' top left at (x, y); letters it has no strokes for are left
// as a gap.
void drawCaption(Bitmap& b, std::string_view text, double x, double y, double size, double stroke,
                 const Colour& c);

} // namespace art
