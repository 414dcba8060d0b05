#pragma once
// Pixel lines and double frames that window pictures are painted with.
#include "platform/Raster.h"

#include <cstdint>

namespace wndlines {

// A line stepped one point at a time from `from` toward `to`, the pen (a rectangle placed relative
// to each point) filled at every point. Without `withEnd` the line stops one point short of `to`,
// as a pen's line does, so that lines joined end to start paint their joints once.
void drawLine(plat::Bitmap& dst, plat::Point from, plat::Point to, const plat::Rect& pen, bool withEnd,
              uint32_t colour);

// A square pen of the given side, centred on the point (the extra pixel of an even side up and left).
plat::Rect squarePen(int32_t side);

// Two one-pixel frames: along the inside edge of r and one pixel further in.
void frameTwice(plat::Bitmap& dst, const plat::Rect& r, uint32_t colour);

} // namespace wndlines
