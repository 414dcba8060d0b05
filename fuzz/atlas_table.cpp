// Fuzz target for atlas name tables and what is done with their rectangles: the ring, the bloom
// spread (every entry, as if the bloom list named them all) and the texture coordinates.
#include "engine/ImageAtlas.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AtlasTable table = parseAtlasTable(data, size);
    plat::Bitmap picture(40, 24);
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 0xFF808080u - uint32_t(x) : uint32_t(x * y));
    for (const auto& [name, rect] : table.entries) {
        if (name.size() > kMaxAtlasNameBytes)
            __builtin_trap();
        if (name.size() % 2)
            prepareMainAtlasPicture(picture, rect, table.key);
        else
            spreadBloom(picture, rect);
        bloomWanted(name, {name.substr(0, name.size() / 2)});
    }
    return 0;
}
