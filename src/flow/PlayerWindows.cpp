// The player's list of open windows.
#include "engine/GameWindow.h"
#include "engine/Globals.h"
#include "engine/ui/FrameWnd.h"
#include "flow/Player.h"

#include <algorithm>

void Player::addOpenWindow(FrameWnd* window) {
    std::erase(openWindows, window);
    openWindows.push_back(window);
    sortOpenWindows();
}

void Player::removeOpenWindow(FrameWnd* window) {
    std::erase(openWindows, window);
}

bool Player::isWindowOpen(const FrameWnd* window) const {
    return std::find(openWindows.begin(), openWindows.end(), window) != openWindows.end();
}

void Player::sortOpenWindows() {
    std::stable_sort(openWindows.begin(), openWindows.end(), [](const FrameWnd* a, const FrameWnd* b) {
        return a->layer != b->layer ? a->layer > b->layer : a->order > b->order;
    });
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
