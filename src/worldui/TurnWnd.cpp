/*
 * Draws the top-right turn label and turns a left click on it into the turn-end question. setup
 * fixes the frame, skin, alpha and 128 x 64 size once, and reset attaches the window and player at
 * each map start. refresh paints the content through drawText, pins the window to the screen's
 * right edge, and presents it if it is open or opens it. onPress captures a left press only during
 * the player's power phase, and pressed_ carries that into onRelease, which asks the question only
 * under the same conditions.
 */
#include "worldui/TurnWnd.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "worldui/WorldUiHost.h"

namespace {

constexpr uint32_t kShadowColour = 0x000000;
constexpr uint32_t kTextColour = 0xFFFFFF;

// A second question would end the next power's phase as well.
bool turnEndAsked() {
    return worldUiHost().isQuestionAsked("turnend");
}

} // namespace

TurnWnd::~TurnWnd() = default;

std::string TurnWnd::turnText(int32_t turn) {
    // Widening to int64_t before adding 1 keeps INT32_MAX from overflowing; turn 0 reads "turn 1".
    return "turn " + std::to_string(int64_t(turn) + 1);
}

void TurnWnd::setup() {
    name.clear();
    frameStyle = kPlainFrame;
    frameSkin = kNoneValue;
    // Only a wndButton inside 0..kWindowSkinCount-1 is kept as the button skin; anything else
    // becomes kNoneValue.
    buttonSkin = wndButton >= 0 && wndButton < kWindowSkinCount ? wndButton : kNoneValue;
    // The label keeps its own alpha whatever "wnd_alpha" says.
    skinAlpha = configuredSkinAlpha = 128;
    hasCloseBox = false;
    movable = false;
    opened = false;
    hidden = false;
    openingStep = closingStep = kNoneValue;
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
}

void TurnWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    // A press left over from the previous map is dropped, so its release does nothing here.
    pressed_ = false;
    contentText.textColour = kTextColour;
}

void TurnWnd::drawText() {
    plat::Bitmap& dst = contentDC.bitmap;
    // The whole content starts as the key colour, so only the text pixels show over the map.
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    GameData& data = this->data();
    contentText.bitmap = &dst;
    contentText.font = sharedFont(26, false);
    const std::string turn = turnText(data.currentTurn());
    // Each line is drawn twice: a black copy shifted 2 pixels right and down, then the white text
    // over it, which leaves a shadow.
    drawLine(dst, contentText.font, turn, Rect{2, 2, 130, 34}, kShadowColour);
    drawLine(dst, contentText.font, turn, Rect{0, 0, 128, 32}, kTextColour);
    const UnitData* hero = data.getHeroPerson();
    // Without a hero only the turn line is drawn, and the lower half stays key colour.
    if (!hero)
        return;
    const std::string watched = hero->getName() + "を静観";
    // The name line chooses among the 16, 14 and 12 point fonts to fit kWidth, while the turn line
    // always uses 26.
    selectFittingFont(contentText, watched, kWidth,
                      {sharedFont(16, false), sharedFont(14, false), sharedFont(12, false)});
    drawLine(dst, contentText.font, watched, Rect{2, 34, 130, 66}, kShadowColour);
    drawLine(dst, contentText.font, watched, Rect{0, 32, 128, 64}, kTextColour);
}

void TurnWnd::refresh() {
    // Outside a stage there is no screen to show it on.
    if (!gameWindow)
        return;
    drawText();
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    // The window keeps its own size and is pinned to the right edge; a 128-wide window on a
    // 640-wide screen gets left 512 and top 0.
    rect = Rect{static_cast<int32_t>(screenWidth - w), 0, screenWidth, static_cast<int32_t>(h)};
    // An open label is only brought to the front; a closed one is opened with no callback.
    if (isOpen(false)) {
        present(true);
        return;
    }
    open(nullptr);
}

int32_t TurnWnd::onPress(bool left, int32_t, int32_t) {
    // Every press first clears an earlier capture, so a right press cancels a pending left one.
    pressed_ = false;
    if (!left || !worldUiHost().isPowerTurnRunning(*this))
        return kMouseIgnored;
    pressed_ = true;
    // Capturing makes the matching release come back to this window, even if it lands outside it.
    return kMouseCapture;
}

int32_t TurnWnd::onRelease(int32_t x, int32_t y) {
    if (!pressed_)
        return kMouseIgnored;
    pressed_ = false;
    // The phase and the pending question are checked again because either can change between press
    // and release; a release outside still counts as handled because the press was captured.
    if (!pointInRect(rect, Point{x, y}) || !worldUiHost().isPowerTurnRunning(*this) || turnEndAsked())
        return kMouseHandled;
    worldUiHost().showDialog(*this, kTurnEndQuestion, "turnend", 2, 50, nullptr);
    return kMouseHandled;
}
