// Fuzz target for image files as the game reads them: tagged ("mycg") or not, then decoded with
// the alpha rule.
#include "engine/ImageManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    const bool tagged = hasImageFileTag(data, size);
    if (!untagImageFile(file) && !(tagged && size < 104))
        __builtin_trap();
    MemoryDC picture;
    readImageData(std::vector<uint8_t>(data, data + size), picture);
    const plat::Bitmap& b = picture.bitmap;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            if (!(b.row(y)[x] >> 24) && b.row(y)[x] != 0)
                __builtin_trap();
    return 0;
}
