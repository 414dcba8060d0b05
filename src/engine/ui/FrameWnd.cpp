/*
 * A base window drawn into memory pictures and uploaded to a texture. layout works out the client,
 * content-view, window, skin, close-box and scroll-bar rectangles from the sizes and the frame
 * style, and makePictures sizes the pictures and texture to match. The frame is drawn lazily:
 * layout sets framePending, and windowPicture draws it on first use. present copies the scrolled
 * part of the content picture into the window picture and uploads it with the skin as background.
 * Scrolling state is only thumbRect.top, which scrollOffset turns into content rows. The mouse
 * handlers keep capture state (armed close box, held arrow, thumb grab, drag) that mouseUp clears.
 */
#include "engine/ui/FrameWnd.h"

#include "engine/GameMngBase.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "engine/ImageManager.h"
#include "engine/TextureHolder.h"
#include "base/Utility.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeWnd.h"
#include "engine/ui/WindowControllerCalls.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"

#include <algorithm>
#include <utility>

namespace {

// Sizes handed to the layout are kept in a range whose sums cannot overflow.
constexpr int32_t kMaxSide = 1 << 16;

// Negative sizes become 0 and large ones 65536.
int32_t clampSide(int32_t v) {
    return std::clamp(v, 0, kMaxSide);
}

int32_t width32(const Rect& r) {
    return static_cast<int32_t>(rectWidth(r));
}

int32_t height32(const Rect& r) {
    return static_cast<int32_t>(rectHeight(r));
}

// Both rectangle and point are in window-local coordinates here.
bool contains(const Rect& r, int32_t x, int32_t y) {
    return pointInRect(r, Point{x, y});
}

// Whether the window is among the views the game window draws.
bool drawnBy(const GameWindow* window, const FrontView* view) {
    // Returns false without a game window or a view.
    if (!window || !window->view())
        return false;
    const std::vector<FrontView*>& views = window->view()->frontViews();
    return std::find(views.begin(), views.end(), view) != views.end();
}

} // namespace

FrameWnd::~FrameWnd() {
    releaseMemoryDC(windowDC);
    releaseMemoryDC(contentDC);
    releaseMemoryDC(skinDC);
    if (texture)
        releaseTexture(texture.get());
}

bool FrameWnd::isOpen(bool) const {
    return opened;
}

// Resets all open, animation and mouse state. rect takes windowRect, which layout places at (0,0),
// so the window starts at the screen's top-left until it is moved.
void FrameWnd::attach(GameWindow* window, Player* player) {
    attached = true;
    rect = windowRect;
    gameWindow = window;
    controller = player;
    hidden = false;
    opened = false;
    closeBoxArmed = upArrowHeld = downArrowHeld = false;
    openingStep = closingStep = kNoneValue;
    dragX = dragY = thumbGrabX = thumbGrabY = kNoneValue;
    if (hasScrollBar) {
        // Returns the thumb to the top (offset 0). The bar is only redrawn when the frame is
        // already drawn, since a pending drawFrame draws it anyway.
        moveThumb(trackRect.top);
        if (!framePending)
            drawScrollBar(false);
    }
}

// Reads the context list "_" + name, where elements 0, 1 and 2 are the frame skin, the button skin
// and the skin alpha. A missing or non-ScriptData element leaves its setting alone, an
// out-of-range skin index becomes kNoneValue, and the alpha is clamped to 0..255.
void FrameWnd::readSkinSettings() {
    const ScriptBlock list = runningManager().mainGameData().getContextList("_" + name);
    const auto value = [&list](size_t i, int32_t& out) {
        if (i >= list.elements.size())
            return false;
        const auto* data = dynamic_cast<const ScriptData*>(list.elements[i]);
        if (!data)
            return false;
        out = data->number;
        return true;
    };
    int32_t v = 0;
    if (value(0, v))
        frameSkin = v >= 0 && v < kWindowSkinCount ? v : kNoneValue;
    if (value(1, v))
        buttonSkin = v >= 0 && v < kWindowSkinCount ? v : kNoneValue;
    if (value(2, v))
        skinAlpha = configuredSkinAlpha = std::clamp(v, 0, 255);
}

// On create, the header comes from the argument and the skin settings are read again. On a
// relayout, the header comes from headerHeight() and the thumb's position is remembered.
void FrameWnd::layout(int32_t clientWidth, int32_t contentWidth, int32_t contentHeight, int32_t visibleHeight,
                      int32_t header, bool create) {
    const int32_t w = clampSide(clientWidth);
    const int32_t v = clampSide(visibleHeight);
    int32_t cw = clampSide(contentWidth);
    int32_t ch = clampSide(contentHeight);
    int32_t hh = clampSide(header);
    int32_t keptThumb = kNoneValue;
    if (create) {
        readSkinSettings();
    } else {
        hh = clampSide(headerHeight());
        if (hasScrollBar)
            keptThumb = thumbRect.top;
    }

    // A scroll bar appears only when the visible height is less than the content height. The
    // content is then widened and heightened to at least the visible area.
    hasScrollBar = v < ch;
    cw = std::max(cw, w);
    ch = std::max(ch, v);
    contentRect = Rect{0, 0, cw, ch};

    const int32_t bar = hasScrollBar ? kBoxSide : 0;
    int32_t margin = 0;
    switch (frameStyle) {
    case kPlainFrame:
        clientRect = Rect{0, 0, w, hh + v};
        contentViewRect = Rect{0, hh, w, hh + v};
        windowRect = Rect{0, 0, w + bar, hh + v};
        skinRect = windowRect;
        margin = 0;
        break;
    // Example: w 200, header 20, v 100, no bar gives client 16,16 to 216,136, a 240x160 window and
    // a 232x152 skin, which leaves an 8-pixel shadow. The margin puts the bar just right of the
    // client area (ww - margin = w + 16 + bar).
    case kShadowFrame:
        clientRect = Rect{16, 16, w + 16, hh + 16 + v};
        contentViewRect = Rect{16, hh + 16, w + 16, hh + 16 + v};
        windowRect = Rect{0, 0, w + 40 + bar, hh + 40 + v};
        skinRect = Rect{0, 0, w + 32 + bar, hh + 32 + v};
        margin = 24;
        break;
    case kTiledFrame:
        clientRect = Rect{16, 16, w + 16, hh + 16 + v};
        contentViewRect = Rect{16, hh + 16, w + 16, hh + 16 + v};
        windowRect = Rect{0, 0, w + 32 + bar, hh + 32 + v};
        skinRect = windowRect;
        margin = 16;
        break;
    case kWideFrame:
        clientRect = Rect{40, 40, w + 40, hh + 40 + v};
        contentViewRect = Rect{40, hh + 40, w + 40, hh + 40 + v};
        windowRect = Rect{0, 0, w + 80 + bar, hh + 80 + v};
        skinRect = windowRect;
        margin = 40;
        break;
    default:
        break;
    }
    // Close boxes are placed from the window's right edge; the tiled style moves its box inward
    // when a scroll bar is there.
    const int32_t ww = windowRect.right;
    if (hasCloseBox) {
        switch (frameStyle) {
        case kPlainFrame:
            closeBoxRect = Rect{ww - 14, 0, ww, 14};
            break;
        case kShadowFrame:
            closeBoxRect = Rect{ww - 38, 16, ww - 24, 30};
            break;
        case kTiledFrame:
            closeBoxRect = hasScrollBar ? Rect{ww - 30, 16, ww - 16, 30} : Rect{ww - 22, 8, ww - 8, 22};
            break;
        case kWideFrame:
            closeBoxRect = Rect{ww - 54, 40, ww - 40, 54};
            break;
        default:
            break;
        }
    }

    if (hasScrollBar) {
        const int32_t x = ww - margin;
        // The bar starts below the close box when the close box reaches past the content view's
        // top.
        const int32_t top = std::max(contentViewRect.top, closeBoxRect.top + kBoxSide);
        const int32_t bottom = contentViewRect.bottom;
        upArrowRect = Rect{x - kBoxSide, top, x, top + kBoxSide};
        downArrowRect = Rect{x - kBoxSide, bottom - kBoxSide, x, bottom};
        trackRect = Rect{x - kBoxSide, top + kBoxSide, x, bottom - kBoxSide};
        // Thumb length is track * visible / content: a 200-pixel track with 100 of 400 rows
        // visible gives 50. It is below the track length, since a bar exists only when visible <
        // content.
        const int64_t length = rectHeight(trackRect) * v / ch;
        thumbRect = Rect{trackRect.left, trackRect.top, trackRect.right,
                         static_cast<int32_t>(trackRect.top + length)};
        // The remembered thumb top is kept only if the whole thumb still fits the new track;
        // otherwise the thumb stays at the top.
        if (keptThumb != kNoneValue && keptThumb >= trackRect.top && keptThumb + length <= trackRect.bottom)
            moveThumb(keptThumb);
    }

    // Marking the skin and the frame lets the next draw repaint both for the new rectangles.
    makePictures(create);
    skinToDraw = frameSkin;
    framePending = true;
}

// Keeps the header and the window's top-left, and fits rect to the new window size.
void FrameWnd::resize(int32_t clientWidth, int32_t contentWidth, int32_t contentHeight,
                      int32_t visibleHeight) {
    layout(clientWidth, contentWidth, contentHeight, visibleHeight, headerHeight(), false);
    rect.right = rect.left + windowRect.right;
    rect.bottom = rect.top + windowRect.bottom;
}

// The texture is replaced on create or when it is too small. Otherwise it is kept, with uv scales
// covering just the used part: a 200-wide window in a 256 texture gets 0.78125.
void FrameWnd::makePictures(bool create) {
    const int32_t ww = windowRect.right, wh = windowRect.bottom;
    const bool textureTooSmall =
        !texture || !texture->texture || texture->textureWidth < ww || texture->textureHeight < wh;
    if (create || textureTooSmall) {
        if (texture)
            releaseTexture(texture.get());
        texture = createBlankTexture(ww, wh, plat::TexelFormat::A8R8G8B8, true);
    } else {
        texture->uScale = static_cast<float>(ww) / static_cast<float>(texture->textureWidth);
        texture->vScale = static_cast<float>(wh) / static_cast<float>(texture->textureHeight);
    }
    // A relayout keeps the pictures it can: the content only while it is large enough.
    if (create || windowDC.width() != ww || windowDC.height() != wh)
        createMemoryDC(windowDC, ww, wh);
    if (create || contentDC.width() < contentRect.right || contentDC.height() < contentRect.bottom)
        createMemoryDC(contentDC, contentRect.right, contentRect.bottom);
    // Without a frame skin the skin picture stays black, so that the window's own pixels stay
    // opaque and the key colour shows black at the skin alpha. Lists resize at every rebuild: a
    // picture of the same size is cleared rather than made anew.
    if (!create && skinDC.width() == width32(skinRect) && skinDC.height() == height32(skinRect))
        plat::fillRect(skinDC.bitmap, Rect{0, 0, skinDC.width(), skinDC.height()}, 0);
    else
        createMemoryDC(skinDC, width32(skinRect), height32(skinRect));
    windowText.bitmap = &windowDC.bitmap;
    windowText.textColour = 0xFFFFFF;
    contentText.bitmap = &contentDC.bitmap;
}

// The tiled frame is chosen only when the skin bitmap is loaded; otherwise the shadow frame is
// used. The alpha is scaled by wndAlpha and rounded, so 200 at 0.5 gives 100.
void FrameWnd::wearSkin(int32_t skin, int32_t alpha) {
    const bool loaded = skin >= 0 && skin < kWindowSkinCount && !windowSkin(skin).bitmap.empty();
    frameStyle = loaded ? kTiledFrame : kShadowFrame;
    frameSkin = skin;
    skinAlpha = configuredSkinAlpha = roundToInt(alpha * wndAlpha);
    buttonSkin = wndButton >= 0 && wndButton < kWindowSkinCount ? wndButton : kNoneValue;
}

// Draws at most once per request, because skinToDraw is cleared on entry. Skins of style 1 or 2
// stretch only their top-left 128 or 64 square over the skin picture; any other style stretches
// the whole skin.
void FrameWnd::drawSkinBackground() {
    const int32_t drawn = std::exchange(skinToDraw, kNoneValue);
    if (drawn == kNoneValue)
        return;
    const MemoryDC& skin = windowSkin(drawn);
    if (skin.bitmap.empty())
        return;
    Rect source{0, 0, skin.width(), skin.height()};
    if (windowSkinStyles[drawn] == 1)
        source = Rect{0, 0, 128, 128};
    else if (windowSkinStyles[drawn] == 2)
        source = Rect{0, 0, 64, 64};
    plat::stretchBits(skinDC.bitmap, Rect{0, 0, skinDC.width(), skinDC.height()}, skin.bitmap, source);
}

// Lays 32-pixel tiles from the skin, starting at column base: the edges repeat, and the corners
// are drawn last over the edge tiles. For ww 200 the top tiles sit at x 32 to 160, and the corner
// at 168 covers the overhang.
void FrameWnd::drawTiledBorder(const MemoryDC& skin, int32_t base) {
    const int32_t ww = windowRect.right, wh = windowRect.bottom;
    plat::Bitmap& dst = windowDC.bitmap;
    const auto tile = [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
        plat::colourKeyBlit(dst, Rect{x, y, x + 32, y + 32}, skin.bitmap, Rect{sx, sy, sx + 32, sy + 32},
                            kWindowKey);
    };
    for (int32_t x = 32; x < ww - 32; x += 32) {
        tile(x, 0, base + 16, 0);
        tile(x, wh - 32, base + 16, 32);
    }
    for (int32_t y = 32; y < wh - 32; y += 32) {
        tile(0, y, base, 16);
        tile(ww - 32, y, base + 32, 16);
    }
    tile(0, 0, base, 0);
    tile(0, wh - 32, base, 32);
    tile(ww - 32, wh - 32, base + 32, 32);
    tile(ww - 32, 0, base + 32, 0);
}

// The frame is drawn on the first call after each layout and not again until the next.
MemoryDC& FrameWnd::windowPicture() {
    if (std::exchange(framePending, false))
        drawFrame();
    return windowDC;
}

// The whole picture is filled with the window key colour first, so anything the frame leaves alone
// keeps that colour.
void FrameWnd::drawFrame() {
    plat::Bitmap& dst = windowDC.bitmap;
    plat::fillRect(dst, windowRect, kWindowKey);
    if (frameStyle == kShadowFrame) {
        // The shadow is the part of the offset rectangle the skin leaves uncovered, each pixel
        // written once.
        const Rect shadow{8, 8, windowRect.right, windowRect.bottom};
        // Only the strips outside the skin are filled. For a 232x152 skin in a 240x160 window,
        // these are x 232..240 by y 8..160, and x 8..232 by y 152..160.
        if (skinRect.left <= shadow.left && skinRect.top <= shadow.top) {
            const int32_t skinRight = std::max(shadow.left, skinRect.right);
            const int32_t skinBottom = std::max(shadow.top, skinRect.bottom);
            plat::fillRect(dst, Rect{skinRight, shadow.top, shadow.right, shadow.bottom}, 0);
            plat::fillRect(dst, Rect{shadow.left, skinBottom, std::min(skinRight, shadow.right), shadow.bottom}, 0);
        } else {
            // Otherwise the whole offset rectangle is filled and the skin area is keyed again.
            plat::fillRect(dst, shadow, 0);
            plat::fillRect(dst, skinRect, kWindowKey);
        }
    } else if (frameStyle == kTiledFrame && frameSkin != kNoneValue) {
        const MemoryDC& skin = windowSkin(frameSkin);
        const int32_t style = windowSkinStyles[frameSkin];
        if (style == 1 || style == 2)
            drawTiledBorder(skin, style == 1 ? 128 : 64);
    }
    if (hasScrollBar) {
        drawScrollBar(false);
        plat::drawFrameControl(dst, upArrowRect, plat::FrameControl::ScrollUp, false);
        plat::drawFrameControl(dst, downArrowRect, plat::FrameControl::ScrollDown, false);
    }
    if (hasCloseBox)
        plat::drawFrameControl(dst, closeBoxRect, plat::FrameControl::Close, false);
}

// Clears the track, then draws it etched, with the thumb raised, or sunken while dragged.
void FrameWnd::drawScrollBar(bool thumbSunken) {
    plat::Bitmap& dst = windowPicture().bitmap;
    plat::fillRect(dst, trackRect, kWindowKey);
    Rect track = trackRect;
    plat::drawEdge(dst, track, plat::EdgeEtched, plat::BorderRect);
    Rect thumb = thumbRect;
    plat::drawEdge(dst, thumb, thumbSunken ? plat::EdgeSunken : plat::EdgeRaised, plat::BorderRect);
}

// Maps the thumb's place in its room onto the rows beyond the view, rounding and clamping. A 200
// track with a 50 thumb leaves 150 of room; 400 rows with a 100 view leave 300 beyond; a thumb 75
// down gives 150.
int32_t FrameWnd::scrollOffset() const {
    if (!hasScrollBar)
        return 0;
    const int64_t room = rectHeight(trackRect) - rectHeight(thumbRect);
    const int64_t beyond = int64_t(contentRect.bottom) - rectHeight(contentViewRect);
    if (room <= 0 || beyond <= 0)
        return 0;
    const double offset = static_cast<double>(int64_t(thumbRect.top) - trackRect.top) /
                              static_cast<double>(room) * static_cast<double>(beyond) +
                          0.5;
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(offset), 0, beyond));
}

// An open window is only brought to the front. Otherwise it keeps its size, is placed with its
// bottom-right at the point, and opens without animation.
void FrameWnd::presentOrOpenAt(int32_t right, int32_t bottom) {
    if (isOpen(false)) {
        present(true);
        return;
    }
    const auto w = static_cast<int32_t>(rectWidth(rect));
    const auto h = static_cast<int32_t>(rectHeight(rect));
    rect = Rect{right - w, bottom - h, right, bottom};
    open(nullptr);
}

void FrameWnd::present(bool front, std::span<const Rect> fadeRects, std::span<const int32_t> fadeOffsets) {
    if (front)
        bringToFront();
    // Nobody sees a closed window: its window picture and texture stay blank, costing no memory,
    // until the window opens, which presents it anew.
    if (!opened && !drawnBy(gameWindow, this))
        return;
    plat::copyBits(windowPicture().bitmap, contentViewRect.left, contentViewRect.top, contentDC.bitmap, 0,
                   scrollOffset(), width32(contentViewRect), height32(contentViewRect));
    if (hasCloseBox)
        plat::drawFrameControl(windowPicture().bitmap, closeBoxRect, plat::FrameControl::Close, false);
    // With fade rectangles the upload softens their edges by the given offsets; without them it is
    // a plain masked upload.
    if (fadeRects.empty()) {
        uploadTexture();
        return;
    }
    if (!texture || !texture->texture)
        return;
    drawSkinBackground();
    uploadRectWithSoftEdges(std::vector<Rect>(fadeRects.begin(), fadeRects.end()), windowRect, windowPicture(),
                            skinDC, std::vector<int32_t>(fadeOffsets.begin(), fadeOffsets.end()),
                            texture->texture.get(), skinAlpha);
}

void FrameWnd::uploadTexture() {
    if (!texture || !texture->texture)
        return;
    drawSkinBackground();
    // The wide frame masks with rounded corners around the client area.
    if (frameStyle == kWideFrame)
        uploadRectWithRoundedMask(clientRect, windowRect, windowPicture(), skinDC, texture->texture.get(),
                                  skinAlpha);
    else
        uploadRectWithMask(windowRect, windowPicture(), skinDC, texture->texture.get(), skinAlpha);
}

void FrameWnd::bringToFront() {
    if (gameWindow)
        gameWindow->raiseFrontView(this);
    if (controller)
        windowControllerCalls().sortOpenWindows(*controller);
}

// Does nothing when already open. Otherwise it registers with the controller's list and the game
// window's front views, then presents in front.
void FrameWnd::open(const FadeSpec*) {
    if (opened)
        return;
    openingStep = closingStep = kNoneValue;
    opened = true;
    hidden = false;
    if (controller)
        windowControllerCalls().addOpenWindow(*controller, this);
    if (gameWindow)
        gameWindow->addFrontView(this);
    present(true);
}

// Returns 0 if the window was already closed and 1 otherwise. The thumb goes back to the top so a
// reopened window shows its first rows.
int32_t FrameWnd::close(bool) {
    if (!opened)
        return 0;
    opened = false;
    openingStep = closingStep = kNoneValue;
    if (hasScrollBar) {
        moveThumb(trackRect.top);
        if (!framePending)
            drawScrollBar(false);
    }
    // A hidden window stays on the controller's list. Only windows that are not FadeWnd hide the
    // flash mark.
    if (!hidden && controller)
        windowControllerCalls().removeOpenWindow(*controller, this);
    if (!dynamic_cast<FadeWnd*>(this) && gameWindow)
        buttonFlashMark.hide(gameWindow);
    if (gameWindow)
        gameWindow->removeFrontView(this);
    return 1;
}

void FrameWnd::hide() {
    if (hidden || !opened)
        return;
    openingStep = closingStep = kNoneValue;
    hidden = true;
    // hidden is set before close so that close keeps the window on the controller's list. restore
    // clears it, then reopens.
    close(false);
}

void FrameWnd::restore() {
    if (!hidden)
        return;
    openingStep = closingStep = kNoneValue;
    hidden = false;
    open(nullptr);
}

void FrameWnd::drawButton(const Rect& r, TextDC& dc, std::string_view caption) {
    if (!dc.bitmap)
        return;
    // Drawing the pending frame now stops it from being drawn later over the button.
    if (dc.bitmap == &windowDC.bitmap)
        windowPicture(); // the frame goes under the button
    plat::Bitmap& dst = *dc.bitmap;
    if (buttonSkin != kNoneValue && !windowSkin(buttonSkin).bitmap.empty()) {
        const plat::Bitmap& skin = windowSkin(buttonSkin).bitmap;
        plat::colourKeyBlit(dst, r, skin, Rect{0, 0, skin.width(), skin.height()}, kWindowKey);
    } else if (frameSkin != kNoneValue) {
        drawSkinBackground();
        // Without a button skin, the matching top-left part of the skin background fills the
        // button.
        plat::copyBits(dst, r.left, r.top, skinDC.bitmap, 0, 0, width32(r), height32(r));
    }
    if (dc.font && !caption.empty()) {
        // Centres the caption: a 100-wide button with a 60-wide caption starts the text 20 pixels
        // in.
        const int64_t x = r.left + (rectWidth(r) - dc.font->measure(caption)) / 2;
        const int64_t y = r.top + (rectHeight(r) - dc.font->height()) / 2;
        dc.font->draw(dst, static_cast<int32_t>(x), static_cast<int32_t>(y), caption, dc.textColour, r);
    }
    Rect edge = r;
    plat::drawEdge(dst, edge, plat::EdgeRaised, plat::BorderRect);
}

// ---- mouse input and scrolling ----

int32_t FrameWnd::clampThumbTop(int32_t top) const {
    // The lowest top is the track bottom minus the thumb height.
    const int32_t lowest = static_cast<int32_t>(trackRect.bottom - rectHeight(thumbRect));
    return std::max(trackRect.top, std::min(top, lowest));
}

void FrameWnd::moveThumb(int32_t top) {
    const int32_t h = height32(thumbRect);
    thumbRect.top = top;
    thumbRect.bottom = top + h;
}

void FrameWnd::playSound(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

// Checks run in order. An animation or an armed close box swallows the event. While a gesture is
// captured, each call continues it: a held arrow scrolls 4 per call while the pointer is on it, a
// grabbed thumb follows the pointer less its grab offset, and a drag moves the window via the
// controller. Only then do onPress, the close box, the scroll parts, right-click close and drag
// start get their turn.
int32_t FrameWnd::mouseDown(bool left, int32_t x, int32_t y) {
    const int32_t wx = x - rect.left, wy = y - rect.top;
    if (isAnimating() || closeBoxArmed)
        return kMouseHandled;
    if (upArrowHeld || downArrowHeld) {
        if (upArrowHeld && contains(upArrowRect, wx, wy))
            scrollBy(-4);
        if (downArrowHeld && contains(downArrowRect, wx, wy))
            scrollBy(4);
        return kMouseCapture;
    }
    if (thumbGrabY != kNoneValue) {
        const int32_t top = clampThumbTop(wy - thumbGrabY);
        if (top == thumbRect.top)
            return kMouseCapture;
        moveThumb(top);
        drawScrollBar(true);
        present(true);
        return kMouseHandled;
    }
    if (dragX != kNoneValue) {
        if (controller)
            windowControllerCalls().moveWindow(*controller, this, x - dragX, y - dragY);
        return kMouseHandled;
    }
    if (const int32_t r = onPress(left, x, y)) {
        if (gameWindow)
            gameWindow->raiseFrontView(this);
        return r;
    }
    if (left && hasCloseBox && contains(closeBoxRect, wx, wy)) {
        closeBoxArmed = true;
        plat::invertRect(windowPicture().bitmap, closeBoxRect);
        uploadTexture();
        return kMouseCapture;
    }
    if (hasScrollBar) {
        if (contains(thumbRect, wx, wy)) {
            thumbGrabX = wx - thumbRect.left;
            thumbGrabY = wy - thumbRect.top;
            drawScrollBar(true);
            uploadTexture();
            return kMouseCapture;
        }
        if (contains(upArrowRect, wx, wy) || contains(downArrowRect, wx, wy)) {
            const bool up = contains(upArrowRect, wx, wy);
            (up ? upArrowHeld : downArrowHeld) = true;
            plat::invertRect(windowPicture().bitmap, up ? upArrowRect : downArrowRect);
            uploadTexture();
            return kMouseCapture;
        }
        if (contains(trackRect, wx, wy)) {
            // A page is view / content * track thumb pixels, rounded: 100 of 400 rows on a 200
            // track gives 50. A click below the thumb's top pages down.
            const double page = static_cast<double>(rectHeight(contentViewRect)) /
                                    static_cast<double>(contentRect.bottom) *
                                    static_cast<double>(rectHeight(trackRect)) +
                                0.5;
            const int32_t amount = static_cast<int32_t>(page);
            scrollBy(thumbRect.top < wy ? amount : -amount);
            return kMousePaged;
        }
    }
    // A right click anywhere else closes a window that has a close box.
    if (!left && hasCloseBox) {
        close(true);
        playSound("close");
        return kMouseClosed;
    }
    if (left && movable) {
        dragX = wx;
        dragY = wy;
        bringToFront();
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        return kMouseCapture;
    }
    return kMouseIgnored;
}

// Undoes the inversion of an armed close box or a held arrow; the window closes only if the
// release is still on the close box. All capture state is cleared before onRelease, and
// kMouseClosed takes precedence over its result.
int32_t FrameWnd::mouseUp(int32_t x, int32_t y) {
    const int32_t wx = x - rect.left, wy = y - rect.top;
    bool closed = false;
    if (closeBoxArmed) {
        plat::invertRect(windowPicture().bitmap, closeBoxRect);
        uploadTexture();
        if (contains(closeBoxRect, wx, wy)) {
            close(true);
            playSound("close");
            closed = true;
        }
    } else if (upArrowHeld || downArrowHeld) {
        plat::invertRect(windowPicture().bitmap, upArrowHeld ? upArrowRect : downArrowRect);
        uploadTexture();
    } else if (thumbGrabY != kNoneValue) {
        drawScrollBar(false);
        uploadTexture();
    }
    closeBoxArmed = upArrowHeld = downArrowHeld = false;
    dragX = dragY = thumbGrabX = thumbGrabY = kNoneValue;
    const int32_t released = onRelease(x, y);
    return closed ? kMouseClosed : released;
}

int32_t FrameWnd::mouseMove(int32_t x, int32_t y) {
    if (isAnimating())
        return kMouseHandled;
    return onHover(x, y);
}

int32_t FrameWnd::mouseLeave() {
    return onLeave();
}

int32_t FrameWnd::mouseWheel(int32_t delta) {
    if (isAnimating())
        return kMouseHandled;
    if (!hasScrollBar || delta == 0)
        return kMouseIgnored;
    // A negative delta moves the thumb down 24 pixels.
    scrollBy(delta < 0 ? 24 : -24);
    return kMouseHandled;
}

// The default hooks ignore every event, which lets mouseDown go on to its own handling.
int32_t FrameWnd::onPress(bool, int32_t, int32_t) {
    return kMouseIgnored;
}

int32_t FrameWnd::onRelease(int32_t, int32_t) {
    return kMouseIgnored;
}

int32_t FrameWnd::onHover(int32_t, int32_t) {
    return kMouseIgnored;
}

int32_t FrameWnd::onLeave() {
    return kMouseIgnored;
}

// The sum is clamped to half the int32 range before clampThumbTop, so that a huge dy cannot
// overflow. Nothing is redrawn if the thumb does not move, and present(false) does not raise the
// window.
void FrameWnd::scrollBy(int32_t dy) {
    if (!hasScrollBar)
        return;
    const int32_t top = clampThumbTop(
        static_cast<int32_t>(std::clamp<int64_t>(int64_t(thumbRect.top) + dy, INT32_MIN / 2, INT32_MAX / 2)));
    if (top == thumbRect.top)
        return;
    moveThumb(top);
    drawScrollBar(false);
    present(false);
}

// Within the track, -1 applies to points less than 16 pixels below the thumb top, and 1 to points
// more than 16 above its bottom. For a thumb at 50..100, wy below 66 gives -1 and wy above 84
// gives 1.
int32_t FrameWnd::scrollDirectionAt(int32_t x, int32_t y) const {
    const int32_t wx = x - rect.left, wy = y - rect.top;
    if (!hasScrollBar || !contains(trackRect, wx, wy))
        return 0;
    if (wy < thumbRect.top + 16)
        return -1;
    if (wy > thumbRect.bottom - 16)
        return 1;
    return 0;
}

// Gives (kOffContent, kOffContent) when the window is closed or closing, or when the point is
// outside the view. Otherwise the result is in content rows, scroll included.
Point FrameWnd::screenToContent(int32_t x, int32_t y) const {
    const int32_t wx = x - rect.left, wy = y - rect.top;
    if (!isOpen(true) || !contains(contentViewRect, wx, wy))
        return Point{kOffContent, kOffContent};
    return Point{wx - contentViewRect.left, wy - contentViewRect.top + scrollOffset()};
}

// r is in window coordinates, or in content coordinates when inContent; content rectangles are
// shifted by the view and scroll, then clipped at the window's right and bottom edges.
void FrameWnd::flashRect(const Rect& r, bool inContent, bool strong) {
    Rect s{r.left + rect.left, r.top + rect.top, r.right + rect.left, r.bottom + rect.top};
    if (inContent) {
        const int32_t dx = contentViewRect.left, dy = contentViewRect.top - scrollOffset();
        s = Rect{s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
        s.right = std::min(s.right, rect.left + windowRect.right);
        s.bottom = std::min(s.bottom, rect.top + windowRect.bottom);
    }
    if (gameWindow)
        buttonFlashMark.show(gameWindow, s.left, s.top, width32(s), height32(s), strong);
}

GameData& FrameWnd::data() const {
    // Uses the controller's game data when it has some, and the main game data otherwise.
    GameData* own = controller ? windowControllerCalls().gameData(*controller) : nullptr;
    return own ? *own : runningManager().mainGameData();
}
