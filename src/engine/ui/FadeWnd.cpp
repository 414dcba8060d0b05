/*
 * Animates a window opening by growing out of a small box at an anchor point while fading in, and
 * closing by shrinking back to it while fading out. makeFadeSpec turns the window's target
 * rectangle and the caller's options into a FadeSpec: the start centre on screen, the distance and
 * angle from the window centre to that start, the start size and the growth per step. open stores
 * the target in finalRect, puts rect at the start box and sets openingStep to 0. Each act call
 * advances openingStep or closingStep and lets placeStep compute rect and alpha, until the window
 * snaps back to finalRect. An animated close retargets the spec to the window's present place, and
 * its last step closes the base window and drops it from the task's actors.
 */
#include "engine/ui/FadeWnd.h"

#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/WindowControllerCalls.h"

#include <algorithm>
#include <cmath>

namespace {

// Integer centre of the window's screen rectangle, with the width and height halved; a rect from
// 100 to 300 gives x 200.
Point windowCentre(const FrameWnd& window) {
    const Rect& r = window.rect;
    return Point{static_cast<int32_t>(r.left + rectWidth(r) / 2),
                 static_cast<int32_t>(r.top + rectHeight(r) / 2)};
}

// The map point at the screen's top-left corner; map anchors are measured from it.
Point mapOrigin(const FrameWnd& window) {
    // Without a game window the origin is (0,0), so a map anchor is used unchanged as a screen
    // point.
    if (!window.gameWindow)
        return Point{};
    const Rect& r = window.gameWindow->rect();
    return Point{r.left, r.top};
}

// Works in doubles, so differences of large int32 coordinates cannot overflow.
double distanceTo(const Point& a, const Point& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// A zoom from a point near an edge starts wholly on the screen: each of its steps lies between the
// start box and the window's own place, so no step runs off the screen that those two keep to.
Point startOnScreen(Point p, int32_t width, int32_t height) {
    // Clamps a box centre on one axis to low = size/2 and high = screen - size + size/2, keeping
    // the box inside [0, screen). With size 32 and screen 800 the centre lies in 16..784, so the
    // box's left edge lies in 0..768. A box with no size, or one wider than the screen, is left
    // where it is.
    const auto keep = [](int32_t at, int32_t size, int32_t screen) {
        if (size <= 0 || size > screen)
            return at;
        const int64_t low = size / 2, high = int64_t(screen) - size + size / 2;
        return static_cast<int32_t>(std::clamp<int64_t>(at, low, high));
    };
    return Point{keep(p.x, width, screenWidth), keep(p.y, height, screenHeight)};
}

// Per-step growth (full - start) / steps, worked out in 64 bits so the difference cannot overflow.
// For example, full 320, start 32 and 8 steps give 36 a step. The quotient is truncated, so the
// last step can fall short of the full size; act covers this by snapping to finalRect. Zero steps
// give no growth instead of a division by zero.
int32_t grow(int32_t full, int32_t start, int32_t steps) {
    if (steps == 0)
        return 0;
    return static_cast<int32_t>((int64_t(full) - start) / steps);
}

} // namespace

// Expects window.rect to already hold the window's final place, because the full size and the
// centre are read from it.
FadeSpec makeFadeSpec(const FrameWnd& window, int32_t startAlpha, bool absolute, std::optional<Point> anchor,
                      std::optional<Point> startSize, int32_t openSteps, int32_t closeSteps) {
    FadeSpec f;
    f.startAlpha = startAlpha;
    f.absolute = absolute;
    const Point c = windowCentre(window);
    const Point o = mapOrigin(window);
    if (anchor) {
        f.noAnchor = false;
        f.anchor = *anchor;
        // A map anchor becomes a screen point by subtracting the map origin: anchor (500,400) with
        // origin (200,100) gives start (300,300).
        f.start = absolute ? *anchor : Point{anchor->x - o.x, anchor->y - o.y};
        f.distance = distanceTo(f.start, c);
        f.angle = angleBetween(c.x, c.y, f.start.x, f.start.y);
    } else {
        f.noAnchor = true;
        // Without an anchor the distance stays 0, so placeStep only resizes and fades the window
        // about its own centre.
        f.anchor = Point{c.x + o.x, c.y + o.y};
        f.start = c;
    }
    f.openSteps = openSteps;
    f.closeSteps = closeSteps;
    const int32_t fullWidth = static_cast<int32_t>(rectWidth(window.rect));
    const int32_t fullHeight = static_cast<int32_t>(rectHeight(window.rect));
    if (startSize) {
        f.startWidth = startSize->x;
        f.startHeight = startSize->y;
        // Growth is set only for an explicit start size; otherwise every grow value stays 0, the
        // start size equals the full size, and the steps only move and fade.
        f.openGrowWidth = grow(fullWidth, f.startWidth, openSteps);
        f.openGrowHeight = grow(fullHeight, f.startHeight, openSteps);
        f.closeGrowWidth = grow(fullWidth, f.startWidth, closeSteps);
        f.closeGrowHeight = grow(fullHeight, f.startHeight, closeSteps);
    } else {
        f.startWidth = fullWidth;
        f.startHeight = fullHeight;
    }
    // A window that slides in whole from beyond an edge keeps its start.
    f.fromPoint = anchor && (f.startWidth < fullWidth || f.startHeight < fullHeight);
    if (f.fromPoint) {
        // Once the start is clamped, the distance and angle are measured again so the path ends at
        // the clamped box.
        f.start = startOnScreen(f.start, f.startWidth, f.startHeight);
        f.distance = distanceTo(f.start, c);
        f.angle = angleBetween(c.x, c.y, f.start.x, f.start.y);
    }
    return f;
}

// Recomputes the start from the stored anchor, using the window's present centre and map origin. A
// window that was moved, or a map that scrolled, since opening therefore shrinks back to the right
// spot.
void FadeSpec::retarget(const FrameWnd& window) {
    const Point c = windowCentre(window);
    if (noAnchor) {
        start = c;
    } else {
        const Point o = mapOrigin(window);
        start = absolute ? anchor : Point{anchor.x - o.x, anchor.y - o.y};
        if (fromPoint)
            start = startOnScreen(start, startWidth, startHeight);
    }
    // A zero distance (no anchor, or an anchor on the centre) stays zero, so such a window also
    // closes in place.
    if (distance == 0)
        return;
    distance = distanceTo(start, c);
    // If the new start falls on the centre, the angle is set to 0 rather than measured between two
    // equal points.
    angle = distance == 0 ? 0 : angleBetween(c.x, c.y, start.x, start.y);
}

// With flag set, a window in its closing animation counts as closed, even though the base window
// stays opened until the last close step.
bool FadeWnd::isOpen(bool flag) const {
    if (flag && closingStep != kNoneValue)
        return false;
    return opened;
}

// Does nothing when idle. Otherwise it relies on finalRect having been set by open or close.
void FadeWnd::stopAnimation() {
    if (!isAnimating())
        return;
    rect = finalRect;
    alpha = 255;
    openingStep = closingStep = kNoneValue;
}

// Reads the closing state before stopAnimation clears it. stopAnimation snaps rect to the old
// finalRect, and the next line makes that the target.
void FadeWnd::open(const FadeSpec* plan) {
    const bool closing = closingStep != kNoneValue;
    stopAnimation();
    finalRect = rect;
    GameTask* task = gameWindow ? gameWindow->task() : nullptr;
    // A closing window is still opened in the base class, so it is closed here to let
    // FrameWnd::open below run in full rather than return early. A window that is not open is
    // added as an actor so that act gets called.
    if (closing)
        FrameWnd::close(false); // stays on the actor list
    else if (!opened && task)
        task->addActor(this);
    if (!plan) {
        // Zero steps make a later close(true) close at once.
        fade.openSteps = fade.closeSteps = 0;
        FrameWnd::open(nullptr);
        alpha = 255;
        return;
    }
    fade = *plan;
    // FrameWnd::open resets both steps to kNoneValue, so openingStep is set only after it.
    FrameWnd::open(nullptr);
    alpha = fade.startAlpha;
    openingStep = 0;
    closingStep = kNoneValue;
    // Centres the start box on start: start (300,300) with a 32x32 box gives 284,284 to 316,316.
    rect.left = fade.start.x - fade.startWidth / 2;
    rect.top = fade.start.y - fade.startHeight / 2;
    rect.right = rect.left + fade.startWidth;
    rect.bottom = rect.top + fade.startHeight;
}

// The immediate path returns the base close result (0 if the window was already closed). The
// animated path returns 0 when the window is not open or is already closing, and 1 once it starts
// closing.
int32_t FadeWnd::close(bool animate) {
    if (!animate || fade.closeSteps == 0) {
        stopAnimation();
        const int32_t closed = FrameWnd::close(false);
        if (gameWindow && gameWindow->task())
            gameWindow->task()->removeActor(this, false);
        alpha = 255;
        return closed;
    }
    if (!opened || closingStep != kNoneValue)
        return 0;
    stopAnimation();
    // The rectangle the window comes back to when it is opened again.
    finalRect = rect;
    // The base window stays opened until act's final close step. It leaves the controller's
    // open-window list right away, though.
    closingStep = 0;
    fade.retarget(*this);
    if (controller)
        windowControllerCalls().removeOpenWindow(*controller, this);
    return 1;
}

// The animation is stopped first so the hidden window keeps its full rectangle. Because hidden is
// set before the base close, that close keeps the window on the controller's list, and the actor
// stays registered.
void FadeWnd::hide() {
    if (hidden || !opened)
        return;
    stopAnimation();
    hidden = true;
    FrameWnd::close(false);
}

void FadeWnd::restore() {
    if (!hidden)
        return;
    hidden = false;
    FrameWnd::open(nullptr);
}

// Places step k of n. The offset r = distance * k / n grows linearly along a direction given by
// fade.angle plus a quarter turn; the sine is subtracted because screen y grows downward. The size
// is the start size plus k times the growth. Alpha steps by (255 - startAlpha) / n, truncated:
// from 0 over 8 steps that is 31 a step, ending at 248 before act sets 255. act only calls this
// with n >= 1.
void FadeWnd::placeStep(int32_t k, int32_t n, int32_t gw, int32_t gh) {
    const double r = fade.distance / n * k;
    const int64_t w = int64_t(gw) * k + fade.startWidth;
    const int64_t h = int64_t(gh) * k + fade.startHeight;
    const int64_t left = fade.start.x - w / 2 + roundToInt(std::cos(fade.angle + kHalfPi) * r);
    const int64_t top = fade.start.y - h / 2 - roundToInt(std::sin(fade.angle + kHalfPi) * r);
    rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                static_cast<int32_t>(top + h)};
    alpha = (255 - fade.startAlpha) / n * k + fade.startAlpha;
}

// Opening runs k = 1..openSteps, and the call after the last one snaps to finalRect, so n steps
// take n + 1 calls. Closing places steps closeSteps-1 down to 0 (the start box), then on the next
// call closes the base window. With closeSteps 4 it places 3, 2, 1, 0 and then closes. open and
// close each clear the other step, so only one of the two runs at a time.
void FadeWnd::act() {
    if (openingStep != kNoneValue) {
        const int32_t k = openingStep + 1;
        if (k > fade.openSteps) {
            openingStep = kNoneValue;
            alpha = 255;
            rect = finalRect;
            return;
        }
        openingStep = k;
        placeStep(k, fade.openSteps, fade.openGrowWidth, fade.openGrowHeight);
        return;
    }
    if (closingStep != kNoneValue) {
        const int32_t k = closingStep + 1;
        if (k > fade.closeSteps) {
            closingStep = kNoneValue;
            alpha = 255;
            rect = finalRect;
            FrameWnd::close(false);
            if (gameWindow && gameWindow->task())
                gameWindow->task()->removeActor(this, false);
            return;
        }
        closingStep = k;
        placeStep(fade.closeSteps - k, fade.closeSteps, fade.closeGrowWidth, fade.closeGrowHeight);
    }
}
