// Fuzz target for our own BMP reader, which reads the atlas pictures.
#include "platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::Bitmap out;
    std::string error;
    if (plat::decodeBmpKeepingAlpha(data, size, out, error) && out.empty())
        __builtin_trap();
    return 0;
}
