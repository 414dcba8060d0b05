/*
 * Reads, caches and hands out the small pictures that windows draw: faces, flag halves, layered
 * icons, pictures cut from the main atlas texture, the window skins, and two system pictures.
 * Picture files go through readImageFile, which undoes a tagged layout before decoding and zeroes
 * every pixel whose alpha is zero. Faces, flags, icons and atlas cuts each have their own cache of
 * heap bitmaps keyed by name, filled only on a miss, so a returned pointer lasts until
 * releaseImages. Composed bitmaps are built in the work DIB and moved into a cache before the work
 * DC is released. loadSystemImages only locates the skins; windowSkin reads each on first request.
 */
#include "engine/ImageManager.h"

#include "base/DataPath.h"
#include "base/Globals.h"
#include "engine/GameMngBase.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameData.h"
#include "gamedata/ImageSource.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"
#include "scriptlang/ScriptElement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

// These arrays run in parallel by skin index. A style stays 0 unless readWindowSkin recognises one
// of two layouts.
MemoryDC windowSkins[kWindowSkinCount];
int32_t windowSkinStyles[kWindowSkinCount];
MemoryDC nextmsgPicture;
MemoryDC alltpPicture;

namespace {

// A tagged file begins with a 4-byte tag. The picture's first 100 bytes are stored at the end of
// the file.
constexpr size_t kTagBytes = 4;
constexpr size_t kMovedBytes = 100;

using BitmapCache = std::map<std::string, std::unique_ptr<plat::Bitmap>>;

// These are function-local statics, created on first use and emptied only by releaseImages.
BitmapCache& faceCache() {
    static BitmapCache c;
    return c;
}

BitmapCache& flagCache() {
    static BitmapCache c;
    return c;
}

BitmapCache& iconCache() {
    static BitmapCache c;
    return c;
}

BitmapCache& atlasBitmapCache() {
    static BitmapCache c;
    return c;
}

// The composed icons again, as the pictures the records hand to the windows.
std::map<std::string, std::unique_ptr<MemoryDC>>& iconPictureCache() {
    static std::map<std::string, std::unique_ptr<MemoryDC>> c;
    return c;
}

class AtlasImageSource final : public ImageSource {
  public:
    // The global qualifier calls the free lookup rather than this override.
    ImageUV getImageUV(const std::string& name) override { return ::getImageUV(name); }

    const MemoryDC* composeIconBitmap(const std::string& key, const std::vector<std::string>* layers,
                                      const std::vector<int32_t>* alphas) override {
        auto& cache = iconPictureCache();
        if (const auto it = cache.find(key); it != cache.end())
            return it->second.get();
        // Without alphas, an empty list is passed, so every layer is blitted with the colour key.
        // A miss without layers returns null and caches nothing.
        const plat::Bitmap* icon = ::composeIconBitmap(key, layers, alphas ? *alphas : std::vector<int32_t>());
        if (!icon)
            return nullptr;
        auto& slot = cache[key];
        slot = std::make_unique<MemoryDC>();
        slot->bitmap = *icon;
        return slot.get();
    }
};

const plat::Bitmap* keep(BitmapCache& cache, const std::string& key, plat::Bitmap&& bitmap) {
    // Any bitmap the slot held is replaced. Callers call this only after a miss.
    auto& slot = cache[key];
    slot = std::make_unique<plat::Bitmap>(std::move(bitmap));
    return slot.get();
}

const plat::Bitmap* cached(const BitmapCache& cache, const std::string& key) {
    const auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second.get();
}

bool readDataPicture(const std::string& cp932Relative, MemoryDC& picture) {
    // An unresolved path fails without trying to read.
    const std::string path = resolveDataPath(cp932Relative);
    return !path.empty() && readImageFile(path, picture);
}

// The system pictures sit beside the scenario folders, where the game was started.
bool readSystemPicture(const std::string& relative, MemoryDC& picture) {
    const auto path = plat::findGamePath(dataRoot, relative);
    return path && readImageFile(*path, picture);
}

} // namespace

bool hasImageFileTag(const uint8_t* data, size_t size) {
    return data && size >= kTagBytes && std::memcmp(data, "mycg", kTagBytes) == 0;
}

// An untagged file is left as it is. Example: a tagged file of 1000 bytes becomes 996 bytes, with
// bytes 900–999 first, then bytes 4–899. A tagged file under 104 bytes fails.
bool untagImageFile(std::vector<uint8_t>& file) {
    if (!hasImageFileTag(file.data(), file.size()))
        return true;
    const size_t f = file.size();
    if (f < kTagBytes + kMovedBytes)
        return false;
    std::vector<uint8_t> picture(f - kTagBytes);
    std::memcpy(picture.data(), file.data() + f - kMovedBytes, kMovedBytes);
    std::memcpy(picture.data() + kMovedBytes, file.data() + kTagBytes, f - kTagBytes - kMovedBytes);
    file = std::move(picture);
    return true;
}

// The file is taken by value so untagImageFile can rewrite it. The picture is released first, so
// every failure leaves it empty.
bool readImageData(std::vector<uint8_t> file, MemoryDC& picture, std::string* error) {
    releaseMemoryDC(picture);
    if (!untagImageFile(file)) {
        if (error)
            *error = "tagged picture file shorter than " + std::to_string(kTagBytes + kMovedBytes) + " bytes";
        return false;
    }
    plat::Bitmap bitmap;
    std::string why;
    if (!plat::decodeImage(file.data(), file.size(), bitmap, why)) {
        if (error)
            *error = why;
        return false;
    }
    // Every pixel with zero alpha becomes exactly 0, the value that later colour-key blits with
    // key 0 match.
    uint32_t* p = bitmap.data();
    const size_t n = static_cast<size_t>(bitmap.width()) * static_cast<size_t>(bitmap.height());
    for (size_t i = 0; i < n; ++i)
        if (!(p[i] >> 24))
            p[i] = 0;
    picture.bitmap = std::move(bitmap);
    return true;
}

bool readImageFile(const std::string& hostPath, MemoryDC& picture) {
    releaseMemoryDC(picture);
    plat::FileError readError;
    auto file = plat::readWholeFile(hostPath, kMaxImageFileBytes, &readError);
    if (!file) {
        // A missing picture is the scenario's choice; one that is there but unreadable is told.
        if (plat::pathExists(hostPath))
            std::fprintf(stderr, "marchlands: %s\n", readError.message.c_str());
        return false;
    }
    std::string error;
    if (readImageData(std::move(*file), picture, &error))
        return true;
    plat::reportImageError(hostPath, error);
    return false;
}

// The cache key stops at the first '.', so names differing only after it share one entry: the
// first one read. The file itself is read under the full name.
const plat::Bitmap* getFaceBitmap(const std::string& name) {
    const std::string key = name.substr(0, name.find('.'));
    if (const plat::Bitmap* b = cached(faceCache(), key))
        return b;
    MemoryDC picture;
    if (!readDataPicture("face/" + name, picture))
        return nullptr;
    return keep(faceCache(), key, std::move(picture.bitmap));
}

const std::pair<const plat::Bitmap*, const plat::Bitmap*>* getFlagBitmaps(const std::string& name) {
    // Every call rewrites this one static pair, so what the returned pointer shows changes with
    // the next call.
    static std::pair<const plat::Bitmap*, const plat::Bitmap*> pair;
    const plat::Bitmap* a = cached(flagCache(), name + "a");
    const plat::Bitmap* b = cached(flagCache(), name + "b");
    // A cache hit needs both halves.
    if (a && b) {
        pair = {a, b};
        return &pair;
    }
    MemoryDC flag;
    if (!readDataPicture("flag/" + name + ".bmp", flag))
        return nullptr;
    const plat::Bitmap* halves[2];
    // The halves are the 32 by 32 squares at x = 0 and x = 32. Each is filled with the atlas key
    // colour, then the flag is blitted over it with key 0. Each half is moved out of the work DIB
    // into the cache before the next one is selected.
    for (int32_t i = 0; i < 2; ++i) {
        plat::Bitmap& half = selectNewDIB(workDC, 32, 32);
        plat::fillRect(half, Rect{0, 0, 32, 32}, colorRefToRgb(atlasColourKey));
        plat::colourKeyBlit(half, Rect{0, 0, 32, 32}, flag.bitmap, Rect{32 * i, 0, 32 * i + 32, 32}, 0);
        halves[i] = keep(flagCache(), name + (i == 0 ? "a" : "b"), std::move(half));
    }
    releaseMemoryDC(workDC);
    pair = {halves[0], halves[1]};
    return &pair;
}

const plat::Bitmap* composeIconBitmap(const std::string& key, const std::vector<std::string>* layers,
                                      const std::vector<int32_t>& alphas) {
    if (const plat::Bitmap* b = cached(iconCache(), key))
        return b;
    if (!layers)
        return nullptr;
    // The icon is 24 by 24. Layers are drawn from last to first, so the first layer ends on top.
    plat::Bitmap& icon = selectNewDIB(workDC, 24, 24);
    const Rect square{0, 0, 24, 24};
    for (size_t i = layers->size(); i-- > 0;) {
        const std::string& layer = (*layers)[i];
        // An empty or unreadable layer is skipped. The icon is cached even if every layer was
        // skipped.
        if (layer.empty())
            continue;
        MemoryDC picture;
        if (!readDataPicture("icon/" + layer, picture))
            continue;
        // A missing or zero alpha gives a colour-key blit. Any other value is clamped to 0–255 and
        // alpha-blended.
        const int32_t alpha = i < alphas.size() ? alphas[i] : 0;
        if (alpha == 0)
            plat::colourKeyBlit(icon, square, picture.bitmap, square, 0);
        else
            plat::alphaBlit(icon, square, picture.bitmap, square,
                            static_cast<uint8_t>(std::clamp(alpha, 0, 255)), true);
    }
    const plat::Bitmap* kept = keep(iconCache(), key, std::move(icon));
    releaseMemoryDC(workDC);
    return kept;
}

ImageSource& atlasImageSource() {
    static AtlasImageSource source;
    return source;
}

// Pictures are cut from the uploaded texture, not from a file. Only the A4R4G4B4 format is read.
// The rectangle is ordered and clamped to both the picture size and the texture size; if nothing
// is left, the result is null.
const plat::Bitmap* getAtlasBitmap(const std::string& name) {
    if (const plat::Bitmap* b = cached(atlasBitmapCache(), name))
        return b;
    const auto found = imageRects.find(name);
    if (found == imageRects.end() || !mainAtlas || !mainAtlas->texture)
        return nullptr;
    const plat::Texture& texture = *mainAtlas->texture;
    if (texture.format() != plat::TexelFormat::A4R4G4B4)
        return nullptr;
    const Rect& r = found->second;
    const int32_t limitW = std::min(mainAtlasPictureWidth, texture.width());
    const int32_t limitH = std::min(mainAtlasPictureHeight, texture.height());
    const int32_t left =
        static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(r.left, r.right), 0, limitW));
    const int32_t right =
        static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(r.left, r.right), 0, limitW));
    const int32_t top =
        static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(r.top, r.bottom), 0, limitH));
    const int32_t bottom =
        static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(r.top, r.bottom), 0, limitH));
    if (right <= left || bottom <= top)
        return nullptr;
    plat::Bitmap& out = selectNewDIB(workDC, right - left, bottom - top);
    const uint32_t key = colorRefToRgb(atlasColourKey);
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = out.row(y - top);
        for (int32_t x = left; x < right; ++x) {
            // Each channel shows its four bits twice over: the low four are the texel's.
            const uint32_t t = texture.shownTexel(x, y);
            // A texel whose alpha nibble is 0 becomes the atlas key colour.
            if (!(t >> 28)) {
                row[x - left] = key;
                continue;
            }
            uint32_t p = 0;
            // Each 4-bit channel n becomes n * 16 + 15. Example: 10 becomes 175 and 1 becomes 31.
            for (int shift = 0; shift < 32; shift += 8)
                p |= (((t >> shift) & 0xFu) * 16 + 15) << shift;
            row[x - left] = p;
        }
    }
    const plat::Bitmap* kept = keep(atlasBitmapCache(), name, std::move(out));
    releaseMemoryDC(workDC);
    return kept;
}

std::vector<int32_t> faceColourKey() {
    std::vector<int32_t> key;
    // Only the data elements of the main game data's "face_colorkey" list are kept, in their
    // order.
    const ScriptBlock list = runningManager().mainGameData().getContextList("face_colorkey");
    for (const ScriptElement* e : list.elements)
        if (const auto* d = dynamic_cast<const ScriptData*>(e))
            key.push_back(d->number);
    return key;
}

Rect blitFaceCentred(const plat::Bitmap& face, const std::vector<int32_t>& faceColourKey, MemoryDC& dst,
                     bool noClip, const Rect& rect) {
    const int64_t bw = face.width(), bh = face.height();
    const int64_t dw = std::llabs(int64_t(rect.right) - rect.left),
                  dh = std::llabs(int64_t(rect.bottom) - rect.top);
    // The offsets are negative when the face is larger than the rectangle. Unless noClip, the
    // middle of the face is then cut to the rectangle's size. Example: a 100 by 80 face in a
    // rectangle 60 wide and 100 tall gets source x 20, width 60, drawn at the left edge, and 10
    // pixels down at full height.
    const int64_t ox = (dw - bw) / 2, oy = (dh - bh) / 2;
    int64_t sx = 0, sy = 0, w = bw, h = bh, x = rect.left + ox, y = rect.top + oy;
    if (!noClip) {
        if (ox < 0) {
            sx = -ox;
            w = dw;
            x = rect.left;
        }
        if (oy < 0) {
            sy = -oy;
            h = dh;
            y = rect.top;
        }
    }
    const auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const Rect drawn{clamp32(x), clamp32(y), clamp32(x + w), clamp32(y + h)};
    const Rect source{clamp32(sx), clamp32(sy), clamp32(sx + w), clamp32(sy + h)};
    // Only a key of exactly three values is used. Each value is wrapped into 0–255: -1 gives 255
    // and 300 gives 44. Otherwise the face is stretched at equal size with no key.
    if (faceColourKey.size() == 3) {
        const auto byte = [](int32_t v) { return static_cast<uint8_t>(((v % 256) + 256) % 256); };
        plat::colourKeyBlit(
            dst.bitmap, drawn, face, source,
            plat::rgb(byte(faceColourKey[0]), byte(faceColourKey[1]), byte(faceColourKey[2])));
    } else {
        plat::stretchBits(dst.bitmap, drawn, face, source);
    }
    return drawn;
}

namespace {

// The skin files found at the start and not read yet: the title's windows wear a few of the
// twenty, so each is read when a window first wears or draws it.
std::string unreadSkinPaths[kWindowSkinCount];

void readWindowSkin(int32_t i) {
    // The path is taken out first, so each skin is tried once even when reading fails. A skin
    // already holding a bitmap is not read again.
    const std::string path = std::exchange(unreadSkinPaths[i], std::string());
    MemoryDC& skin = windowSkins[i];
    if (path.empty() || !skin.bitmap.empty() || !readImageFile(path, skin))
        return;
    uint32_t* p = skin.bitmap.data();
    const size_t n = static_cast<size_t>(skin.width()) * static_cast<size_t>(skin.height());
    // Every transparent pixel becomes kSkinMarker.
    for (size_t k = 0; k < n; ++k)
        if (!(p[k] >> 24))
            p[k] = kSkinMarker;
    // Two layouts are recognised by size together with a marker at one probe point. In each, a 32
    // by 32 square is filled with the marker and a style is set. Any other skin keeps style 0.
    if (skin.width() == 192 && skin.height() == 128 && skin.bitmap.pixel(160, 32) == kSkinMarker) {
        plat::fillRect(skin.bitmap, Rect{144, 16, 176, 48}, kSkinMarker);
        windowSkinStyles[i] = 1;
    } else if (skin.width() == 128 && skin.height() == 128 && skin.bitmap.pixel(96, 32) == kSkinMarker) {
        plat::fillRect(skin.bitmap, Rect{80, 16, 112, 48}, kSkinMarker);
        windowSkinStyles[i] = 2;
    }
}

} // namespace

const MemoryDC& windowSkin(int32_t i) {
    // Reads the skin on first request; later calls return the stored picture.
    if (!unreadSkinPaths[i].empty())
        readWindowSkin(i);
    return windowSkins[i];
}

void loadSystemImages() {
    // Styles and bitmaps are reset and only the paths are recorded; windowSkin reads the files.
    for (int32_t i = 0; i < kWindowSkinCount; ++i) {
        windowSkinStyles[i] = 0;
        releaseMemoryDC(windowSkins[i]);
        unreadSkinPaths[i] = resolveDataPath("image/wnd" + std::to_string(i) + ".png");
    }
    // Each system picture is looked for in "a_system" beside the scenario folders first, and in
    // the scenario's image folder only if that fails.
    if (!readSystemPicture("a_system/nextmsg.png", nextmsgPicture))
        readDataPicture("image/nextmsg.png", nextmsgPicture);
    if (!readSystemPicture("a_system/alltp.png", alltpPicture))
        readDataPicture("image/alltp.png", alltpPicture);
    // The main atlas is loaded with no bloom names.
    loadImageAtlas("", {});
}

void releaseImages() {
    releaseImageAtlases();
    for (MemoryDC& skin : windowSkins)
        releaseMemoryDC(skin);
    // Clearing the paths stops windowSkin from reading a skin after release.
    for (std::string& path : unreadSkinPaths)
        path.clear();
    releaseMemoryDC(nextmsgPicture);
    releaseMemoryDC(alltpPicture);
    // Every pointer handed out from these caches is invalid after this point.
    faceCache().clear();
    flagCache().clear();
    iconCache().clear();
    iconPictureCache().clear();
    atlasBitmapCache().clear();
}
