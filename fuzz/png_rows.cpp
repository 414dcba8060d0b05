// Fuzz target for the PNG rows: the input is a picture's size, layout, rows with their filter bytes
// and how its data is cut into chunks, made into a PNG whose check sums hold, so that every input
// reaches the row reader. The picture must decode exactly as the image library alone decodes it,
// or fail where the library fails.
#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void putBe32(Bytes& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out,
            static_cast<uint32_t>(::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

std::optional<std::vector<uint32_t>> libraryPixels(const Bytes& png) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded)
        return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return std::nullopt;
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const uint32_t width = 1 + data[0] % 48;
    const uint32_t height = 1 + data[1] % 48;
    const uint32_t channels = (data[2] & 1) ? 4 : 3;
    const size_t chunkBytes = 1 + data[3];
    // Mostly the five filters, now and then a byte that names none.
    const bool anyFilterByte = data[4] == 0xFF;
    data += 5;
    size -= 5;

    const size_t rowBytes = 1 + size_t(width) * channels;
    Bytes raw(rowBytes * height);
    for (size_t i = 0; i < raw.size(); ++i) {
        const uint8_t b = size ? data[i % size] ^ uint8_t(i / size) : uint8_t(i);
        raw[i] = (i % rowBytes == 0 && !anyFilterByte) ? b % 5 : b;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return 0;
    packed.resize(packedSize);

    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    putBe32(header, width);
    putBe32(header, height);
    header.insert(header.end(), {8, uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(png, "IHDR", header);
    for (size_t at = 0; at < packed.size(); at += chunkBytes)
        chunk(png, "IDAT",
              Bytes(packed.begin() + at, packed.begin() + at + std::min(chunkBytes, packed.size() - at)));
    chunk(png, "IEND", {});

    const auto library = libraryPixels(png);
    plat::Bitmap out;
    std::string error;
    const bool ok = plat::decodeImage(png.data(), png.size(), out, error);
    if (ok != library.has_value())
        __builtin_trap();
    if (!ok)
        return 0;
    if (out.width() != int32_t(width) || out.height() != int32_t(height))
        __builtin_trap();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (out.pixel(int32_t(x), int32_t(y)) != (*library)[size_t(y) * width + x])
                __builtin_trap();
    return 0;
}
