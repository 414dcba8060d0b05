/*
 * Decodes PNG, JPEG, BMP and TGA files into Bitmaps of 0xAARRGGBB pixels and writes Bitmaps out as
 * PNG or 32-bit BMP. decodeImage probes the header for format and size, checks the size limits and
 * the shared picture-memory bound (pictureFits, against Bitmap::heldBytes), refuses PNG and JPEG
 * files that are cut short, and then tries its own decoder for plain 8-bit RGB and RGBA PNGs
 * before handing anything else to SDL_image and copying that surface. decodeBmpKeepingAlpha reads
 * BMP pixels itself through bmpLayout, so 32-bit alpha and bit-field masks reach the bitmap.
 * encodePng saves through SDL_image into a growing vector, while encodeOpaquePng builds the whole
 * PNG and its deflate stream itself.
 */
#include "platform/Image.h"

#include "platform/Encoding.h"
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>
#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace plat {
namespace {

// Little-endian 16 bits: bytes {0x34, 0x12} give 0x1234. be16 and be32 read the other byte order,
// the order PNG and JPEG headers use.
uint32_t le16(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8);
}

uint32_t le32(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t be16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Both sides at least 1 and within kMaxImageSide, and their product within kMaxImagePixels. The
// arguments are 64-bit, so w * h cannot overflow for any side that passes the side checks.
bool sizeAllowed(int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// Needs the signature and an IHDR chunk as the first chunk; width and height are the big-endian
// words at offsets 16 and 20.
std::optional<ImageInfo> probePng(const uint8_t* d, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 24 || std::memcmp(d, sig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t w = be32(d + 16), h = be32(d + 20);
    // Values above INT32_MAX are refused so that the cast below stays non-negative. A zero side
    // passes here, and decodeImage then reports it as having no pixels.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return std::nullopt;
    return ImageInfo{ImageFormat::Png, static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

// Every chunk up to IEND lies wholly inside the file, and IEND is there: a file cut between two
// chunks would otherwise give the rows read so far and leave the rest of the picture empty. The
// library's reader does not stop at the end of the data either: a chunk that claims more than the
// file holds has it inflate whatever the reads leave behind, for as long as the length says (tens
// of seconds for a few hundred bytes). Empty when the chunks fit, else what is wrong.
std::string pngChunksFit(const uint8_t* d, size_t n) {
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12 +
    // len bytes. The IHDR at 8 with length 13 puts the next chunk at 33.
    size_t at = 8;
    while (at + 12 <= n) {
        const uint64_t len = be32(d + at);
        if (len > 0x7FFFFFFF || at + 12 + len > n)
            return "a chunk runs past the end of the file";
        if (std::memcmp(d + at + 4, "IEND", 4) == 0)
            return {};
        at += 12 + len;
    }
    return "the file ends before its end chunk (cut short)";
}

// A JPEG file holds its end marker after the first scan's header. The entropy-coded data never
// holds FF D9 (its FF bytes are followed by 00 or a restart marker), so a file without it was cut,
// and the library would only warn and fill the rest of the picture with grey.
bool jpegHasEnd(const uint8_t* d, size_t n) {
    // Skips the marker segments of the header part: fill bytes, markers that stand alone without a
    // length, and segments with a length. After the scan header the loop stops, and the byte
    // search below looks for the end marker in what follows.
    size_t at = 2;
    while (at + 4 <= n && d[at] == 0xFF) {
        const uint8_t marker = d[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9)
            return true;
        // A segment's length counts its own two length bytes but not the marker, hence the 2 +.
        at += 2 + be16(d + at + 2);
        if (marker == 0xDA)
            break;
    }
    // Reached after the scan header, or where the segment walk met a byte that is not a marker.
    for (; at + 1 < n; ++at) {
        if (d[at] == 0xFF && d[at + 1] == 0xD9)
            return true;
    }
    return false;
}

// Shared by every thread that loads pictures. memoryNoticeShown makes reportImageError show its
// message box at most once for each bound set.
std::atomic<bool> memoryNoticeShown{false};
std::atomic<int64_t> pictureBound{kMaxPictureBytes};

// Walks the marker segments up to the first frame header, which holds the height at offset 5 and
// the width at offset 7. If the scan or the end marker comes first, or a length is below 2, the
// file is not taken as a JPEG.
std::optional<ImageInfo> probeJpeg(const uint8_t* d, size_t n) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= n) {
        if (d[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = d[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        const size_t len = be16(d + at + 2);
        if (len < 2)
            return std::nullopt;
        // Markers C0 to CF, without the three in that range that are not frame headers.
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (at + 9 > n || len < 7)
                return std::nullopt;
            return ImageInfo{ImageFormat::Jpeg, static_cast<int32_t>(be16(d + at + 7)),
                             static_cast<int32_t>(be16(d + at + 5))};
        }
        at += 2 + len;
    }
    return std::nullopt;
}

// The fields a BMP header gives, widened to 64 bits so that negating a top-down height or checking
// sizes cannot overflow.
struct BmpHeader {
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0; // negative: top-down
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

// A 12-byte core header holds 16-bit unsigned sizes. Any header of 40 bytes or more holds signed
// 32-bit ones and compression and palette-count fields, and needs the file to hold all 54 bytes of
// both headers.
std::optional<BmpHeader> readBmpHeader(const uint8_t* d, size_t n) {
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return std::nullopt;
    BmpHeader h;
    h.pixelOffset = le32(d + 10);
    h.headerSize = le32(d + 14);
    if (h.headerSize == 12) {
        h.width = le16(d + 18);
        h.height = le16(d + 20);
        h.bitCount = le16(d + 24);
        return h;
    }
    if (h.headerSize < 40 || n < 14 + 40)
        return std::nullopt;
    h.width = static_cast<int32_t>(le32(d + 18));
    h.height = static_cast<int32_t>(le32(d + 22));
    h.bitCount = le16(d + 28);
    h.compression = le32(d + 30);
    h.coloursUsed = le32(d + 46);
    return h;
}

std::optional<ImageInfo> probeBmp(const uint8_t* d, size_t n) {
    const auto h = readBmpHeader(d, n);
    if (!h)
        return std::nullopt;
    // A negative height marks a top-down picture: only its size counts here. A negative width is
    // refused.
    const int64_t height = h->height < 0 ? -h->height : h->height;
    if (h->width > 0x7FFFFFFF || height > 0x7FFFFFFF || h->width < 0)
        return std::nullopt;
    return ImageInfo{ImageFormat::Bmp, static_cast<int32_t>(h->width), static_cast<int32_t>(height)};
}

// TGA has no signature: the header has to look like one.
std::optional<ImageInfo> probeTga(const uint8_t* d, size_t n) {
    if (n < 18)
        return std::nullopt;
    const uint8_t mapType = d[1], type = d[2], depth = d[16];
    const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (mapType > 1 || !typeOk || !depthOk)
        return std::nullopt;
    // The colour-mapped types (1 and 9) must say they have a map, and every other type must say it
    // has none.
    if ((type == 1 || type == 9) != (mapType == 1))
        return std::nullopt;
    const int32_t w = static_cast<int32_t>(le16(d + 12)), h = static_cast<int32_t>(le16(d + 14));
    if (w == 0 || h == 0)
        return std::nullopt;
    return ImageInfo{ImageFormat::Tga, w, h};
}

// The Paeth filter's prediction for one byte: the neighbour nearest to left + up - upper left,
// ties going to the left, then to the one above.
inline uint8_t paethPredict(int a, int b, int c) {
    // Example: left 10, up 20, upper-left 15 give pa 5, pb 5 and pc 0, so the upper-left byte (15)
    // is the prediction.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row of filtered bytes back to its values, given the row above (zeros above the first).
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* up, size_t bytes, size_t bpp) {
    // bpp is the byte distance to the same channel of the pixel on the left. The first bpp bytes
    // have no left neighbour, so the loops take it as zero. Any filter type above 4 returns false,
    // so decodePlainPng gives the picture to the library.
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (size_t i = 0; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + up[i]);
        return true;
    case 3:
        for (size_t i = 0; i < bpp; ++i)
            row[i] = static_cast<uint8_t>(row[i] + (up[i] >> 1));
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + up[i]) >> 1));
        return true;
    case 4:
#if defined(__SSE2__)
        // Four channels at once, as 16-bit lanes: each pixel depends on the one before it.
        if (bpp == 4) {
            // a holds the pixel on the left and c the one above it, each widened to 16-bit lanes
            // so that the differences cannot wrap. Both start at zero for the first pixel.
            const __m128i zero = _mm_setzero_si128();
            __m128i a = zero, c = zero;
            for (size_t i = 0; i < bytes; i += 4) {
                uint32_t upBytes, rowBytes;
                std::memcpy(&upBytes, up + i, 4);
                std::memcpy(&rowBytes, row + i, 4);
                const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(upBytes)), zero);
                const __m128i pa0 = _mm_sub_epi16(b, c), pb0 = _mm_sub_epi16(a, c);
                // (b - c) + (a - c) equals a + b - 2c, the same sum that paethPredict measures for
                // pc.
                const __m128i pc0 = _mm_add_epi16(pa0, pb0);
                const __m128i pa = _mm_max_epi16(pa0, _mm_sub_epi16(zero, pa0));
                const __m128i pb = _mm_max_epi16(pb0, _mm_sub_epi16(zero, pb0));
                const __m128i pc = _mm_max_epi16(pc0, _mm_sub_epi16(zero, pc0));
                // The masks pick a where pa is least, else b, else c: the same tie order as the
                // scalar paethPredict.
                const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
                const __m128i takeA = _mm_cmpeq_epi16(least, pa);
                const __m128i takeB = _mm_andnot_si128(takeA, _mm_cmpeq_epi16(least, pb));
                const __m128i takeC = _mm_andnot_si128(_mm_or_si128(takeA, takeB), _mm_set1_epi16(-1));
                const __m128i nearest = _mm_or_si128(
                    _mm_or_si128(_mm_and_si128(takeA, a), _mm_and_si128(takeB, b)), _mm_and_si128(takeC, c));
                // Packs the prediction back to bytes and adds it to the filtered bytes modulo 256,
                // as the scalar path does.
                const __m128i value = _mm_add_epi8(_mm_cvtsi32_si128(static_cast<int>(rowBytes)),
                                                   _mm_packus_epi16(nearest, zero));
                const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(value));
                std::memcpy(row + i, &out, 4);
                // The decoded pixel becomes the next pixel's left neighbour, and this pixel's
                // upper byte its upper-left.
                a = _mm_unpacklo_epi8(value, zero);
                c = b;
            }
            return true;
        }
#endif
        for (size_t i = 0; i < bpp; ++i)
            row[i] = static_cast<uint8_t>(row[i] + up[i]);
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + paethPredict(row[i - bpp], up[i], up[i - bpp]));
        return true;
    default:
        return false;
    }
}

bool isChunkLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// 8-bit RGB and RGBA pictures without interlacing, palette or transparency chunk, every chunk
// checked: decoded here row by row into the bitmap, where the image library's filters and its
// surface took most of the time of a large picture (the title's). Anything else, or anything amiss,
// is left to the library, which gives its own reasons.
bool decodePlainPng(const uint8_t* d, size_t n, int32_t width, int32_t height, Bitmap& out) {
    // IHDR must have length 13, bit depth 8 and colour type 2 (RGB) or 6 (RGBA), with compression,
    // filter and interlace all zero. Anything else returns false, and the caller falls back to the
    // library.
    if (be32(d + 8) != 13 || d[24] != 8 || (d[25] != 2 && d[25] != 6) || d[26] || d[27] || d[28])
        return false;
    const size_t bpp = d[25] == 6 ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    // Each row is a filter byte plus its pixel bytes. Example: 100 RGBA pixels by 50 rows gives
    // rowBytes 400 and raw 401 x 50 = 20050.
    const uint64_t raw = uint64_t(rowBytes + 1) * static_cast<uint64_t>(height);
    // The library's own bound on one IDAT chunk, and its bound on any other.
    const uint64_t rowFactor = std::min<uint64_t>(rowBytes + 1, 32566);
    // For that example: rowFactor 401, 20050 / 401 + 1 = 51, and 20050 + 6 + 255 = 20311 bytes
    // allowed in one IDAT.
    const uint64_t idatLimit = std::min<uint64_t>(raw + 6 + 5 * (raw / rowFactor + 1), 0x7FFFFFFF);
    constexpr uint64_t kOtherChunkLimit = 8000000;

    std::vector<std::pair<const uint8_t*, uInt>> idat;
    bool idatClosed = false;
    for (size_t at = 8;;) {
        // The chunk has to lie inside the file before its length, type and CRC are read. The sum
        // is 64-bit, so a huge length cannot wrap.
        if (at + 12 > n || at + 12 + uint64_t(be32(d + at)) > n)
            return false;
        const uint32_t len = be32(d + at);
        const uint8_t* type = d + at + 4;
        if (!isChunkLetter(type[0]) || !isChunkLetter(type[1]) || !isChunkLetter(type[2]) ||
            !isChunkLetter(type[3]))
            return false;
        // zlib's CRC over the type and data is compared with the big-endian CRC stored after them.
        // The scope qualifier picks zlib's function rather than this file's crc32.
        if (static_cast<uint32_t>(::crc32(0, type, len + 4)) != be32(type + 4 + len))
            return false;
        const bool isIdat = std::memcmp(type, "IDAT", 4) == 0;
        if (len > (isIdat ? idatLimit : kOtherChunkLimit))
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (isIdat) {
            if (idatClosed)
                return false;
            idat.emplace_back(type + 4, len);
        } else {
            // Once any chunk follows the IDATs, a later IDAT means the data was split, and the
            // loop above refuses it.
            idatClosed = !idat.empty();
            // Critical chunks past the header (a palette, a second header) and transparency.
            if (at != 8 && (!(type[0] & 0x20) || std::memcmp(type, "tRNS", 4) == 0))
                return false;
        }
        at += 12 + size_t(len);
    }
    if (idat.empty())
        return false;

    // The data inflated whole, which takes the fast inflater a third of the time zlib's takes;
    // it must end exactly with the last row, its check sum right and nothing after it.
    std::vector<uint8_t> joined;
    // A single IDAT is inflated in place. Several are copied one after another, since the inflater
    // takes one buffer.
    const uint8_t* packed = idat.front().first;
    size_t packedSize = idat.front().second;
    if (idat.size() > 1) {
        for (const auto& [at, len] : idat)
            joined.insert(joined.end(), at, at + len);
        packed = joined.data();
        packedSize = joined.size();
    }
    const size_t stride = rowBytes + 1;
    std::vector<uint8_t> rows(static_cast<size_t>(raw));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        return false;
    size_t used = 0, made = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(inflater, packed, packedSize, rows.data(), rows.size(), &used, &made);
    libdeflate_free_decompressor(inflater);
    // Anything short of a clean stream that fills the rows exactly and is used up entirely goes to
    // the library instead, which gives its own error.
    if (result != LIBDEFLATE_SUCCESS || used != packedSize || made != rows.size())
        return false;
    std::vector<uint8_t> zeros(rowBytes, 0);
    out = Bitmap(width, height);
    if (out.empty())
        return false;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = rows.data() + static_cast<size_t>(y) * stride;
        // The first row is unfiltered against a row of zeros. Each later row uses the row above
        // it, already unfiltered, without that row's filter byte.
        const uint8_t* above = y ? line - stride + 1 : zeros.data();
        if (!unfilterRow(line[0], line + 1, above, rowBytes, bpp))
            return false;
        uint32_t* dst = out.row(y);
        const uint8_t* src = line + 1;
        // RGBA bytes become 0xAARRGGBB; RGB rows get full alpha.
        if (bpp == 4) {
            for (int32_t x = 0; x < width; ++x, src += 4)
                dst[x] = (uint32_t(src[3]) << 24) | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
        } else {
            for (int32_t x = 0; x < width; ++x, src += 3)
                dst[x] = 0xFF000000u | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
        }
    }
    return true;
}

// The format's own loader: the library's typed load would try every format's detection first and
// so decode formats that a scenario's pictures may not use.
SDL_Surface* loadAs(ImageFormat f, SDL_RWops* rw) {
    // Each loader reads from rw but does not close it, which is why decodeImage closes rw itself.
    // A value outside the four formats gets null.
    switch (f) {
    case ImageFormat::Png:
        return IMG_LoadPNG_RW(rw);
    case ImageFormat::Jpeg:
        return IMG_LoadJPG_RW(rw);
    case ImageFormat::Bmp:
        return IMG_LoadBMP_RW(rw);
    case ImageFormat::Tga:
        return IMG_LoadTGA_RW(rw);
    }
    return nullptr;
}

// The count of zero bits below the lowest set bit of the mask; 0 for an empty mask.
uint32_t maskShift(uint32_t mask) {
    uint32_t s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// The masked field scaled to 0..255.
uint32_t field(uint32_t value, uint32_t mask) {
    // A missing mask reads as 0, so a picture without an alpha mask gets alpha 0. Example: a 5-bit
    // field of value 16 gives (16 x 255 + 15) / 31 = 132, and the full value 31 gives 255.
    if (!mask)
        return 0;
    const uint32_t shift = maskShift(mask);
    const uint32_t max = mask >> shift;
    return static_cast<uint32_t>((uint64_t((value & mask) >> shift) * 255 + max / 2) / max);
}

} // namespace

// PNG and JPEG are recognised by their markers and BMP by its first two bytes. A file that starts
// with "BM" but fails the BMP checks is never tried as TGA. Only whatever is left is judged by the
// TGA header's shape.
std::optional<ImageInfo> probeImage(const uint8_t* data, size_t size) {
    if (!data)
        return std::nullopt;
    if (auto i = probePng(data, size))
        return i;
    if (auto i = probeJpeg(data, size))
        return i;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return probeBmp(data, size);
    return probeTga(data, size);
}

bool decodeImage(const uint8_t* data, size_t size, Bitmap& out, std::string& error) {
    out = Bitmap();
    const auto info = probeImage(data, size);
    if (!info) {
        error = "not a PNG, JPEG, BMP or TGA picture";
        return false;
    }
    if (info->width < 1 || info->height < 1) {
        error = "picture of " + std::to_string(info->width) + " x " + std::to_string(info->height) +
                " pixels has no pixels";
        return false;
    }
    if (!sizeAllowed(info->width, info->height)) {
        error = "picture of " + std::to_string(info->width) + " x " + std::to_string(info->height) +
                " pixels is too large";
        return false;
    }
    // SDL_RWFromConstMem takes an int size, so larger files are refused before that cast.
    if (size > static_cast<size_t>(INT32_MAX)) {
        error = "picture file too large";
        return false;
    }
    // The bound is checked before any decoding, using the header's size, so an oversized picture
    // costs no decoding time.
    if (!pictureFits(info->width, info->height, error))
        return false;
    if (info->format == ImageFormat::Png) {
        if (const std::string why = pngChunksFit(data, size); !why.empty()) {
            error = "damaged PNG picture: " + why;
            return false;
        }
    }
    if (info->format == ImageFormat::Jpeg && !jpegHasEnd(data, size)) {
        error = "damaged JPEG picture: the file ends before its end marker (cut short)";
        return false;
    }
    // The library is only used if the plain decoder returns false.
    if (info->format == ImageFormat::Png && decodePlainPng(data, size, info->width, info->height, out))
        return true;
    // The plain decoder may have left a partly filled bitmap when it gave up in mid-picture.
    // Resetting it here lets the library's path start empty.
    out = Bitmap();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = rw ? loadAs(info->format, rw) : nullptr;
    if (rw)
        SDL_RWclose(rw);
    if (!loaded) {
        static const char* const kNames[] = {"PNG", "JPEG", "BMP", "TGA"};
        error =
            std::string("damaged ") + kNames[static_cast<int>(info->format)] + " picture: " + IMG_GetError();
        return false;
    }
    // Pictures with alpha come as 8-bit channels in another order: swapped straight into the
    // bitmap, where a general conversion would take longer than the decoding.
    const uint32_t loadedFormat = loaded->format->format;
    // Surfaces already in one of the two 32-bit orders, with no colour key and no lock needed, are
    // read directly. Every other surface is converted to ARGB8888 first, and the loaded one is
    // freed.
    const bool straight = (loadedFormat == SDL_PIXELFORMAT_ABGR8888 || loadedFormat == SDL_PIXELFORMAT_ARGB8888) &&
                          !SDL_HasColorKey(loaded) && !SDL_MUSTLOCK(loaded);
    const bool swap = straight && loadedFormat == SDL_PIXELFORMAT_ABGR8888;
    SDL_Surface* s = loaded;
    if (!straight) {
        s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!s) {
            error = std::string("picture not convertible: ") + SDL_GetError();
            return false;
        }
    }
    // The picture's size was checked against the limits and the memory bound from the header, so a
    // surface of any other size is refused.
    if (s->w != info->width || s->h != info->height) {
        SDL_FreeSurface(s);
        error = "picture size differs from its header";
        return false;
    }
    out = Bitmap(s->w, s->h);
    if (out.empty()) {
        SDL_FreeSurface(s);
        error = "out of memory";
        return false;
    }
    SDL_LockSurface(s);
    for (int32_t y = 0; y < s->h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<size_t>(y) * s->pitch);
        uint32_t* dst = out.row(y);
        if (!swap) {
            std::memcpy(dst, src, static_cast<size_t>(s->w) * 4);
            continue;
        }
        for (int32_t x = 0; x < s->w; ++x) {
            const uint32_t p = src[x];
            // Trades the red and blue bytes: 0xAABBGGRR becomes 0xAARRGGBB.
            dst[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

int64_t pictureMemoryBound() {
    return pictureBound.load();
}

// Resetting the flag lets a new bound give its own notice once.
void setPictureMemoryBound(int64_t bytes) {
    pictureBound = bytes;
    memoryNoticeShown = false;
}

bool pictureFits(int32_t width, int32_t height, std::string& error) {
    // Four bytes a pixel, added to the bytes that bitmaps already hold. Example: 1024 x 1024 needs
    // 4 MiB, and a 256 MiB bound adds "(256 MB)" to the message.
    const int64_t need = int64_t{width} * height * 4;
    if (Bitmap::heldBytes() + need <= pictureBound.load())
        return true;
    error = kPictureMemoryRefusal;
    error += " (" + std::to_string(pictureBound.load() >> 20) + " MB)";
    return false;
}

void reportImageError(const std::string& path, const std::string& reason) {
    // Every error goes to stderr. The message box comes only for memory refusals, and shows the
    // bound in megabytes and the file name, in CP932 when utf8ToCp932 can convert it, else as
    // given.
    std::fprintf(stderr, "marchlands: %s: %s\n", path.c_str(), reason.c_str());
    // Pictures past the bound go missing from the game: the player is told once.
    if (reason.starts_with(kPictureMemoryRefusal) && !memoryNoticeShown.exchange(true))
        showMessage("画像が使うメモリが上限（" + std::to_string(pictureBound.load() >> 20) +
                    "MB）を超えたため、表示できない画像があります\n\nファイル名：" +
                    utf8ToCp932(path).value_or(path));
}

namespace {

// What an atlas BMP's pixels need to be read, as its header gives it.
struct BmpLayout {
    // Sizes are kept unsigned and positive here; topDown records whether the header's height was
    // negative.
    int64_t width = 0, height = 0;
    bool topDown = false;
    uint32_t bits = 0;
    bool bitFields = false;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    size_t stride = 0;
    size_t offset = 0;
    uint32_t headerSize = 0;
    uint32_t coloursUsed = 0;
};

// The header's checks, from the file's first `available` bytes and its whole size.
std::optional<BmpLayout> bmpLayout(const uint8_t* data, size_t available, uint64_t fileSize, std::string& error) {
    // Checks the header's size, depth and compression, and that every row lies within the file.
    // The masks come from the defaults for each depth, or from the header when bit fields are
    // used.
    const auto h = data ? readBmpHeader(data, available) : std::nullopt;
    if (!h) {
        error = "not a BMP picture";
        return std::nullopt;
    }
    BmpLayout l;
    l.topDown = h->height < 0;
    l.width = h->width;
    l.height = l.topDown ? -h->height : h->height;
    if (!sizeAllowed(l.width, l.height)) {
        error = "BMP picture of unsupported size";
        return std::nullopt;
    }
    l.bits = h->bitCount;
    l.headerSize = h->headerSize;
    l.coloursUsed = h->coloursUsed;
    const uint32_t bits = l.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = "BMP picture of unsupported depth";
        return std::nullopt;
    }
    // Compression 3 or 6 means bit-field masks, accepted only for 16 and 32 bits. Every other
    // compressed kind is refused.
    l.bitFields = h->compression == 3 || h->compression == 6;
    if (h->compression != 0 && !(l.bitFields && (bits == 16 || bits == 32))) {
        error = "compressed BMP pictures are not supported";
        return std::nullopt;
    }
    // The default masks: 16 bits as five bits per colour channel, 32 bits as 0xAARRGGBB.
    if (bits == 16) {
        l.masks[0] = 0x7C00;
        l.masks[1] = 0x03E0;
        l.masks[2] = 0x001F;
    }
    if (bits == 32) {
        l.masks[0] = 0x00FF0000;
        l.masks[1] = 0x0000FF00;
        l.masks[2] = 0x000000FF;
        l.masks[3] = 0xFF000000;
    }
    if (l.bitFields) {
        // Masks follow a plain 40-byte header, or sit inside the larger ones.
        const size_t at = 14 + 40;
        // Four masks (alpha too) with compression 6 or a header of 56 bytes or more; otherwise
        // three, and alpha's mask is cleared.
        const size_t count = h->compression == 6 || h->headerSize >= 56 ? 4 : 3;
        if (available < at + 4 * count) {
            error = "BMP picture cut short";
            return std::nullopt;
        }
        for (size_t i = 0; i < count; ++i)
            l.masks[i] = le32(data + at + 4 * i);
        if (count == 3)
            l.masks[3] = 0;
    }
    // Rows are padded to 4 bytes. Example: 3 pixels at 24 bits give (72 + 31) / 32 x 4 = 12 bytes.
    l.stride = ((static_cast<size_t>(l.width) * bits + 31) / 32) * 4;
    l.offset = h->pixelOffset;
    // Divides instead of multiplying, so stride x height cannot overflow. The offset must leave
    // room for every row.
    if (l.offset > fileSize || (fileSize - l.offset) / l.stride < static_cast<uint64_t>(l.height)) {
        error = "BMP picture cut short";
        return std::nullopt;
    }
    return l;
}

} // namespace

// Runs the same checks as the decoder on only the first headSize bytes, with the whole file's size
// given apart, so a file can be judged before it is read in full.
std::optional<ImageInfo> checkBmpKeepingAlpha(const uint8_t* head, size_t headSize, uint64_t fileSize,
                                              std::string& error) {
    const auto l = bmpLayout(head, std::min<uint64_t>(headSize, fileSize), fileSize, error);
    if (!l)
        return std::nullopt;
    return ImageInfo{ImageFormat::Bmp, static_cast<int32_t>(l->width), static_cast<int32_t>(l->height)};
}

bool decodeBmpKeepingAlpha(const uint8_t* data, size_t size, Bitmap& out, std::string& error) {
    out = Bitmap();
    const auto l = bmpLayout(data, size, size, error);
    if (!l)
        return false;
    const int64_t width = l->width, height = l->height;
    const bool topDown = l->topDown, bitFields = l->bitFields;
    const uint32_t bits = l->bits;
    const uint32_t* masks = l->masks;
    const size_t stride = l->stride, offset = l->offset;
    if (!pictureFits(static_cast<int32_t>(width), static_cast<int32_t>(height), error))
        return false;
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // Palette entries follow the header: 3 bytes each (blue, green, red) after a core header,
        // else 4. A non-zero coloursUsed below the maximum limits how many are read.
        const bool core = l->headerSize == 12;
        const size_t entry = core ? 3 : 4;
        const size_t at = 14 + static_cast<size_t>(l->headerSize);
        size_t count = size_t(1) << bits;
        if (!core && l->coloursUsed > 0 && l->coloursUsed < count)
            count = l->coloursUsed;
        // The palette has room for every index the depth allows, so no pixel reads past it.
        // Entries missing from the file stay 0, and palette colours carry alpha 0.
        palette.assign(size_t(1) << bits, 0);
        for (size_t i = 0; i < count && at + (i + 1) * entry <= size; ++i) {
            const uint8_t* p = data + at + i * entry;
            palette[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
    out = Bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (out.empty()) {
        error = "out of memory";
        return false;
    }
    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up files keep the picture's last row first in the file.
        const uint8_t* src = data + offset + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
        uint32_t* dst = out.row(static_cast<int32_t>(y));
        for (int64_t x = 0; x < width; ++x) {
            uint32_t p = 0;
            switch (bits) {
            case 1:
                // One bit per pixel, the highest bit first. At 4 bits the high nibble is the left
                // pixel.
                p = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                p = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                break;
            case 8:
                p = palette[src[x]];
                break;
            case 24:
                p = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
                break;
            case 16:
            case 32: {
                const uint32_t v = bits == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
                // Plain 32-bit pixels are already stored as 0xAARRGGBB and are copied with their
                // alpha, which is how encodeBmp32's files come back unchanged.
                if (bits == 32 && !bitFields) {
                    p = v;
                    break;
                }
                p = (field(v, masks[3]) << 24) | (field(v, masks[0]) << 16) | (field(v, masks[1]) << 8) |
                    field(v, masks[2]);
                break;
            }
            }
            dst[x] = p;
        }
    }
    return true;
}

std::vector<uint8_t> encodePng(const Bitmap& picture) {
    std::vector<uint8_t> out;
    if (picture.empty())
        return out;
    // The surface reads the bitmap's pixels directly, with a pitch of width x 4; no copy is made.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.data()),
                                                        picture.width(), picture.height(), 32,
                                                        picture.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        return out;
    }
    // A write-only stream whose data1 points to out: each write appends to the vector, and seek
    // reports its size.
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops* ctx, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* p, size_t size, size_t num) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
        const auto* b = static_cast<const uint8_t*>(p);
        v->insert(v->end(), b, b + size * num);
        return num;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    // The third argument hands rw to the library to close, and the close callback frees it. A
    // failed save leaves an empty vector.
    if (IMG_SavePNG_RW(s, rw, 1) != 0)
        out.clear();
    SDL_FreeSurface(s);
    return out;
}

namespace {

// The zlib stream of a PNG in one block of deflate's fixed codes, whose only matches repeat the
// pixel before or the pixel above: screens are mostly runs and rows alike, and this is many times
// quicker than a general compressor.
class BitWriter {
  public:
    // Deflate fills each byte from its lowest bit up: bits waiting below 8 are held in acc_, and
    // each full byte goes to out_.
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // The low `count` bits of value, first bit first.
    void bits(uint32_t value, int count) {
        acc_ |= uint64_t(value) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.push_back(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            filled_ -= 8;
        }
    }
    // A Huffman code, its first bit the code's highest.
    void code(uint32_t code, int length) {
        // Huffman codes are sent highest bit first, hence the reversal. Example: the 3-bit code
        // 110 is passed to bits() as 011.
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }
    // Pads the last byte with zero bits, so the Adler-32 that follows starts on a byte boundary.
    void flush() {
        if (filled_ > 0)
            bits(0, 8 - filled_);
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int filled_ = 0;
};

void fixedSymbol(BitWriter& w, uint32_t symbol) {
    // The fixed codes of deflate: symbols 0 to 143 take 8 bits, 144 to 255 take 9, 256 to 279 take
    // 7 and the rest 8.
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}

void fixedMatch(BitWriter& w, uint32_t length, uint32_t distance) {
    static const uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t distBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                          33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                          1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // Finds the largest base not above the length, then sends its symbol and the rest as extra
    // bits. Example: length 11 takes index 8 (base 11, one extra bit of 0); distance 3 takes code
    // 2 with no extra bits.
    int l = 28;
    while (lengthBase[l] > length)
        --l;
    fixedSymbol(w, 257 + static_cast<uint32_t>(l));
    w.bits(length - lengthBase[l], lengthExtra[l]);
    int d = 29;
    while (distBase[d] > distance)
        --d;
    // Distance codes in the fixed form are all 5 bits.
    w.code(static_cast<uint32_t>(d), 5);
    w.bits(distance - distBase[d], distExtra[d]);
}

uint32_t adler32(const uint8_t* p, size_t n) {
    // Adds up at most 5552 bytes between the modulo steps so that neither sum can overflow 32
    // bits.
    uint32_t a = 1, b = 0;
    while (n > 0) {
        const size_t chunk = std::min<size_t>(n, 5552); // no overflow before the modulo
        for (size_t i = 0; i < chunk; ++i) {
            a += p[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        p += chunk;
        n -= chunk;
    }
    return (b << 16) | a;
}

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The inverted start and end let a crc from an earlier call carry on over more bytes. pngChunk
    // computes each chunk's CRC in one call.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The CRC covers the type and the data but not the length, the same span that decodePlainPng
// checks.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out, crc32(out.data() + start, out.size() - start));
}

} // namespace

std::vector<uint8_t> encodeOpaquePng(const uint32_t* pixels, int32_t width, int32_t height, size_t pitchPixels) {
    std::vector<uint8_t> out;
    if (!pixels || width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return out;
    // Rows of a filter byte (none) and red, green, blue.
    const size_t stride = size_t(width) * 3 + 1;
    // Alpha is dropped: each row is a filter byte of 0 followed by red, green and blue.
    std::vector<uint8_t> raw(stride * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* r = raw.data() + size_t(y) * stride;
        const uint32_t* src = pixels + size_t(y) * pitchPixels;
        *r++ = 0;
        for (int32_t x = 0; x < width; ++x) {
            *r++ = static_cast<uint8_t>(src[x] >> 16);
            *r++ = static_cast<uint8_t>(src[x] >> 8);
            *r++ = static_cast<uint8_t>(src[x]);
        }
    }
    // The zlib stream's two header bytes, then one deflate block, then the big-endian Adler-32 of
    // the raw rows.
    std::vector<uint8_t> z = {0x78, 0x01};
    z.reserve(raw.size() / 4 + 64);
    {
        BitWriter w(z);
        w.bits(1, 1); // the last block
        w.bits(1, 2); // fixed codes
        const size_t n = raw.size();
        // Two matches are tried at each byte: distance 3, the pixel to the left, and one stride
        // back, the same byte in the row above. Deflate cannot reach back more than 32768 bytes,
        // so wider rows use runs alone.
        const size_t up = stride <= 32768 ? stride : 0; // beyond deflate's reach: runs alone
        size_t i = 0;
        while (i < n) {
            const size_t most = std::min<size_t>(258, n - i);
            size_t best = 0, bestDistance = 0;
            for (const size_t d : {size_t(3), up}) {
                if (d == 0 || i < d)
                    continue;
                size_t len = 0;
                // The match may overlap the bytes being matched. With distance 3 a run of n equal
                // pixels after the first one becomes a single match of 3 x (n - 1) bytes, up to
                // 258.
                while (len < most && raw[i + len] == raw[i + len - d])
                    ++len;
                if (len > best) {
                    best = len;
                    bestDistance = d;
                }
            }
            // Deflate's shortest match is 3 bytes; anything shorter goes as one literal byte.
            if (best >= 3) {
                fixedMatch(w, static_cast<uint32_t>(best), static_cast<uint32_t>(bestDistance));
                i += best;
            } else {
                fixedSymbol(w, raw[i]);
                ++i;
            }
        }
        // Symbol 256 ends the block.
        fixedSymbol(w, 256);
        w.flush();
    }
    putBe32(z, adler32(raw.data(), raw.size()));

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    putBe32(header, static_cast<uint32_t>(width));
    putBe32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit red, green, blue; no interlace
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", z);
    pngChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> encodeBmp32(const Bitmap& picture) {
    std::vector<uint8_t> out;
    if (picture.empty())
        return out;
    const uint32_t w = static_cast<uint32_t>(picture.width()), h = static_cast<uint32_t>(picture.height());
    // The file holds a 54-byte header (the 14-byte file header and a 40-byte info header) and then
    // 4 bytes per pixel.
    const uint32_t pixelBytes = w * h * 4;
    out.resize(54 + static_cast<size_t>(pixelBytes));
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // One plane, 32 bits per pixel and compression 0, so decodeBmpKeepingAlpha later reads each
    // pixel as 0xAARRGGBB.
    out[26] = 1;
    out[28] = 32;
    put32(34, pixelBytes);
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are written bottom-up, as the positive height says. Each pixel goes out
        // little-endian as blue, green, red, alpha.
        const uint32_t* row = picture.row(static_cast<int32_t>(h - 1 - y));
        for (uint32_t x = 0; x < w; ++x)
            put32(54 + (static_cast<size_t>(y) * w + x) * 4, row[x]);
    }
    return out;
}

} // namespace plat
