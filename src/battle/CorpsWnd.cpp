/*
 * A strip of buttons for picking troops or units. It holds an "all" button, front-line and
 * rear-line buttons, then one portrait per own troop, or, when the player does not command troops,
 * one per member of the first own troop. buildList chooses the mode and fills the per-button
 * troop, unit and rectangle arrays, and drawRows frames and crosses those buttons from the battle
 * host's selection. The mouse handlers turn presses into selection calls on the host.
 * pressedButton and pressKind carry a held button from onPress to onRelease. hoveredButton ties
 * the help text and the life window to the pointer, and every callback in links is checked before
 * it is called.
 */
#include "battle/CorpsWnd.h"

#include "battle/BattleHost.h"
#include "battle/Enemy.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/Picture.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/WndLines.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <algorithm>

namespace {

constexpr int32_t kSide = 32;
constexpr int32_t kTroopLeft = 76;
constexpr uint32_t kPlainFrameColour = 0x0000C8;
constexpr uint32_t kSelectedColour = 0x00FFFF;
constexpr uint32_t kGroupColour = 0xFFFF00;
constexpr uint32_t kFrontColour = 0x800000;
constexpr uint32_t kRearColour = 0x000080;
// Raised outside, sunken inside: the look of a held button.
constexpr uint32_t kHeldEdge = plat::EdgeRaisedOuter | plat::EdgeSunkenInner;

constexpr const char* kAllHelp = "ボタンを左クリックで全部隊を選択します\n（左右同時クリックかＣキーでも全選択できます）\n"
                                 "右クリックで、ライフウィンドウとミニマップを表示／非表示します";
constexpr const char* kFrontHelp = "前衛部隊を選択します";
constexpr const char* kRearHelp = "後衛部隊を選択します";
constexpr const char* kTroopHelp = "左クリックで各部隊を選択します\n再度左クリックでその部隊の位置に画面が移動します\n"
                                   "右クリックで選択状態を反転します";

// The midpoint is summed in 64 bits, so large coordinates cannot overflow before halving.
Point corpsUnitCentre(const Unit& unit) {
    return {saturate((int64_t{unit.left} + unit.right) / 2), saturate((int64_t{unit.top} + unit.bottom) / 2)};
}

} // namespace

// Button 0 is the square "all" button. Beside it, button 1 (front) fills y 4 to 20 and button 2
// (rear) fills y 21 to 36. From kFixedButtons on, button i is a kSide square starting at 76 +
// kPitch × (i − kFixedButtons).
Rect CorpsWnd::buttonRectOf(int32_t index) {
    switch (index) {
    case 0:
        return {4, 4, 36, 36};
    case 1:
        return {40, 4, 72, 20};
    case 2:
        return {40, 21, 72, 36};
    default: {
        const int32_t left = kTroopLeft + kPitch * (index - kFixedButtons);
        return {left, 4, left + kSide, 36};
    }
    }
}

const char* CorpsWnd::helpText(int32_t index) {
    switch (index) {
    case 0:
        return kAllHelp;
    case 1:
        return kFrontHelp;
    case 2:
        return kRearHelp;
    default:
        return kTroopHelp;
    }
}

// With no battle state the player commands troops, and a dungeon map never does. Otherwise the
// player's own game data wins over the battle's. Data with a player person but no player power
// counts as single-person, and then troops are commanded only when the commander's side is a
// player side.
bool CorpsWnd::commandsTroops(const Player& player) {
    BattleHost& host = battleHost();
    const BattleState* event = host.stateOf(player);
    if (!event)
        return true;
    if (event->dungeonMap)
        return false;
    const GameData* own = host.dataOf(player);
    const GameData* data = own ? own : event->gameData;
    const bool singlePerson = data && data->playerPerson && !data->playerPower;
    return !singlePerson || event->isPlayerSide(host.commanderOf(player).sideIndex);
}

// Keeps troops not marked mapPlaced whose first member exists and is player controlled. Troops
// with an empty or null-led member list are skipped.
std::vector<Troop*> CorpsWnd::ownTroops(const Player& player) {
    std::vector<Troop*> own;
    for (Troop* troop : battleHost().commanderOf(player).troops)
        if (troop && !troop->mapPlaced && !troop->members.empty() && troop->members.front() &&
            troop->members.front()->playerControlled)
            own.push_back(troop);
    return own;
}

// Takes content coordinates; kNoneValue when the point is on no button.
int32_t CorpsWnd::buttonAt(const Point& content) const {
    for (int32_t i = 0; i < buttonCount; ++i)
        if (pointInRect(buttonRects[i], content))
            return i;
    return kNoneValue;
}

void CorpsWnd::setup() {
    name = "corps";
    hasCloseBox = false;
    movable = false;
    wearSkin(1, 128);
    opened = false;
    hidden = false;
    // Press, hover and drag state all start at "none", so the first mouse event is taken as new.
    pressedButton = hoveredButton = kNoneValue;
    pressKind = kNoPress;
    dragX = dragY = thumbGrabX = thumbGrabY = kNoneValue;
    layout(800, kContentWidth, kHeight, kHeight, 0, true);
    present(false);
}

void CorpsWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressKind = kNoPress;
    pressedButton = hoveredButton = kNoneValue;
    // Troop buttons until buildList decides the mode again from the player's situation.
    troopMode = 1;
    penColour = 0xFF0000;
}

void CorpsWnd::buildList() {
    // Mode 1 shows own troops and mode 0 the members of the first own troop. Without a controller
    // the mode is 1 and the list is empty.
    troopMode = controller && !commandsTroops(*controller) ? 0 : 1;
    const std::vector<Troop*> own = controller ? ownTroops(*controller) : std::vector<Troop*>{};
    const Troop* first = own.empty() ? nullptr : own.front();
    const size_t entries = troopMode ? own.size() : (first ? first->members.size() : 0);
    // The count is capped at kMaxButtons, so further troops or members get no button.
    buttonCount = static_cast<int32_t>(std::min<size_t>(kFixedButtons + entries, kMaxButtons));

    // All three arrays are cleared in full, so no troop or unit from an earlier list is left in
    // any slot.
    buttonTroops.fill(nullptr);
    buttonUnits.fill(nullptr);
    buttonRects.fill(Rect{});
    for (int32_t i = 0; i < buttonCount; ++i)
        buttonRects[i] = buttonRectOf(i);
    // The window width follows the button count: kPitch per button, less 32.
    const int32_t width = kPitch * buttonCount - 32;
    resize(width, width, kHeight, kHeight);

    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    for (int32_t i = 0; i < kFixedButtons; ++i)
        drawFixedButton(i, plat::EdgeRaised);
    for (int32_t i = kFixedButtons; i < buttonCount; ++i) {
        const size_t k = static_cast<size_t>(i - kFixedButtons);
        if (troopMode) {
            // ownTroops keeps only troops with a first member, so front() always has an element
            // here.
            buttonTroops[i] = own[k];
            drawPicture(i, own[k]->members.front());
        } else {
            // first is non-null here, because without it entries was 0 and this loop does not run.
            buttonUnits[i] = first->members[k];
            drawPicture(i, first->members[k]);
        }
    }
}

void CorpsWnd::drawFixedButton(int32_t index, uint32_t edge) {
    plat::Bitmap& dst = contentDC.bitmap;
    Rect r = buttonRects[index];
    if (index == 0) {
        // An empty alltp picture leaves the all button with only its edge. The line buttons are
        // solid front or rear colour.
        if (!alltpPicture.bitmap.empty())
            plat::copyBits(dst, r.left, r.top, alltpPicture.bitmap, 0, 0, alltpPicture.width(),
                           alltpPicture.height());
    } else {
        plat::fillRect(dst, r, index == 1 ? kFrontColour : kRearColour);
    }
    plat::drawEdge(dst, r, edge, plat::BorderRect);
}

void CorpsWnd::drawPicture(int32_t index, const Unit* unit) {
    if (!unit || !unit->record)
        return;
    // Units without a record or a loaded portrait leave their button blank.
    const plat::Bitmap* picture = getAtlasBitmap(unit->record->getImageName(true));
    if (!picture || picture->empty())
        return;
    const Rect& r = buttonRects[index];
    const int32_t w = picture->width();
    // The portrait is cut to a kSide square. Wider pictures are cropped around their horizontal
    // centre, narrower ones are centred, and taller ones keep their top rows. A 48-wide picture
    // gives sx 8 and 32 columns, while a 20-wide one is drawn from left + 6.
    const int32_t h = std::min(picture->height(), kSide);
    const int32_t sx = w > kSide ? (w - kSide) / 2 : 0;
    const int32_t shown = std::min(w, kSide);
    const int32_t dx = r.left + (w < kSide ? (kSide - w) / 2 : 0);
    plat::colourKeyBlit(contentDC.bitmap, Rect{dx, r.top, dx + shown, r.top + h}, *picture,
                        Rect{sx, 0, sx + shown, h}, colorRefToRgb(atlasColourKey));
}

void CorpsWnd::drawDoubleFrame(int32_t index, uint32_t colour) {
    wndlines::frameTwice(contentDC.bitmap, buttonRects[index], colour);
}

void CorpsWnd::drawCross(int32_t index) {
    const Rect& r = buttonRects[index];
    const Rect pen = wndlines::squarePen(1);
    // The two diagonals use penColour, which reset sets.
    wndlines::drawLine(contentDC.bitmap, {r.left, r.top}, {r.right, r.bottom}, pen, false, penColour);
    wndlines::drawLine(contentDC.bitmap, {r.right, r.top}, {r.left, r.bottom}, pen, false, penColour);
}

// Only troop buttons are searched, and a null troop matches none.
int32_t CorpsWnd::buttonOfTroop(const Troop* troop) const {
    for (int32_t i = kFixedButtons; i < buttonCount; ++i)
        if (troop && buttonTroops[i] == troop)
            return i;
    return kNoneValue;
}

int32_t CorpsWnd::buttonOfUnit(const Unit* unit) const {
    for (int32_t i = kFixedButtons; i < buttonCount; ++i)
        if (unit && buttonUnits[i] == unit)
            return i;
    return kNoneValue;
}

void CorpsWnd::drawRows(bool presentIt) {
    // Every row first gets the plain frame. Selected rows are framed again on top, then dead or
    // wiped-out entries are crossed.
    for (int32_t i = kFixedButtons; i < buttonCount; ++i)
        drawDoubleFrame(i, kPlainFrameColour);
    if (controller) {
        Player& player = *controller;
        if (troopMode) {
            for (const Troop* troop : battleHost().selectedTroops(player))
                if (const int32_t b = buttonOfTroop(troop); b != kNoneValue)
                    drawDoubleFrame(b, kSelectedColour);
            for (int32_t i = kFixedButtons; i < buttonCount; ++i)
                if (buttonTroops[i] && buttonTroops[i]->wipedOut)
                    drawCross(i);
        } else {
            const Troop& group = battleHost().unitSelection(player);
            const std::list<Troop*>& selection = battleHost().selectedTroops(player);
            // In unit mode the unit-selection group is framed in the group colour when it has
            // members; otherwise the first selected troop's members are framed in the selected
            // colour.
            const Troop* framed = !group.members.empty() ? &group : selection.empty() ? nullptr : selection.front();
            const uint32_t colour = framed == &group ? kGroupColour : kSelectedColour;
            if (framed)
                for (const Unit* unit : framed->members)
                    if (const int32_t b = buttonOfUnit(unit); b != kNoneValue)
                        drawDoubleFrame(b, colour);
            for (int32_t i = kFixedButtons; i < buttonCount; ++i)
                if (buttonUnits[i] && buttonUnits[i]->dead)
                    drawCross(i);
        }
    }
    if (presentIt)
        present(false);
}

void CorpsWnd::show() {
    // The frames are drawn without presenting, so the window appears with the current selection.
    drawRows(false);
    presentOrOpenAt(static_cast<int32_t>(rectWidth(rect)), screenHeight);
}

bool CorpsWnd::lifePinned() const {
    // A missing callback counts as unpinned.
    return links.lifeWindowPinned && links.lifeWindowPinned();
}

int32_t CorpsWnd::pressLine(int32_t index) {
    if (troopMode) {
        // In troop mode the button index goes to selectAllTroops, the same call the all button
        // makes with 0.
        if (controller)
            battleHost().selectAllTroops(*controller, index);
    } else if (controller) {
        Player& player = *controller;
        battleHost().refreshUnitSelection(player);
        battleHost().prepareBattleSelection(player);
        Troop& group = battleHost().unitSelection(player);
        // Button 1 gathers the living members whose record has frontLine set and button 2 the
        // others, after the selection has been rebuilt for this player.
        const bool front = index == 1;
        for (int32_t i = kFixedButtons; i < buttonCount; ++i) {
            Unit* unit = buttonUnits[i];
            if (!unit || unit->dead || !unit->record || unit->record->frontLine != front)
                continue;
            group.addUnit(unit);
            group.setHighlighted(true);
        }
        drawRows(true);
        if (links.refreshTroopWnd)
            links.refreshTroopWnd();
        if (links.lifeWindowOpen && links.lifeWindowOpen() && links.updateLifeBars)
            links.updateLifeBars();
    }
    pressedButton = index;
    // The button stays drawn held and the mouse stays captured until onRelease draws it raised
    // again.
    pressKind = index == 1 ? kFrontLine : kRearLine;
    drawFixedButton(index, kHeldEdge);
    present(false);
    return kMouseCapture;
}

int32_t CorpsWnd::pressTroop(bool left, int32_t index) {
    Troop* troop = buttonTroops[index];
    // An empty or wiped-out troop button, or no controller, frees pressedButton and ends the
    // press.
    if (!troop || troop->wipedOut || !controller) {
        pressedButton = kNoneValue;
        return kMousePaged;
    }
    Player& player = *controller;
    if (left) {
        // A left click on an already selected troop first scrolls to its first living member, then
        // makes that troop the selection.
        if (battleHost().isTroopSelected(player, troop))
            if (const Unit* lead = troop->firstLivingMember()) {
                const Point c = corpsUnitCentre(*lead);
                battleHost().scrollToCentre(player, c.x, c.y);
            }
        battleHost().refreshUnitSelection(player);
        battleHost().prepareBattleSelection(player);
        battleHost().selectTroop(player, troop);
        battleHost().refreshSelectionWindows();
        pressedButton = kNoneValue;
        return kMousePaged;
    }
    // A right click toggles the troop and keeps the mouse captured, so pressedButton stays set
    // until release.
    battleHost().refreshUnitSelection(player);
    if (battleHost().isTroopSelected(player, troop))
        battleHost().unselectTroop(player, troop);
    else
        battleHost().selectTroop(player, troop);
    battleHost().refreshSelectionWindows();
    return kMouseCapture;
}

int32_t CorpsWnd::pressUnit(bool left, int32_t index) {
    Unit* unit = buttonUnits[index];
    if (!unit || unit->dead || !controller) {
        pressedButton = kNoneValue;
        return kMousePaged;
    }
    Player& player = *controller;
    if (left) {
        // As with troops, a left click on a selected unit scrolls to it before selecting it again.
        if (unit->selected) {
            const Point c = corpsUnitCentre(*unit);
            battleHost().scrollToCentre(player, c.x, c.y);
        }
        battleHost().refreshUnitSelection(player);
        battleHost().prepareBattleSelection(player);
        battleHost().addUnitToSelection(player, unit);
        battleHost().refreshSelectionWindows();
        pressedButton = kNoneValue;
        return kMousePaged;
    }
    // The right-click toggle leaves the unit selection as it is and only flips this unit.
    battleHost().prepareBattleSelection(player);
    if (unit->selected)
        battleHost().removeUnitFromSelection(player, unit);
    else
        battleHost().addUnitToSelection(player, unit);
    battleHost().refreshSelectionWindows();
    return kMouseCapture;
}

int32_t CorpsWnd::onPress(bool left, int32_t x, int32_t y) {
    // Only a held fixed button, whose pressKind is set, blocks new presses. Troop and unit presses
    // leave pressKind at kNoPress.
    if (pressedButton != kNoneValue && pressKind != kNoPress)
        return kMouseHandled;
    pressKind = kNoPress;
    const int32_t button = buttonAt(screenToContent(x, y));
    if (button == kNoneValue)
        return kMouseHandled;
    if (button == 0) {
        pressedButton = 0;
        pressKind = left ? kAllLeft : kAllRight;
        drawFixedButton(0, kHeldEdge);
        present(false);
        return kMouseCapture;
    }
    if (button < kFixedButtons)
        return pressLine(button);
    // Pressing the same troop or unit button again while it is still held does nothing.
    if (button == pressedButton)
        return kMouseHandled;
    pressedButton = button;
    return troopMode ? pressTroop(left, button) : pressUnit(left, button);
}

int32_t CorpsWnd::onRelease(int32_t x, int32_t y) {
    if (pressedButton == kNoneValue) {
        pressKind = kNoPress;
        return kMouseHandled;
    }
    const int32_t button = pressedButton;
    const int32_t kind = pressKind;
    // Every release frees pressedButton. Only fixed-button presses, which carry a kind, have more
    // to do.
    pressedButton = kNoneValue;
    if (kind == kNoPress)
        return kMouseHandled;
    drawFixedButton(button, plat::EdgeRaised);
    present(false);
    // The action fires only when the pointer is still over the pressed fixed button.
    if (button < kFixedButtons && pointInRect(buttonRects[button], screenToContent(x, y))) {
        if (kind == kAllLeft) {
            if (controller)
                battleHost().selectAllTroops(*controller, 0);
        } else if (kind == kAllRight) {
            // A right release on the all button toggles the mini map and flips the life-window
            // pin. The life window then follows the old pin: closed if it was pinned, shown if
            // not.
            if (!(links.miniMapOpen && links.miniMapOpen())) {
                if (links.showMiniMap)
                    links.showMiniMap();
            } else if (links.closeMiniMap) {
                links.closeMiniMap();
            }
            const bool pinned = lifePinned();
            if (links.setLifeWindowPinned)
                links.setLifeWindowPinned(!pinned);
            if (pinned) {
                if (links.closeLifeWindow)
                    links.closeLifeWindow();
            } else if (links.showLifeWindow) {
                links.showLifeWindow();
            }
        }
    }
    pressKind = kNoPress;
    return kMouseHandled;
}

// Leaving a button closes the help and, unless the pin holds it, the life window that hovering
// opened.
void CorpsWnd::dropHover() {
    if (hoveredButton == kNoneValue)
        return;
    hoveredButton = kNoneValue;
    battleHost().closeHelp();
    if (!lifePinned() && links.closeLifeWindow)
        links.closeLifeWindow();
}

int32_t CorpsWnd::onHover(int32_t x, int32_t y) {
    const int32_t button = buttonAt(screenToContent(x, y));
    if (button == kNoneValue) {
        dropHover();
        return kMouseHandled;
    }
    // Staying on the same button does nothing, so the help is not shown again on every move.
    if (button == hoveredButton)
        return kMouseHandled;
    hoveredButton = button;
    battleHost().showHelp(helpText(button));
    // Hovering opens the life window only while it is unpinned; a pinned one is already shown.
    if (!lifePinned() && links.showLifeWindow)
        links.showLifeWindow();
    return kMouseHandled;
}

int32_t CorpsWnd::onLeave() {
    dropHover();
    return kMouseIgnored;
}
