// The world driver: one step of the turn per frame on the world map.
#include "engine/GameMngBase.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/MenuWnd.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "world/HeroFlagObj.h"
#include "world/GameCtrl.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/TurnWnd.h"

void GameCtrl::act() {
    if (stopped || !gameData)
        return;
    GameEvent* e = event();
    if ((e && e->isBusy()) || dialogWnd.isBusy())
        return;
    // A pause asked for in this frame begins in the next: the world waits so that it pauses idle,
    // with no event or march that would hold the windows for the whole pause.
    if (runningManager().isPauseToggleRequested())
        return;
    if (menuWnd2.isOpen(true) && menuWnd2.isAnimating())
        return;
    if (checkGameOver())
        return;
    newTurn = playerTurn = playerEnd = computerTurn = false;
    const int64_t n = static_cast<int64_t>(powerOrder.size());
    if (phase < 0 || phase >= n + 2) {
        finishPhase();
        return;
    }
    if (phase == 0) {
        if (gameData->isPersonMode()) {
            beginPlayerTurn();
            return;
        }
        menuWnd2.close(true);
        finishPhase();
        return;
    }
    if (phase == 1) {
        menuWnd2.close(true);
        runPersonsPhase();
        turnWnd.refresh();
        return;
    }
    PowerData* power = currentPower();
    if (!power || !power->active) {
        finishPhase();
        return;
    }
    if (power->isPlayerPower()) {
        beginPlayerTurn();
        return;
    }
    stepComputerPower(*power);
}

void GameCtrl::planMoves() {
    // Without zone lists, or with "@mode_nozone" on, movement is unlimited.
    if (zonesOff)
        planMovesNoZone();
    else
        planMovesZoned();
}

void GameCtrl::stepComputerPower(PowerData& power) {
    GameEvent* e = event();
    if (gameData->isSpectatingHero())
        refreshWatchedHeroPanel(gameData->getHeroPerson());
    if (aiStage >= 0) {
        turnWnd.refresh();
        if (e) {
            e->hideSpotMarks();
            e->markSpotsOfPower(&power, kNoneValue);
        }
        if (replan) {
            aiStage = 0;
            chooseWarTargets();
            planMoves();
        }
        replan = tryRaid();
        if (aiStage == kNoneValue) {
            executeMoves();
            finishPhase();
        }
        // The watched hero's flag, else the player's own person's; none hides it.
        if (e) {
            UnitData* hero = gameData->isSpectatingHero() ? gameData->getHeroPerson() : nullptr;
            e->heroFlag.setPerson(hero, nullptr);
        }
        return;
    }
    if (!power.isOnMap()) {
        finishPhase();
        return;
    }
    if (aiStage == kNoneValue && runDiplomacy())
        return;
    chooseWarTargets();
    planMoves();
    if (!runEmployment()) {
        aiStage = 0;
        replan = true;
    }
    turnWnd.refresh();
    if (e)
        e->markSpotsOfPower(&power, kNoneValue);
}

void GameCtrl::refreshWatchedHeroPanel(UnitData* hero) {
    heroMenuWnd.setPerson(hero);
    // Without a hero the panel closes.
    heroMenuWnd.refresh();
}
