#include "world/GameCtrl.h"

// Stand-in until the diplomacy lands: a computer power proposes nothing.
bool GameCtrl::runDiplomacy() {
    aiStage = -1;
    return false;
}

bool GameCtrl::proposeAlliance(PowerData&, PowerData&) { return false; }
bool GameCtrl::proposeFriendship(PowerData&, PowerData&) { return false; }
bool GameCtrl::proposeCommonFront(PowerData&, PowerData&, PowerData&) { return false; }
void GameCtrl::answerAllianceProposal(bool) {}
void GameCtrl::answerFriendshipProposal(bool) {}
void GameCtrl::answerCommonFrontProposal(bool) {}
