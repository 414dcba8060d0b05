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
    // A short file may decode to the largest picture allowed: the check walks each row once.
    for (int32_t y = 0; y < b.height(); ++y) {
        const uint32_t* row = b.row(y);
        for (int32_t x = 0; x < b.width(); ++x)
            if (!(row[x] >> 24) && row[x] != 0)
                __builtin_trap();
    }
    return 0;
}
