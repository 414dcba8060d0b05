/*
 * Tests the picture codecs. It covers probeImage's format and size from headers, and decoding of
 * hand-built PNGs checked against SDL_image's own result. It also covers round trips through
 * encodePng and encodeOpaquePng, JPEG and TGA decoding, the exact messages for oversized, cut,
 * damaged or misnamed files, the process-wide picture memory bound with Bitmap::heldBytes
 * accounting, and decodeBmpKeepingAlpha at several BMP depths. Helpers build the inputs byte by
 * byte: bmp writes BMP files, filteredPng writes PNGs with zlib supplying the deflate stream and
 * chunk checksums, and libraryPixels gives the reference decode. The memory-bound test changes
 * shared state and puts it back through a guard object.
 */
#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace plat {
namespace {

using Bytes = std::vector<uint8_t>;

// Pixel (1, 2) gives alpha 0x40 + 0x30 * 3 = 0xD0, red 40 = 0x28, green 100 = 0x64 and blue 0x21,
// so it reads 0xD0286421. Alpha cycles through four values along the diagonals, so the alpha
// channel is not flat.
Bitmap sample(int32_t w, int32_t h) {
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y,
                       (uint32_t(0x40 + 0x30 * ((x + y) % 4)) << 24) | (uint32_t(x * 40) << 16) |
                           (uint32_t(y * 50) << 8) | 0x21);
    return b;
}

// Reads width * height pixels straight from data(), treating the rows as back to back, so two
// bitmaps compare as flat vectors.
std::vector<uint32_t> pixels(const Bitmap& b) {
    return std::vector<uint32_t>(b.data(), b.data() + static_cast<size_t>(b.width()) * b.height());
}

// Little-endian, as BMP and TGA headers store their fields.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte header; rows are given top row first and written bottom-up.
Bytes bmp(int32_t w, int32_t h, uint16_t bits, const std::vector<uint32_t>& palette, const Bytes& rowsTopDown,
          uint32_t compression = 0) {
    // Each BMP row is padded to a whole number of 4-byte words. For example, 2 pixels at 24 bits
    // are 48 bits, (48 + 31) / 32 = 2 words, so 8 bytes per row.
    const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    // 54 bytes are the 14-byte file head plus the 40-byte info head, followed by 4 bytes per
    // palette entry.
    const size_t offset = 54 + palette.size() * 4;
    Bytes out(offset + stride * h, 0);
    out[0] = 'B';
    out[1] = 'M';
    // The field offsets follow the 40-byte info header: file size at 2, pixel offset at 10, header
    // size at 14, width 18, height 22, planes 26, bit depth 28, compression 30, and colours used
    // at 46.
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, static_cast<uint32_t>(offset));
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(w));
    put32(out, 22, static_cast<uint32_t>(h));
    put16(out, 26, 1);
    put16(out, 28, bits);
    put32(out, 30, compression);
    put32(out, 46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i)
        put32(out, 54 + 4 * i, palette[i]);
    // The given rows may be shorter than the stride. Only rowBytes are copied, and the rest of
    // each stored row stays zero.
    const size_t rowBytes = rowsTopDown.size() / h;
    // A positive BMP height means bottom-up, so given row y goes to stored row h - 1 - y.
    for (int32_t y = 0; y < h; ++y)
        std::copy(rowsTopDown.begin() + y * rowBytes, rowsTopDown.begin() + (y + 1) * rowBytes,
                  out.begin() + offset + (h - 1 - y) * stride);
    return out;
}

// Each case gives probeImage only header bytes to read. The JPEG and TGA here have no pixel data
// at all.
TEST(Image, ProbeReadsFormatAndSizeFromHeaders) {
    Bytes png = encodePng(sample(5, 3));
    Bytes bmp32 = encodeBmp32(sample(7, 2));
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC2, 0, 11, 8, 0, 40, 0, 30, 3};
    Bytes tga(18, 0);
    tga[2] = 2;
    // TGA width and height sit at bytes 12 and 14, little-endian, and byte 16 is the bit depth.
    put16(tga, 12, 300);
    put16(tga, 14, 20);
    tga[16] = 32;
    Bytes topDownBmp = bmp32;
    // A negative BMP height marks top-down rows, and the probe must still report the height as 2.
    put32(topDownBmp, 22, static_cast<uint32_t>(-2));
    const struct {
        const Bytes* data;
        ImageFormat format;
        int32_t w, h;
    } cases[] = {
        {&png, ImageFormat::Png, 5, 3},        {&bmp32, ImageFormat::Bmp, 7, 2},
        {&jpeg, ImageFormat::Jpeg, 30, 40},    {&tga, ImageFormat::Tga, 300, 20},
        {&topDownBmp, ImageFormat::Bmp, 7, 2},
    };
    for (const auto& c : cases) {
        const auto info = probeImage(c.data->data(), c.data->size());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format, c.format);
        EXPECT_EQ(info->width, c.w);
        EXPECT_EQ(info->height, c.h);
    }
    // 19 bytes matching no format's signature, and then an empty null buffer, both give no info.
    const Bytes junk = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(probeImage(junk.data(), junk.size()));
    EXPECT_FALSE(probeImage(nullptr, 0));
}

// A PNG of 8-bit RGB (3) or RGBA (4) pixels, each row written with the filter the list gives in
// turn, its data in IDAT chunks of at most chunkBytes; extra chunks go after the header.
struct PngPlan {
    // 3 channels means RGB and 4 means RGBA, in that byte order.
    int32_t width = 0, height = 0;
    int channels = 4;
    // Row y uses filters[y % size], so the default cycles all five filters over successive rows.
    std::vector<uint8_t> filters{0, 1, 2, 3, 4};
    // 1 MiB makes one IDAT for these sizes; a small value splits the stream over many IDATs.
    size_t chunkBytes = 1 << 20;
    std::vector<std::pair<std::string, Bytes>> extraChunks;
    Bytes trailing;            // after the deflate stream, inside the last IDAT
    // Only the stored filter byte becomes 5; the row's bytes are still filtered with the planned
    // filter.
    int breakFilterOfRow = -1; // that row's filter byte made 5
    // Each IDAT's CRC gets its lowest bit flipped.
    bool breakIdatCheck = false;
};

void putBe32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

// A chunk is a big-endian length, the 4-byte type, the data, then a CRC-32 over type and data
// together.
void chunk(Bytes& out, const std::string& type, const Bytes& data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBe32(out, static_cast<uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// a is the left neighbour, b the one above and c the upper left. Ties go to a first, then b, then
// c. For a = 10, b = 20, c = 15, all three distances are 5, so a is chosen.
uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Whether the Paeth filter's order of ties picks its neighbour here: the distances of two that
// differ tie and are the least.
bool paethTieDecides(int a, int b, int c) {
    // Counts only ties between neighbours of different value, where another tie order would
    // predict a different byte. With red's ramp at value v, a = v - 1, b = v + 2 and c = v + 1, so
    // pa = 1, pb = 2 and pc = 1. The tie gives a = 99 for v = 100, where c would give 101.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return (pa == pc && pa <= pb && a != c) || (pb == pc && pb < pa && b != c);
}

// paethTies, when given, counts the bytes of Paeth rows whose prediction a tie decides.
Bytes filteredPng(const PngPlan& plan, const Bitmap& picture, int* paethTies = nullptr) {
    const size_t bpp = static_cast<size_t>(plan.channels), rowBytes = plan.width * bpp;
    // above starts all zero, so the first row predicts as if an all-zero row lay over it.
    Bytes raw, above(rowBytes, 0);
    for (int32_t y = 0; y < plan.height; ++y) {
        Bytes row;
        for (int32_t x = 0; x < plan.width; ++x) {
            const uint32_t p = picture.pixel(x, y);
            row.insert(row.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            if (plan.channels == 4)
                row.push_back(uint8_t(p >> 24));
        }
        const uint8_t filter = plan.filters[static_cast<size_t>(y) % plan.filters.size()];
        raw.push_back(y == plan.breakFilterOfRow ? 5 : filter);
        for (size_t i = 0; i < rowBytes; ++i) {
            // Neighbours off the left edge count as zero, as the PNG filters define.
            const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
            // Average rounds down, and filter 0 predicts 0, storing the byte unchanged.
            const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
            if (paethTies && filter == 4 && paethTieDecides(a, b, c))
                ++*paethTies;
            // The uint8_t cast makes the difference wrap modulo 256.
            raw.push_back(static_cast<uint8_t>(row[i] - predicted));
        }
        // The next row predicts from this row's unfiltered bytes.
        above = row;
    }
    // compress2 writes a zlib stream with header and Adler-32 trailer, as PNG's IDAT data needs.
    // Level 6 is used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    EXPECT_EQ(compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    packed.resize(packedSize);
    // Trailing bytes go after the zlib trailer, so the decoder has to stop at the stream's end.
    packed.insert(packed.end(), plan.trailing.begin(), plan.trailing.end());

    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    putBe32(header, static_cast<uint32_t>(plan.width));
    putBe32(header, static_cast<uint32_t>(plan.height));
    // Bit depth 8, colour type 6 for RGBA or 2 for RGB, then compression, filter and interlace all
    // 0.
    header.insert(header.end(), {8, uint8_t(plan.channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(out, "IHDR", header);
    for (const auto& [type, data] : plan.extraChunks)
        chunk(out, type, data);
    for (size_t at = 0; at < packed.size(); at += plan.chunkBytes) {
        const size_t n = std::min(plan.chunkBytes, packed.size() - at);
        chunk(out, "IDAT", Bytes(packed.begin() + at, packed.begin() + at + n));
        // Flips a bit in the last CRC byte of the IDAT just written.
        if (plan.breakIdatCheck)
            out.back() ^= 1;
    }
    chunk(out, "IEND", {});
    return out;
}

// What the image library alone makes of the file, as 0xAARRGGBB pixels.
std::optional<std::vector<uint32_t>> libraryPixels(const Bytes& png) {
    // Decodes through SDL_image only, converts to ARGB8888 and copies row by row using the surface
    // pitch. Gives nullopt where the library refuses the file.
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded)
        return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return out;
}

// Every filter, both pixel layouts, data split over chunks, other chunks between, and damage: each
// file decodes to its pixels exactly as the image library alone gives them, or fails where it
// fails.
TEST(Image, PngRowsOfEveryFilterDecodeAsTheLibraryGivesThem) {
    // Rows with y % 3 == 1 are noise from a linear congruential generator, and the others are
    // ramps. The tie-making ramps are therefore above and below noise rows too.
    const auto noiseAndRamps = [](int32_t w, int32_t h) {
        Bitmap b(w, h);
        uint32_t seed = 777;
        // Each byte a plane over x and y: red's steps (1 across, -2 down) tie the distances of the
        // left and the upper left neighbours, green's (-2, 1) those of the one above and the upper
        // left, so that the order of ties shows; blue's and alpha's tie nothing; noise differs.
        const auto plane = [](int32_t x, int32_t y, int32_t base, int32_t across, int32_t down) {
            // The mask wraps the plane modulo 256, so negative steps stay valid bytes.
            return uint32_t(base + across * x + down * y) & 0xFFu;
        };
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t ramp = plane(x, y, 100, 3, 2) << 24 | plane(x, y, 100, 1, -2) << 16 |
                                      plane(x, y, 120, -2, 1) << 8 | plane(x, y, 10, 3, 1);
                b.setPixel(x, y, (y % 3 == 1) ? seed : ramp);
            }
        return b;
    };
    const auto plan = [](int channels) {
        PngPlan s;
        s.width = 37;
        s.height = 23;
        s.channels = channels;
        return s;
    };
    struct Case {
        const char* what;
        PngPlan plan;
        bool decodes;
    };
    std::vector<Case> cases;
    cases.push_back({"RGBA, every filter", plan(4), true});
    cases.push_back({"RGB, every filter", plan(3), true});
    // One case per filter 0 to 4 used on every row.
    for (uint8_t f = 0; f <= 4; ++f) {
        Case c{"RGBA, one filter throughout", plan(4), true};
        c.plan.filters = {f};
        cases.push_back(c);
    }
    Case split{"RGBA in chunks of 7 bytes, other chunks first", plan(4), true};
    split.plan.chunkBytes = 7;
    split.plan.extraChunks = {{"gAMA", {0, 0, 0xB1, 0x8F}}, {"tEXt", {'a', 0, 'b'}}};
    cases.push_back(split);
    Case transparentKey{"RGB with a transparent colour", plan(3), true};
    // tRNS for RGB names one colour as three 16-bit samples. Pixels of that colour turn
    // transparent, so this case is checked only against the library.
    transparentKey.plan.extraChunks = {{"tRNS", {0, 1, 0, 2, 0, 3}}};
    cases.push_back(transparentKey);
    Case badFilter{"a row with filter 5", plan(4), false};
    badFilter.plan.breakFilterOfRow = 11;
    cases.push_back(badFilter);
    Case badCheck{"IDAT with a wrong check sum", plan(4), false};
    badCheck.plan.breakIdatCheck = true;
    cases.push_back(badCheck);
    Case trailing{"bytes after the deflate stream", plan(4), true};
    trailing.plan.trailing = {1, 2, 3};
    cases.push_back(trailing);
    Case wide{"RGBA, wide rows over several deflate blocks", plan(4), true};
    // 1500 RGBA pixels make rows of 6001 bytes with the filter byte, over 50 rows.
    wide.plan.width = 1500;
    wide.plan.height = 50;
    cases.push_back(wide);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap picture = noiseAndRamps(c.plan.width, c.plan.height);
        int paethTies = 0;
        const Bytes png = filteredPng(c.plan, picture, &paethTies);
        // Any plan using Paeth must produce at least one tie-decided byte, or the tie order would
        // go untested.
        if (std::count(c.plan.filters.begin(), c.plan.filters.end(), 4) > 0) {
            EXPECT_GT(paethTies, 0);
        }
        const auto library = libraryPixels(png);
        // The decoder must succeed or fail exactly where the library does.
        ASSERT_EQ(library.has_value(), c.decodes);
        Bitmap out;
        std::string error;
        const bool ok = decodeImage(png.data(), png.size(), out, error);
        ASSERT_EQ(ok, c.decodes) << error;
        if (!ok) {
            // A failure names the picture as damaged PNG and leaves the output empty.
            EXPECT_EQ(error.rfind("damaged PNG picture: ", 0), 0u) << error;
            EXPECT_TRUE(out.empty());
            continue;
        }
        EXPECT_EQ(pixels(out), *library);
        // Apart from the tRNS case, the decode must also equal the source picture, with RGB input
        // read back as opaque.
        if (c.plan.extraChunks.empty() || c.plan.extraChunks[0].first != "tRNS") {
            std::vector<uint32_t> expected = pixels(picture);
            if (c.plan.channels == 3)
                for (uint32_t& p : expected)
                    p |= 0xFF000000u;
            EXPECT_EQ(pixels(out), expected);
        }
    }
}

TEST(Image, PngKeepsColourAndAlpha) {
    const Bitmap in = sample(9, 4);
    const Bytes png = encodePng(in);
    Bitmap out;
    std::string error;
    ASSERT_TRUE(decodeImage(png.data(), png.size(), out, error)) << error;
    EXPECT_EQ(pixels(out), pixels(in));
}

TEST(Image, OpaquePngGivesBackEveryPixelOpaque) {
    // Runs, rows like the one above, runs longer than one match, noise, and the widest rows.
    const auto runsAndNoise = [](int32_t w, int32_t h) {
        Bitmap b(w, h);
        uint32_t seed = 12345;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                const bool noisy = (y % 5 == 3) || (x > w / 2 && y % 3 == 0);
                b.setPixel(x, y, noisy ? seed >> 3 : (x < w / 3 ? 0x00102030u : uint32_t(x / 7) * 0x010203u));
            }
        return b;
    };
    const struct {
        const char* what;
        Bitmap picture;
    } cases[] = {
        {"one pixel", Bitmap(1, 1)},
        {"the alpha dropped", sample(9, 4)},
        {"runs and noise", runsAndNoise(300, 40)},
        {"a screen", runsAndNoise(1024, 24)},
        {"the widest rows", runsAndNoise(kMaxImageSide, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap& in = c.picture;
        // Rows two pixels apart more than the picture is wide: the pitch is followed.
        const int32_t pitch = in.width() + 2;
        std::vector<uint32_t> rows(static_cast<size_t>(pitch) * in.height(), 0xDEADBEEF);
        for (int32_t y = 0; y < in.height(); ++y)
            std::copy(in.row(y), in.row(y) + in.width(), rows.begin() + static_cast<size_t>(y) * pitch);
        const Bytes png = encodeOpaquePng(rows.data(), in.width(), in.height(), static_cast<size_t>(pitch));
        Bitmap out;
        std::string error;
        ASSERT_TRUE(decodeImage(png.data(), png.size(), out, error)) << error;
        std::vector<uint32_t> expected = pixels(in);
        for (uint32_t& p : expected)
            p |= 0xFF000000u;
        EXPECT_EQ(pixels(out), expected);
    }
    // A null pixel pointer or a zero width gives an empty file rather than a failure code.
    EXPECT_TRUE(encodeOpaquePng(nullptr, 4, 4, 4).empty());
    const uint32_t one = 0;
    EXPECT_TRUE(encodeOpaquePng(&one, 0, 1, 1).empty());
}

TEST(Image, JpegAndTgaDecode) {
    // A flat colour survives JPEG's losses closely enough.
    Bitmap flat(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            flat.setPixel(x, y, 0xFF3080C0);
    // The surface wraps flat's pixels directly. 64 bytes per row is 16 pixels of 4 bytes.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(flat.data(), 16, 8, 32, 64, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    std::vector<uint8_t> jpeg(64 * 1024);
    SDL_RWops* rw = SDL_RWFromMem(jpeg.data(), static_cast<int>(jpeg.size()));
    ASSERT_EQ(IMG_SaveJPG_RW(s, rw, 0, 95), 0) << IMG_GetError();
    // The buffer is cut to what the writer actually wrote, taken from the stream position.
    jpeg.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    Bitmap out;
    std::string error;
    ASSERT_TRUE(decodeImage(jpeg.data(), jpeg.size(), out, error)) << error;
    ASSERT_EQ(out.width(), 16);
    ASSERT_EQ(out.height(), 8);
    // Checks a middle pixel within 4 of each channel, since JPEG is lossy. Alpha must come back
    // opaque.
    const uint32_t p = out.pixel(5, 5);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x30, 4);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x80, 4);
    EXPECT_NEAR(int(p & 0xFF), 0xC0, 4);

    // An uncompressed 2 x 1 true-colour TGA, bottom-up, 32 bits: blue, green, red, alpha.
    Bytes tga(18, 0);
    tga[2] = 2;
    put16(tga, 12, 2);
    put16(tga, 14, 1);
    tga[16] = 32;
    // The descriptor byte gives 8 alpha bits with the bottom-up origin bit clear.
    tga[17] = 8;
    tga.insert(tga.end(), {0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0xFF});
    ASSERT_TRUE(decodeImage(tga.data(), tga.size(), out, error)) << error;
    // Each pixel is stored blue, green, red, alpha, so 10 20 30 80 reads 0x80302010.
    EXPECT_EQ(pixels(out), (std::vector<uint32_t>{0x80302010, 0xFF030201}));
}

// Width and height in IHDR sit at bytes 16 and 20, big-endian, after the 8-byte signature and the
// chunk's length and type.
TEST(Image, OversizedPicturesAreRefusedFromTheirHeader) {
    Bytes png = encodePng(sample(2, 2));
    const struct { uint32_t w, h; } sizes[] = {{8193, 1}, {1, 9000}, {8192, 4097}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& s : sizes) {
        Bytes big = png;
        // The IHDR CRC is not updated, yet the error must say too large. The size is therefore
        // refused from the header rather than reported as a bad checksum.
        for (int i = 0; i < 4; ++i) {
            big[16 + i] = static_cast<uint8_t>(s.w >> (24 - 8 * i));
            big[20 + i] = static_cast<uint8_t>(s.h >> (24 - 8 * i));
        }
        Bitmap out;
        std::string error;
        EXPECT_FALSE(decodeImage(big.data(), big.size(), out, error));
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        EXPECT_TRUE(out.empty());
    }
}

TEST(Image, DamagedDataIsAnErrorNotACrash) {
    const Bytes whole = encodePng(sample(6, 6));
    // The first chunk after IHDR claims more bytes than the file has: the library would go on
    // inflating past the end for as long as the length says.
    Bytes overlong = whole;
    // Byte 33 is the top byte of the second chunk's length, after the signature and the 25-byte
    // IHDR. 0x7F there claims far more bytes than the file holds.
    overlong[33] = 0x7F;
    Bytes cutHeader = whole;
    // Keeps 6 of the next chunk's 8 head bytes, so the file ends inside a length-and-type head.
    cutHeader.resize(33 + 6);
    const std::string pastTheEnd = "damaged PNG picture: a chunk runs past the end of the file";
    const struct {
        const char* name;
        Bytes data;
        std::string error;
    } cases[] = {{"cut in half", Bytes(whole.begin(), whole.begin() + whole.size() / 2), pastTheEnd},
                 {"overlong chunk", overlong, pastTheEnd},
                 {"cut inside a chunk head", cutHeader,
                  "damaged PNG picture: the file ends before its end chunk (cut short)"}};
    for (const auto& c : cases) {
        Bitmap out;
        std::string error;
        EXPECT_FALSE(decodeImage(c.data.data(), c.data.size(), out, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

// A JPEG of noise, so that its scan data fills most of the file.
Bytes noiseJpeg(int32_t w, int32_t h) {
    Bitmap noise(w, h);
    uint32_t v = 12345;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            v = v * 1103515245u + 12345u;
            noise.setPixel(x, y, 0xFF000000 | (v >> 8));
        }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(noise.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    // The output buffer allows 8 bytes per pixel plus 4096, and is cut to the written size
    // afterwards.
    Bytes jpeg(static_cast<size_t>(w) * h * 8 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(jpeg.data(), static_cast<int>(jpeg.size()));
    IMG_SaveJPG_RW(s, rw, 0, 90);
    jpeg.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return jpeg;
}

// A file cut short is a failure, not half a picture with the rest grey or empty, and each failure
// says what is wrong.
TEST(Image, CutPicturesAndEmptyOnesAreFailuresWithTheirReason) {
    const Bytes png = encodePng(sample(40, 30));
    const Bytes jpeg = noiseJpeg(64, 48);
    // The scan must be large and end in the end marker FF D9, so each cut below really removes
    // data or that marker.
    ASSERT_GT(jpeg.size(), 2000u);
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    Bytes zero = png;
    // Zeroes both IHDR size fields, bytes 16 to 23.
    std::fill(zero.begin() + 16, zero.begin() + 24, 0);
    const std::string cutPng = "damaged PNG picture: the file ends before its end chunk (cut short)";
    const std::string cutJpeg = "damaged JPEG picture: the file ends before its end marker (cut short)";
    const struct {
        const char* name;
        Bytes data;
        std::string error;
    } cases[] = {
        {"PNG without its end chunk", Bytes(png.begin(), png.end() - 12), cutPng},
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)), cutJpeg},
        {"JPEG without its end marker", Bytes(jpeg.begin(), jpeg.end() - 2), cutJpeg},
        {"PNG of 0 x 0 pixels", zero, "picture of 0 x 0 pixels has no pixels"},
    };
    for (const auto& c : cases) {
        Bitmap out;
        std::string error;
        EXPECT_FALSE(decodeImage(c.data.data(), c.data.size(), out, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    // Whole ones decode, also with bytes after the JPEG's end.
    Bytes trailing = jpeg;
    // 16 zero bytes after the JPEG end marker must not make the file fail.
    trailing.insert(trailing.end(), 16, 0);
    for (const Bytes* whole : std::initializer_list<const Bytes*>{&png, &jpeg, &trailing}) {
        Bitmap out;
        std::string error;
        EXPECT_TRUE(decodeImage(whole->data(), whole->size(), out, error)) << error;
    }
}

// Pictures past the memory bound are refused, the first with a message box; what is held counts.
TEST(Image, PicturesPastTheMemoryBoundAreRefused) {
    // Restores the default bound even when an assertion ends the test early.
    struct BoundGuard {
        ~BoundGuard() { setPictureMemoryBound(kMaxPictureBytes); }
    } guard;
    const Bytes png = encodePng(sample(16, 16));
    Bitmap out;
    std::string error;
    // The bound is what is already held plus exactly one 16 x 16 picture (1024 bytes), so the
    // first decode fits and a second does not.
    setPictureMemoryBound(Bitmap::heldBytes() + 16 * 16 * 4);
    EXPECT_TRUE(decodeImage(png.data(), png.size(), out, error)) << error;
    const int64_t held = Bitmap::heldBytes();
    Bitmap second;
    EXPECT_FALSE(decodeImage(png.data(), png.size(), second, error));
    EXPECT_EQ(error.rfind(kPictureMemoryRefusal, 0), 0u) << error;
    EXPECT_TRUE(second.empty());
    const Bytes bmp32 = encodeBmp32(sample(4, 4));
    // The BMP reader counts against the same bound and gives the same refusal.
    EXPECT_FALSE(decodeBmpKeepingAlpha(bmp32.data(), bmp32.size(), second, error));
    EXPECT_EQ(error.rfind(kPictureMemoryRefusal, 0), 0u) << error;
    // A refused decode holds no pixels.
    EXPECT_EQ(Bitmap::heldBytes(), held);
    // Freeing the first makes room again.
    out = Bitmap();
    // Releasing the first picture returns its 1024 bytes, making room for the next decode.
    EXPECT_EQ(Bitmap::heldBytes(), held - 16 * 16 * 4);
    EXPECT_TRUE(decodeImage(png.data(), png.size(), second, error)) << error;
}

// Copies and moves keep the count of held pixels right.
TEST(Image, HeldBytesFollowCopiesAndMoves) {
    // 10 x 10 is 400 bytes. A copy doubles the count to 800, and a move adds nothing. b =
    // Bitmap(2, 2) swaps b's 400 for 16, giving 416. c = b swaps c's 400 for 16, giving 32.
    const int64_t before = Bitmap::heldBytes();
    {
        Bitmap a(10, 10);
        EXPECT_EQ(Bitmap::heldBytes(), before + 400);
        Bitmap b = a;
        EXPECT_EQ(Bitmap::heldBytes(), before + 800);
        Bitmap c = std::move(a);
        EXPECT_EQ(Bitmap::heldBytes(), before + 800);
        b = Bitmap(2, 2);
        EXPECT_EQ(Bitmap::heldBytes(), before + 416);
        c = b;
        EXPECT_EQ(Bitmap::heldBytes(), before + 32);
    }
    EXPECT_EQ(Bitmap::heldBytes(), before);
}

TEST(Image, APictureIsDecodedOnlyAsTheFormatItsHeadNames) {
    // A JPEG head with an SVG document in its body: the library's own detection would take it
    // for SVG and run that loader, which leaked.
    Bytes data = {0xff, 0xd8, 0xff, 0xc6};
    data.insert(data.end(), 8, 0x16);
    for (char c : std::string("<svg"))
        data.push_back(static_cast<uint8_t>(c));
    data.insert(data.end(), 42, 0x16);
    data.insert(data.end(), {0x60, 0x00, 0x00, 0x00});
    data.insert(data.end(), 9, 0x16);
    data.insert(data.end(), {0xd8, 0xff});
    Bitmap out;
    std::string error;
    // Because the head names JPEG, the file is decoded only as JPEG, so the error is a JPEG one.
    EXPECT_FALSE(decodeImage(data.data(), data.size(), out, error));
    EXPECT_EQ(error.rfind("damaged JPEG picture", 0), 0u) << error;
}

// With every alpha zero, the atlas reader keeps the pixels as stored, while decodeImage makes them
// opaque: 0x00102030 comes back as 0xFF102030.
TEST(Image, AtlasReaderKeepsAnAllZeroAlphaWhereTheGeneralLoaderMakesItOpaque) {
    Bitmap in(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            in.setPixel(x, y, 0x00102030u + uint32_t(x + 3 * y));
    const Bytes file = encodeBmp32(in);
    Bitmap kept, general;
    std::string error;
    ASSERT_TRUE(decodeBmpKeepingAlpha(file.data(), file.size(), kept, error)) << error;
    EXPECT_EQ(pixels(kept), pixels(in));
    ASSERT_TRUE(decodeImage(file.data(), file.size(), general, error)) << error;
    EXPECT_EQ(general.pixel(0, 0), 0xFF102030u);

    // With varied alpha, the atlas reader also gives every pixel back unchanged.
    const Bitmap varied = sample(4, 3);
    const Bytes variedFile = encodeBmp32(varied);
    ASSERT_TRUE(decodeBmpKeepingAlpha(variedFile.data(), variedFile.size(), kept, error));
    EXPECT_EQ(pixels(kept), pixels(varied));
}

TEST(Image, AtlasReaderDepthsGiveAlphaZero) {
    Bitmap out;
    std::string error;
    // 24 bits: blue, green, red, rows padded to four bytes.
    const Bytes rgb24 = bmp(2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    ASSERT_TRUE(decodeBmpKeepingAlpha(rgb24.data(), rgb24.size(), out, error)) << error;
    // Bytes 1, 2, 3 are blue, green, red, so the pixel is 0x030201, with alpha left at zero.
    EXPECT_EQ(pixels(out), (std::vector<uint32_t>{0x030201, 0x060504, 0x090807, 0x0C0B0A}));
    // 8-bit palette.
    const Bytes pal8 = bmp(3, 1, 8, {0x00AABBCC, 0x00112233}, {1, 0, 1, 0});
    ASSERT_TRUE(decodeBmpKeepingAlpha(pal8.data(), pal8.size(), out, error)) << error;
    EXPECT_EQ(pixels(out), (std::vector<uint32_t>{0x112233, 0xAABBCC, 0x112233}));
    // 1-bit palette, high bit first.
    const Bytes pal1 = bmp(10, 1, 1, {0x000000, 0xFFFFFF}, {0xA0, 0x40, 0, 0});
    ASSERT_TRUE(decodeBmpKeepingAlpha(pal1.data(), pal1.size(), out, error)) << error;
    EXPECT_EQ(out.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(out.pixel(1, 0), 0u);
    EXPECT_EQ(out.pixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(out.pixel(9, 0), 0xFFFFFFu);
    // 16 bits, 5-5-5.
    const Bytes rgb16 = bmp(1, 1, 16, {}, {0x1F, 0x7C, 0, 0});
    ASSERT_TRUE(decodeBmpKeepingAlpha(rgb16.data(), rgb16.size(), out, error)) << error;
    EXPECT_EQ(out.pixel(0, 0), 0xFF00FFu);
}

TEST(Image, AtlasReaderRefusesWhatItCannotReadSafely) {
    const Bytes good = encodeBmp32(sample(4, 4));
    Bytes cut = good;
    cut.resize(good.size() - 1);
    // Compression 1 marks run-length data, which this reader refuses.
    Bytes rle = bmp(2, 2, 8, {0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 1);
    Bytes huge = good;
    put32(huge, 18, 100000);
    Bytes badDepth = good;
    put16(badDepth, 28, 7);
    Bytes offsetPastEnd = good;
    put32(offsetPastEnd, 10, 0xFFFFFFF0u);
    Bytes minHeight = good;
    // 0x80000000 is the most negative 32-bit height, which has no positive counterpart in int32_t.
    put32(minHeight, 22, 0x80000000u);
    const Bytes* cases[] = {&cut, &rle, &huge, &badDepth, &offsetPastEnd, &minHeight};
    for (const Bytes* c : cases) {
        Bitmap out;
        std::string error;
        // Each case must fail with a non-empty message and leave the output empty.
        EXPECT_FALSE(decodeBmpKeepingAlpha(c->data(), c->size(), out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
} // namespace plat
