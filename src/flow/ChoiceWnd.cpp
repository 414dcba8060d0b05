/*
 * Runs a modal choice dialog. open copies the option texts and the target variable's name, sizes
 * and centres the window, and begins the task's "choice" modal. A press on an option sinks that
 * button, and a release over the same option writes its index into the variable, closes the window
 * and ends the modal. held carries the pressed option from onPress to onRelease, and hovered
 * carries the flashed option between onHover and onLeave.
 */
#include "flow/ChoiceWnd.h"
#include "base/HeadlessTrace.h"

#include "flow/GameManager.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "platform/Encoding.h"
#include "platform/Session.h"

#include <algorithm>
#include <cstdio>

void ChoiceWnd::setup() {
    // It wears the dialog window's skin settings.
    name = "dialog";
    wearSkin(3, 224);
    hasCloseBox = false;
    movable = true;
    // The third size is kMaxOptions * 40 + 32 = 2032, enough for a full list of fifty rows.
    layout(kWidth, kWidth, kMaxOptions * 40 + 32, kVisibleHeight, 0, true);
}

void ChoiceWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    held = hovered = kNoneValue;
    contentText.font = sharedFont(14, false);
    contentText.textColour = 0xFFFFFF;
}

Rect ChoiceWnd::optionRect(int32_t i) {
    // Rows are 24 high with 16-pixel gaps and an 8-pixel inset on each side: option 0 spans y 16
    // to 40, option 1 spans 56 to 80.
    return Rect{8, 16 + 40 * i, kWidth - 8, 40 + 40 * i};
}

int32_t ChoiceWnd::optionAt(int32_t x, int32_t y) const {
    // Points in the gaps between rows fall through every test and give none.
    for (int32_t i = 0; i < optionCount; ++i)
        if (pointInRect(optionRect(i), Point{x, y}))
            return i;
    return kNoneValue;
}

void ChoiceWnd::open(std::span<const std::string> texts, std::string_view answer) {
    // Clamped so the fixed array of kMaxOptions strings cannot be overrun.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(texts.size(), kMaxOptions));
    if (count == 0)
        return;
    optionCount = count;
    variable = answer;
    for (int32_t i = 0; i < count; ++i)
        options[i] = texts[i];
    held = hovered = kNoneValue;
    // redraw resizes the window to the option count, so rect already holds the new size when the
    // window is centred.
    redraw();
    const int64_t w = rectWidth(rect), h = rectHeight(rect);
    // Done in 64 bits so the subtraction cannot overflow: a 640-wide screen and a 400-wide window
    // give left = 120.
    const int32_t left = static_cast<int32_t>((int64_t(screenWidth) - w) / 2);
    const int32_t top = static_cast<int32_t>((int64_t(screenHeight) - h) / 2);
    rect = Rect{left, top, static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)};
    // With no screen, the options go to the trace as one line, with names expanded and " / "
    // between them.
    if (plat::session().headless) {
        std::string line;
        for (int32_t i = 0; i < count; ++i) {
            std::string shown = options[i];
            expandNames(shown);
            line += (i ? " / " : "") + shown;
        }
        traceHeadless("choice", line);
    }
    // An open window is only repainted, so beginModal runs only when the window first opens and
    // stays paired with the endModal in onRelease.
    if (isOpen(false)) {
        present(true);
    } else {
        FrameWnd::open(nullptr);
        if (gameWindow && gameWindow->task())
            gameWindow->task()->beginModal("choice");
    }
    gameManager.playSound("decide11", nullptr);
}

void ChoiceWnd::redraw() {
    resize(kWidth, kWidth, optionCount * 40 + 32, kVisibleHeight);
    // The content is filled with the text key colour before the buttons are drawn over it.
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    for (int32_t i = 0; i < optionCount; ++i)
        drawOption(i, false);
}

void ChoiceWnd::drawOption(int32_t i, bool sunken) {
    std::string shown = options[i];
    expandNames(shown);
    contentText.bitmap = &contentDC.bitmap;
    const Rect r = optionRect(i);
    drawButton(r, contentText, shown);
    if (sunken) {
        Rect edge = r;
        plat::drawEdge(contentDC.bitmap, edge, plat::EdgeBump, plat::BorderRect);
    }
}

int32_t ChoiceWnd::onPress(bool, int32_t x, int32_t y) {
    // While an option is held, further presses are swallowed, so a second button cannot be sunk.
    if (held != kNoneValue)
        return kMouseHandled;
    const Point p = screenToContent(x, y);
    const int32_t i = optionAt(p.x, p.y);
    if (i == kNoneValue)
        return kMouseIgnored;
    held = i;
    drawOption(i, true);
    present(false);
    return kMouseCapture;
}

int32_t ChoiceWnd::onRelease(int32_t x, int32_t y) {
    if (held == kNoneValue)
        return kMouseIgnored;
    const int32_t i = held;
    held = kNoneValue;
    drawOption(i, false);
    present(false);
    const Point p = screenToContent(x, y);
    // A release away from the pressed option cancels: the button is raised, nothing is written and
    // the window stays open.
    if (optionAt(p.x, p.y) != i)
        return kMouseHandled;
    // The zero-based index of the option becomes the value of the variable named in open.
    gameManager.gameData.getVariable(variable).value = i;
    close(false);
    if (gameWindow && gameWindow->task())
        gameWindow->task()->endModal("choice");
    gameManager.playSound("decide1", nullptr);
    return kMouseHandled;
}

int32_t ChoiceWnd::onHover(int32_t x, int32_t y) {
    const Point p = screenToContent(x, y);
    const int32_t i = optionAt(p.x, p.y);
    if (i == kNoneValue) {
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        hovered = kNoneValue;
        return kMouseHandled;
    }
    // The flash starts only when the pointer reaches a different option, not on every move within
    // the same one.
    if (i != hovered) {
        hovered = i;
        flashRect(optionRect(i), true, false);
    }
    return kMouseHandled;
}

int32_t ChoiceWnd::onLeave() {
    if (hovered == kNoneValue)
        return kMouseIgnored;
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    hovered = kNoneValue;
    return kMouseIgnored;
}
