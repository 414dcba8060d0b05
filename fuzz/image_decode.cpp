// Fuzz target for picture decoding: the input is a picture file in any of the four formats.
#include "platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::Bitmap out;
    std::string error;
    const auto info = plat::probeImage(data, size);
    if (plat::decodeImage(data, size, out, error)) {
        if (!info || out.width() != info->width || out.height() != info->height)
            __builtin_trap();
    }
    return 0;
}
