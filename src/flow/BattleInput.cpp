// The player's battle input: the side's automatic troops, scrolling and zoom, selection by clicks
// and rectangles, shot targets, move orders with the heading arrow, the speed and automatic keys,
// the pause, and what the pointer shows while paused.
#include "battle/BattleMsgBoard.h"
#include "battle/BattleStatusWnd.h"
#include "battle/DungeonObjects.h"
#include "battle/NewGameStage.h"
#include "battle/PauseWnd.h"
#include "battle/StaticUnit.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "flow/BattleSelection.h"
#include "flow/GameEvent.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>

namespace {

// A drag shorter than this on both axes is a click.
constexpr int64_t kClickLimit = 8;
// Zoom-target change per wheel notch or up/down key.
constexpr int32_t kZoomKeyStep = 50;
// The heading's half turn, in single precision as the orders take it.
constexpr double kHalfTurn = static_cast<double>(3.1415927f);

// The troops a rectangle has already offered, so that each is tried once; kept for the run.
std::unordered_set<const Troop*> rectTroops;

// A null unit counts as dead.
bool battleInputAlive(const Unit* unit) {
    return unit && !unit->dead;
}

Point battleInputUnitCentre(const Unit& unit) {
    // The corners are summed in 64 bits before halving, so two large edges cannot overflow. The
    // result is clamped back into range.
    return Point{saturate((int64_t{unit.left} + unit.right) / 2),
                 saturate((int64_t{unit.top} + unit.bottom) / 2)};
}

// Gives null when every member is null or dead.
Unit* firstLivingOf(const Troop& troop) {
    for (Unit* unit : troop.members)
        if (battleInputAlive(unit))
            return unit;
    return nullptr;
}

void showUnitStatus(Unit* unit) {
    battleStatusWnd.showUnit(unit);
}

// What the closed box under the rectangle holds; none without such a box or when it tells nothing.
std::optional<std::string> treasureBoxTextAt(GameModel& grid, const Rect& rect, const GameData& data,
                                             const DungeonFloor& floor) {
    // Only the first box found in the rectangle is asked. An empty description counts as nothing.
    const DItem* box = findDItemInRect(grid, rect);
    if (!box)
        return std::nullopt;
    std::string text = box->describeContents(data, floor);
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

// Runs once per frame in a fixed order, and the first handler that claims the frame stops the
// rest. The order is: the AI act, grab scrolling, edge scrolling, board hover, pause and hover,
// both buttons together, the left button, the right button, and the keys last.
void Player::handleBattleInput() {
    if (!gameEvent || !mouse)
        return;
    const GameTask* task = gameWindow ? gameWindow->task() : nullptr;
    const bool paused = task && task->isPaused();
    // The troops of the side in automatic mode follow the computer commander's tactic.
    if (!paused && !(task && task->isModal()))
        Enemy::act();
    if (handleGrabScroll())
        return;
    if (edgeScroll()) {
        // The rectangle follows the view: the map point under the pointer moves on.
        if (!troops.empty()) {
            // Releasing the button while the view scrolls finishes the rectangle right away.
            // Holding it re-stretches the rectangle to the moved map point.
            if (!mouse->isLeftDown())
                finishLeftDrag();
            else if (dragAnchorX != kNoneValue)
                updateDragRect();
        }
        return;
    }
    // Boards hold on hover only when the player fights on either side.
    if (gameEvent->playerAttacks || gameEvent->playerDefends)
        for (BattleMsgBoard& board : gameEvent->msgBoards)
            board.holdOnHover(mapX, mapY, paused);
    // Its result is always false, so the frame goes on to the buttons.
    handlePauseAndHover();
    if (!troops.empty()) {
        // Pressing both buttons selects every troop, but only when no rectangle is being dragged
        // and no heading is being set.
        if (mouse->isLeftDown() && mouse->isRightDown() && dragAnchorX == kNoneValue && !headingDrag) {
            selectAllTroops(0);
            return;
        }
        if (handleLeftButton() || handleRightButton())
            return;
    }
    handleBattleKeys();
}

// A pause request comes from space or the middle button. While paused, the pointer shows the
// status of a non-static unit under it, or a box's contents on a dungeon floor. Always returns
// false, so callers go on.
bool Player::handlePauseAndHover() {
    const GameTask* task = gameWindow ? gameWindow->task() : nullptr;
    const bool paused = task && task->isPaused();
    // A running battle hears the request only while nothing modal runs.
    if ((paused || !task || !task->isModal()) && mouse && (mouse->consumeSpace() || mouse->consumeMiddle()))
        pauseRequested = true;
    if (!paused)
        return false;
    // The pointer over a window hides the unit status, so the status does not show through the
    // window.
    if (pointerOverWindow) {
        battleStatusWnd.close(1);
        return false;
    }
    Unit* unit = unitUnderPointer();
    if (unit && !unit->isStatic) {
        unit->showLifeBar(true);
        showUnitStatus(unit);
    } else {
        battleStatusWnd.close(1);
    }
    GameModel* grid = gameWindow ? gameWindow->model() : nullptr;
    if (!gameEvent || !gameEvent->dungeonMap || !grid || !gameData)
        return false;
    // A one-pixel rectangle at the pointer. The clamped +1 keeps it valid at the edge of the int
    // range.
    const Rect at{mapX, mapY, saturate(int64_t{mapX} + 1), saturate(int64_t{mapY} + 1)};
    if (const std::optional<std::string> text =
            treasureBoxTextAt(*grid, at, *gameData, gameEvent->currentDungeonFloor))
        helpWnd.showText(*text);
    else
        helpWnd.close(true);
    return false;
}

// Anchors both corners at the pointer. A unit-mode rectangle is drawn green and picks single
// units; the other mode picks whole troops.
void Player::startDragRect(bool unitMode) {
    dragAnchorX = mapX;
    dragAnchorY = mapY;
    unitRectMode = unitMode;
    dragRect.green = unitMode;
    dragRect.setCorners(mapX, mapY, mapX, mapY);
}

// The goals cleared are those of the unit group if it has members, otherwise those of every
// selected troop.
void Player::cancelShotTargets() {
    if (!unitSelectionTroop.members.empty()) {
        unitSelectionTroop.clearMembersGoal();
    } else {
        for (Troop* troop : troopSelection)
            troop->clearMembersGoal();
    }
    lockOnFlag.hide();
}

// A double click starts a unit rectangle and drops shot targets. A release finishes the rectangle,
// and a held button stretches it. A press on a selectable unit picks it, adding to the selection
// when the modifier is down. Any other press starts a troop rectangle and breaks objects under the
// pointer.
bool Player::handleLeftButton() {
    if (headingDrag || !mouse)
        return false;
    if (mouse->isLeftDoubleClick() && dragAnchorX == kNoneValue) {
        startDragRect(true);
        cancelShotTargets();
        return true;
    }
    if (!mouse->isLeftDown())
        return finishLeftDrag();
    if (dragAnchorX != kNoneValue)
        return updateDragRect();
    Unit* unit = unitUnderPointer();
    if (unit && isSelectableUnit(unit)) {
        if (!mouse->isModifierDown())
            refreshUnitSelection();
        prepareBattleSelection();
        addUnitToSelection(unit);
        unit->updateCircleMark(kNoneValue);
        refreshBattleSelectionWindows();
        // The press is spent: holding on does not start a rectangle.
        mouse->consumeLeft();
        return true;
    }
    startDragRect(false);
    breakObjectsUnderPointer();
    return true;
}

void Player::breakObjectsUnderPointer() {
    // Breaking happens only for side 0 under the player's command, and only while nothing is
    // selected, so a press with a selection stays a move or selection.
    if (sideIndex != 0 || !sidePower || !gameEvent)
        return;
    const bool commanded = (gameData && sidePower == gameData->playerPower) || gameEvent->isPlayerSide(0);
    if (!commanded || !troopSelection.empty() || !unitSelectionTroop.members.empty())
        return;
    GameModel* grid = gameWindow ? gameWindow->model() : nullptr;
    if (!grid)
        return;
    const Rect at{mapX, mapY, saturate(int64_t{mapX} + 1), saturate(int64_t{mapY} + 1)};
    pointerUnits_.clear();
    Person::collectUnitsInRect(grid, at, &pointerUnits_);
    for (Unit* unit : pointerUnits_) {
        auto* object = dynamic_cast<StaticUnit*>(unit);
        // Only live static units of the kBreak2Object type break. Unlike breakAllBreakables, the
        // sounds play for each object, at the object.
        if (!object || object->dead || object->definition.type != kBreak2Object)
            continue;
        object->die();
        if (manager)
            for (const char* sound : {"break", "open", "flag"})
                manager->playSound(sound, object);
    }
}

bool Player::updateDragRect() {
    if (dragAnchorX == kNoneValue)
        return false;
    // The corners are passed with the larger coordinates first.
    dragRect.setCorners(std::max(dragAnchorX, mapX), std::max(dragAnchorY, mapY), std::min(dragAnchorX, mapX),
                        std::min(dragAnchorY, mapY));
    return true;
}

// A drag under kClickLimit on both axes is a click. For example, (10,10) to (15,13) is a click,
// while (10,10) to (15,30) is a rectangle. A click in unit mode drops shot targets; otherwise it
// sends the selection's members to the point and flags it.
bool Player::finishLeftDrag() {
    if (dragAnchorX == kNoneValue)
        return false;
    const bool adding = mouse && mouse->isModifierDown();
    const Rect r{std::min(dragAnchorX, mapX), std::min(dragAnchorY, mapY), std::max(dragAnchorX, mapX),
                 std::max(dragAnchorY, mapY)};
    dragRect.hide();
    // Resetting the anchor ends the drag, so later frames stop updating the rectangle.
    dragAnchorX = dragAnchorY = kNoneValue;
    if (int64_t{r.right} - r.left < kClickLimit && int64_t{r.bottom} - r.top < kClickLimit) {
        if (unitRectMode) {
            cancelShotTargets();
        } else if (!unitSelectionTroop.members.empty()) {
            unitSelectionTroop.setMembersGoal(mapX, mapY);
            lockOnFlag.showAt(mapX, mapY);
        } else if (!troopSelection.empty()) {
            for (Troop* troop : troopSelection)
                troop->setMembersGoal(mapX, mapY);
            lockOnFlag.showAt(mapX, mapY);
        }
        unitRectMode = false;
        return true;
    }
    rectUnits_.clear();
    Person::collectUnitsInRect(gameWindow ? gameWindow->model() : nullptr, r, &rectUnits_);
    if (unitRectMode) {
        unitRectMode = false;
        if (!adding)
            refreshUnitSelection();
        prepareBattleSelection();
        // Only the player's own live, selectable, non-static units are taken. They are then sorted
        // so that front-line records lead.
        for (Unit* unit : rectUnits_) {
            if (unit->isStatic || unit->dead || unit->side != this || !isSelectableUnit(unit))
                continue;
            addUnitToSelection(unit);
            unit->updateCircleMark(kNoneValue);
        }
        std::stable_sort(unitSelectionTroop.members.begin(), unitSelectionTroop.members.end(),
                         compareUnitsFrontFirst);
    } else {
        // The unit group is always cleared here, even with the modifier down: a troop rectangle
        // can only add troops.
        if (!adding)
            prepareBattleSelection();
        refreshUnitSelection();
        lockOnFlag.hide();
        rectTroops.clear();
        for (const Unit* unit : rectUnits_) {
            // A troop is offered once, at the first selectable unit found. It is taken only if its
            // first member is the player's own controlled unit and the troop is not placed on the
            // map.
            if (!isSelectableUnit(unit) || !rectTroops.insert(unit->troop).second)
                continue;
            const Troop* troop = unit->troop;
            const Unit* leader = troop->members.empty() ? nullptr : troop->members.front();
            const bool ownLeader = leader && leader->side == this && leader->playerControlled;
            if (ownLeader && !troop->mapPlaced)
                selectTroop(unit->troop);
        }
    }
    refreshBattleSelectionWindows();
    return true;
}

// Releasing the button while setting a heading hides the arrow and sends the selection toward the
// arrow's start, facing the arrow. Holding the button stretches the arrow from its start to the
// pointer. The first press only starts the arrow and returns false, so the keys are still read
// that frame.
bool Player::handleRightButton() {
    if (dragAnchorX != kNoneValue || !mouse)
        return false;
    const bool unitsPicked = !unitSelectionTroop.members.empty();
    if (!mouse->isRightDown()) {
        if (!headingDrag)
            return false;
        headingDrag = false;
        routeArrow.hide();
        const double heading = routeArrow.heading();
        if (unitsPicked) {
            NewGameStage* stage = battleStage();
            // Single units go to the ground point under the arrow's start. Troops are given the
            // raw point, because orderTroopsTo finds the ground point itself.
            const Point at = stage ? stage->groundPointAt(routeArrow.startX, routeArrow.startY, true)
                                   : Point{routeArrow.startX, routeArrow.startY};
            unitSelectionTroop.heading = heading;
            unitSelectionTroop.moveInFormation(at.x, at.y, heading);
        } else if (!troopSelection.empty()) {
            orderTroopsTo(routeArrow.startX, routeArrow.startY, heading);
        }
        return true;
    }
    const Unit* first = nullptr;
    if (unitsPicked)
        first = firstLivingOf(unitSelectionTroop);
    else if (!troopSelection.empty())
        first = firstLivingOf(*troopSelection.front());
    if (headingDrag && first) {
        const bool stretch = mouse->isModifierDown() || mouse->isLeftDown();
        routeArrow.setSegment(routeArrow.startX, routeArrow.startY, mapX, mapY, stretch);
        return true;
    }
    if (first && !headingDrag) {
        const Point c = battleInputUnitCentre(*first);
        // Example: with the pointer straight below the unit's centre, dx is 0 and dy positive, so
        // atan2 gives 0 and the heading is the half turn.
        const double heading =
            std::atan2(double(int64_t{mapX} - c.x), double(int64_t{mapY} - c.y)) + kHalfTurn;
        headingDrag = true;
        routeArrow.setStraight(heading, mapX, mapY);
        return false;
    }
    // Nothing left to order: an arrow whose selection went is taken away with the drag.
    headingDrag = false;
    routeArrow.hide();
    mouse->clearRight();
    return true;
}

// A forward wheel notch and the up key lower the zoom target, toward the close-up value. A
// backward notch and the down key raise it.
bool Player::handleBattleViewKeys() {
    if (!mouse)
        return false;
    if (wheelDelta != 0) {
        adjustZoomTarget(wheelDelta > 0 ? -kZoomKeyStep : kZoomKeyStep);
        return true;
    }
    if (mouse->consumeUp()) {
        adjustZoomTarget(-kZoomKeyStep);
        return true;
    }
    if (mouse->consumeDown()) {
        adjustZoomTarget(kZoomKeyStep);
        return true;
    }
    return false;
}

bool Player::handleBattleKeys() {
    if (!mouse)
        return false;
    if (handleBattleViewKeys())
        return true;
    // The speed toggle comes before the side check, so it works even without a side power.
    if (mouse->consumeZ()) {
        pauseWnd.toggleSpeed();
        return true;
    }
    if (!sidePower)
        return false;
    if (mouse->consumeX()) {
        // X switches every living unit to order mode 2 and drops its route.
        for (Unit* unit : units) {
            if (!battleInputAlive(unit))
                continue;
            unit->orderMode = 2;
            unit->clearRoute(true);
            unit->updateCircleMark(kNoneValue);
        }
        return true;
    }
    // C selects all troops, A only front-line troops and S only the others, matching
    // selectAllTroops' kinds. The first consumed key wins, and the rest wait for a later frame.
    static constexpr struct {
        bool (NewGameMouse::*consume)();
        int32_t kind;
    } kSelectKeys[] = {
        {&NewGameMouse::consumeC, 0}, {&NewGameMouse::consumeA, 1}, {&NewGameMouse::consumeS, 2}};
    for (const auto& key : kSelectKeys) {
        if ((mouse->*key.consume)()) {
            selectAllTroops(key.kind);
            return true;
        }
    }
    return false;
}

// A life bar under the pointer stands for its unit. Failing that, the unit drawn on top is taken:
// highest draw pass, then depth key, then serial.
Unit* Player::unitUnderPointer() {
    GameModel* grid = gameWindow ? gameWindow->model() : nullptr;
    if (!grid)
        return nullptr;
    const Rect at{mapX, mapY, saturate(int64_t{mapX} + 1), saturate(int64_t{mapY} + 1)};
    if (const LifeBar* bar = findLifeBarInRect(*grid, at); bar && bar->unit)
        return bar->unit;
    pointerUnits_.clear();
    Person::collectUnitsInRect(grid, at, &pointerUnits_);
    if (pointerUnits_.empty())
        return nullptr;
    std::stable_sort(pointerUnits_.begin(), pointerUnits_.end(), compareSpritesTopFirst);
    return pointerUnits_.front();
}
