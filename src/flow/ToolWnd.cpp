/*
 * Draws and drives a fixed-size fading tool window that has five action buttons and two volume
 * sliders, laid out from the constant tables below. Items are indexed 4 to 10, and itemRect maps
 * each index to its content rectangle. itemAt, redraw and the press and release handlers all go
 * through itemRect, so a knob's rectangle always follows the live slider level. A knob press
 * records where the knob was grabbed and captures the mouse; further onPress calls while it is
 * held drag it, and the release clears the drag state. A button press draws the button sunk and
 * captures the mouse; its release runs the action only if the pointer is still over that button.
 */
#include "flow/ToolWnd.h"

#include "flow/GameManager.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/GameEvent.h"
#include "flow/LoadWnd.h"
#include "flow/Player.h"
#include "flow/SaveWnd.h"
#include "platform/Font.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// setup passes this width as both the minimum and the maximum, so the window cannot be resized.
constexpr int32_t kToolWidth = 300;
constexpr int32_t kToolHeight = 268;
constexpr int32_t kToolHeader = 20;
constexpr uint32_t kLabelColour = 0xC8C8FF;
constexpr uint32_t kCaptionColour = 0x00FFFF;

struct ToolButton {
    Rect rect;
    const char* caption;
};

// Button rectangles are in content coordinates. Their order matches item indices 4 to 8 through
// kButtons[item - kFirstItem], and carryOut's case numbers rely on the same order.
const ToolButton kToolButtons[] = {
    {{16, 140, 148, 164}, "セーブ"},         {{152, 140, 284, 164}, "ロード"},
    {{16, 168, 284, 196}, "タイトルに戻る"}, {{16, 8, 284, 32}, "勢力一覧"},
    {{16, 36, 284, 60}, "人材一覧"},
};

// knobTop is the top of the knob's 16-pixel row. Each track spans x 60 to 284, which is kTrackLeft
// to kTrackLeft + kTrackWidth.
struct ToolSlider {
    const char* label;
    Rect labelRect;
    Rect track;
    int32_t knobTop;
};

// Slider 0 belongs to the music knob and slider 1 to the sound knob, chosen as kMusicKnob + s.
const ToolSlider kToolSliders[] = {
    {"BGM音量", {4, 212, 60, 228}, {60, 218, 284, 222}, 212},
    {"SE音量", {4, 236, 60, 252}, {60, 242, 284, 246}, 236},
};

// Buttons are exactly 4 to 8 because the music knob index 9 follows them directly.
bool isToolButton(int32_t item) {
    return item >= ToolWnd::kFirstItem && item < ToolWnd::kMusicKnob;
}

bool isToolKnob(int32_t item) {
    return item == ToolWnd::kMusicKnob || item == ToolWnd::kSoundKnob;
}

} // namespace

// Keeps a knob centre within 60 to 283. For example, 300 becomes 283, which is level 223/224 and
// shows as 99.
int32_t ToolWnd::clampKnob(int64_t position) {
    return static_cast<int32_t>(std::clamp<int64_t>(position, kTrackLeft, kTrackLeft + kTrackWidth - 1));
}

// A centre of 172 gives (172 - 60) / 224 = 0.5.
double ToolWnd::levelAt(int32_t position) {
    return static_cast<double>(int64_t(position) - kTrackLeft) / kTrackWidth;
}

// This is the inverse of levelAt: a level of 0.5 gives 60 + 112 = 172. Negative levels pin the
// knob to the track's left end, and levels above 1 are not clamped here.
int32_t ToolWnd::knobCentre(double level) {
    return kTrackLeft + roundToInt(std::max(level, 0.0) * kTrackWidth);
}

// The level is clamped before it is scaled so that the integer cast stays in range. The result
// truncates: 0.505 shows as 50.
int32_t ToolWnd::percent(double level) {
    return static_cast<int32_t>(std::trunc(std::clamp(level, 0.0, 1e6) * 100));
}

// Knobs and unknown items have an empty caption.
const char* ToolWnd::caption(int32_t item) {
    return isToolButton(item) ? kToolButtons[item - kFirstItem].caption : "";
}

// While a knob is dragged, the slider shows the dragged place. The sound master level only changes
// on release, so during a drag the shown sound value can differ from the real one.
double ToolWnd::sliderLevel(int32_t knob) const {
    const int32_t position = knob == kMusicKnob ? musicKnob : soundKnob;
    if (position != kNoneValue)
        return levelAt(position);
    return knob == kMusicKnob ? gameManager.music.getMasterVolume() : gameManager.sound.getMasterVolume();
}

// A knob is 24 pixels wide, centred on its level, and 16 pixels tall. For example, a music level
// of 0.5 gives centre 172 and the rectangle {160, 212, 184, 228}.
Rect ToolWnd::itemRect(int32_t item) const {
    if (isToolButton(item))
        return kToolButtons[item - kFirstItem].rect;
    if (!isToolKnob(item))
        return Rect{};
    const int32_t centre = knobCentre(sliderLevel(item));
    const int32_t top = kToolSliders[item - kMusicKnob].knobTop;
    return Rect{centre - kKnobWidth / 2, top, centre + kKnobWidth / 2, top + 16};
}

void ToolWnd::setup() {
    name = "tool";
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kToolWidth, kToolWidth, kToolHeight, kToolHeight, kToolHeader, true);
    optionA = 1;
    optionB = 0;
}

// Clears any hover, press or drag left from an earlier stage so that none of it carries over.
void ToolWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    heldItem = hoveredItem = kNoneValue;
    musicKnob = soundKnob = kNoneValue;
    musicGrab = soundGrab = 0;
    contentText.font = sharedFont(12, false);
    windowText.font = sharedFont(12, false);
    // Called after the fonts are set because it draws with windowText.font.
    drawCaption();
}

void ToolWnd::drawCaption() {
    // The header band runs from the client top down to where the content view starts.
    const Rect header{clientRect.left, clientRect.top, clientRect.right, contentViewRect.top};
    drawLine(windowPicture().bitmap, windowText.font, "機能ウィンドウ", header, kCaptionColour);
}

void ToolWnd::redraw(bool presentIt) {
    if (presentIt && !isOpen(true))
        return;
    plat::Bitmap& dst = contentDC.bitmap;
    // Filling with the key colour wipes the previous frame before everything is drawn again.
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    const plat::Font* font = contentText.font ? contentText.font : sharedFont(12, false);
    for (int32_t s = 0; s < 2; ++s) {
        const ToolSlider& slider = kToolSliders[s];
        if (font) {
            // Centres the label vertically with integer division. A 16-pixel label and a 12-pixel
            // font give y = 212 + 2.
            const int64_t y = slider.labelRect.top + (rectHeight(slider.labelRect) - font->height()) / 2;
            font->draw(dst, slider.labelRect.left, static_cast<int32_t>(y), slider.label, kLabelColour,
                       slider.labelRect);
        }
        Rect track = slider.track;
        plat::drawEdge(dst, track, plat::EdgeEtched, plat::BorderRect);
        const int32_t knob = kMusicKnob + s;
        TextDC knobText{&dst, font, kTextYellow};
        // Each knob is drawn as a button labelled with its percentage.
        drawButton(itemRect(knob), knobText, std::to_string(percent(sliderLevel(knob))));
    }
    TextDC buttonText{&dst, font, 0xFFFFFF};
    for (int32_t item = kFirstItem; item < kMusicKnob; ++item)
        drawButton(itemRect(item), buttonText, caption(item));
    // A held button is drawn sunk again, so a redraw during a press keeps the pressed look.
    if (isToolButton(heldItem)) {
        Rect r = itemRect(heldItem);
        plat::drawEdge(dst, r, plat::EdgeBump, plat::BorderRect);
    }
    if (presentIt)
        present(false);
}

void ToolWnd::open(bool centred, const Point& anchor) {
    // The content is drawn before the window is positioned or shown.
    redraw(false);
    // A close still under way is finished at once, without animation, before the window reopens.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    const int64_t w = rectWidth(rect), h = rectHeight(rect);
    // When not centred, the window's right edge meets the screen's. For example, an 800-pixel
    // screen and a 300-pixel window give left 500.
    const int64_t left = centred ? (int64_t(screenWidth) - w) / 2 : int64_t(screenWidth) - w;
    const int64_t top = centred ? (int64_t(screenHeight) - h) / 2 : int64_t(screenHeight) - h;
    rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                static_cast<int32_t>(top + h)};
    // An already open window is only moved and shown; a closed one fades in from the anchor.
    if (isOpen(true)) {
        present(true);
    } else {
        const FadeSpec plan = makeFadeSpec(*this, 48, true, anchor, Point{32, 32}, 8, 8);
        FadeWnd::open(&plan);
    }
    gameManager.playSound("open", nullptr);
}

int32_t ToolWnd::close(bool animate) {
    const int32_t closed = FadeWnd::close(animate);
    saveWnd.close(true);
    loadWnd.close(true);
    return closed;
}

// Buttons are tested before knobs, and the first hit wins.
int32_t ToolWnd::itemAt(int32_t x, int32_t y) const {
    const Point p = screenToContent(x, y);
    for (int32_t item = kFirstItem; item <= kSoundKnob; ++item)
        if (pointInRect(itemRect(item), p))
            return item;
    return kNoneValue;
}

int32_t ToolWnd::onPress(bool left, int32_t x, int32_t y) {
    // While an item is held, a press is treated as a drag update.
    if (heldItem != kNoneValue) {
        const Point inWindow{x - rect.left, y - rect.top};
        // A held button, or a pointer outside the client area, just swallows the event.
        if (!isToolKnob(heldItem) || !pointInRect(clientRect, inWindow))
            return kMouseHandled;
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        const int32_t contentX = inWindow.x - contentViewRect.left;
        const bool music = heldItem == kMusicKnob;
        const int32_t grab = music ? musicGrab : soundGrab;
        // grab is the pointer's offset from the knob's left edge. Because left = centre - 12,
        // centre = x + 12 - grab. For example, x 200 with grab 10 gives 202.
        const int32_t position = clampKnob(int64_t(contentX) + kKnobWidth / 2 - grab);
        if (music) {
            musicKnob = position;
            // Music follows the drag live; the sound level is applied in onRelease.
            gameManager.music.setMasterVolume(levelAt(position));
        } else {
            soundKnob = position;
        }
        redraw(true);
        return kMouseHandled;
    }
    const int32_t item = itemAt(x, y);
    if (item == kNoneValue)
        return kMouseIgnored;
    // Right clicks on an item are consumed without any action.
    if (!left)
        return kMouseHandled;
    if (isToolKnob(item)) {
        heldItem = item;
        // The offset is stored per knob so that the knob does not jump to the pointer when the
        // drag starts.
        const int32_t grab = screenToContent(x, y).x - itemRect(item).left;
        (item == kMusicKnob ? musicGrab : soundGrab) = grab;
        return kMouseCapture;
    }
    // The actions belong to the world map; elsewhere only the sliders answer.
    if (gameManager.gameEvent.gameMode != 1)
        return kMouseHandled;
    // A button is drawn sunk at once and shown, without a full redraw.
    heldItem = item;
    Rect r = itemRect(item);
    plat::drawEdge(contentDC.bitmap, r, plat::EdgeBump, plat::BorderRect);
    present(false);
    return kMouseCapture;
}

int32_t ToolWnd::onRelease(int32_t x, int32_t y) {
    if (heldItem == kNoneValue)
        return kMouseIgnored;
    const int32_t item = heldItem;
    heldItem = kNoneValue;
    // The button is redrawn raised first; the action runs only if the release lands on the same
    // button.
    if (isToolButton(item)) {
        redraw(true);
        if (pointInRect(itemRect(item), screenToContent(x, y)))
            carryOut(item, Point{x, y});
        return kMouseHandled;
    }
    // Music was already applied during the drag, so only its drag state is cleared.
    if (item == kMusicKnob) {
        musicKnob = kNoneValue;
        musicGrab = 0;
    } else {
        // A knob grabbed but never moved leaves the level as it was.
        if (soundKnob != kNoneValue)
            gameManager.sound.setMasterVolume(levelAt(soundKnob));
        soundKnob = kNoneValue;
        soundGrab = 0;
    }
    redraw(true);
    return kMouseHandled;
}

// The case values equal the button indices: 4 is save, 5 is load, 6 is the title dialog, 7 is
// powers and 8 is persons.
void ToolWnd::carryOut(int32_t item, const Point& clickPoint) {
    switch (item) {
    case 4:
        saveWnd.open(clickPoint);
        break;
    case 5:
        loadWnd.open(clickPoint);
        break;
    case 6:
        if (controller)
            controller->showDialog("ゲームを終了してタイトル画面に戻りますか？", "title", 2, 50, nullptr);
        break;
    case 7:
        powersInfoWnd.open();
        break;
    case 8:
        personsInfoWnd.open();
        break;
    default:
        break;
    }
}

// The flash mark only moves when the pointer enters a different item; moving inside the same item
// changes nothing.
int32_t ToolWnd::onHover(int32_t x, int32_t y) {
    const int32_t item = itemAt(x, y);
    if (item == kNoneValue) {
        onLeave();
        return kMouseIgnored;
    }
    if (item == hoveredItem)
        return kMouseIgnored;
    hoveredItem = item;
    flashRect(itemRect(item), true, false);
    return kMouseHandled;
}

// Hides the flash only if something was hovered, and reports the event as unhandled.
int32_t ToolWnd::onLeave() {
    if (hoveredItem != kNoneValue) {
        hoveredItem = kNoneValue;
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
    }
    return kMouseIgnored;
}
