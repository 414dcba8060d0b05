// The input of the title, the prologue and the new-game selection map, and the spot under the
// pointer.
#include "flow/GameManager.h"
#include "engine/GameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameWindow.h"
#include "engine/ui/FrameWnd.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/PersonSelectWnd.h"
#include "flow/LoadWnd.h"
#include "flow/Player.h"
#include "flow/PowerSelectWnd.h"
#include "flow/ScenarioSelectWnd.h"
#include "flow/ScreenTextWnd.h"
#include "flow/ToolWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"
#include "world/SpotSearch.h"
#include "worldui/PowersInfoWnd.h"

#include <algorithm>
#include <climits>

namespace {

// Bounds every titleButtons index here. runTitleButton acts on 0 to 4, and index 5 does nothing.
constexpr int32_t kTitleButtonCount = 6;

const char* const kSelectionGuide = "旗のある領地を左クリックすると"
                                    "勢力決定ウィンドウが表示されます。\n"
                                    "右クリックするとシナリオ選択画面に戻ります。\n"
                                    "領地以外を左クリックすると"
                                    "放浪人材選択ウィンドウが表示されます。\n\n"
                                    "領地以外を左ダブルクリックすると"
                                    "「観戦モード」になります。";

// True only for a window that is open and has finished its open animation.
bool fullyOpen(const FrameWnd& window) {
    return window.isOpen(true) && !window.isAnimating();
}

// Half-open bounds: a sprite with left 10 and right 20 holds x from 10 to 19.
bool holds(const Chara& sprite, int32_t x, int32_t y) {
    return x >= sprite.left && x < sprite.right && y >= sprite.top && y < sprite.bottom;
}

// Clamps a 64-bit result into int32, so mapX + 1 at INT32_MAX stays INT32_MAX instead of
// overflowing.
int32_t saturated(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Returns the first chara in range that is a Spot; every other sprite kind is skipped.
Spot* findSpotInRect(GameModel& grid, const Rect& rect) {
    // The battle-side searches walk two cells past the rectangle; this one keeps their range.
    return static_cast<Spot*>(findFirstChara(grid, rect, 2, [](const Chara& sprite) {
        return dynamic_cast<const Spot*>(&sprite) != nullptr;
    }));
}

// With no scenarios listed, the game starts with an empty scenario name and fades to stage 1.
void finishPrologue(GameData& data, GameEvent& event) {
    // A folder that offers scenarios lets the player choose one and then a side to play.
    if (!ScenarioSelectWnd::listScenarios(data).empty()) {
        scenarioSelectWnd.open();
        return;
    }
    data.startScenario("");
    event.fadeToStage(1);
}

// A direct spot hit wins. Otherwise a label under the pointer is mapped back to its spot by
// comparing label addresses across the event's spot objects.
Spot* Player::spotUnderPointer() const {
    if (!gameWindow || !gameWindow->model())
        return nullptr;
    GameModel& grid = *gameWindow->model();
    // A one-cell rectangle: pointer at 100,50 gives {100, 50, 101, 51}.
    const Rect at{mapX, mapY, saturated(int64_t(mapX) + 1), saturated(int64_t(mapY) + 1)};
    if (Spot* spot = findSpotInRect(grid, at))
        return spot;
    const SpotLabel* label = findSpotLabelIn(grid, at);
    if (!label || !gameEvent)
        return nullptr;
    for (const auto& [name, object] : gameEvent->spotObjects) {
        auto* spot = dynamic_cast<Spot*>(object.get());
        if (spot && &spot->label == label)
            return spot;
    }
    return nullptr;
}

// Grabbing needs the modifier and right button held, with no drag anchor and no route arrow. The
// first frame stores the anchor, and later frames move the view by the pointer's travel. Example:
// anchor screenX 300 with view left 1000, pointer now at 250, so jumpTo gets 1050 and the view
// moves against the drag.
bool Player::handleGrabScroll() {
    const bool grabbing = dragAnchorX == kNoneValue && !routeArrow.shown && mouse &&
                          mouse->isModifierDown() && mouse->isRightDown() && gameWindow;
    if (!grabbing) {
        // Any frame without the grab forgets the anchor, so the next grab starts fresh.
        grabX = grabY = grabViewX = grabViewY = kNoneValue;
        return false;
    }
    // The edges scroll again only once the pointer has left them.
    edgeScrollArmed = false;
    if (grabX == kNoneValue) {
        grabX = screenX;
        grabY = screenY;
        grabViewX = gameWindow->rect().left;
        grabViewY = gameWindow->rect().top;
        return true;
    }
    jumpTo(saturated(int64_t(grabViewX) + grabX - screenX), saturated(int64_t(grabViewY) + grabY - screenY));
    return true;
}

// stageMarker serves as the hovered button index on the title. A value out of range is cleared
// without touching a button.
void Player::unhoverTitleButton() {
    if (stageMarker == kNoneValue || !gameEvent)
        return;
    if (stageMarker >= 0 && stageMarker < kTitleButtonCount)
        gameEvent->titleButtons[stageMarker].setHovered(false);
    stageMarker = kNoneValue;
}

void Player::handleTitleInput() {
    if (!gameEvent || !mouse)
        return;
    int32_t under = kNoneValue;
    for (int32_t i = 0; i < kTitleButtonCount && under == kNoneValue; ++i)
        if (holds(gameEvent->titleButtons[i], mapX, mapY))
            under = i;
    if (under == kNoneValue) {
        unhoverTitleButton();
        return;
    }
    const bool pressed = mouse->isLeftDown();
    // A button acts only when the press lands on the button that is already hovered.
    if (pressed && under == stageMarker) {
        runTitleButton(under);
        clearMouseButtons();
        return;
    }
    if (under != stageMarker) {
        unhoverTitleButton();
        gameEvent->titleButtons[under].setHovered(true);
        stageMarker = under;
    }
    // A press that only hovered its button is spent, so that holding it does not act next frame.
    if (pressed)
        clearMouseButtons();
}

// Buttons 0 to 2 set the game mode to their index before fading to stage 4. Buttons 3 and 4 open
// their windows at the pointer's screen position.
void Player::runTitleButton(int32_t index) {
    const Point at{screenX, screenY};
    switch (index) {
    case 0:
    case 1:
    case 2:
        if (gameData)
            gameData->setGameMode(index);
        gameEvent->fadeToStage(4);
        gameManager.playSound("decide1", nullptr);
        break;
    case 3:
        loadWnd.open(at);
        break;
    case 4:
        toolWnd.open(true, at);
        break;
    default:
        break;
    }
}

// stageMarker acts as a once-flag here. The text opens only while it is unset, and it is then set
// to 0.
void Player::showPrologueText() {
    if (stageMarker != kNoneValue || !gameData || fullyOpen(screenTextWnd))
        return;
    stageMarker = 0;
    screenTextWnd.open(true, gameData->getStructValue("detail", "detail", "prologue").text);
}

void Player::unhighlightSpot() {
    // The pointer is cleared first, so a label whose spot is gone is forgotten without being
    // drawn.
    SpotLabel* label = highlightedLabel;
    highlightedLabel = nullptr;
    if (!label || !gameEvent)
        return;
    // Only a label of a spot still on the map is drawn; a new world may have freed the old one.
    for (const auto& [name, object] : gameEvent->spotObjects) {
        auto* spot = dynamic_cast<Spot*>(object.get());
        if (spot && &spot->label == label) {
            label->drawNormal();
            return;
        }
    }
}

void Player::handleSelectionInput() {
    if (!gameEvent || !mouse || !gameData || gameEvent->isBusy())
        return;
    if (!helpWnd.isOpen(false))
        helpWnd.showText(kSelectionGuide);
    // Both scroll handlers run every frame before the check, so edge scrolling is evaluated even
    // during a grab.
    const bool grabbed = handleGrabScroll();
    const bool edge = edgeScroll();
    if (grabbed || edge)
        return;
    // A right click leaves the map by fading to stage 4.
    if (mouse->isRightDown()) {
        gameEvent->fadeToStage(4);
        gameManager.playSound("decide1", nullptr);
        return;
    }
    Spot* spot = spotUnderPointer();
    if (!spot) {
        if (mouse->isLeftDoubleClick() && !fullyOpen(powerSelectWnd)) {
            // The "nopower" answer starts a game with neither person nor power. A scenario whose
            // enable_select is "off" skips the question, but the windows still close.
            if (gameData->getStructValue("scenario", gameData->scenarioName, "enable_select").text != "off")
                showDialog(selectionQuestion(*gameData, "観戦モード", ""), "nopower", 2, 50, "decide11");
            personSelectWnd.close(true);
            powersInfoWnd.close(true);
            clearMouseButtons();
        } else if (mouse->isLeftDown() && !fullyOpen(powerSelectWnd)) {
            if (!fullyOpen(personSelectWnd))
                personSelectWnd.open(gameData->neutralPower);
            if (!fullyOpen(powersInfoWnd))
                powersInfoWnd.open();
            clearMouseButtons();
            gameManager.playSound("change", nullptr);
        }
        unhighlightSpot();
        gameEvent->hideSpotMarks();
        // Resetting the hover point lets the spot summary show again when the pointer returns to a
        // spot.
        if (hoverPointX != kNoneValue) {
            hoverPointX = hoverPointY = kNoneValue;
            helpWnd.showText(kSelectionGuide);
        }
        return;
    }
    PowerData* power = spot->record ? spot->record->getPower() : nullptr;
    // Spots with no power, or a power with an empty id, are treated like empty ground for
    // highlighting and never open the selection windows.
    if (!power || power->id.empty()) {
        unhighlightSpot();
        gameEvent->hideSpotMarks();
        return;
    }
    if (mouse->isLeftDown()) {
        powerSelectWnd.open(*power);
        personSelectWnd.open(*power);
        clearMouseButtons();
        gameManager.playSound("change", nullptr);
    }
    // The highlight and power marks change only when the label differs and the pointer is not over
    // a window.
    if (highlightedLabel != &spot->label) {
        unhighlightSpot();
        if (!pointerOverWindow) {
            spot->label.drawHighlighted();
            highlightedLabel = &spot->label;
            gameEvent->markSpotsOfPower(power, kNoneValue);
            gameManager.playSound("cursor8", nullptr);
        }
    }
    // The summary and sound repeat only when the hovered spot's position changes.
    if (pointerOverWindow || (spot->left == hoverPointX && spot->top == hoverPointY))
        return;
    hoverPointX = spot->left;
    hoverPointY = spot->top;
    helpWnd.showSpotSummary(*spot->record);
    gameManager.playSound("cursor8", nullptr);
}
