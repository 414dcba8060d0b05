/*
 * Each upload stages a rectangle of a picture into the shared work bitmap, rewrites the staged
 * pixels' alpha in place under its rule, and writes the result into the texture's top-left corner.
 * After a large upload the work bitmap is made afresh. Textures are power-of-two sized, and uScale
 * and vScale give the part the picture fills. Registered holders are kept as raw pointers so that
 * releaseTextureRegistry can drop every texture while the holders stay with their owners. A
 * holder's destructor removes it from the registry, so no pointer outlives its holder.
 */
#include "engine/TextureHolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

MemoryDC workDIB;

namespace {

// Compared with whole pixels, alpha byte included, so only a pixel of exactly 1 counts as the key.
constexpr uint32_t kKeyPixel = 1; // RGB(0,0,1) as the window pictures hold it

// Never destroyed, so holders kept by globals can leave it at exit.
std::vector<TextureHolder*>& registry() {
    static auto* list = new std::vector<TextureHolder*>;
    return *list;
}

void forget(TextureHolder* holder) {
    auto& list = registry();
    // A holder that is not registered is ignored.
    const auto it = std::find(list.begin(), list.end(), holder);
    if (it != list.end())
        list.erase(it);
}

int64_t span(int32_t a, int32_t b) {
    // In 64 bits so extreme coordinates cannot overflow: left -2147483648 and right 2147483647
    // give 4294967295.
    return std::llabs(static_cast<int64_t>(b) - a);
}

// The rectangle's pixels copied to the work bitmap's top-left corner, clipped to the work bitmap
// and the texture; parts outside the picture are 0. Gives the staged width and height.
bool stage(const MemoryDC& picture, const plat::Texture& texture, const Rect& rect, int32_t& w, int32_t& h) {
    // Remade whenever either side is smaller than kWorkDIBSize, so staging always has the full
    // square.
    if (workDIB.bitmap.width() < kWorkDIBSize || workDIB.bitmap.height() < kWorkDIBSize)
        createWorkDIB();
    // E.g. a 3000-wide rectangle into a 4096-wide texture stages 2048 columns.
    w = static_cast<int32_t>(std::min<int64_t>({span(rect.left, rect.right), kWorkDIBSize, texture.width()}));
    h = static_cast<int32_t>(
        std::min<int64_t>({span(rect.top, rect.bottom), kWorkDIBSize, texture.height()}));
    if (w <= 0 || h <= 0)
        return false;
    const plat::Bitmap& src = picture.bitmap;
    // x0..x1 is the staged span that lies inside the picture: left -5 gives x0 5; picture width
    // 100, left 90 and w 20 give x0 0 and x1 10, with columns 10..19 becoming 0.
    const int64_t x0 = std::clamp<int64_t>(-int64_t(rect.left), 0, w);
    const int64_t x1 = std::clamp<int64_t>(int64_t(src.width()) - rect.left, x0, w);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* dst = workDIB.bitmap.row(y);
        const int64_t sy = int64_t(rect.top) + y;
        // Rows above or below the picture, or rows with no columns inside it, are zeroed whole.
        if (sy < 0 || sy >= src.height() || x0 >= x1) {
            std::fill(dst, dst + w, 0u);
            continue;
        }
        const uint32_t* s = src.row(static_cast<int32_t>(sy));
        std::fill(dst, dst + x0, 0u);
        std::copy(s + rect.left + x0, s + rect.left + x1, dst + x0);
        std::fill(dst + x1, dst + w, 0u);
    }
    return true;
}

// Staging a picture of the screen's size or more (an atlas, a stage background) touches megabytes
// of the work bitmap that nothing else reaches again: a fresh one hands them back to the system.
constexpr int64_t kLargeUploadPixels = int64_t(1024) * 768;

void commit(plat::Texture& texture, int32_t w, int32_t h) {
    // The source stride is the work bitmap's full width, not w.
    texture.write(0, 0, workDIB.bitmap.data(), static_cast<size_t>(workDIB.bitmap.width()), w, h);
    // E.g. 1024x768 remakes it, 1023x768 does not.
    if (int64_t(w) * h >= kLargeUploadPixels)
        createWorkDIB();
}

uint32_t withAlpha(uint32_t pixel, uint32_t alpha) {
    return (pixel & 0x00FFFFFF) | (alpha << 24);
}

uint32_t clampAlpha(int32_t a) {
    return static_cast<uint32_t>(std::clamp(a, 0, 255));
}

bool insideSkin(const plat::Bitmap& skin, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < skin.width() && y < skin.height();
}

// What a key pixel becomes over the skin.
uint32_t skinPixel(const plat::Bitmap& skin, int32_t x, int32_t y, uint32_t alpha) {
    // No skin, or a point outside it, gives a transparent 0.
    if (skin.empty() || !insideSkin(skin, x, y))
        return 0;
    const uint32_t k = skin.pixel(x, y);
    // The skin's own key pixels stay transparent.
    return k == kKeyPixel ? 0 : withAlpha(k, alpha);
}

} // namespace

TextureHolder::~TextureHolder() {
    forget(this);
}

int32_t nextPowerOfTwo(uint32_t n) {
    if (n == 0)
        return 0;
    uint32_t p = 1;
    // Capped at 2^30, so an n above that gets 2^30, which is smaller than n; e.g. 600 and 800 both
    // give 1024.
    while (p < n && p < (1u << 30))
        p <<= 1;
    return static_cast<int32_t>(p);
}

std::unique_ptr<TextureHolder> createBlankTexture(int32_t width, int32_t height, plat::TexelFormat format,
                                                  bool registerIt) {
    auto holder = std::make_unique<TextureHolder>();
    // Negative sizes count as 0, and a 0 side stays 0.
    const int32_t tw = nextPowerOfTwo(static_cast<uint32_t>(std::max(width, 0)));
    const int32_t th = nextPowerOfTwo(static_cast<uint32_t>(std::max(height, 0)));
    holder->texture = plat::Texture::create(tw, th, format);
    // On failure the holder has no texture, zero sizes and scales, and is never registered.
    if (!holder->texture)
        return holder;
    holder->textureWidth = tw;
    holder->textureHeight = th;
    // E.g. width 800 in a 1024 texture gives uScale 0.78125.
    holder->uScale = static_cast<float>(width) / static_cast<float>(tw);
    holder->vScale = static_cast<float>(height) / static_cast<float>(th);
    if (registerIt)
        registry().push_back(holder.get());
    return holder;
}

std::unique_ptr<TextureHolder> createTextureFromDC(const Rect& rect, const MemoryDC& picture, int32_t mode,
                                                   bool alpha, bool registerIt) {
    const int64_t w = span(rect.left, rect.right), h = span(rect.top, rect.bottom);
    // An oversized rectangle gives an empty, unregistered holder without trying to create a
    // texture.
    if (w > plat::Texture::kMaxSide || h > plat::Texture::kMaxSide)
        return std::make_unique<TextureHolder>();
    auto holder =
        createBlankTexture(static_cast<int32_t>(w), static_cast<int32_t>(h),
                           alpha ? plat::TexelFormat::A8R8G8B8 : plat::TexelFormat::A4R4G4B4, registerIt);
    if (holder->texture)
        uploadRectToTexture(picture, holder->texture.get(), rect, mode);
    return holder;
}

void uploadRectToTexture(const MemoryDC& picture, plat::Texture* texture, const Rect& rect, int32_t mode) {
    int32_t w = 0, h = 0;
    if (!texture || !stage(picture, *texture, rect, w, h))
        return;
    // Staged pixels go up as they are, their alpha byte included.
    if (mode == kUploadOwnAlpha) {
        commit(*texture, w, h);
        return;
    }
    // Any value that is neither a mode nor a ColorRef is a key that never matches.
    const bool key = mode >= 0 && mode < 0x01000000;
    // A ColorRef holds 0x00BBGGRR and the pixels hold 0x00RRGGBB, so red and blue swap: mode
    // 0x0000FF gives keyRgb 0xFF0000.
    const uint32_t keyRgb = ((mode & 0xFF) << 16) | (mode & 0xFF00) | ((mode >> 16) & 0xFF);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = workDIB.bitmap.row(y);
        for (int32_t x = 0; x < w; ++x) {
            // A matching pixel becomes 0 in both colour and alpha; every other pixel gets alpha
            // 255.
            if (key && (row[x] & 0x00FFFFFF) == keyRgb)
                row[x] = 0;
            else
                row[x] |= 0xFF000000u;
        }
    }
    commit(*texture, w, h);
}

void uploadRectWithMask(const Rect& rect, const MemoryDC& picture, const MemoryDC& skin,
                        plat::Texture* texture, int32_t skinAlpha) {
    int32_t w = 0, h = 0;
    if (!texture || !stage(picture, *texture, rect, w, h))
        return;
    const uint32_t a = clampAlpha(skinAlpha);
    const plat::Bitmap& sk = skin.bitmap;
    // Every window is presented this way at each change: the skin's row is read directly, and the
    // part of the row the skin covers is found once per row rather than tested at every pixel.
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = workDIB.bitmap.row(y);
        const bool rowInSkin = y < sk.height();
        // E.g. w 300 over a skin 200 wide: columns 0..199 take the skin rule and 200..299 the
        // outside rule; rows past the skin's height are all outside.
        const int32_t covered = rowInSkin ? std::min(w, sk.width()) : 0;
        const uint32_t* skinRow = rowInSkin ? sk.row(y) : nullptr;
        for (int32_t x = 0; x < covered; ++x) {
            // Picture pixels become opaque; key pixels show the skin at a unless the skin is keyed
            // there too.
            if (row[x] != kKeyPixel)
                row[x] = withAlpha(row[x], 255);
            else
                row[x] = skinRow[x] == kKeyPixel ? 0 : withAlpha(skinRow[x], a);
        }
        for (int32_t x = covered; x < w; ++x)
            row[x] = row[x] != kKeyPixel ? withAlpha(row[x], 0x60) : 0;
    }
    commit(*texture, w, h);
}

void uploadRectWithRoundedMask(const Rect& inner, const Rect& rect, const MemoryDC& picture,
                               const MemoryDC& skin, plat::Texture* texture, int32_t skinAlpha) {
    int32_t w = 0, h = 0;
    if (!texture || !stage(picture, *texture, rect, w, h))
        return;
    const uint32_t a = clampAlpha(skinAlpha);
    // E.g. rect 100 wide and inner 80 wide: border 10, shrink 3, radius 13; the full-alpha area is
    // inner shrunk by 3 on each side.
    const int64_t border = (span(rect.left, rect.right) - span(inner.left, inner.right)) / 2;
    const int64_t shrink = border / 3;
    const double L = static_cast<double>(inner.left + shrink), R = static_cast<double>(inner.right - shrink);
    const double T = static_cast<double>(inner.top + shrink), B = static_cast<double>(inner.bottom - shrink);
    const double radius = static_cast<double>(border + shrink);
    const plat::Bitmap& sk = skin.bitmap;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = workDIB.bitmap.row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] != kKeyPixel) {
                row[x] |= 0xFF000000u;
                continue;
            }
            // With no skin the key pixels are transparent.
            if (sk.empty()) {
                row[x] = 0;
                continue;
            }
            const bool inX = x >= L && x < R, inY = y >= T && y < B;
            if (inX && inY) {
                row[x] = withAlpha(sk.pixel(x, y), a);
                continue;
            }
            const double ex = x < L ? L - x : x - R; // only meaningful beside a vertical edge
            const double ey = y < T ? T - y : y - B;
            double d = 0;
            // Distance to the full-alpha area: straight past one side, Euclidean past a corner.
            if (inX)
                d = std::fabs(ey);
            else if (inY)
                d = std::fabs(ex);
            else
                d = std::sqrt(ex * ex + ey * ey);
            // Alpha falls as a*(1-t²): a 200, d 6.5 and radius 13 give t 0.5 and alpha 150; with
            // radius 0, any d > 0 gives 0.
            const double t = radius > 0 ? std::min(1.0, d / radius) : (d > 0 ? 1.0 : 0.0);
            row[x] =
                withAlpha(sk.pixel(x, y), static_cast<uint32_t>(static_cast<int32_t>(a * (1 - t * t) + 0.5)));
        }
    }
    commit(*texture, w, h);
}

void uploadRectWithSoftEdges(const std::vector<Rect>& fadeRects, const Rect& rect, const MemoryDC& picture,
                             const MemoryDC& skin, const std::vector<int32_t>& fadeOffsets,
                             plat::Texture* texture, int32_t skinAlpha) {
    int32_t w = 0, h = 0;
    if (!texture || !stage(picture, *texture, rect, w, h))
        return;
    const uint32_t a = clampAlpha(skinAlpha);
    const plat::Bitmap& sk = skin.bitmap;
    // Rectangles without an offset, or offsets without a rectangle, are ignored.
    const size_t fades = std::min(fadeRects.size(), fadeOffsets.size());
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = workDIB.bitmap.row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] == kKeyPixel) {
                row[x] = skinPixel(sk, x, y, a);
                continue;
            }
            if (!insideSkin(sk, x, y)) {
                row[x] = withAlpha(row[x], 0x60);
                continue;
            }
            // The first fade rectangle holding the point wins.
            size_t i = 0;
            while (i < fades && !(x >= fadeRects[i].left && x < fadeRects[i].right && y >= fadeRects[i].top &&
                                  y < fadeRects[i].bottom))
                ++i;
            const int64_t start = i < fades ? int64_t(fadeRects[i].left) + fadeOffsets[i] : 0;
            // Outside every fade rectangle, or left of its start, the picture stays opaque.
            if (i == fades || x < start) {
                row[x] |= 0xFF000000u;
                continue;
            }
            // The picture's weight falls by 0.85 per column: 20 columns past the start give e 238,
            // and from about 300 on the skin alone shows.
            const int64_t e = 255 - static_cast<int64_t>(static_cast<double>(x - start) * 0.85);
            if (e <= 0) {
                row[x] = skinPixel(sk, x, y, a);
                continue;
            }
            const uint32_t k = sk.empty() ? 0 : sk.pixel(x, y);
            // Where the skin is keyed, the picture fades to transparent instead of into the skin.
            if (k == kKeyPixel) {
                row[x] = withAlpha(row[x], static_cast<uint32_t>(e));
                continue;
            }
            // Each channel mixes skin and picture by f = e/255, truncated, under alpha a; at the
            // start column e is 255, so the picture's colour is kept unchanged.
            const double f = static_cast<double>(e) / 255.0;
            uint32_t mixed = a << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const double kc = (k >> shift) & 0xFF, pc = (row[x] >> shift) & 0xFF;
                mixed |= static_cast<uint32_t>(static_cast<int32_t>((1 - f) * kc + f * pc)) << shift;
            }
            row[x] = mixed;
        }
    }
    commit(*texture, w, h);
}

void releaseTexture(TextureHolder* holder) {
    auto& list = registry();
    const auto it = std::find(list.begin(), list.end(), holder);
    if (it == list.end())
        return;
    // The holder itself stays with its owner, now without a texture.
    holder->texture.reset();
    list.erase(it);
}

void releaseTextureRegistry() {
    // Holders are not freed; their later destructors find nothing to forget.
    for (TextureHolder* holder : registry())
        holder->texture.reset();
    registry().clear();
}

size_t registeredTextureCount() {
    return registry().size();
}

void createWorkDIB() {
    createMemoryDC(workDIB, kWorkDIBSize, kWorkDIBSize);
}

void releaseWorkDIB() {
    releaseMemoryDC(workDIB);
    releaseTextureRegistry();
}
