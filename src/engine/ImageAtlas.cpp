/*
 * Loads the two atlases, each made of a name table and a BMP picture that becomes one texture. The
 * name table gives every named picture's rectangle and the atlas colour key. loadImageAtlas parses
 * the table and merges its names into imageRects. readAtlasPicture then reads only the picture's
 * header to size a blank texture and defers decoding to a callback run on first use. Back in
 * loadImageAtlas, the texture size turns each rectangle into texture coordinates in imageUVs. On
 * first use, the picture is decoded, its key cleared, and either the ring drawn or the glow spread
 * before upload. The global maps, keys, textures and main picture size are shared with the image
 * manager and cleared by releaseImageAtlases.
 */
#include "engine/ImageAtlas.h"

#include "base/DataPath.h"
#include "platform/Files.h"
#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

// Every loaded table merges into these maps with emplace, so a name already present keeps its
// first rectangle and record.
std::map<std::string, Rect> imageRects;
std::map<std::string, ImageUV> imageUVs;
// loadImageAtlas sets this back to 1 before reading the main table, so a missing or short table
// leaves it at 1.
ColorRef atlasColourKey = 1;
ColorRef bloomAtlasColourKey = 0;
std::unique_ptr<TextureHolder> mainAtlas;
std::unique_ptr<TextureHolder> bloomAtlas;
int32_t mainAtlasPictureWidth = 0;
int32_t mainAtlasPictureHeight = 0;

namespace {

// 160 MiB is the cap on a picture file.
constexpr size_t kMaxAtlasPictureBytes = size_t(160) << 20;
// Every BMP header with its colour masks fits in this.
constexpr size_t kAtlasHeaderBytes = 512;
// The spread is cubic in a rectangle's side; beyond this many pixel visits it stops early, which
// only a picture far larger than any sprite can reach.
constexpr int64_t kMaxBloomVisits = int64_t(1) << 28;
// A record whose name equals this ends the table.
const char kEndName[] = "________";

// Reads a signed 32-bit value stored little-endian.
int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

// The rectangle with its edges in order, cut to the picture; empty when nothing is left.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// Edges are put in order in 64 bits, then clamped to the picture. Example: {50, -5, 10, 30} on a
// 40 by 20 picture gives left 10, right 40, top 0, bottom 20.
Box clampToPicture(const Rect& r, int32_t width, int32_t height) {
    const int64_t l = std::min<int64_t>(r.left, r.right), rr = std::max<int64_t>(r.left, r.right);
    const int64_t t = std::min<int64_t>(r.top, r.bottom), b = std::max<int64_t>(r.top, r.bottom);
    Box box;
    box.left = static_cast<int32_t>(std::clamp<int64_t>(l, 0, width));
    box.right = static_cast<int32_t>(std::clamp<int64_t>(rr, 0, width));
    box.top = static_cast<int32_t>(std::clamp<int64_t>(t, 0, height));
    box.bottom = static_cast<int32_t>(std::clamp<int64_t>(b, 0, height));
    return box;
}

// Alpha is dropped so the comparison sees colour only.
uint32_t keyRgb(ColorRef key) {
    return colorRefToRgb(key) & 0x00FFFFFF;
}

// A missing atlas file is the scenario's choice; one that is there but unreadable is told.
std::optional<std::vector<uint8_t>> readAtlasFile(const std::string& path, size_t maxBytes) {
    // The read error is printed only when the path exists.
    plat::FileError error;
    auto file = plat::readWholeFile(path, maxBytes, &error);
    if (!file && plat::pathExists(path))
        std::fprintf(stderr, "marchlands: %s\n", error.message.c_str());
    return file;
}

// The atlas picture as drawn: the ring drawn into the main one, the key cleared from the bloom one
// and its glow spread.
bool decodeAtlasPicture(const std::string& path, const std::map<std::string, Rect>& table,
                        const std::string& suffix, const std::vector<std::string>& bloomNames, ColorRef key,
                        plat::Bitmap& picture) {
    const auto file = readAtlasFile(path, kMaxAtlasPictureBytes);
    if (!file)
        return false;
    std::string error;
    if (!plat::decodeBmpKeepingAlpha(file->data(), file->size(), picture, error)) {
        plat::reportImageError(path, error);
        return false;
    }
    // The main atlas has its key cleared inside prepareMainAtlasPicture, so that happens only when
    // the table names "t_circle". The bloom atlas is always cleared before any glow is spread.
    if (suffix.empty()) {
        const auto circle = table.find("t_circle");
        if (circle != table.end())
            prepareMainAtlasPicture(picture, circle->second, key);
    } else {
        makeColourKeyTransparent(picture, key);
        for (const auto& [name, rect] : table)
            if (bloomWanted(name, bloomNames))
                spreadBloom(picture, rect);
    }
    return true;
}

// Only the header is read now: most stages never draw from an atlas, and those that do draw from
// it only after their first frames, so its pixels are decoded, prepared and uploaded when it is
// first drawn or read. The texture gets its size at once, for the texture coordinates.
void readAtlasPicture(const std::map<std::string, Rect>& table, const std::string& suffix,
                      const std::vector<std::string>& bloomNames) {
    // Only the main and "2" suffixes have pictures; for other suffixes, the names alone are
    // loaded.
    if (!suffix.empty() && suffix != "2")
        return;
    const std::string path = resolveDataPath("image/image" + suffix + ".dat");
    if (path.empty())
        return;
    plat::FileError readError;
    const auto head = plat::readFilePrefix(path, kAtlasHeaderBytes, &readError);
    std::error_code sizeError;
    // The size is asked only after the header was read. Either failure is printed only when the
    // file exists.
    const uintmax_t fileSize = head ? std::filesystem::file_size(path, sizeError) : 0;
    if (!head || sizeError) {
        if (plat::pathExists(path))
            std::fprintf(stderr, "marchlands: %s\n",
                         head ? (path + ": " + sizeError.message()).c_str() : readError.message.c_str());
        return;
    }
    if (fileSize > kMaxAtlasPictureBytes) {
        std::fprintf(stderr, "marchlands: %s: file too large\n", path.c_str());
        return;
    }
    std::string error;
    const auto info = plat::checkBmpKeepingAlpha(head->data(), head->size(), fileSize, error);
    if (!info) {
        plat::reportImageError(path, error);
        return;
    }
    const int32_t width = info->width, height = info->height;
    std::unique_ptr<TextureHolder> texture;
    // Pictures wider or taller than the texture limit get a holder without a texture. The callback
    // is then never set, and loadImageAtlas makes no texture coordinates.
    if (width > plat::Texture::kMaxSide || height > plat::Texture::kMaxSide)
        texture = std::make_unique<TextureHolder>();
    else
        texture = createBlankTexture(width, height, plat::TexelFormat::A4R4G4B4, true);
    if (texture->texture) {
        const ColorRef key = suffix.empty() ? atlasColourKey : bloomAtlasColourKey;
        // Everything is captured by value because the callback runs after this call returns. The
        // key is chosen now, so loadImageAtlas must store the table's key before calling this.
        texture->texture->fillOnFirstUse([path, table, suffix, bloomNames, key](plat::Texture& t) {
            plat::Bitmap picture;
            if (!decodeAtlasPicture(path, table, suffix, bloomNames, key, picture))
                return; // told; the atlas stays transparent
            // As an upload through the work bitmap would give: its size bounds the part uploaded.
            t.write(0, 0, picture.data(), static_cast<size_t>(picture.width()),
                    std::min(picture.width(), kWorkDIBSize), std::min(picture.height(), kWorkDIBSize));
        });
    }
    // Any earlier texture in the slot is released before being replaced.
    auto& slot = suffix.empty() ? mainAtlas : bloomAtlas;
    if (slot)
        releaseTexture(slot.get());
    slot = std::move(texture);
    // Only the main atlas records its picture size, taken from the header.
    if (suffix.empty()) {
        mainAtlasPictureWidth = width;
        mainAtlasPictureHeight = height;
    }
}

} // namespace

// The layout is a 12-byte header, then records until the data ends. Bytes 8, 9 and 10 of the
// header form the key as (b8 << 16) | (b9 << 8) | b10. Each record is a NUL-ended name followed by
// left, top, right and bottom as little-endian int32. Example: the name "ab", its NUL and 16 bytes
// advance 'at' by 19. Data under 12 bytes gives an empty table without a key.
AtlasTable parseAtlasTable(const uint8_t* data, size_t size) {
    AtlasTable table;
    if (!data || size < 12)
        return table;
    table.hasKey = true;
    table.key = (ColorRef(data[8]) << 16) | (ColorRef(data[9]) << 8) | data[10];
    size_t at = 12;
    while (at < size) {
        const uint8_t* start = data + at;
        // The search covers at most 100 bytes, so 99 name bytes plus the NUL is the longest name
        // accepted.
        const size_t limit = std::min(size - at, kMaxAtlasNameBytes + 1);
        const void* zero = std::memchr(start, 0, limit);
        if (!zero)
            break; // the file ends inside the name, or the name is longer than the format allows
        const std::string name(reinterpret_cast<const char*>(start),
                               static_cast<const uint8_t*>(zero) - start);
        at += name.size() + 1;
        if (name == kEndName)
            break;
        // The NUL was found within the remaining bytes, so 'at' never passes 'size' and this
        // subtraction cannot wrap.
        if (size - at < 16)
            break; // a record cut short inside its numbers is dropped
        const Rect r{le32(data + at), le32(data + at + 4), le32(data + at + 8), le32(data + at + 12)};
        at += 16;
        // With a repeated name, the first record stays.
        table.entries.emplace(name, r);
    }
    return table;
}

void loadImageAtlas(const std::string& suffix, const std::vector<std::string>& bloomNames) {
    atlasColourKey = 1;
    const std::string path = resolveDataPath("image/imagedata" + suffix + ".dat");
    if (path.empty())
        return;
    const auto file = readAtlasFile(path, kMaxAtlasTableBytes);
    if (!file)
        return;
    // A table too short for its header has no entries either, but the picture is still read below.
    const AtlasTable table = parseAtlasTable(file->data(), file->size());
    if (!table.hasKey)
        plat::reportImageError(path, "atlas table shorter than its 12-byte header");
    else if (suffix.empty())
        atlasColourKey = table.key;
    else if (suffix == "2")
        bloomAtlasColourKey = table.key;
    for (const auto& entry : table.entries)
        imageRects.emplace(entry);
    // The key stored above must be in place before this call, because the callback captures it.
    readAtlasPicture(table.entries, suffix, bloomNames);
    const TextureHolder* atlas = suffix.empty()  ? mainAtlas.get()
                                 : suffix == "2" ? bloomAtlas.get()
                                                 : nullptr;
    if (!atlas || !atlas->texture)
        return;
    // The texture's own size is used, which can differ from the picture's. Each edge is moved half
    // a texel inward. Example: {0, 0, 32, 16} on a 256 by 256 texture gives left 0.001953, right
    // 0.123047 and width 0.121094.
    const double w = atlas->textureWidth, h = atlas->textureHeight;
    for (const auto& [name, r] : table.entries) {
        ImageUV uv;
        const double left = (r.left + 0.5) / w, top = (r.top + 0.5) / h;
        const double right = (r.right - 0.5) / w, bottom = (r.bottom - 0.5) / h;
        uv.left = static_cast<float>(left);
        uv.top = static_cast<float>(top);
        uv.right = static_cast<float>(right);
        uv.bottom = static_cast<float>(bottom);
        uv.width = static_cast<float>(right - left);
        uv.height = static_cast<float>(bottom - top);
        imageUVs.emplace(name, uv);
    }
}

Rect getImageRect(const std::string& name) {
    const auto it = imageRects.find(name);
    return it == imageRects.end() ? Rect{} : it->second;
}

ImageUV getImageUV(const std::string& name) {
    // An empty name returns the all-zero record without a map lookup.
    if (name.empty())
        return ImageUV{};
    const auto it = imageUVs.find(name);
    return it == imageUVs.end() ? ImageUV{} : it->second;
}

// Only the colour is compared, but a matching pixel is cleared whole, alpha included.
void makeColourKeyTransparent(plat::Bitmap& picture, ColorRef key) {
    const uint32_t k = keyRgb(key);
    uint32_t* p = picture.data();
    const size_t n = static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height());
    for (size_t i = 0; i < n; ++i)
        if ((p[i] & 0x00FFFFFF) == k)
            p[i] = 0;
}

// The ring is centred at the unclamped rectangle's left plus half its width, and at its top plus
// half its height. Its radius rho is a quarter of the shorter side. Strength is 1 at rho: it falls
// as 1 - t² outside and as (1 - t)² inside, with t = |d - rho| / rho capped at 1. Example: in a 64
// by 64 rectangle rho is 16, d = 24 gives alpha 191, d = 8 gives 64, and the centre gives 0. Below
// a shorter side of 4, rho is 0 and every pixel is transparent. All pixels are white.
void prepareMainAtlasPicture(plat::Bitmap& picture, const Rect& rect, ColorRef key) {
    makeColourKeyTransparent(picture, key);
    const int64_t left = std::min<int64_t>(rect.left, rect.right),
                  top = std::min<int64_t>(rect.top, rect.bottom);
    const int64_t w = std::llabs(int64_t(rect.right) - rect.left),
                  h = std::llabs(int64_t(rect.bottom) - rect.top);
    const int64_t hw = w / 2, hh = h / 2;
    const double rho = static_cast<double>(std::min(hw, hh)) * 0.5;
    const Box box = clampToPicture(rect, picture.width(), picture.height());
    for (int32_t y = box.top; y < box.bottom; ++y) {
        uint32_t* row = picture.row(y);
        for (int32_t x = box.left; x < box.right; ++x) {
            const double dx = static_cast<double>(x - left - hw), dy = static_cast<double>(y - top - hh);
            const double d = std::sqrt(dx * dx + dy * dy);
            const double t = rho > 0 ? std::min(std::fabs(d - rho) / rho, 1.0) : 1.0;
            const double strength = d > rho ? 1 - t * t : (1 - t) * (1 - t);
            const uint32_t alpha = static_cast<uint32_t>(strength * 255 + 0.5);
            row[x] = (alpha << 24) | 0x00FFFFFF;
        }
    }
}

void spreadBloom(plat::Bitmap& picture, const Rect& rect) {
    const Box box = clampToPicture(rect, picture.width(), picture.height());
    if (box.empty())
        return;
    const int32_t w = box.width(), h = box.height();
    // Passes are half the shorter side, rounded. The cap lets the passes times the area stay about
    // 2^28 at most. Example: a 64 by 64 box gets 32 passes against a cap of 65537.
    int64_t passes = static_cast<int64_t>(std::min(w, h) * 0.5 + 0.5);
    passes = std::min<int64_t>(passes, kMaxBloomVisits / (int64_t(w) * h) + 1);
    std::vector<uint32_t> a(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        std::copy(picture.row(box.top + y) + box.left, picture.row(box.top + y) + box.right,
                  a.begin() + size_t(y) * w);
    // Each pass reads only 'a' and writes 'b', so a pixel sees its neighbours as they were after
    // the previous pass.
    std::vector<uint32_t> b = a;
    for (int64_t pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = a[size_t(y) * w + x];
                // A pixel with any alpha is left alone, including one that gained alpha in an
                // earlier pass.
                if (p >> 24)
                    continue;
                uint32_t sum[3] = {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
                // c starts at 1 for the pixel itself. It also counts neighbours outside the box,
                // so glow at the box's edge is weaker. Transparent neighbours count in neither c
                // nor n.
                uint32_t alphaSum = 0, n = 0, c = 1;
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0)
                            continue;
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                            ++c;
                            continue;
                        }
                        const uint32_t q = a[size_t(ny) * w + nx];
                        if (!(q >> 24))
                            continue;
                        sum[0] += q & 0xFF;
                        sum[1] += (q >> 8) & 0xFF;
                        sum[2] += (q >> 16) & 0xFF;
                        alphaSum += q >> 24;
                        ++n;
                        ++c;
                    }
                }
                uint32_t out = b[size_t(y) * w + x] & 0x00FFFFFF;
                if (n > 0) {
                    // A channel can sum past 255 (the pixel's own colour is added but not counted).
                    out = (std::min(sum[2] / n, 255u) << 16) | (std::min(sum[1] / n, 255u) << 8) |
                          std::min(sum[0] / n, 255u);
                }
                // Example: an interior pixel with two neighbours of alpha 255 and six transparent
                // ones gets n = 2, c = 3 and alpha 510 / 3 = 170.
                out |= (alphaSum / c) << 24;
                if (out != b[size_t(y) * w + x]) {
                    b[size_t(y) * w + x] = out;
                    changed = true;
                }
            }
        }
        if (!changed)
            break; // every later pass would find the same
        a = b;
    }
    // The glow stays within the box, which is written back over the picture.
    for (int32_t y = 0; y < h; ++y)
        std::copy(b.begin() + size_t(y) * w, b.begin() + size_t(y + 1) * w,
                  picture.row(box.top + y) + box.left);
}

bool bloomWanted(const std::string& entry, const std::vector<std::string>& bloomNames) {
    // Example: the list name "fire" matches "fire", "fire1" and "fire12", but not "fire123" or
    // "fir".
    for (const std::string& b : bloomNames)
        if (entry.size() <= b.size() + 2 && entry.compare(0, b.size(), b) == 0)
            return true;
    return false;
}

void releaseImageAtlases() {
    // Releasing the textures, clearing the names and zeroing the size let a later load start
    // empty.
    for (auto* slot : {&mainAtlas, &bloomAtlas}) {
        if (*slot)
            releaseTexture(slot->get());
        slot->reset();
    }
    imageRects.clear();
    imageUVs.clear();
    mainAtlasPictureWidth = mainAtlasPictureHeight = 0;
}
