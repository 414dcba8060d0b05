// The answers to the tagged dialogs: the first key of the table that the waiting tag matches is
// carried out, and the tag is cleared whatever it was.
#include "battle/Troop.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/MenuWnd.h"
#include "flow/PersonSelectWnd.h"
#include "flow/Player.h"
#include "flow/PowerSelectWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "worldui/DiploWnd.h"
#include "worldui/DungeonWnd.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WarWnd.h"
#include "worldui/WorldWindowLog.h"

#include <list>
#include <string>

namespace {

using AnswerAction = void (*)(Player& player, bool yes);

// Pairs a dialog tag with the function that handles its answer. The action gets the player and
// whether the chosen button was button 1.
struct AnswerRow {
    const char* key;
    AnswerAction action;
};

// Picks which proposal makeOwnProposal sends. Only CommonFront also needs the player's own power.
enum class OwnProposal { Friendship, Alliance, CommonFront };

constexpr int32_t kGameOverFrames = 40;
// Display length passed to showDialog for the all_auto and gameclear notices, which is much longer
// than the 50 or 100 used by the other dialogs here.
constexpr int32_t kLongNoticeFrames = 500;

// Selection and world windows are cleared even without a game event. Spot marks, and with
// withFlags the extra flags, are hidden only when gameEvent exists. Both callers pass true.
void clearWorldScreen(Player& p, bool withFlags) {
    p.clearSelection();
    p.closeWorldWindows();
    if (!p.gameEvent)
        return;
    p.gameEvent->hideSpotMarks();
    if (withFlags)
        p.gameEvent->hideExtraFlags();
}

// The pair comes from the diplomacy window by id: a power gone since the question asks nothing.
void makeOwnProposal(Player& p, GameCtrl* ctrl, OwnProposal kind) {
    // turnCtrl may return null; then no proposal is sent and no window is refreshed.
    if (!ctrl || !p.gameData)
        return;
    GameData& data = *p.gameData;
    PowerData* chosen = diploWnd.findChosen(data);
    PowerData* paired = diploWnd.findPaired(data);
    if (!chosen || !paired)
        return;
    // Friendship and alliance proposals then set the paired power's diplomacy turn against the
    // chosen one. A common front instead records a contact between the player's power and the
    // chosen one.
    switch (kind) {
    case OwnProposal::Friendship:
        ctrl->proposeFriendship(*chosen, *paired);
        paired->setDiplomacyTurn(*chosen);
        break;
    case OwnProposal::Alliance:
        ctrl->proposeAlliance(*chosen, *paired);
        paired->setDiplomacyTurn(*chosen);
        break;
    case OwnProposal::CommonFront: {
        PowerData* own = data.playerPower;
        // Without a player power this returns before the refresh below, so the windows keep their
        // old state.
        if (!own)
            return;
        ctrl->proposeCommonFront(*chosen, *paired, *own);
        diploWnd.recordContact(*own, *chosen);
        break;
    }
    }
    // The main menu is redrawn only when it is open and no longer animating, the same test
    // fullyOpen makes in the title code.
    diploWnd.refresh(true);
    powersInfoWnd.close(true);
    if (menuWnd.isOpen(true) && !menuWnd.isAnimating())
        p.redrawMainMenu();
}

void retreatSelectedTroops(Player& p) {
    GameEvent* event = p.gameEvent;
    if (!event)
        return;
    const PowerData* attacker = event->attackingPower;
    // Only for side 0, and only when the attacker is player-controlled or side 0 is the player's.
    // A troop counts as leaving if it is null, wiped out or has any member escaping. Example:
    // troops A wiped out and B escaping leave wholeSideLeaves true, so commandState becomes 4. An
    // empty troop list also gives 4.
    if (p.sideIndex == 0 && ((attacker && attacker->playerControlled) || event->isPlayerSide(0))) {
        event->breakAllBreakables();
        bool wholeSideLeaves = true;
        for (const Troop* troop : p.troops)
            if (troop && !troop->wipedOut && !troop->anyMemberEscaping())
                wholeSideLeaves = false;
        if (wholeSideLeaves)
            p.commandState = 4;
    }
    // A retreat may change the selection it walks.
    const std::list<Troop*> troops = p.selectedTroops();
    // Every non-null selected troop is ordered to retreat, whether or not the side-0 branch ran.
    for (Troop* troop : troops)
        if (troop)
            troop->orderRetreat();
}

// Windows close even without an event. Without an event or its manager, no sheet is built. The
// message is placed at 40% of the screen height, e.g. 720 gives 288.
void showGameOver(Player& p) {
    p.closeWorldWindows();
    GameEvent* event = p.gameEvent;
    if (!event)
        return;
    event->hideSpotMarks();
    event->clearScript();
    if (!event->manager)
        return;
    auto* fade = new FadeOutSheet(event->manager, 0);
    (new MessageSheet2(kGameOverFrames, fade, "Game Over", event->manager, roundToInt(screenHeight * 0.4)))
        ->start();
}

} // namespace

// The table is static, so it is built once. Capture-less lambdas convert to AnswerAction pointers.
// Rows are tried top to bottom.
void Player::handleDialogAnswer() {
    // Lambdas defined here share the member function's access to the player's private parts.
    static constexpr AnswerRow kAnswers[] = {
        {"turnend",
         [](Player& p, bool yes) {
             if (yes)
                 p.answerTurnEnd();
         }},
        {"commission",
         [](Player& p, bool yes) {
             if (!yes)
                 return;
             // The screen is cleared before delegation is flagged. If turnCtrl is null, the screen
             // is still cleared but nothing is delegated.
             clearWorldScreen(p, true);
             if (GameCtrl* ctrl = p.turnCtrl())
                 ctrl->delegated = true;
         }},
        {"retreat_ok",
         [](Player& p, bool yes) {
             if (yes)
                 retreatSelectedTroops(p);
         }},
        // Its asker, the auto-resolved battle's countdown, is not built: the answer is only taken.
        {"simplebattle", [](Player&, bool) {}},
        {"prewar",
         [](Player&, bool yes) {
             if (yes)
                 warWnd.open();
         }},
        {"war",
         [](Player& p, bool yes) {
             // Battle preparation runs in every mode. The person bookkeeping below it runs only in
             // person mode.
             if (!yes || !p.gameEvent)
                 return;
             p.gameEvent->prepareBattle();
             if (!p.gameData || !p.gameData->isPersonMode())
                 return;
             if (UnitData* person = p.gameData->playerPerson) {
                 // Records the current turn as the person's action turn.
                 person->actionTurn = p.gameData->currentTurn();
                 // A governor's sortie: its own troop fights for the player.
                 if (p.gameData->playsPersonAlone())
                     p.gameEvent->personTroopLeader = person->id;
             }
             // Closed in person mode even when there is no player person.
             heroMenuWnd.close(true);
         }},
        {"dispose",
         [](Player&, bool yes) {
             if (yes)
                 statusWnd.dismissPerson();
         }},
        {"extract_vassal",
         [](Player&, bool yes) {
             if (yes)
                 statusWnd.promoteToDirectVassal();
         }},
        {"diplo_friendly",
         [](Player& p, bool yes) {
             if (yes)
                 makeOwnProposal(p, p.turnCtrl(), OwnProposal::Friendship);
         }},
        {"diplo_league",
         [](Player& p, bool yes) {
             if (yes)
                 makeOwnProposal(p, p.turnCtrl(), OwnProposal::Alliance);
         }},
        {"diplo_common",
         [](Player& p, bool yes) {
             if (yes)
                 makeOwnProposal(p, p.turnCtrl(), OwnProposal::CommonFront);
         }},
        {"diplo_friendly_test",
         [](Player& p, bool yes) {
             // These three answer a proposal made to the player, so both yes and no are passed on,
             // unlike the player's own proposals, which act only on yes.
             if (GameCtrl* ctrl = p.turnCtrl())
                 ctrl->answerFriendshipProposal(yes);
         }},
        {"diplo_league_test",
         [](Player& p, bool yes) {
             if (GameCtrl* ctrl = p.turnCtrl())
                 ctrl->answerAllianceProposal(yes);
         }},
        {"diplo_common_test",
         [](Player& p, bool yes) {
             if (GameCtrl* ctrl = p.turnCtrl())
                 ctrl->answerCommonFrontProposal(yes);
         }},
        {"title",
         [](Player& p, bool yes) {
             if (yes && p.gameEvent)
                 p.gameEvent->fadeToStage(0);
         }},
        {"employ_hero",
         [](Player& p, bool yes) {
             // Acceptance goes through the turn controller. A refusal shows a one-button notice
             // naming the player's person, held 100 frames with sound "decide3".
             if (yes) {
                 if (GameCtrl* ctrl = p.turnCtrl())
                     ctrl->acceptEmploymentOffer();
                 return;
             }
             if (p.gameData && p.gameData->playerPerson)
                 p.showDialog(p.gameData->playerPerson->getName() + "は仕官を断りました", "", 1, 100,
                              "decide3");
         }},
        {"roam_hero",
         [](Player&, bool yes) {
             if (yes)
                 heroMenuWnd.roamAway();
         }},
        {"raise_hero",
         [](Player&, bool yes) {
             if (yes)
                 heroMenuWnd.raiseBanner();
         }},
        {"dungeon",
         [](Player& p, bool yes) {
             if (yes && p.gameEvent)
                 p.gameEvent->setupDungeonFloor(dungeonWnd.dungeonTag, dungeonWnd.floorIndex);
         }},
        {"gameover",
         [](Player& p, bool yes) {
             if (yes)
                 showGameOver(p);
         }},
        // Declined, nothing changes: the question was asked before anything did.
        {"npm_replay",
         [](Player& p, bool yes) {
             // If the replay person is not adopted, windows and marks stay as they are and no
             // pause is requested.
             if (!yes || !p.gameData || !personsInfoWnd.adoptReplayPerson(*p.gameData))
                 return;
             p.closeWorldWindows();
             if (p.gameEvent)
                 p.gameEvent->hideSpotMarks();
             // Set only after the windows are closed and marks hidden.
             p.pauseRequested = true;
         }},
        {"all_auto",
         [](Player& p, bool yes) {
             if (!yes)
                 return;
             clearWorldScreen(p, true);
             // Hands the player's side over, then explains how to pause while watching.
             if (p.gameData)
                 p.gameData->releasePlayer(true);
             p.showDialog("静観中はスペースキーか中央クリックを押し続ける事で\nポーズできます", "", 1,
                          kLongNoticeFrames, nullptr);
         }},
        {"gameclear",
         [](Player& p, bool yes) {
             if (!yes)
                 return;
             // Windows close and the event script is cleared before the clear notice is shown.
             p.closeWorldWindows();
             if (p.gameEvent) {
                 p.gameEvent->hideSpotMarks();
                 p.gameEvent->clearScript();
             }
             p.showDialog("ゲームをクリアしました\n右クリックすると機能ウィンドウが出ます", "", 1,
                          kLongNoticeFrames, nullptr);
         }},
        {"power_select",
         [](Player& p, bool yes) {
             // All three selections go through startChosenGame. Here only the shown power is
             // passed.
             if (yes)
                 p.startChosenGame(nullptr, powerSelectWnd.shownPower());
         }},
        {"person_select",
         [](Player& p, bool yes) {
             if (yes)
                 p.startChosenGame(personSelectWnd.chosenPerson(), nullptr);
         }},
        {"nopower",
         [](Player& p, bool yes) {
             // Neither a person nor a power is passed.
             if (yes)
                 p.startChosenGame(nullptr, nullptr);
         }},
        {"erase_poli",
         [](Player&, bool yes) {
             if (yes)
                 poliWnd.eraseSelected();
         }},
    };
    for (const AnswerRow& row : kAnswers) {
        if (!dialogWnd.takeDialogAnswer(row.key))
            continue;
        // The answer is read only after takeDialogAnswer has matched this row's key. Any value
        // other than 1, such as 2 for the second button, counts as no.
        row.action(*this, dialogWnd.lastDialogAnswer() == 1);
        return;
    }
    // Reached only when no row matched.
    dialogWnd.takeDialogAnswer("");
}

// The fade to stage 1 happens even when gameData is null and no game was started.
void Player::startChosenGame(UnitData* person, PowerData* power) {
    if (gameData)
        gameData->startNewGame(person, power);
    if (gameEvent)
        gameEvent->fadeToStage(1);
}
