// The answers to the tagged dialogs: the first key of the table that the waiting tag matches is
// carried out, and the tag is cleared whatever it was.
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/PersonSelectWnd.h"
#include "flow/Player.h"
#include "flow/PowerSelectWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"

#include <iterator>
#include <string>

namespace {

using AnswerAction = void (*)(Player& player, bool yes);

struct AnswerRow {
    const char* key;
    AnswerAction action;
};

} // namespace

void Player::handleDialogAnswer() {
    // Lambdas defined here share the member function's access to the player's private parts.
    static constexpr AnswerRow kAnswers[] = {
        {"turnend",
         [](Player& p, bool yes) {
             if (yes)
                 p.answerTurnEnd();
         }},
        {"diplo_friendly_test",
         [](Player& p, bool yes) {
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
             if (yes) {
                 if (GameCtrl* ctrl = p.turnCtrl())
                     ctrl->acceptEmploymentOffer();
                 return;
             }
             if (p.gameData && p.gameData->playerPerson)
                 p.showDialog(p.gameData->playerPerson->getName() + "は仕官を断りました", "", 1, 100, "decide3");
         }},
        {"power_select",
         [](Player& p, bool yes) {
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
             if (yes)
                 p.startChosenGame(nullptr, nullptr);
         }},
    };
    for (const AnswerRow& row : kAnswers) {
        if (!dialogWnd.takeDialogAnswer(row.key))
            continue;
        row.action(*this, dialogWnd.lastDialogAnswer() == 1);
        return;
    }
    dialogWnd.takeDialogAnswer("");
}

void Player::startChosenGame(UnitData* person, PowerData* power) {
    if (gameData)
        gameData->startNewGame(person, power);
    if (gameEvent)
        gameEvent->fadeToStage(1);
}
