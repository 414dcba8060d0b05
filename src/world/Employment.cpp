#include "world/GameCtrl.h"

// Stand-in until the employment lands: nobody is hired.
bool GameCtrl::runEmployment() {
    return false;
}

bool GameCtrl::recruitRoamingPersons(std::vector<UnitData*>&, int32_t&) { return false; }
void GameCtrl::hireMercenaries(std::vector<UnitData*>&, std::vector<std::string>&, int32_t&) {}
void GameCtrl::createMercenary(const std::vector<UnitData*>&, const std::vector<std::string>&, int32_t&) {}
void GameCtrl::acceptEmploymentOffer() {}
