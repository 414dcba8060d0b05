/*
 * Runs the pause window's row of speed buttons from one fixed table of rectangles, labels, frame
 * rates and help texts. reset draws the caption once per battle, and drawButtons redraws only the
 * button row under it. A press, setSpeed or toggleSpeed updates speedIndex and chosenSpeed, passes
 * the rate to the game window's task when there is one, and redraws. Hovering shows a button's
 * help through the battle host once per change of button, and moving off the row or leaving the
 * window closes it.
 */
#include "battle/PauseWnd.h"
#include "battle/BattleHost.h"
#include "battle/GroupWnd.h"
#include "battle/MiniMapWnd.h"

#include "engine/GameMngBase.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "platform/Font.h"

namespace {

struct SpeedButton {
    Rect rect;
    const char* label;
    int32_t framesPerSecond;
    const char* help;
};

// Index order runs fastest first: 0 is 100 frames per second, 1 is 50 and 2 is 25, which is why
// kNormalButton is 2. The rectangles sit side by side, 40 wide, inside kButtonRow.
constexpr SpeedButton kSpeedButtons[PauseWnd::kButtonCount] = {
    {{0, 26, 40, 50}, "高速", 100, "ゲームスピードを高速にします\nＺキーで標準／高速の切り替えも出来ます"},
    {{40, 26, 80, 50}, "中速", 50, "ゲームスピードを中速にします"},
    {{80, 26, 120, 50}, "標準", 25, "ゲームスピードを標準にします\nＺキーで標準／高速の切り替えも出来ます"},
};

constexpr Rect kCaptionRect{0, 4, 120, 22};
constexpr Rect kButtonRow{0, 26, 120, 50};
constexpr uint32_t kChosenColour = 0xC8FFFF;

} // namespace

// Tests the buttons in table order, so the first rectangle holding the point wins.
int32_t PauseWnd::buttonAt(const Point& content) {
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (pointInRect(kSpeedButtons[i].rect, content))
            return i;
    return kNoneValue;
}

// button must lie in 0..kButtonCount-1; kNoneValue is not accepted here or by buttonRect and
// helpText.
int32_t PauseWnd::buttonSpeed(int32_t button) {
    return kSpeedButtons[button].framesPerSecond;
}

Rect PauseWnd::buttonRect(int32_t button) {
    return kSpeedButtons[button].rect;
}

const char* PauseWnd::helpText(int32_t button) {
    return kSpeedButtons[button].help;
}

const BattleState& PauseWnd::event() const {
    return battleHost().windowState(controller);
}

GameTask* PauseWnd::frameLoop() const {
    // Without a game window there is no task, and callers then keep the speed without setting any
    // rate.
    return gameWindow ? gameWindow->task() : nullptr;
}

void PauseWnd::setup() {
    name = "corps";
    wearSkin(1, 200);
    hasCloseBox = false;
    movable = false;
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
}

void PauseWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    speedIndex = kNormalButton;
    // Matches kNormalButton's 25 frames per second, so the highlight and the chosen rate agree
    // from the start.
    chosenSpeed = 25;
    hoveredButton = kNoneValue;
    layer = 10;
    contentText = TextDC{&contentDC.bitmap, sharedFont(14, false), 0xFFFFFF};
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    drawLine(contentDC.bitmap, contentText.font, "ポーズ中", kCaptionRect, 0xFFFFFF);
}

int32_t PauseWnd::neighbourTop() {
    if (groupWnd.isOpen(false))
        return groupWnd.rect.top;
    // Before the minimap's first show its rectangle already rests at the corner; a battle without
    // a map has no minimap, and the window sits on the screen's bottom edge.
    return miniMapWnd.attached ? miniMapWnd.rect.top : screenHeight;
}

void PauseWnd::show() {
    drawButtons(false);
    presentOrOpenAt(screenWidth, neighbourTop());
}

void PauseWnd::drawButtons(bool presentIt) {
    if (presentIt && !isOpen(true))
        return;
    plat::Bitmap& dst = contentDC.bitmap;
    // Only the button row is cleared, so the caption that reset drew above it stays.
    plat::fillRect(dst, kButtonRow, plat::kTextKeyColour);
    // Before reset has set the content font, the shared 14-point font is used instead.
    const plat::Font* font = contentText.font ? contentText.font : sharedFont(14, false);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        Rect r = kSpeedButtons[i].rect;
        const bool chosen = i == speedIndex;
        drawLine(dst, font, kSpeedButtons[i].label, r, chosen ? kChosenColour : 0xFFFFFF);
        // The chosen button gets kChosenColour text and no raised edge, so it stands out from the
        // raised ones.
        if (!chosen)
            plat::drawEdge(dst, r, plat::EdgeRaised, plat::BorderRect);
    }
    if (presentIt)
        present(false);
}

void PauseWnd::setSpeed(int32_t framesPerSecond) {
    GameTask* loop = frameLoop();
    const BattleState& e = event();
    if (!attached || !e.inBattle || e.messageWait || (loop && loop->isModal()))
        return;
    // Only 25 and 100 move the highlight, to buttons 2 and 0. Any other rate, such as 50, changes
    // chosenSpeed and the frame rate but keeps the old highlight.
    if (framesPerSecond == 25)
        speedIndex = 2;
    else if (framesPerSecond == 100)
        speedIndex = 0;
    chosenSpeed = framesPerSecond;
    if (loop)
        loop->setFrameRate(framesPerSecond);
    drawButtons(true);
}

void PauseWnd::toggleSpeed() {
    if (!attached)
        return;
    GameTask* loop = frameLoop();
    // Reads the loop's real rate when there is a loop, so a rate set elsewhere counts. 25 becomes
    // 100, and 50 or 100 becomes 25.
    const int32_t now = loop ? loop->framesPerSecond() : chosenSpeed;
    setSpeed(now == 25 ? 100 : 25);
}

int32_t PauseWnd::onPress(bool left, int32_t x, int32_t y) {
    const int32_t button = buttonAt(screenToContent(x, y));
    if (button == kNoneValue)
        return kMouseIgnored;
    // A press on the already chosen button, or with a button other than the left, is consumed
    // without any change.
    if (button == speedIndex || !left)
        return kMouseHandled;
    speedIndex = button;
    chosenSpeed = kSpeedButtons[button].framesPerSecond;
    // A press changes the speed even while something modal runs; only setSpeed asks.
    if (GameTask* loop = frameLoop())
        loop->setFrameRate(chosenSpeed);
    drawButtons(true);
    return kMouseHandled;
}

int32_t PauseWnd::onRelease(int32_t, int32_t) {
    return kMouseIgnored;
}

void PauseWnd::dropHelp() {
    if (hoveredButton == kNoneValue)
        return;
    hoveredButton = kNoneValue;
    battleHost().closeHelp();
}

int32_t PauseWnd::onHover(int32_t x, int32_t y) {
    const int32_t button = buttonAt(screenToContent(x, y));
    if (button == kNoneValue) {
        dropHelp();
        return kMouseHandled;
    }
    // Help is shown again only when the pointer moves to another button, not on every move within
    // one button.
    if (button != hoveredButton) {
        battleHost().showHelp(kSpeedButtons[button].help);
        hoveredButton = button;
    }
    return kMouseHandled;
}

int32_t PauseWnd::onLeave() {
    dropHelp();
    return kMouseIgnored;
}
