/*
 * Runs the hit-point threshold panel: a handle dragged along a vertical track sets threshold(),
 * and a button above it shows that value as a percentage and passes it to
 * battleHost().selectUnitsByHealth on release. pressedPart records what the current press holds.
 * While the handle is held, further onPress calls move it, and onRelease ends the drag. draw
 * repaints the whole content bitmap from handleRect and pressedPart, so every state change is
 * followed by a redraw.
 */
#include "battle/LifeLevelWnd.h"

#include "battle/BattleHost.h"
#include "battle/GroupWnd.h"
#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "platform/Font.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kSelectHelp = "残りＨＰ率を指定した全ユニット選択ボタンです\n"
                                    "左クリックで数値以下、右クリックで数値以上を選択します";
constexpr const char* kSliderHelp = "バー上のユニット選択ボタンの基準ＨＰ率を決定します。\nこのウィンドウは動かせます。";

} // namespace

// kTravel is 116 - 34 - 16 = 66, so a handle top of 34 gives 1.0 and 67 gives 1 - 33/66 = 0.5.
double LifeLevelWnd::threshold() const {
    return 1.0 - static_cast<double>(handleRect.top - kTrackTop) / kTravel;
}

// Adding 0.5 before truncating rounds halves up for non-negative values: 0.98485 gives 98.985,
// shown as 98.
int32_t LifeLevelWnd::percentLabel(double value) {
    return static_cast<int32_t>(std::trunc(value * 100.0 + 0.5));
}

// The sum is taken in 64 bits so that an extreme grabOffset cannot overflow, and the result is
// clamped to the 34..100 range of the handle's top.
int32_t LifeLevelWnd::dragTop(int32_t contentY) const {
    const int64_t top = int64_t{grabOffset} + contentY;
    return static_cast<int32_t>(std::clamp<int64_t>(top, kTrackTop, kTrackTop + kTravel));
}

int32_t LifeLevelWnd::contentY(int32_t y) const {
    // Widened to 64 bits before the window and view offsets are subtracted, then clamped back to
    // int32.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} - rect.top - contentViewRect.top + scrollOffset(),
                                                    INT32_MIN, INT32_MAX));
}

void LifeLevelWnd::setup() {
    name = "corps";
    wearSkin(1, 128);
    hasCloseBox = false;
    movable = true;
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
}

void LifeLevelWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    layer = 20;
    pressedPart = hoveredPart = kNoneValue;
    // The handle starts at the top of the track, so every battle begins at 100 %.
    handleRect = Rect{contentRect.left, kTrackTop, contentRect.right, kTrackTop + kHandleHeight};
    dragStart.reset();
    grabOffset = 0;
    pressLeft = true;
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    contentText = TextDC{&contentDC.bitmap, sharedFont(12, false), 0xFFFFFF};
}

void LifeLevelWnd::show() {
    draw(false);
    presentOrOpenAt(miniMapScreenRect().left, screenHeight);
}

// With presentIt false, a closed window is still painted, which lets show() prepare the picture
// before it opens.
void LifeLevelWnd::draw(bool presentIt) {
    if (presentIt && !isOpen(true))
        return;
    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    Rect track = kTrackRect;
    plat::drawEdge(dst, track, plat::EdgeBump, plat::BorderRect);
    Rect handle = handleRect;
    // The key-colour fill wipes the track edge under the handle before the handle's own edge is
    // drawn.
    plat::fillRect(dst, handle, plat::kTextKeyColour);
    plat::drawEdge(dst, handle, pressedPart == kHandlePart ? plat::EdgeBump : plat::EdgeRaised, plat::BorderRect);
    Rect button = kSelectRect;
    plat::drawEdge(dst, button, pressedPart == kSelectPart ? plat::EdgeBump : plat::EdgeRaised, plat::BorderRect);
    const plat::Font* font = contentText.font ? contentText.font : sharedFont(12, false);
    drawLine(dst, font, std::to_string(percentLabel(threshold())), kSelectRect, 0xFFFFFF);
    if (presentIt)
        present(false);
}

void LifeLevelWnd::drawSelectEdge(uint32_t edge) {
    Rect r = kSelectRect;
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

int32_t LifeLevelWnd::onPress(bool left, int32_t x, int32_t y) {
    // A held select button ignores further presses until release.
    if (pressedPart == kSelectPart)
        return kMouseHandled;
    // A held handle follows the pointer: with grabOffset -6, from a press at y 40 on a top of 34,
    // a pointer at content y 60 puts the top at 54.
    if (pressedPart == kHandlePart) {
        const int32_t top = dragTop(contentY(y));
        handleRect.top = top;
        handleRect.bottom = top + kHandleHeight;
        draw(true);
        return kMouseHandled;
    }
    const Point p = screenToContent(x, y);
    if (pointInRect(handleRect, p)) {
        dragStart = handleRect;
        grabOffset = handleRect.top - p.y;
        pressedPart = kHandlePart;
        draw(true);
        return kMouseCapture;
    }
    if (pointInRect(kSelectRect, p)) {
        pressLeft = left;
        pressedPart = kSelectPart;
        drawSelectEdge(plat::EdgeBump);
        return kMouseCapture;
    }
    return kMouseIgnored;
}

int32_t LifeLevelWnd::onRelease(int32_t x, int32_t y) {
    if (pressedPart == kNoneValue)
        return kMouseIgnored;
    const int32_t part = pressedPart;
    pressedPart = kNoneValue;
    if (part == kHandlePart) {
        dragStart.reset();
        draw(true);
    } else {
        // Releasing away from the button cancels the selection; only the button's edge is
        // restored.
        if (pointInRect(kSelectRect, screenToContent(x, y)) && controller) {
            battleHost().selectUnitsByHealth(*controller, threshold(), pressLeft);
            runningManager().playSound("change", nullptr);
        }
        drawSelectEdge(plat::EdgeRaised);
    }
    pressLeft = true;
    dragStart.reset();
    return kMouseHandled;
}

int32_t LifeLevelWnd::onHover(int32_t x, int32_t y) {
    const int32_t part = pointInRect(kSelectRect, screenToContent(x, y)) ? kSelectPart : kPanelPart;
    // Help changes only when the pointer crosses between button and panel, not on every move.
    if (part != hoveredPart) {
        hoveredPart = part;
        battleHost().showHelp(part == kSelectPart ? kSelectHelp : kSliderHelp);
    }
    return kMouseHandled;
}

int32_t LifeLevelWnd::onLeave() {
    if (hoveredPart != kNoneValue) {
        hoveredPart = kNoneValue;
        battleHost().closeHelp();
    }
    return kMouseIgnored;
}
