#pragma once
// A small baseline JPEG writer for the generated pictures (the prologue and the world map are read
// as JPEG files): 4:4:4 YCbCr, the standard tables, no restart markers.
#include "platform/Raster.h"

#include <cstdint>
#include <vector>

namespace art {

// quality 1..100 as usual; the picture's alpha is ignored.
std::vector<uint8_t> encodeJpeg(const plat::Bitmap& picture, int quality);

} // namespace art
