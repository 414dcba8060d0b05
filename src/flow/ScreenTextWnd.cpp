/*
 * Shows a large text, centred on the screen, and keeps it until the player clicks it. open sizes
 * the window to the text, centres it, starts the "sctext" modal and fades it in. A left press
 * captures the mouse, and a release inside the client area dismisses the window, which fades out,
 * ends the modal and plays a sound. When the text is the prologue, act calls finishPrologue once
 * that fade-out has run to its end.
 */
#include "flow/ScreenTextWnd.h"
#include "base/HeadlessTrace.h"

#include "flow/GameManager.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/Player.h"
#include "gamedata/ContextSettings.h"
#include "platform/Encoding.h"
#include "platform/Session.h"

#include <algorithm>
#include <cstdio>

void ScreenTextWnd::setup() {
    name = "screentext";
    frameStyle = kWideFrame;
    frameSkin = 0;
    skinAlpha = configuredSkinAlpha = 128;
    // An out-of-range wndButton index leaves the window with no button skin.
    buttonSkin = wndButton >= 0 && wndButton < kWindowSkinCount ? wndButton : kNoneValue;
    hasCloseBox = false;
    movable = false;
    // Starts at the full width and the greatest height; layoutText resizes it to fit each text.
    layout(kWidth, kWidth, kMaxHeight, kMaxHeight, 0, true);
}

void ScreenTextWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    held = kNoneValue;
    prologue = false;
    contentText.font = sharedFont(16, true);
    contentText.textColour = 0xFFFFFF;
}

void ScreenTextWnd::layoutText(std::string_view text) {
    // A long text is cut at the window's greatest height.
    const int64_t textHeight = rectHeight(measureText(contentText, text, kWidth, kLineHeight));
    // Adds 50 pixels above and below the text, clamped to 1..kMaxHeight. For example, 160 pixels
    // of text give a window 260 high, with the text drawn from 50 to 210.
    const int32_t height = static_cast<int32_t>(std::clamp<int64_t>(textHeight + 100, 1, kMaxHeight));
    resize(kWidth, kWidth, height, height);
    // Clears the previous text to the key colour before the new text is drawn.
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    drawText(contentText, text, Rect{0, 50, kWidth, std::max(50, height - 50)}, kLineHeight, true);
}

void ScreenTextWnd::open(bool prologueText, std::string_view text) {
    prologue = prologueText;
    layoutText(text);
    traceHeadless("stext", text);
    const int64_t w = rectWidth(rect), h = rectHeight(rect);
    const int32_t left = static_cast<int32_t>((int64_t(screenWidth) - w) / 2);
    // Centred vertically, then raised 32 pixels.
    const int32_t top = static_cast<int32_t>((int64_t(screenHeight) - h) / 2 - 32);
    rect = Rect{left, top, static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)};
    // A window still fading out after its click is closed: the new text opens it again and waits.
    if (isOpen(true)) {
        present(false);
        return;
    }
    if (gameWindow && gameWindow->task())
        gameWindow->task()->beginModal("sctext");
    const FadeSpec plan = makeFadeSpec(*this, 0, true, std::nullopt, std::nullopt, 20, 20);
    FadeWnd::open(&plan);
}

int32_t ScreenTextWnd::onPress(bool left, int32_t, int32_t) {
    // Only the first left press captures the mouse; other presses are consumed with no effect.
    if (held == kNoneValue && left) {
        held = 0;
        return kMouseCapture;
    }
    return kMouseHandled;
}

int32_t ScreenTextWnd::onRelease(int32_t x, int32_t y) {
    if (held == kNoneValue)
        return kMouseIgnored;
    held = kNoneValue;
    // The client rectangle is moved into the window's position, so it can be compared with the
    // release point. A release outside it keeps the window open.
    const Rect client{rect.left + clientRect.left, rect.top + clientRect.top, rect.left + clientRect.right,
                      rect.top + clientRect.bottom};
    if (!pointInRect(client, Point{x, y}))
        return kMouseHandled;
    dismiss();
    return kMouseHandled;
}

void ScreenTextWnd::dismiss() {
    close(true);
    if (gameWindow && gameWindow->task())
        gameWindow->task()->endModal("sctext");
    gameManager.playSound("arrow", nullptr);
}

void ScreenTextWnd::act() {
    // The closing state is read before FadeWnd::act, which may finish the fade. This lets the
    // prologue end exactly once, on the frame where a running close completes and the window is
    // not open.
    const bool closing = closingStep != kNoneValue;
    FadeWnd::act();
    if (!prologue || !closing || closingStep != kNoneValue || opened)
        return;
    finishPrologue(gameManager.gameData, gameManager.gameEvent);
}
