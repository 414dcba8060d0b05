// The world driver: one step of the turn per frame on the world map.
#include "engine/GameMngBase.h"
#include "engine/ui/Sheet.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/StrengthMemo.h"
#include "world/HeroFlagObj.h"
#include "world/GameCtrl.h"
#include "world/WorldHost.h"

#include <optional>

void GameCtrl::act() {
    if (stopped || !gameData)
        return;
    const WorldHost& host = worldHost();
    GameEvent* e = event();
    if ((e && host.isBusy(*e)) || runningManager().isDialogBusy())
        return;
    // A pause asked for in this frame begins in the next: the world waits so that it pauses idle,
    // with no event or march that would hold the windows for the whole pause.
    if (runningManager().isPauseToggleRequested())
        return;
    if (host.menuAnimating())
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
        host.closeMenu();
        finishPhase();
        return;
    }
    if (phase == 1) {
        host.closeMenu();
        runPersonsPhase();
        host.refreshTurnLabel();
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

void GameCtrl::planWar() {
    // No script runs while the targets are chosen and the troops dealt, so every person's strength
    // reads the script values of its unit and class once.
    const StrengthMemo strengths;
    const TroopStrengthMemo troops;
    chooseWarTargets();
    planMoves();
}

void GameCtrl::beginPlayerTurn() {
    if (Player* p = player())
        worldHost().beginTurn(*p);
}

void GameCtrl::stepComputerPower(PowerData& power) {
    const WorldHost& host = worldHost();
    GameEvent* e = event();
    if (gameData->isSpectatingHero())
        refreshWatchedHeroPanel(gameData->getHeroPerson());
    if (aiStage >= 0) {
        host.refreshTurnLabel();
        if (e) {
            host.hideSpotMarks(*e);
            host.markSpotsOfPower(*e, &power, kNoneValue);
        }
        if (replan) {
            aiStage = 0;
            planWar();
        }
        replan = tryRaid();
        if (aiStage == kNoneValue) {
            executeMoves();
            finishPhase();
        }
        // The watched hero's flag, else the player's own person's; none hides it.
        if (e) {
            UnitData* hero = gameData->isSpectatingHero() ? gameData->getHeroPerson() : nullptr;
            host.heroFlag(*e).setPerson(hero, nullptr);
        }
        return;
    }
    if (!power.isOnMap()) {
        finishPhase();
        return;
    }
    // Diplomacy moves no person or spot, and neither do the war targets: the powers' sums that
    // both weigh are taken once.
    std::optional<PowerData::TotalValueMemo> totals(std::in_place);
    if (aiStage == kNoneValue && runDiplomacy())
        return;
    {
        // Employment runs no script either, and weighs every leader again.
        const StrengthMemo strengths;
        // The dealing moves troops but changes none, so employment gathers the leaders with the
        // troop sums of the war planning.
        std::optional<TroopStrengthMemo> troops(std::in_place);
        planWar();
        totals.reset();
        if (!runEmployment(&troops)) {
            aiStage = 0;
            replan = true;
        }
    }
    host.refreshTurnLabel();
    if (e)
        host.markSpotsOfPower(*e, &power, kNoneValue);
}

void GameCtrl::refreshWatchedHeroPanel(UnitData* hero) {
    // Without a hero the panel closes.
    worldHost().showHeroPanel(hero);
}
