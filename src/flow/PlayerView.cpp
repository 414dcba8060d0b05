/*
 * Moves the world map view in three ways: scroll targets that stepScroll approaches a bounded step
 * at a time, immediate jumps, and scrolling when the pointer is at a screen edge. A zoom also
 * changes the camera distance. Every move is held inside the game's view bounds, less the margins
 * the view shows beyond the screen. Each moved view places the minimap marker at the new screen
 * centre again. scrollTargetX equal to kNoneValue means no scroll is under way, and jumpTo does
 * nothing while one is. After each zoom step, stepZoom clamps the view again through jumpTo and
 * resizes the marker.
 */
#include "battle/MiniMapWnd.h"
#include "engine/Device.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/CharaGeometry.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "world/Spot.h"

#include <algorithm>
#include <cmath>

namespace {

// A pointer within 2 pixels of a screen edge counts as being at that edge.
constexpr int32_t kEdgeBand = 2;
// Caps the edge-scroll counter, so the speed grows to at most (160 / 8) * 4 + 16 = 96 pixels per
// call before scaling for frame rate.
constexpr int32_t kEdgeCounterMax = 160;
constexpr int32_t kZoomStep = 10;
// stepZoom refuses any camera distance whose shown area, screen plus margins, would be wider than
// 1600 or taller than 1200.
constexpr int64_t kMaxViewWidth = 1600;
constexpr int64_t kMaxViewHeight = 1200;

// Where the visible rectangle may go: the view bounds less the ground the margins show beyond the
// screen, so that no ground outside the bounds comes into sight.
struct ViewLimits {
    // Kept in 64 bits so that bounds plus or minus margins cannot overflow int32.
    int64_t left, top, right, bottom;
};

ViewLimits viewLimits(const GameWindow& window, const GameEvent& game) {
    const plat::Rect& b = game.viewBounds;
    // With no view the margins are zero, so the limits are the bounds themselves.
    const plat::Rect m = window.view() ? window.view()->getViewMargins() : plat::Rect{};
    return {int64_t(b.left) + m.left, int64_t(b.top) + m.top, int64_t(b.right) - m.right,
            int64_t(b.bottom) - m.bottom};
}

// Each zoom unit brings the distance 0.01 below the base; zoom 100 gives the base distance minus
// 1.0.
float distanceForZoom(int32_t zoom) {
    return static_cast<float>(double(cameraBaseDistance) - zoom * 0.01);
}

// The step toward the target: the distance itself when short, else a third of it within 4..96,
// split along the direction with each part cut toward zero and never past the target.
plat::Point scrollStep(int64_t dx, int64_t dy) {
    // Example: dx 300 and dy 400 give d = 500, and 0.33 * 500 + 0.5 = 165.5 is clamped to 96. cos
    // 0.6 then gives a part of 58 and sin 0.8 a part of 77. A distance of 3 gives a step of 3.
    const int64_t d = static_cast<int64_t>(std::hypot(double(dx), double(dy)));
    const int64_t step =
        d <= 4 ? d : std::clamp<int64_t>(static_cast<int64_t>(0.33 * double(d) + 0.5), 4, 96);
    const double angle = std::atan2(double(dy), double(dx));
    auto part = [step](double unit, int64_t remaining) {
        const auto v = static_cast<int64_t>(double(step) * unit + 0.5);
        // Clamping each part to the distance still remaining stops the view on the target instead
        // of overshooting, which lets stepScroll end on a zero step.
        return static_cast<int32_t>(remaining >= 0 ? std::clamp<int64_t>(v, 0, remaining)
                                                   : std::clamp<int64_t>(v, remaining, 0));
    };
    return {part(std::cos(angle), dx), part(std::sin(angle), dy)};
}

// An edge move of the side [low, high) held within [minimum, maximum]; a side already outside
// is not pushed back against the asked direction.
int64_t limitEdgeMove(int64_t move, int64_t low, int64_t high, int64_t minimum, int64_t maximum) {
    // Example: a move of -16 with low 10 and minimum 0 gives -10. With low already at -5, minimum
    // - low is 5 and min(0, max(-16, 5)) is 0, so the view does not move rather than being pushed
    // right.
    if (move < 0)
        return std::min<int64_t>(0, std::max(move, minimum - low));
    if (move > 0)
        return std::max<int64_t>(0, std::min(move, maximum - high));
    return 0;
}

// On an 800-wide axis, pointer positions 0 and 1 give -speed, 798 and above give +speed, and
// anything between gives 0.
int64_t edgeMove(int32_t pointer, int32_t size, int32_t speed) {
    if (pointer < kEdgeBand)
        return -speed;
    return int64_t(pointer) >= int64_t(size) - kEdgeBand ? speed : 0;
}

// The map point at the screen centre is the same at every camera distance.
void centreViewMarker(Player& player) {
    // Without a game window the marker stays where it was.
    if (!player.gameWindow)
        return;
    const plat::Rect& r = player.gameWindow->rect();
    player.viewMarkerCentreX = saturate(int64_t(r.left) + screenWidth / 2);
    player.viewMarkerCentreY = saturate(int64_t(r.top) + screenHeight / 2);
    miniMapWnd.placeDot(&player.viewMarker, player.viewMarkerCentreX, player.viewMarkerCentreY);
}

// The camera and the visible rectangle to a new top-left, the minimap marker with them.
void moveView(Player& player, int64_t x, int64_t y, bool hideFlashMark) {
    // scrollTo moves the game window first, so centreViewMarker reads the new rectangle.
    player.gameWindow->scrollTo(saturate(x), saturate(y));
    centreViewMarker(player);
    if (hideFlashMark)
        buttonFlashMark.hide(player.gameWindow);
}

} // namespace

// Only sets a target, clamped so that a screen-sized rectangle stays inside the limits. For
// example, limits 0..2000 on an 800-wide screen allow x in 0..1200. The selection is cleared even
// when no window is attached.
void Player::scrollTo(int32_t x, int32_t y) {
    clearSelection();
    if (!gameWindow || !gameEvent)
        return;
    const ViewLimits lim = viewLimits(*gameWindow, *gameEvent);
    auto clampAxis = [](int64_t v, int64_t low, int64_t high) {
        if (v < low)
            return low;
        return v >= high ? high : v;
    };
    scrollTargetX = saturate(clampAxis(x, lim.left, lim.right - screenWidth));
    scrollTargetY = saturate(clampAxis(y, lim.top, lim.bottom - screenHeight));
}

// The top-left corner that puts the given map point at the screen centre.
void Player::scrollToCentre(int32_t x, int32_t y) {
    scrollTo(saturate(int64_t(x) - screenWidth / 2), saturate(int64_t(y) - screenHeight / 2));
}

void Player::scrollToSpot(const Spot* spot) {
    if (spot && spot->isOnMap())
        scrollToCentre(spot->centreX(), spot->centreY());
}

// Ignored while a scroll target is pending, so a jump never fights stepScroll. The corner is
// clamped with the window's actual width and height. The right and bottom checks come last, so
// they decide when both sides cannot hold.
void Player::jumpTo(int32_t x, int32_t y) {
    if (scrollTargetX != kNoneValue || !gameWindow || !gameEvent)
        return;
    // Edge scrolling starts again at its slowest speed after a jump.
    edgeScrollCounter = 0;
    const ViewLimits lim = viewLimits(*gameWindow, *gameEvent);
    const plat::Rect& r = gameWindow->rect();
    const int64_t width = spanBetween(r.left, r.right), height = spanBetween(r.top, r.bottom);
    int64_t left = std::max<int64_t>(x, lim.left), top = std::max<int64_t>(y, lim.top);
    if (left + width >= lim.right)
        left = lim.right - width;
    if (top + height >= lim.bottom)
        top = lim.bottom - height;
    moveView(*this, left, top, false);
}

void Player::jumpToCentre(int32_t x, int32_t y) {
    jumpTo(saturate(int64_t(x) - screenWidth / 2), saturate(int64_t(y) - screenHeight / 2));
}

void Player::setZoomTarget(int32_t value) {
    zoomTarget = value;
}

// The sum is clamped to 0..100, and any result below 40 snaps to 0. From 50, a delta of -20 gives
// 30 and so 0. From 0, a delta of +10 gives 10 and so 0 again, so leaving zero needs a single step
// of at least 40.
void Player::adjustZoomTarget(int32_t delta) {
    const int64_t target = std::clamp<int64_t>(int64_t(zoomTarget) + delta, 0, 100);
    zoomTarget = target < 40 ? 0 : static_cast<int32_t>(target);
}

bool Player::isViewMoving() const {
    return scrollTargetX != kNoneValue || zoom != zoomTarget;
}

bool Player::stepScroll() {
    if (scrollTargetX == kNoneValue)
        return false;
    // A pending scroll keeps the edge counter at zero, so a later edge scroll begins slowly.
    edgeScrollCounter = 0;
    if (!gameWindow)
        return false;
    const plat::Rect& r = gameWindow->rect();
    const plat::Point step = scrollStep(int64_t(scrollTargetX) - r.left, int64_t(scrollTargetY) - r.top);
    // A zero step ends the scroll and clears both target coordinates.
    if (step.x == 0 && step.y == 0) {
        scrollTargetX = scrollTargetY = kNoneValue;
        return false;
    }
    moveView(*this, int64_t(r.left) + step.x, int64_t(r.top) + step.y, true);
    return true;
}

void Player::stepZoom() {
    if (zoom == zoomTarget)
        return;
    // The previous zoom is kept so that the step can be undone if the new distance shows too much.
    const int32_t previous = zoom;
    // A fixed step of 10 would swing for ever around a target that is not a multiple of 10 away.
    zoom += static_cast<int32_t>(std::clamp<int64_t>(int64_t(zoomTarget) - zoom, -kZoomStep, kZoomStep));
    if (!gameWindow || !gameEvent)
        return;
    if (GameView* view = gameWindow->view()) {
        view->setCameraDistance(distanceForZoom(zoom));
        const plat::Rect m = view->getViewMargins();
        const plat::Rect& b = gameEvent->viewBounds;
        const int64_t width = int64_t(screenWidth) + m.left + m.right;
        const int64_t height = int64_t(screenHeight) + m.top + m.bottom;
        // The shown area may also be at most three quarters of the bounds; bounds 1600 wide allow
        // at most 1200.
        const auto widthLimit = static_cast<int64_t>(0.75 * double(int64_t(b.right) - b.left));
        const auto heightLimit = static_cast<int64_t>(0.75 * double(int64_t(b.bottom) - b.top));
        // Too large a view restores the previous distance and sets the target to it as well, so
        // zooming stops there instead of retrying on every call.
        if (width > kMaxViewWidth || height > kMaxViewHeight || width > widthLimit || height > heightLimit) {
            view->setCameraDistance(distanceForZoom(previous));
            zoom = zoomTarget = previous;
        }
    }
    // jumpTo on the current corner clamps the view again to the limits that the new margins give.
    // It does nothing while a scroll target is pending.
    const plat::Rect& r = gameWindow->rect();
    jumpTo(r.left, r.top);
    sizeViewMarker();
}

// The marker's size is the shown area, screen plus margins, scaled to the minimap, clamped to
// 0..1e9 and rounded up before narrowing.
void Player::sizeViewMarker() {
    if (!gameWindow)
        return;
    const plat::Rect m = gameWindow->view() ? gameWindow->view()->getViewMargins() : plat::Rect{};
    const double width = double(int64_t(screenWidth) + m.left + m.right) * miniMapWnd.displayScaleX;
    const double height = double(int64_t(screenHeight) + m.top + m.bottom) * miniMapWnd.displayScaleY;
    viewMarker.setUp(gameWindow, saturate(static_cast<int64_t>(std::ceil(std::clamp(width, 0.0, 1e9)))),
                     saturate(static_cast<int64_t>(std::ceil(std::clamp(height, 0.0, 1e9)))));
    centreViewMarker(*this);
}

bool Player::edgeScroll() {
    if (!gameWindow || !gameEvent)
        return false;
    if (gameEvent->gameMode == 1 && gameEvent->isBusy())
        return false;
    // The speed starts at 16 and grows by 4 for every 8 calls at the edge; a counter of 24 gives
    // 28. At 50 fps the speed is halved (14), and at 100 fps it is divided by 3 (9). Other rates,
    // and 25 when there is no task, keep it unchanged.
    int32_t speed = (edgeScrollCounter / 8) * 4 + 16;
    const int32_t fps = gameWindow->task() ? gameWindow->task()->framesPerSecond() : 25;
    if (fps == 50)
        speed /= 2;
    else if (fps == 100)
        speed /= 3;
    int64_t dx = edgeMove(screenX, screenWidth, speed), dy = edgeMove(screenY, screenHeight, speed);
    if (dx == 0 && dy == 0) {
        // A pointer away from every edge arms edge scrolling again and resets its speed.
        edgeScrollArmed = true;
        edgeScrollCounter = 0;
        return false;
    }
    // While disarmed, a pointer held at an edge does nothing until it leaves the edge and comes
    // back.
    if (!edgeScrollArmed) {
        edgeScrollCounter = 0;
        return false;
    }
    edgeScrollCounter = std::min(edgeScrollCounter + 1, kEdgeCounterMax);
    const ViewLimits lim = viewLimits(*gameWindow, *gameEvent);
    const plat::Rect& r = gameWindow->rect();
    dx = limitEdgeMove(dx, r.left, r.right, lim.left, lim.right);
    dy = limitEdgeMove(dy, r.top, r.bottom, lim.top, lim.bottom);
    // At the limit this still returns true even though nothing moves.
    if (dx == 0 && dy == 0)
        return true;
    moveView(*this, int64_t(r.left) + dx, int64_t(r.top) + dy, true);
    return true;
}

// Clears any scroll, arms edge scrolling again and returns to zoom 0 at the base camera distance;
// the marker is not resized here.
void Player::resetView() {
    scrollTargetX = scrollTargetY = kNoneValue;
    edgeScrollCounter = 0;
    edgeScrollArmed = true;
    zoom = zoomTarget = 0;
    if (gameWindow && gameWindow->view())
        gameWindow->view()->setCameraDistance(cameraBaseDistance);
}
