/*
 * Lists the classes a person may change to and carries out the paid change. open keeps the person
 * by id along with its GameData and record generation, places the window beside the status window
 * and calls buildList. buildList reads the unit's "change" list when its unit structure has one,
 * and the class's list otherwise. It draws one button per entry with its required level and price,
 * and enables a row only when the class structure exists, the level is reached and the money
 * suffices. A left press captures an enabled row, and a release over that same row pays, sets and
 * applies the class, closes the window and redraws the status, member list and main menu.
 */
#include "worldui/ClassChgWnd.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeWndParts.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "worldui/CharaWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int32_t kClassChgWndFadeSteps = 8;
constexpr int32_t kClassChgWndVisibleHeight = 300;
constexpr int32_t kClassChgWndHeaderHeight = 40;
constexpr uint32_t kClassChgWndTitleColour = 0xFFFF00;
constexpr uint32_t kDisabledColour = 0xFFDCFF;
constexpr uint32_t kRequirementColour = 0x00FFFF;

} // namespace

ClassChgWnd::~ClassChgWnd() = default;

Rect ClassChgWnd::buttonRect(int32_t row) {
    // Rows are kRowHeight (76) apart and each button takes 32 pixels from y 4 of its row, so row
    // 1's button spans y 80 to 112.
    return Rect{8, 4 + kRowHeight * row, 264, 36 + kRowHeight * row};
}

Rect ClassChgWnd::requirementRect(int32_t row) {
    // The requirement line starts where its button ends: row 0 spans y 36 to 64, just under a
    // button ending at 36.
    return Rect{8, 36 + kRowHeight * row, 264, 64 + kRowHeight * row};
}

void ClassChgWnd::setup() {
    name.clear();
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, kContentHeight, kClassChgWndVisibleHeight, kClassChgWndHeaderHeight, true);
    present(false);
    // A first header band of the top 32 client pixels; buildList replaces it with the band
    // drawTitleBand returns.
    headerRect = Rect{clientRect.left, clientRect.top, clientRect.right, clientRect.top + 32};
}

void ClassChgWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    // Every per-person reference is dropped, so no pointer or id from an earlier stage outlives
    // the reset.
    pressedButton = hoverRow = kNoneValue;
    rowCount = 0;
    personId.clear();
    person_ = nullptr;
    shownData_ = nullptr;
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(16, false);
    contentText.textColour = 0xFFFFFF;
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(14, false);
    windowText.textColour = kClassChgWndTitleColour;
}

UnitData* ClassChgWnd::shownPerson() {
    // With no id or no data there is nothing to look up, and the result is none.
    if (personId.empty() || !shownData_)
        return nullptr;
    // The cached pointer is trusted only while the record generation is unchanged. After a change
    // the person is found again by id, and a failed lookup clears the id so later calls return
    // none without searching.
    if (generation_ != shownData_->recordGeneration) {
        generation_ = shownData_->recordGeneration;
        person_ = shownData_->findPerson(personId);
        if (!person_)
            personId.clear();
    }
    return person_;
}

void ClassChgWnd::act() {
    FadeWnd::act();
    // An open window whose person can no longer be found closes itself on the next act.
    if (isOpen(true) && !personId.empty() && !shownPerson())
        close(true);
}

void ClassChgWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void ClassChgWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

void ClassChgWnd::open(UnitData& person, const Point& clickPoint) {
    // A person with no GameData of its own is read against the window's data().
    shownData_ = person.gameData ? person.gameData : &data();
    personId = person.id;
    person_ = &person;
    generation_ = shownData_->recordGeneration;
    mercenaryWnd.close(true);
    buildList();
    // An already open window is only redrawn in place; a closed one is first positioned, then
    // faded in from the click point.
    if (isOpen(true)) {
        present(true);
    } else {
        const Rect beside = statusWnd.restingRect();
        const int64_t w = rectWidth(rect), h = rectHeight(rect);
        const int64_t statusCentre = (int64_t(beside.left) + beside.right) / 2;
        // The window goes on the side of the status window facing mid-screen. Example: status
        // spans x 100 to 300 on an 800-wide screen, its centre 200 is below 400, so this window's
        // left edge is 300.
        const int64_t left = statusCentre < screenWidth / 2 ? int64_t(beside.right) : beside.left - w;
        // The 64-bit coordinates are clamped back into int32 so that a rect near the limits cannot
        // wrap.
        const auto held = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        rect = Rect{held(left), beside.top, held(left + w), held(int64_t(beside.top) + h)};
        const FadeSpec plan =
            makeFadeSpec(*this, 48, true, clickPoint, Point{32, 32}, kClassChgWndFadeSteps, kClassChgWndFadeSteps);
        FadeWnd::open(&plan);
    }
    playSoundNamed("open");
}

void ClassChgWnd::buildList() {
    UnitData* person = shownPerson();
    rowCount = 0;
    pressedButton = kNoneValue;
    if (!person) {
        // With no person the list shrinks to an 8-pixel blank content area and holds no rows.
        resize(kWidth, kWidth, 8, kClassChgWndVisibleHeight);
        plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
        return;
    }
    GameData& shown = *shownData_;
    // The unit's own change list takes precedence over the one of its class.
    const ScriptBlock list = shown.hasStructValue("unit", person->unitName, "change")
                                 ? shown.getChangeList("unit", person->unitName)
                                 : shown.getChangeList("class", person->className);
    for (const ScriptElement* e : list.elements) {
        const ScriptData* entry = asData(e);
        // Non-data elements are skipped, and entries past kMaxRows are dropped while the loop runs
        // on to the end.
        if (!entry || rowCount >= kMaxRows)
            continue;
        classKeys[rowCount] = entry->text;
        levels[rowCount] = entry->number;
        ++rowCount;
    }
    // The content fits the rows plus 8 pixels: three rows give 3 * 76 + 8 = 236.
    resize(kWidth, kWidth, rowCount * kRowHeight + 8, kClassChgWndVisibleHeight);

    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    windowText.font = sharedFont(14, false);
    headerRect = drawTitleBand(*this, 32, person->getName() + "の転職", kClassChgWndTitleColour);

    contentText.bitmap = &contentDC.bitmap;
    // Money is read once for every row, so the enabled states reflect the money at build time
    // only.
    const int64_t money = shown.getVariable("money").value;
    const plat::Font* nameFont = sharedFont(16, false);
    const plat::Font* lineFont = sharedFont(14, false);
    for (int32_t r = 0; r < rowCount; ++r) {
        const std::string& key = classKeys[r];
        const std::string className = shown.getStructValue("class", key, "name").text;
        prices[r] = shown.getStructValue("class", key, "c_price").number;
        rowRects[r] = buttonRect(r);
        // A class without its structure would leave the person without any class values.
        rowEnabled[r] = shown.hasStructValue("class", key) && person->level >= levels[r] && money >= prices[r];
        // Enabled rows become buttons; disabled ones get a sunken edge and their name in the
        // disabled colour, and rowAt with enabledOnly never returns them.
        if (rowEnabled[r]) {
            contentText.font = nameFont;
            drawButton(rowRects[r], contentText, className);
        } else {
            Rect edge = rowRects[r];
            plat::drawEdge(contentDC.bitmap, edge, plat::EdgeSunken, plat::BorderRect);
            drawLine(contentDC.bitmap, nameFont, className, rowRects[r], kDisabledColour);
        }
        drawLine(contentDC.bitmap, lineFont,
                 "必要レベル " + std::to_string(levels[r]) + "　　" + "必要金額 " + std::to_string(prices[r]),
                 requirementRect(r), kRequirementColour);
    }
}

int32_t ClassChgWnd::rowAt(int32_t x, int32_t y, bool enabledOnly) const {
    const Point p = screenToContent(x, y);
    for (int32_t r = 0; r < rowCount; ++r)
        if ((!enabledOnly || rowEnabled[r]) && pointInRect(rowRects[r], p))
            return r;
    return kNoneValue;
}

void ClassChgWnd::drawRowEdge(int32_t row, uint32_t edge) {
    Rect r = rowRects[row];
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

int32_t ClassChgWnd::onPress(bool left, int32_t x, int32_t y) {
    // While a row is held, every further press is consumed.
    if (pressedButton != kNoneValue)
        return kMouseHandled;
    const int32_t row = rowAt(x, y, true);
    if (row == kNoneValue)
        return kMouseIgnored;
    // A right press on an enabled row is consumed without effect; only a left press captures the
    // mouse and bumps the row's edge.
    if (!left)
        return kMouseHandled;
    pressedButton = row;
    drawRowEdge(row, plat::EdgeBump);
    return kMouseCapture;
}

int32_t ClassChgWnd::onRelease(int32_t x, int32_t y) {
    if (pressedButton == kNoneValue)
        return kMouseIgnored;
    const int32_t row = pressedButton;
    pressedButton = kNoneValue;
    // Releasing away from the pressed row cancels: the edge is raised again and nothing is bought.
    if (rowAt(x, y, true) != row) {
        drawRowEdge(row, plat::EdgeRaised);
        return kMouseHandled;
    }
    UnitData* person = shownPerson();
    if (!person) {
        close(true);
        return kMouseHandled;
    }
    GameData& shown = *shownData_;
    // Money is read again at release, since it may have fallen since the list was drawn; too
    // little leaves the window open and unchanged.
    const int64_t money = shown.getVariable("money").value;
    if (money < prices[row])
        return kMouseHandled;
    // Money is at least the price here, so the difference is never negative; the store saturates
    // it to the int32 range.
    shown.setVariableInt("money", saturateInt32(money - prices[row]), true);
    // The new class key is stored first, and applyClass then runs on the person with that key set.
    person->className = classKeys[row];
    person->applyClass(false, true);
    // After the change the window closes, and the status, formation list and main menu are redrawn
    // to show the new class.
    close(true);
    statusWnd.drawStats(true);
    charaWnd.buildMemberList(true);
    worldUiHost().redrawMainMenu();
    playSoundNamed("decide1");
    return kMouseHandled;
}

int32_t ClassChgWnd::onHover(int32_t x, int32_t y) {
    const int32_t row = rowAt(x, y, false);
    if (row == kNoneValue) {
        onLeave();
        return kMouseHandled;
    }
    // Help and flash change only when a different row is entered. Disabled rows also get help,
    // since rowAt is asked for any row.
    if (row != hoverRow) {
        hoverRow = row;
        // Falls back to data() when no person has been opened yet.
        GameData& shown = shownData_ ? *shownData_ : data();
        showHelp(shown.getStructValue("class", classKeys[row], "name").text + "\n" +
                 shown.getStructValue("class", classKeys[row], "help").text);
        flashRect(rowRects[row], true, false);
    }
    return kMouseHandled;
}

int32_t ClassChgWnd::onLeave() {
    if (hoverRow == kNoneValue)
        return kMouseIgnored;
    hoverRow = kNoneValue;
    worldUiHost().closeHelp(false);
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseIgnored;
}
