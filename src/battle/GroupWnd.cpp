/*
 * The battle's group window, a 196×24 strip of six buttons. The first three fill the selection
 * with all, front or rear troops through battleHost; the other three store person ids. A right
 * press released over the same stored button records the current selection (troop leaders' ids
 * when the player commands troops, otherwise unit ids), and a left press recalls those ids into
 * the selection. Hovering shows help from helpText and leaving closes it; pressedButton holds the
 * captured button from onPress to onRelease, and hoveredButton keeps the help from reopening on
 * every move.
 */
#include "battle/GroupWnd.h"

#include "battle/BattleHost.h"
#include "battle/CorpsWnd.h"
#include "battle/Enemy.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"

namespace {

// Button i starts at 4 + 32 × i and is 28 wide, leaving 4-pixel gaps; button 5 spans 164..192 of
// the 196-pixel strip.
constexpr int32_t kGroupPitch = 32;
constexpr int32_t kGroupButtonWidth = 28;
constexpr int32_t kGroupLeft = 4;

// All, the front line, the rear line: yellow, red, blue.
constexpr uint32_t kGroupFills[GroupWnd::kFirstStored] = {0xFFFF00, 0xFF0000, 0x0000FF};

constexpr const char* kLinesHelp = "黄色は全部隊、赤は前衛、青は後衛を選択します。\nこのウィンドウは動かせます。";
constexpr const char* kEmptyGroupHelp = "右クリックすると現在選択中の全部隊を\nこのグループボタンに登録します\n"
                                        "左クリックするとその登録部隊を選択できます";

Rect groupRestingCorner() {
    // An empty rectangle whose top is screenHeight, so a window set against it opens at the bottom
    // edge.
    return Rect{screenWidth, screenHeight, screenWidth, screenHeight};
}

// A troop the player leads itself: a person stored in one battle may serve another side in the
// next, and the player must not take command of it.
bool groupOwnTroop(const Troop* troop, const Person* player) {
    // The leader is the first member and must be player-controlled; wiped-out, map-placed and
    // empty troops are refused.
    return troop && troop->commander == player && !troop->wipedOut && !troop->mapPlaced &&
           !troop->members.empty() && troop->members.front() && troop->members.front()->playerControlled;
}

} // namespace

ScreenRectSource miniMapScreenRect = groupRestingCorner;

int32_t GroupWnd::buttonAt(const Point& content) {
    // Points in the gaps or below the strip match no button and give kNoneValue.
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (pointInRect(buttonRect(i), content))
            return i;
    return kNoneValue;
}

Rect GroupWnd::buttonRect(int32_t button) {
    const int32_t left = kGroupLeft + kGroupPitch * button;
    return Rect{left, 0, left + kGroupButtonWidth, kHeight};
}

BattleState* GroupWnd::event() const {
    return &battleHost().windowState(controller);
}

GameData& GroupWnd::data() const {
    // The controller's own data comes first, then the battle state's, then the manager's main
    // data.
    if (GameData* own = controller ? battleHost().dataOf(*controller) : nullptr)
        return *own;
    const BattleState* e = event();
    return e->gameData ? *e->gameData : runningManager().mainGameData();
}

void GroupWnd::setup() {
    name = "corps";
    wearSkin(1, 128);
    hasCloseBox = false;
    movable = true;
    // Minimum and maximum size are the same, so the window cannot be resized.
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
    // Stored groups are emptied only here; reset leaves them as they are.
    for (auto& group : storedGroups)
        group.clear();
}

void GroupWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    layer = 20;
    // Clearing both states keeps a press or hover left over from the previous battle from blocking
    // input or help.
    pressedButton = hoveredButton = kNoneValue;
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
}

void GroupWnd::show() {
    draw(false);
    // x is the screen's right edge and the top is the minimap's top.
    presentOrOpenAt(screenWidth, miniMapScreenRect().top);
}

void GroupWnd::draw(bool presentIt) {
    // Drawing with present asked for does nothing while the window is closed.
    if (presentIt && !isOpen(true))
        return;
    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        Rect r = buttonRect(i);
        // The three fixed buttons get a solid fill; a stored button shows the picture only when
        // its group is non-empty and the picture is loaded, and otherwise keeps the key colour.
        if (i < kFirstStored)
            plat::fillRect(dst, r, kGroupFills[i]);
        else if (!storedGroups[i].empty() && !alltpPicture.bitmap.empty())
            plat::stretchBits(dst, r, alltpPicture.bitmap, Rect{0, 0, alltpPicture.width(), alltpPicture.height()});
        plat::drawEdge(dst, r, plat::EdgeRaised, plat::BorderRect);
    }
    if (presentIt)
        present(false);
}

void GroupWnd::drawButtonEdge(int32_t button, uint32_t edge) {
    Rect r = buttonRect(button);
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

std::string GroupWnd::helpText(int32_t button) const {
    // All three fixed buttons share one help text.
    if (button < kFirstStored)
        return kLinesHelp;
    const auto& group = storedGroups[button];
    if (group.empty())
        return kEmptyGroupHelp;
    // Troop commanders, and the case with no controller, get the troop word after each name; every
    // name ends with a newline.
    const char* suffix = !controller || CorpsWnd::commandsTroops(*controller) ? "部隊\n" : "\n";
    const GameData& d = data();
    std::string text;
    for (const std::string& id : group)
        text += d.getUnitOrClassValue(id, "name").text + suffix;
    // The group is non-empty here, so text ends in the suffix's newline, which is dropped.
    text.pop_back();
    return text;
}

int32_t GroupWnd::recall(int32_t button) {
    Player* player = controller;
    if (!player)
        return 0;
    // The selection is prepared and refreshed before any stored id is added to it.
    battleHost().prepareBattleSelection(*player);
    battleHost().refreshUnitSelection(*player);
    const bool troops = CorpsWnd::commandsTroops(*player);
    const Person* own = &battleHost().commanderOf(*player);
    const BattleState* e = event();
    int32_t selected = 0;
    for (const std::string& id : storedGroups[button]) {
        // Ids with no unit in this battle are skipped, so a group stored in an earlier battle
        // recalls only the persons present now.
        Unit* unit = e->findBattleUnit(id, false);
        if (!unit)
            continue;
        if (troops) {
            // Only own troops not yet selected are added and counted, so a troop reached through a
            // second id counts once.
            if (groupOwnTroop(unit->troop, own) && !battleHost().isTroopSelected(*player, unit->troop)) {
                battleHost().selectTroop(*player, unit->troop);
                ++selected;
            }
        } else if (!unit->dead && unit->side == own && unit->playerControlled) {
            battleHost().addUnitToSelection(*player, unit);
            ++selected;
        }
    }
    battleHost().refreshSelectionWindows();
    // The sound plays only when something was selected.
    if (selected > 0)
        runningManager().playSound("change", nullptr);
    return selected;
}

void GroupWnd::store(int32_t button) {
    auto& group = storedGroups[button];
    // The group is emptied first, so storing with no controller or an empty selection leaves the
    // button empty.
    group.clear();
    Player* player = controller;
    if (!player)
        return;
    if (CorpsWnd::commandsTroops(*player)) {
        // Each troop is stored by its first member's record id.
        for (const Troop* troop : battleHost().selectedTroops(*player))
            if (troop && !troop->wipedOut && !troop->members.empty() && troop->members.front() &&
                troop->members.front()->record)
                group.push_back(troop->members.front()->record->id);
        return;
    }
    for (const Unit* unit : battleHost().unitSelection(*player).members)
        if (unit && !unit->dead && unit->record)
            group.push_back(unit->record->id);
}

int32_t GroupWnd::onPress(bool left, int32_t x, int32_t y) {
    // A held button is reported every frame: the first press stays the pressed one.
    if (pressedButton != kNoneValue)
        return kMouseHandled;
    const int32_t button = buttonAt(screenToContent(x, y));
    if (button == kNoneValue)
        return kMouseIgnored;
    pressedButton = button;
    pressLeft = left;
    // A left press acts at once; a right press does nothing until release. Both draw the pressed
    // edge and capture the mouse.
    if (left) {
        if (button < kFirstStored) {
            if (controller)
                battleHost().selectAllTroops(*controller, button);
            runningManager().playSound("decide1", nullptr);
        } else {
            recall(button);
        }
    }
    drawButtonEdge(button, plat::EdgeBump);
    return kMouseCapture;
}

int32_t GroupWnd::onRelease(int32_t x, int32_t y) {
    if (pressedButton == kNoneValue)
        return kMouseIgnored;
    const int32_t button = pressedButton;
    pressedButton = kNoneValue;
    drawButtonEdge(button, plat::EdgeRaised);
    // Storing needs a stored-group button, a right press, and a release over that same button;
    // anything else just lifts the button.
    if (button >= kFirstStored && !pressLeft && buttonAt(screenToContent(x, y)) == button) {
        store(button);
        draw(true);
        battleHost().closeHelp();
        // Clearing the hover lets onHover show the help again with the newly stored names.
        hoveredButton = kNoneValue;
        onHover(x, y);
        runningManager().playSound("decide1", nullptr);
    }
    return kMouseHandled;
}

int32_t GroupWnd::onHover(int32_t x, int32_t y) {
    const int32_t button = buttonAt(screenToContent(x, y));
    if (button == kNoneValue)
        return kMouseIgnored;
    // Moving within the same button does not reopen the help.
    if (button == hoveredButton)
        return kMouseHandled;
    hoveredButton = button;
    battleHost().showHelp(helpText(button));
    return kMouseHandled;
}

int32_t GroupWnd::onLeave() {
    if (hoveredButton != kNoneValue) {
        hoveredButton = kNoneValue;
        battleHost().closeHelp();
    }
    return kMouseIgnored;
}
