#include "flow/Player.h"

#include "battle/BattleStatusWnd.h"
#include "battle/CorpsWnd.h"
#include "battle/GroupWnd.h"
#include "battle/LifeLevelWnd.h"
#include "battle/LifeWnd.h"
#include "battle/PauseWnd.h"
#include "battle/TimeWnd.h"
#include "battle/TroopWnd.h"
#include "flow/GameManager.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/FrameWnd.h"
#include "flow/ChoiceWnd.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/GameBattleHost.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/LoadWnd.h"
#include "flow/MenuWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PersonSelectWnd.h"
#include "flow/PictureWnd.h"
#include "flow/PowerSelectWnd.h"
#include "flow/SaveWnd.h"
#include "flow/ScenarioSelectWnd.h"
#include "flow/ScreenTextWnd.h"
#include "flow/ToolWnd.h"
#include "gamedata/GameData.h"
#include "world/GameCtrl.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/DungeonWnd.h"
#include "worldui/HeroMemberWnd.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/TurnWnd.h"

#include <algorithm>

namespace {

bool isFullyOpen(const FrameWnd& window) {
    return window.isOpen(true) && !window.isAnimating();
}

} // namespace

Player::Player(GameManager* owner) : Enemy(1, owner), owner(owner) {
    // The battle's windows and units ask this player through the battle's host.
    installBattleHost();
    resetBattleSelection();
    if (!owner)
        return;
    gameWindow = &owner->gameWindow;
    mouse = dynamic_cast<NewGameMouse*>(owner->gameWindow.mouse());
    gameData = &owner->gameData;
    gameEvent = &owner->gameEvent;
    lockOnFlag.loadImage();
}

void Player::readPointer() {
    pauseRequested = false;
    pointerOverWindow = false;
    if (!mouse)
        return;
    std::tie(screenX, screenY) = mouse->getPosition();
    // A press is held by its window only until the buttons are let go or pressed anew, whether or
    // not this frame dispatches the mouse.
    if (mouse->isNewPress() || (!mouse->isLeftDown() && !mouse->isRightDown()))
        pressHolder = nullptr;
    if (gameWindow && gameWindow->view()) {
        const GameView& view = *gameWindow->view();
        const Point p = view.screenToWorld(screenX, screenY);
        const Rect margins = view.getViewMargins();
        mapX = static_cast<int32_t>(int64_t(p.x) + gameWindow->rect().left - margins.left);
        mapY = static_cast<int32_t>(int64_t(p.y) + gameWindow->rect().top - margins.top);
    }
    wheelDelta = mouse->takeWheel();
}

void Player::act() {
    readPointer();
    if (gameEvent && gameData)
        messageWnd.stepWatchedWaits(*gameEvent, *gameData, mouse && mouse->isLeftDown());
    stepZoom();
    // A moving view swallows the frame's input.
    if (stepScroll())
        return;
    if (dialogWnd.hasPendingAnswer()) {
        handleDialogAnswer();
        return;
    }
    if (dispatchMouse()) {
        const bool modal = gameWindow && gameWindow->task() && gameWindow->task()->isModal();
        if (gameEvent && gameEvent->gameMode == 2 && gameEvent->inBattle && !gameEvent->messageWait && !modal)
            handleBattleViewKeys();
        return;
    }
    handleKeysAndMode();
}

void Player::handleKeysAndMode() {
    if (!mouse)
        return;
    if (isFullyOpen(messageWnd) && (mouse->isModifierDown() || mouse->consumeEnter())) {
        const Rect& r = messageWnd.rect;
        const int32_t cx = static_cast<int32_t>((int64_t(r.left) + r.right) / 2);
        const int32_t cy = static_cast<int32_t>((int64_t(r.top) + r.bottom) / 2);
        messageWnd.mouseDown(true, cx, cy);
        messageWnd.mouseUp(cx, cy);
        return;
    }
    if (dialogWnd.isOpen(true) && (mouse->isModifierDown() || mouse->consumeEnter())) {
        dialogWnd.confirmNotice();
        return;
    }
    if (!gameEvent)
        return;
    const bool modal = gameWindow && gameWindow->task() && gameWindow->task()->isModal();
    if (!modal && !gameEvent->messageWait) {
        switch (gameEvent->gameMode) {
        case 0:
            handleTitleInput();
            break;
        case 1:
            handleWorldMapInput();
            break;
        case 4:
            showPrologueText();
            break;
        case 5:
            handleSelectionInput();
            break;
        case 2:
            if (gameEvent->inBattle)
                handleBattleInput();
            break;
        default:
            break;
        }
        if (debugMode && mouse->consumeV())
            reparseScripts();
        return;
    }
    if (!gameEvent->messageWait || !mouse->isLeftDown())
        return;
    // A caption's wait, or a message whose last page shows, ends with the click; otherwise the
    // click turns the page through the message window itself.
    if (!isFullyOpen(messageWnd) || messageWnd.lastPageShown())
        gameEvent->messageWait = false;
}

void Player::reparseScripts() {
    // Frames and battle events point into the script database that the re-parse frees.
    if (!gameData || !gameEvent->scriptFrames.empty() || gameEvent->inBattle)
        return;
    gameEvent->battleEventList.clear();
    gameEvent->battleEventStack.clear();
    gameEvent->firedBattleEvents.clear();
    gameData->reparseScripts();
}

void Player::handleWorldMapInput() {
    // Watching play pauses as a battle does: its notices promise it, and the pause itself tells how
    // to leave it and reach the tool window, which the running turns would close at once. A running
    // event or marching flag would hold the windows for the whole pause, so the request waits.
    if (gameData && gameData->isSpectator() && !gameEvent->isBusy() &&
        (mouse->consumeSpace() || mouse->consumeMiddle())) {
        pauseRequested = true;
        return;
    }
    // Ctrl and Shift with the right button belong to the map drag.
    if (mouse->isModifierDown() || !mouse->consumeRight())
        return;
    toolWnd.open(false, Point{screenX, screenY});
}

void Player::clearSelection() {
    if (dragAnchorX != kNoneValue) {
        dragRect.hide();
        dragAnchorX = dragAnchorY = kNoneValue;
    }
    mapDrag = false;
    if (routeArrow.shown)
        routeArrow.hide();
    if (capturedWindow) {
        FrameWnd* window = capturedWindow;
        capturedWindow = nullptr;
        window->mouseUp(-10000, -10000);
    }
    leaveHovered();
    unhighlightSpot();
}

void Player::clearUnits() {
    Enemy::clearUnits();
    dragRect.hide();
    dragRect.owner = gameWindow;
    dragRect.green = false;
    routeArrow.hide();
    routeArrow.owner = gameWindow;
    routeDistance = 10000.0;
    lineShift = gameData ? gameData->getContextInt("btl_lineshift", 160) : 160;
    routeArrow.length = lineShift;
    lockOnFlag.hide();
    lockOnFlag.place(gameWindow, 0, 0, ShotTargetFlag::kSize, ShotTargetFlag::kSize);
    lockOnTarget = kNoneValue;
    wheelDelta = 0;
    pauseRequested = false;
    openWindows.clear();
    closingWindows.clear();
    capturedWindow = hoveredWindow = pressHolder = nullptr;
    pointerOverWindow = mapDrag = messageShown = false;
    dragAnchorX = dragAnchorY = kNoneValue;
    unitRectMode = false;
    hoverPointX = hoverPointY = kNoneValue;
    highlightedLabel = nullptr;
    grabX = grabY = grabViewX = grabViewY = kNoneValue;
    stageMarker = kNoneValue;
    // Every stage start closes the turn window, the rings and the menus that the turn start shows:
    // back on the world map in the player's phase (after a battle, a floor or a load) it runs again.
    if (GameCtrl* ctrl = turnCtrl())
        ctrl->playerTurnBegun = false;
    resetBattleSelection();
    resetView();
    dialogWnd.reset(gameWindow, this);
    if (gameWindow && gameWindow->task())
        gameWindow->task()->addActor(&dialogWnd);
    dungeonWnd.reset(gameWindow, this);
    // The unit windows reset at every stage start, not only the world map's: the person
    // selection shows the hover status window, and a stage end must end a drag.
    charaWnd.reset(gameWindow, this);
    statusWnd.reset(gameWindow, this);
    tempStatusWnd.reset(gameWindow, this);
    mercenaryWnd.reset(gameWindow, this);
    classChgWnd.reset(gameWindow, this);
    if (gameEvent)
        resetStageWindows(gameEvent->gameMode);
}

void Player::resetStageWindows(int32_t mode) {
    switch (mode) {
    case 1:
        resetPictureWindows();
        menuWnd.reset(gameWindow, this);
        helpWnd.reset(gameWindow, this);
        messageWnd.reset(gameWindow, this);
        nameLabelWnd.reset(gameWindow, this);
        choiceWnd.reset(gameWindow, this);
        detailWnd.reset(gameWindow, this);
        saveWnd.reset(gameWindow, this);
        loadWnd.reset(gameWindow, this);
        toolWnd.reset(gameWindow, this);
        screenTextWnd.reset(gameWindow, this);
        turnWnd.reset(gameWindow, this);
        heroMemberWnd.reset(gameWindow, this);
        heroMenuWnd.reset(gameWindow, this);
        powersInfoWnd.reset(gameWindow, this);
        personsInfoWnd.reset(gameWindow, this);
        politicsWnd.reset(gameWindow, this);
        poliWnd.reset(gameWindow, this);
        break;
    case 2:
        resetPictureWindows();
        messageWnd.reset(gameWindow, this);
        nameLabelWnd.reset(gameWindow, this);
        choiceWnd.reset(gameWindow, this);
        break;
    case 0:
        loadWnd.reset(gameWindow, this);
        saveWnd.reset(gameWindow, this);
        toolWnd.reset(gameWindow, this);
        helpWnd.reset(gameWindow, this);
        screenTextWnd.reset(gameWindow, this);
        powersInfoWnd.reset(gameWindow, this);
        personsInfoWnd.reset(gameWindow, this);
        break;
    case 4:
        screenTextWnd.reset(gameWindow, this);
        // The scenario is chosen again from here.
        scenarioSelectWnd.reset(gameWindow, this);
        scenarioTextWnd.reset(gameWindow, this);
        break;
    case 5:
        resetPictureWindows();
        // The selection map's guide and spot summaries show in it; left from the title it would
        // count as open while it is off the screen.
        helpWnd.reset(gameWindow, this);
        powerSelectWnd.reset(gameWindow, this);
        personSelectWnd.reset(gameWindow, this);
        // The selection opens the powers list over its map.
        powersInfoWnd.reset(gameWindow, this);
        break;
    default:
        break;
    }
}

void Player::resetPictureWindows() {
    for (PictureWnd& window : pictureWnd)
        window.reset(gameWindow, this);
}

Player::~Player() {
    detachWindowsOf(this);
}

void Player::prepareBattle() {
    Enemy::prepareBattle();
    // Stable, so that leaders of equal priority keep the deployment's order in the corps strip.
    std::stable_sort(troops.begin(), troops.end(), Troop::compareLeaderPriority);
    corpsWnd.reset(gameWindow, this);
    troopWnd.reset(gameWindow, this);
    battleStatusWnd.reset(gameWindow, this);
    pauseWnd.reset(gameWindow, this);
    helpWnd.reset(gameWindow, this);
    allLifeWnd.reset(gameWindow, this);
    lifeLevelWnd.reset(gameWindow, this);
    groupWnd.reset(gameWindow, this);
    timeWnd.reset(gameWindow, this);
    viewMarker = ScrollDot{};
    viewMarker.setUp(gameWindow, 8, 8);
    sizeViewMarker();
    if (sidePower) {
        corpsWnd.buildList();
        allLifeWnd.buildRows();
        corpsWnd.show();
        lifeLevelWnd.show();
        groupWnd.show();
        allLifeWnd.show();
        allLifeWnd.pinned = true;
        if (gameWindow && gameWindow->task())
            gameWindow->task()->addActor(&allLifeWnd);
    }
    centreOnOwnUnit();
}

void Player::centreOnOwnUnit() {
    if (troops.empty())
        return;
    const Unit* target = nullptr;
    if (gameData && gameData->isPersonMode()) {
        for (const Unit* unit : units)
            if (unit && unit->record && unit->record == gameData->playerPerson) {
                target = unit;
                break;
            }
    } else if (Troop* first = troops.front()) {
        for (const Unit* unit : first->members)
            if (unit && !unit->dead) {
                target = unit;
                break;
            }
    }
    if (target)
        scrollToCentre(saturate((int64_t{target->left} + target->right) / 2),
                       saturate((int64_t{target->top} + target->bottom) / 2));
}

void Player::levelUpUnits() {
    for (Unit* unit : units)
        if (unit)
            unit->applyLevelUps();
    // Closing takes a window off the list, so the walk works on a copy.
    const std::vector<FrameWnd*> windows = openWindows;
    for (FrameWnd* window : windows) {
        if (window == &dialogWnd)
            continue;
        window->restore();
        window->close(true);
    }
}
