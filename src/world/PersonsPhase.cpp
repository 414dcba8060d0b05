#include "world/GameCtrl.h"

// Stand-in until the persons phase lands: it does not hold the turn.
void GameCtrl::runPersonsPhase() {
    finishPhase();
}

void GameCtrl::recruitPerson(UnitData&) {}
bool GameCtrl::tryRebellion(UnitData&, const std::vector<SpotData*>&, const std::vector<SpotData*>&) { return false; }
void GameCtrl::startRebellion(UnitData&, SpotData&) {}
