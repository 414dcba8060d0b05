/*
 * Loads event pictures through a two-entry cache and shows them in the pool of picture windows.
 * showPicture reuses the window that already shows the slot, else takes a free one through showAt.
 * Both paths draw with drawPicture, place with placePicture and open with a fade. A window is free
 * while its slotId is kNoneValue, which close restores unless the window stays hidden.
 */
#include "flow/PictureWnd.h"

#include "flow/GlobalWindows.h"

#include "base/DataPath.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "gamedata/ContextSettings.h"
#include "platform/Raster.h"

#include <algorithm>
#include <cctype>

const MemoryDC* PictureCache::load(const std::string& name) {
    if (const auto it = pictures_.find(name); it != pictures_.end())
        return it->second.get();
    auto picture = std::make_unique<MemoryDC>();
    // A failed read returns before anything is stored, so the cached entries stay as they were.
    if (!reader_ || !reader_(name, *picture))
        return nullptr;
    // The back of order_ is the oldest load. For example, after A then B, loading C evicts A and
    // leaves [C, B].
    if (order_.size() >= kCapacity) {
        pictures_.erase(order_.back());
        order_.pop_back();
    }
    order_.insert(order_.begin(), name);
    const MemoryDC* kept = picture.get();
    pictures_[name] = std::move(picture);
    return kept;
}

void PictureCache::releaseAll() {
    pictures_.clear();
    order_.clear();
}

bool readEventPicture(const std::string& name, MemoryDC& picture) {
    const std::string path = resolveDataPath("picture/" + name);
    if (path.empty())
        return false;
    return readImageFile(path, picture);
}

namespace {

PictureCache& eventPictureCache() {
    // Built on first use, with readEventPicture as its reader.
    static PictureCache cache(readEventPicture);
    return cache;
}

// The test ignores case, so "X.BMP" matches too.
bool endsWithBmp(std::string_view name) {
    if (name.size() < 4)
        return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".bmp";
}

} // namespace

const MemoryDC* loadEventPicture(const std::string& name) {
    return eventPictureCache().load(name);
}

void releaseEventPictures() {
    eventPictureCache().releaseAll();
}

Point placePicture(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The 64-bit sums cannot overflow. On a 1024 x 768 screen the 800 x 600 frame starts at (112,
    // 84).
    const int64_t frameLeft = (int64_t(screenWidth) - 800) / 2;
    const int64_t frameTop = (int64_t(screenHeight) - 600) / 2;
    const bool given = x != kNoneValue && y != kNoneValue;
    // By default the picture sits at the frame's left, 16 pixels above the screen bottom. For
    // example, height 200 on a 768-high screen gives top 552.
    int64_t left = frameLeft, top = int64_t(screenHeight) - height - 16;
    if (slot == 0) {
        left = frameLeft + (x == kNoneValue ? 0 : x);
        top = frameTop + (y == kNoneValue ? 0 : y);
    } else if (given && slot >= 1 && slot <= 3) {
        top = int64_t(y) - height;
        left = slot == 1 ? int64_t(x) : slot == 2 ? int64_t(x) - width / 2 : int64_t(x) - width;
    }
    const auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return Point{clamp32(left), clamp32(top)};
}

void PictureWnd::setup() {
    frameStyle = kPlainFrame;
    frameSkin = kNoneValue;
    skinAlpha = configuredSkinAlpha = 0;
    // A wndButton value outside the skin range means no button skin.
    buttonSkin = wndButton >= 0 && wndButton < kWindowSkinCount ? wndButton : kNoneValue;
    hasCloseBox = false;
    movable = false;
    // The layout starts at the largest size; drawPicture resizes to each picture.
    layout(kMaxSide, kMaxSide, kMaxSide, kMaxSide, 0, true);
}

void PictureWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    layer = 10;
    closeOnHover = false;
    slotId = kNoneValue;
    plat::fillRect(contentDC.bitmap, contentRect, kWindowKey);
}

bool PictureWnd::drawPicture(const std::string& newName) {
    // The content is cleared first, so a failed read leaves it empty.
    plat::fillRect(contentDC.bitmap, contentRect, kWindowKey);
    const MemoryDC* picture = loadEventPicture(newName);
    if (!picture || picture->bitmap.empty())
        return false;
    // A side above 500 is cut to 500, keeping the picture's top-left part.
    const int32_t w = std::min(picture->width(), kMaxSide);
    const int32_t h = std::min(picture->height(), kMaxSide);
    resize(w, w, h, h);
    // The content area changed with the resize, so it is filled again.
    plat::fillRect(contentDC.bitmap, contentRect, kWindowKey);
    const Rect r{0, 0, w, h};
    // BMP pictures use black as the colour key; other files blit with their alpha.
    if (endsWithBmp(newName))
        plat::colourKeyBlit(contentDC.bitmap, r, picture->bitmap, r, 0x000000);
    else
        plat::alphaBlit(contentDC.bitmap, r, picture->bitmap, r, 255, true);
    return true;
}

void PictureWnd::showAt(int32_t slot, const std::string& newName, int32_t x, int32_t y) {
    pictureName = newName;
    slotId = slot;
    closeOnHover = false;
    // The close here also frees the slot again, unless the window stays hidden.
    if (!drawPicture(newName)) {
        close(true);
        return;
    }
    // The size is the one drawPicture's resize left.
    const int64_t w = rectWidth(rect), h = rectHeight(rect);
    const Point p = placePicture(slot, x, y, static_cast<int32_t>(w), static_cast<int32_t>(h));
    const Rect placed{p.x, p.y, static_cast<int32_t>(p.x + w), static_cast<int32_t>(p.y + h)};
    rect = placed;
    if (isOpen(false)) {
        close(true);
        // The closing frees the window; it shows this picture again at once.
        pictureName = newName;
        slotId = slot;
    }
    // An unfinished fade puts the window back where the previous picture was meant to end.
    rect = finalRect = placed;
    const FadeSpec plan = makeFadeSpec(*this, 0, true, std::nullopt, std::nullopt, 8, 8);
    open(&plan);
}

int32_t PictureWnd::close(bool animate) {
    const int32_t closed = FadeWnd::close(animate);
    // A hidden window keeps its slot and name, so it stays taken.
    if (!hidden) {
        closeOnHover = false;
        slotId = kNoneValue;
        pictureName.clear();
    }
    return closed;
}

int32_t PictureWnd::onHover(int32_t, int32_t) {
    if (!closeOnHover)
        return kMouseIgnored;
    close(true);
    return kMouseHandled;
}

PictureWnd* showPicture(int32_t slot, const std::string& newName, int32_t x, int32_t y) {
    for (PictureWnd& window : pictureWnd) {
        if (window.slotId != slot)
            continue;
        window.pictureName = newName;
        window.closeOnHover = false;
        if (!window.drawPicture(newName)) {
            window.close(true);
            return &window;
        }
        const int64_t w = rectWidth(window.rect), h = rectHeight(window.rect);
        // A slot above 3 keeps the window where it already is.
        if (slot <= 3) {
            const Point p = placePicture(slot, x, y, static_cast<int32_t>(w), static_cast<int32_t>(h));
            window.rect = Rect{p.x, p.y, static_cast<int32_t>(p.x + w), static_cast<int32_t>(p.y + h)};
        }
        // Only a fully open window is closed at once, without its fade.
        if (window.isOpen(true) && !window.isAnimating()) {
            window.close(false);
            // The closing frees the window; it shows this picture again at once.
            window.pictureName = newName;
            window.slotId = slot;
        }
        // The centre is averaged in 64 bits so that the sum cannot overflow.
        const Point centre{static_cast<int32_t>((int64_t(window.rect.left) + window.rect.right) / 2),
                           static_cast<int32_t>((int64_t(window.rect.top) + window.rect.bottom) / 2)};
        const FadeSpec plan = makeFadeSpec(window, 0, true, centre, Point{8, 8}, 8, 8);
        window.open(&plan);
        return &window;
    }
    // This is reached only when no window shows the slot.
    for (PictureWnd& window : pictureWnd) {
        if (!window.isFree())
            continue;
        window.showAt(slot, newName, x, y);
        return &window;
    }
    return nullptr;
}

void closePicture() {
    for (PictureWnd& window : pictureWnd)
        window.close(true);
}
