/*
 * Shows the main menu at the bottom-right of the screen, with a territory bar split between blue
 * and red from region and region_max, the attacker and defender names, the money and six buttons.
 * redraw keeps a Shown snapshot, and refreshIfChanged redraws only when a new snapshot differs
 * from it. A press records the first button under the pointer and captures the mouse, and
 * releasing over that same button runs carryOut. pressedOff stops a press that began off the
 * buttons from pressing one later. Hovering shows the button's help in helpWnd and a flash mark,
 * and leaving closes both.
 */
#include "flow/MenuWnd.h"

#include "base/DataPath.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/GameEvent.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"
#include "flow/SaveWnd.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/CharaWnd.h"
#include "worldui/MercenaryWnd.h"
#include "gamedata/GameData.h"
#include "platform/Font.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kMenuWidth = 360;
constexpr int32_t kMenuHeight = 136;
constexpr int32_t kBarHeight = 24;
constexpr int32_t kButtonWidth = 60;
constexpr int32_t kButtonTop = 96;
constexpr int32_t kButtonBottom = 128;
constexpr int32_t kScreenGap = 8;
constexpr uint32_t kAttackerColour = 0xC8C8FF;
constexpr uint32_t kDefenderColour = 0xFFC8C8;
constexpr uint32_t kDebtColour = 0xFF8080;

struct MenuButton {
    const char* caption;
    const char* help;
};

// Indexed by button number; this order decides which case of carryOut each caption runs.
const MenuButton kMenuButtons[MenuWnd::kButtonCount] = {
    {"出撃", "戦場に出撃します"}, {"編成", "部隊を編成します"},
    {"雇用", "傭兵を雇用します"}, {"契約", "他の傭兵団と契約して戦場に出撃させます"},
    {"保存", "セーブします"},     {"終了", "タイトル画面に戻ります（ハードモードなら自動セーブします）"},
};

// The DC is released before reading, and again if the path does not resolve or the read fails, so
// the picture is left empty and drawBar then skips it.
void readBarPicture(const char* relative, MemoryDC& picture) {
    releaseMemoryDC(picture);
    const std::string path = resolveDataPath(relative);
    if (path.empty() || !readImageFile(path, picture))
        releaseMemoryDC(picture);
}

int32_t menuRound(double v) {
    return roundToInt(v);
}

} // namespace

MenuWnd::~MenuWnd() {
    releaseMemoryDC(blueBar);
    releaseMemoryDC(redBar);
}

MenuBarWidths MenuWnd::barWidths(int32_t region, int32_t regionMax, int32_t barWidth) {
    // No territory to share out: no bar rather than a division by zero.
    if (regionMax <= 0)
        return {};
    // The region is clamped to 0..regionMax, so a region above the maximum fills the bar blue. For
    // example, region 3 of 10 on a 200-pixel bar gives blue 60 and red 140.
    const int32_t r = std::clamp(region, 0, regionMax);
    const double w = barWidth;
    return {menuRound(w * r / regionMax), menuRound(w * (int64_t(regionMax) - r) / regionMax)};
}

Rect MenuWnd::buttonRect(int32_t button) {
    return Rect{button * kButtonWidth, kButtonTop, (button + 1) * kButtonWidth, kButtonBottom};
}

const char* MenuWnd::caption(int32_t button) {
    return button >= 0 && button < kButtonCount ? kMenuButtons[button].caption : "";
}

const char* MenuWnd::helpText(int32_t button) {
    return button >= 0 && button < kButtonCount ? kMenuButtons[button].help : "";
}

void MenuWnd::setup() {
    name = "mainmenu";
    wearSkin(0, 255);
    hasCloseBox = false;
    movable = false;
    layout(kMenuWidth, kMenuWidth, kMenuHeight, kMenuHeight, 0, true);
    readBarPicture("image/bluebar.png", blueBar);
    readBarPicture("image/redbar.png", redBar);
}

void MenuWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressedButton = hoveredButton = kNoneValue;
    pressedOff = false;
}

// Stretches the picture to width × 24 and copies its non-black pixels into the content's top band,
// clipped to the content width and height. An empty picture or a width of 0 draws nothing.
void MenuWnd::drawBar(const MemoryDC& picture, int32_t left, int32_t width) {
    if (width <= 0 || picture.bitmap.empty())
        return;
    MemoryDC stretched;
    createMemoryDC(stretched, width, kBarHeight);
    plat::stretchBits(stretched.bitmap, Rect{0, 0, width, kBarHeight}, picture.bitmap,
                      Rect{0, 0, picture.width(), picture.height()});
    plat::Bitmap& dst = contentDC.bitmap;
    // Black is transparent in both bar pictures.
    for (int32_t y = 0; y < kBarHeight && y < dst.height(); ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = stretched.bitmap.pixel(x, y);
            if ((p & 0xFFFFFF) != 0 && left + x >= 0 && left + x < dst.width())
                dst.setPixel(left + x, y, p);
        }
}

MenuWnd::Shown MenuWnd::current() {
    GameData& data = this->data();
    return Shown{data.getVariable("region").value, data.getVariable("region_max").value,
                 data.getVariable("money").value, data.getBattlePowerText("name", true),
                 data.getBattlePowerText("name", false)};
}

void MenuWnd::redraw(bool presentIt, bool toFront) {
    // Asked to present while the menu is closed, it draws nothing and keeps the old snapshot.
    if (presentIt && !isOpen(true))
        return;
    shown = current();
    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);

    const int32_t r = shown.region;
    const int32_t barWidth = static_cast<int32_t>(rectWidth(kBarRect));
    const MenuBarWidths bar = barWidths(r, shown.regionMax, barWidth);
    drawBar(blueBar, kBarRect.left, bar.blue);
    // The red bar is right-aligned, so the two bars meet where the blue one ends.
    drawBar(redBar, kBarRect.right - bar.red, bar.red);

    if (const plat::Font* font = sharedFont(14, false)) {
        const std::string count = std::to_string(r);
        // The region count is centred over the bar at y 20; the attacker name is left-aligned and
        // the defender name right-aligned, both at y 24.
        font->draw(dst, static_cast<int32_t>(kBarRect.left + (barWidth - font->measure(count)) / 2), 20,
                   count, 0xFFFFFF, kBarRect);
        font->draw(dst, kBarRect.left, 24, shown.attacker, kAttackerColour, kBarRect);
        font->draw(dst, kBarRect.right - font->measure(shown.defender), 24, shown.defender, kDefenderColour,
                   kBarRect);
    }
    if (const plat::Font* font = sharedFont(16, true)) {
        const int32_t money = shown.money;
        const std::string text = "所持金　　" + std::to_string(money);
        // Negative money is drawn in the debt colour, anything else in yellow.
        drawLine(dst, font, text, kMoneyRect, money >= 0 ? kTextYellow : kDebtColour);
    }
    TextDC buttonText{&dst, sharedFont(16, false), 0xFFFFFF};
    for (int32_t b = 0; b < kButtonCount; ++b)
        drawButton(buttonRect(b), buttonText, caption(b));
    if (presentIt)
        present(toFront);
}

void MenuWnd::refreshIfChanged() {
    // The scripts set the money and the front without a word to the menu, in any phase.
    if (isOpen(true) && !(current() == shown))
        redraw(true, false);
}

void MenuWnd::open() {
    // The content is redrawn even when the menu is already open, which then only comes to the
    // front.
    redraw(false, false);
    if (isOpen(true)) {
        present(true);
        return;
    }
    // A menu still closing opens again from its new place.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    const int64_t w = rectWidth(rect), h = rectHeight(rect);
    // Placed kScreenGap from the bottom-right corner. For example, on an 800×600 screen a 360×136
    // window gets left 432 and top 456.
    const int64_t left = int64_t(screenWidth) - w - kScreenGap, top = int64_t(screenHeight) - h - kScreenGap;
    rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                static_cast<int32_t>(top + h)};
    const FadeSpec plan = makeFadeSpec(*this, 64, true, std::nullopt, Point{32, 32}, 12, 12);
    FadeWnd::open(&plan);
}

int32_t MenuWnd::buttonAt(int32_t x, int32_t y) const {
    const Point p = screenToContent(x, y);
    for (int32_t b = 0; b < kButtonCount; ++b)
        if (pointInRect(buttonRect(b), p))
            return b;
    return kNoneValue;
}

void MenuWnd::drawButtonEdge(int32_t button, uint32_t edge) {
    Rect r = buttonRect(button);
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

int32_t MenuWnd::onPress(bool, int32_t x, int32_t y) {
    // A held button is reported every frame: the button pressed first stays the pressed one.
    if (pressedButton != kNoneValue)
        return kMouseHandled;
    if (pressedOff)
        return kMouseIgnored;
    const int32_t b = buttonAt(x, y);
    if (b == kNoneValue) {
        // Pressing off the buttons sets pressedOff, so dragging onto a button with the mouse still
        // down presses nothing until release.
        pressedOff = true;
        return kMouseIgnored;
    }
    pressedButton = b;
    drawButtonEdge(b, plat::EdgeBump);
    return kMouseCapture;
}

int32_t MenuWnd::onRelease(int32_t x, int32_t y) {
    pressedOff = false;
    if (pressedButton == kNoneValue)
        return kMouseIgnored;
    const int32_t held = pressedButton;
    pressedButton = kNoneValue;
    // The raised edge comes back on every release; the action runs only if the pointer is still
    // over the held button, so dragging off cancels it.
    drawButtonEdge(held, plat::EdgeRaised);
    if (buttonAt(x, y) == held)
        carryOut(held, Point{x, y});
    return kMouseHandled;
}

void MenuWnd::carryOut(int32_t button, const Point& clickPoint) {
    GameData& data = this->data();
    // Hard mode is any game mode of 2 or more; it blocks manual saving and makes quitting save
    // automatically.
    const bool hardMode = data.gameMode >= 2;
    switch (button) {
    // Starting a battle plays its own sound and returns before the shared "open" sound.
    case 0:
        if (controller && controller->gameEvent)
            controller->gameEvent->prepareBattle();
        else
            gameManager.gameEvent.prepareBattle();
        gameManager.playSound("gobattle", nullptr);
        return;
    case 1:
        charaWnd.open(clickPoint);
        break;
    case 2:
        mercenaryWnd.open(nullptr, clickPoint);
        break;
    case 3:
        // Any non-zero brigade_mode allows contracts; otherwise an error is shown when a
        // controller exists.
        if (data.getVariable("brigade_mode").value != 0)
            brigadeWnd.open(clickPoint);
        else if (controller)
            controller->showError("一傭兵の身分なのでまだ出来ません");
        break;
    case 4:
        if (hardMode) {
            if (controller)
                controller->showError("ハードモードでは自動セーブ以外出来ません");
        } else {
            saveWnd.open(clickPoint);
        }
        break;
    case 5:
        if (!controller)
            return;
        if (hardMode) {
            // A failed save must not be announced as done: the player may then stay in the game.
            // The failure has been told with its reason.
            if (data.autoSave())
                controller->showDialog("ハードモードなので自動セーブされました", "", 1, 50, nullptr);
        }
        controller->showDialog("タイトル画面に戻りますか？", "title", 2, 50, nullptr);
        return;
    default:
        return;
    }
    // Reached only by the cases that break out of the switch: buttons 1 to 4.
    gameManager.playSound("open", nullptr);
}

int32_t MenuWnd::onHover(int32_t x, int32_t y) {
    // Hovering means no mouse button is down.
    pressedOff = false;
    const int32_t b = buttonAt(x, y);
    // Moving off the buttons goes through onLeave, but the menu still reports the pointer as
    // handled.
    if (b == kNoneValue) {
        onLeave();
        return kMouseHandled;
    }
    // Help text and flash mark change only when the hovered button changes, not on every move.
    if (b != hoveredButton) {
        hoveredButton = b;
        helpWnd.showText(helpText(b));
        flashRect(buttonRect(b), true, false);
    }
    return kMouseHandled;
}

int32_t MenuWnd::onLeave() {
    // Closes the help and hides the flash mark only if a button was hovered, so repeated leave
    // events do nothing.
    if (hoveredButton != kNoneValue) {
        hoveredButton = kNoneValue;
        helpWnd.close(false);
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
    }
    return kMouseIgnored;
}
