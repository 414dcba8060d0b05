/*
 * Shows a fixed-width box with a person's unit or class name, its short help and the scenario's
 * detail text for that key. openFor closes the box and calls fill. fill measures the detail text,
 * resizes the window to fit it, and draws the heading and body into the content bitmap. openFor
 * then places the box below whichever window anchorRect finds open and fades it in, or only
 * redraws it where it still counts as open.
 */
#include "flow/DetailWnd.h"

#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"

#include <algorithm>
#include <string>


namespace {

// The heading band; the name and help are centred vertically in its 20-pixel height and clipped to
// it.
const Rect kDetailHeading{0, 4, 460, 24};
// The body area; its 464-pixel width is the wrap width used when measuring the detail text.
const Rect kDetailText{8, 36, 472, 230};
constexpr int32_t kDetailLine = 28;

} // namespace

void DetailWnd::setup() {
    name = "detail";
    wearSkin(2, 255);
    hasCloseBox = false;
    movable = false;
    layout(kWidth, kWidth, kMaxHeight, kMaxHeight, 0, true);
}

void DetailWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    layer = 10;
}

// Adds 36 for the heading and margins, then clamps to the window limits: a 200-pixel text gives
// 236, a 50-pixel one rises to 128, a 500-pixel one stops at 480.
int32_t DetailWnd::contentHeight(int64_t textHeight) {
    return static_cast<int32_t>(std::clamp<int64_t>(textHeight + 36, kMinHeight, kMaxHeight));
}

Point DetailWnd::place(const std::optional<Rect>& anchor, int32_t width, int32_t height) {
    int64_t x = anchor ? anchor->left : int64_t(screenWidth) - width;
    int64_t y = anchor ? anchor->bottom : 0;
    // Each axis is corrected on one side only: with an 800-wide screen, an anchor at left 500 and
    // width 480 gives x 320. A box wider or taller than the screen ends up at a negative
    // coordinate.
    if (x + width >= screenWidth)
        x = int64_t(screenWidth) - width;
    else if (x < 0)
        x = 0;
    if (y + height >= screenHeight)
        y = int64_t(screenHeight) - height;
    else if (y < 0)
        y = 0;
    return Point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

void DetailWnd::fill(const UnitData& person, bool unitFirst) {
    fill(person, unitFirst, gameManager.gameData);
}

std::string DetailWnd::fill(const UnitData& person, bool unitFirst, GameData& data) {
    std::string shownName = person.getName();
    std::string help = person.getUnitValue("help").text;
    std::string key = person.unitName;
    // The class is used when the unit is not preferred or has no unit block; the heading's name
    // and help then come from the class too, so they match the detail text's key.
    if (!unitFirst || !data.hasStructValue("unit", person.unitName)) {
        key = person.className;
        shownName = data.getUnitOrClassValue(key, "name").text;
        help = data.getUnitOrClassValue(key, "help").text;
    }
    const std::string text = data.getScenarioStructValue("detail", "detail", key).text;

    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(14, false);
    const Rect measured =
        measureText(contentText, text, static_cast<int32_t>(rectWidth(kDetailText)), kDetailLine);
    const int32_t height = contentHeight(rectHeight(measured));
    // The height follows the measured body, so the window is resized before anything is drawn into
    // it.
    resize(kWidth, kWidth, height, height);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    contentText.bitmap = &contentDC.bitmap;

    // Takes the first of the three sizes that fits name and help within 428 pixels; the heading is
    // drawn only if a font is left set.
    selectFittingFont(contentText, shownName + help, 428,
                      {sharedFont(16, false), sharedFont(14, false), sharedFont(12, false)});
    if (const plat::Font* font = contentText.font) {
        // Read from the left as the long text below is: the name, then its short help.
        const int32_t nameWidth = font->measure(shownName);
        const int32_t y =
            kDetailHeading.top + (static_cast<int32_t>(rectHeight(kDetailHeading)) - font->height()) / 2;
        font->draw(contentDC.bitmap, kDetailText.left, y, shownName, 0xFFFFFF, kDetailHeading);
        // The help starts 32 pixels after the name's drawn width and is clipped at the heading's
        // right edge.
        const Rect helpRect{kDetailText.left + nameWidth + 32, kDetailHeading.top, kDetailHeading.right,
                            kDetailHeading.bottom};
        font->draw(contentDC.bitmap, helpRect.left, y, help, 0xFFC800, helpRect);
    }
    // The body always uses the 14-point font, whatever size the heading got.
    contentText.font = sharedFont(14, false);
    contentText.textColour = 0xC8FFFF;
    drawText(contentText, text, kDetailText, kDetailLine, false);
    return key;
}

std::optional<Rect> DetailWnd::anchorRect() {
    if (tempStatusWnd.isOpen(true))
        return tempStatusWnd.finalRect;
    if (statusWnd.isOpen(false))
        return statusWnd.rect;
    if (mercenaryWnd.isOpen(false))
        return mercenaryWnd.rect;
    return std::nullopt;
}

void DetailWnd::openFor(const UnitData& person, bool unitFirst) {
    close(false);
    fill(person, unitFirst);
    const int32_t w = static_cast<int32_t>(rectWidth(rect)), h = static_cast<int32_t>(rectHeight(rect));
    const Point p = place(anchorRect(), w, h);
    rect = Rect{p.x, p.y, p.x + w, p.y + h};
    // If the box still counts as open after close(false), it is moved and redrawn without another
    // fade.
    if (isOpen(false)) {
        present(false);
        return;
    }
    // The fade starts from a point a sixth of the screen height below the box's centre.
    const Point from{p.x + w / 2, static_cast<int32_t>(p.y + h / 2 + int64_t(screenHeight) / 6)};
    const FadeSpec plan = makeFadeSpec(*this, 0, true, from, std::nullopt, 8, 8);
    open(&plan);
}
