// The player's list of open windows and the mouse dispatch over it.
#include "battle/BattleStatusWnd.h"
#include "battle/MiniMapWnd.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/Picture.h"
#include "engine/ui/FrameWnd.h"
#include "engine/ui/Sheet.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/MessageWnd.h"
#include "flow/Player.h"

#include <algorithm>

namespace {

bool isDialogWindow(const FrameWnd* window) {
    return dynamic_cast<const DialogWnd*>(window) != nullptr;
}

bool isMessageWindow(const FrameWnd* window) {
    return dynamic_cast<const MessageWnd*>(window) != nullptr;
}

// The pointer over the help window, the battle status window or the minimap does not count as
// over a window.
bool isPassThroughWindow(const FrameWnd* window) {
    return window && (window == &helpWnd || window == &battleStatusWnd || window == &miniMapWnd);
}

// Front-most first, as the open windows are sorted.
bool drawnAbove(const FrameWnd* a, const FrameWnd* b) {
    return a->layer != b->layer ? a->layer > b->layer : a->order > b->order;
}

bool isFadingOut(const FrameWnd* window) {
    return window->opened && !window->hidden && window->closingStep != kNoneValue;
}

} // namespace

void Player::addOpenWindow(FrameWnd* window) {
    std::erase(openWindows, window);
    std::erase(closingWindows, window);
    openWindows.push_back(window);
    sortOpenWindows();
}

void Player::removeOpenWindow(FrameWnd* window) {
    std::erase(openWindows, window);
    std::erase(closingWindows, window);
    // Windows that let the pointer through while open do so while they close too.
    if (window && isFadingOut(window) && window->acceptsMouse() && !isPassThroughWindow(window))
        closingWindows.push_back(window);
}

FrameWnd* Player::closingWindowAt(int32_t x, int32_t y) {
    std::erase_if(closingWindows, [](const FrameWnd* window) { return !isFadingOut(window); });
    // Until it is gone a closing window holds the place it stood in when it began to close, though
    // it shrinks away from it: a second click on its close box is not a click on what lies under.
    const Rect screen{0, 0, screenWidth, screenHeight};
    FrameWnd* top = nullptr;
    for (FrameWnd* window : closingWindows) {
        const Rect& place = window->finalRect;
        const Rect shown{std::max(place.left, screen.left), std::max(place.top, screen.top),
                         std::min(place.right, screen.right), std::min(place.bottom, screen.bottom)};
        if (pointInRect(shown, Point{x, y}) && (!top || drawnAbove(window, top)))
            top = window;
    }
    return top;
}

bool Player::isWindowOpen(const FrameWnd* window) const {
    return std::find(openWindows.begin(), openWindows.end(), window) != openWindows.end();
}

void Player::sortOpenWindows() {
    std::stable_sort(openWindows.begin(), openWindows.end(), [](const FrameWnd* a, const FrameWnd* b) {
        return a->layer != b->layer ? a->layer > b->layer : a->order > b->order;
    });
}

FrameWnd* Player::findWindowAt(int32_t x, int32_t y) const {
    for (FrameWnd* window : openWindows)
        if (pointInRect(window->visibleRect(), Point{x, y}))
            return window;
    return nullptr;
}

void Player::moveWindow(FrameWnd* window, int32_t x, int32_t y) {
    if (!window)
        return;
    const int64_t w = rectWidth(window->rect), h = rectHeight(window->rect);
    const int64_t left = std::clamp<int64_t>(x, -w / 2, std::max<int64_t>(-w / 2, screenWidth - w / 2));
    const int64_t top = std::clamp<int64_t>(y, -h / 2, std::max<int64_t>(-h / 2, screenHeight - h / 2));
    window->rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                        static_cast<int32_t>(top + h)};
    if (window->gameWindow)
        window->gameWindow->raiseFrontView(window);
    sortOpenWindows();
}

bool Player::isBusy() const {
    if (gameWindow && gameWindow->task() && gameWindow->task()->isModal())
        return true;
    return gameEvent && gameEvent->gameMode == 1 && gameEvent->isBusy();
}

bool Player::acceptsInput(const FrameWnd* window, bool busy) const {
    return !busy || window->acceptsInputWhileBusy();
}

void Player::leaveHovered() {
    if (hoveredWindow)
        hoveredWindow->mouseLeave();
    hoveredWindow = nullptr;
}

void Player::clearMouseButtons() {
    if (!mouse)
        return;
    mouse->consumeLeft();
    mouse->consumeRight();
}

bool Player::dispatchMouse() {
    if (!mouse || dragAnchorX != kNoneValue || mapDrag)
        return false;
    if (mouse->isLeftDown() || mouse->isRightDown())
        return pressPath();
    return releasePath();
}

bool Player::pressPath() {
    if (capturedWindow) {
        capturedWindow->mouseDown(mouse->isLeftDown(), screenX, screenY);
        return true;
    }
    const Point at{screenX, screenY};
    FrameWnd* const closing = closingWindowAt(screenX, screenY);
    const bool busy = isBusy();
    const bool dialogPending = isDialogBusy();
    // While a question waits, only the message and dialog windows take presses.
    const auto takesPress = [&](const FrameWnd* window) {
        return acceptsInput(window, busy) && (!dialogPending || isMessageWindow(window) || isDialogWindow(window));
    };
    if (FrameWnd* holder = pressHolder) {
        if (!isWindowOpen(holder) || holder->hidden || !pointInRect(holder->visibleRect(), at) ||
            (closing && drawnAbove(closing, holder)) || !takesPress(holder))
            return true;
        return takePressResult(holder, holder->mouseDown(mouse->isLeftDown(), screenX, screenY));
    }
    // The walk works on a copy: a handler may open or close windows.
    const std::vector<FrameWnd*> windows = openWindows;
    for (FrameWnd* window : windows) {
        if (window->hidden)
            continue;
        if (!pointInRect(window->visibleRect(), at)) {
            if (window == hoveredWindow)
                leaveHovered();
            continue;
        }
        if (closing && drawnAbove(closing, window))
            break;
        // A window shown on hover lets the press through to what it covers, as it does the hover.
        if (!window->acceptsMouse() || !takesPress(window))
            continue;
        return takePressResult(window, window->mouseDown(mouse->isLeftDown(), screenX, screenY));
    }
    leaveHovered();
    // A window fading out takes the press as an animating window does.
    if (closing) {
        pressHolder = closing;
        return true;
    }
    return false;
}

bool Player::takePressResult(FrameWnd* window, int32_t result) {
    switch (result) {
    case kMouseHandled:
        pressHolder = window;
        return true;
    case kMousePaged:
        clearMouseButtons();
        return true;
    case kMouseCapture:
        capturedWindow = window;
        return true;
    case kMouseClosed:
        if (window == hoveredWindow)
            leaveHovered();
        clearMouseButtons();
        return true;
    default:
        return false;
    }
}

bool Player::releasePath() {
    pressHolder = nullptr;
    if (capturedWindow) {
        FrameWnd* window = capturedWindow;
        if (window->mouseUp(screenX, screenY) == kMouseClosed && window == hoveredWindow)
            leaveHovered();
        capturedWindow = nullptr;
        return true;
    }
    const bool busy = isBusy();
    const bool dialogPending = isDialogBusy();
    const Point at{screenX, screenY};
    FrameWnd* const closing = closingWindowAt(screenX, screenY);
    FrameWnd* found = nullptr;
    for (FrameWnd* window : openWindows) {
        if (window->hidden || !pointInRect(window->visibleRect(), at))
            continue;
        // The pointer rests on a window fading out: nothing under it is hovered.
        if (closing && drawnAbove(closing, window))
            break;
        if (!window->acceptsMouse() || !acceptsInput(window, busy) || (dialogPending && !isDialogWindow(window)))
            continue;
        found = window;
        break;
    }
    // Over a window fading out the pointer is taken as an animating window takes it.
    bool taken = !found && closing != nullptr;
    if (found) {
        if (hoveredWindow && hoveredWindow != found)
            hoveredWindow->mouseLeave();
        hoveredWindow = found;
        taken = found->mouseMove(screenX, screenY) != 0;
    } else {
        leaveHovered();
    }
    if (hoveredWindow && hoveredWindow->mouseWheel(wheelDelta) != 0)
        taken = true;
    if (!isPassThroughWindow(hoveredWindow))
        pointerOverWindow = found != nullptr || closing != nullptr;
    return taken;
}

void Player::redrawMainMenu() {
    menuWnd.redraw(true, false);
}
