// A raised banner that wins its battle: the person played alone holds the spot as a power of its own,
// and the game goes on as the play of that power.
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"

#include <memory>
#include <string>

void GameEvent::foundBannerPower() {
    if (!gameData || bannerSpot.empty() || !fightsWithPersonTroop())
        return;
    GameData& data = *gameData;
    SpotData* spot = data.findSpot(bannerSpot);
    UnitData* person = data.playerPerson;
    // Founded once: a second end of the same battle finds no banner.
    bannerSpot.clear();
    if (!spot || !person || person->isDead)
        return;

    // The beaten holder's persons leave the spot as those of a fallen power do; a neutral spot's
    // monsters are gone.
    PowerData* former = spot->getPower();
    decideSpotPersonsFates(former, *spot, person);
    spot->members.clear();
    PowerData* fallen = nullptr;
    if (former && !former->id.empty()) {
        former->spots.erase(spot->id);
        if (former->spots.empty())
            fallen = former;
    }

    // The person stops roaming and stations its troop at the spot as the new power's lord; it leads
    // one of the power's troops, as the actors of a played power do.
    data.removeRoamer(person->id);
    person->isMaster = true;
    person->isLeader = true;
    person->isUniqueMember = false;
    person->isActor = true;
    person->loyal = 100;
    person->merits = 0;
    std::erase_if(person->troopMembers, [&](const std::string& id) { return !data.findPerson(id); });
    spot->addTroop(*person);

    auto record = std::make_unique<PowerData>();
    record->initFromPerson(data, *person, spot->id);
    PowerData* power = data.registerPower(std::move(record));
    if (!power)
        return;
    data.setPlayerPower(*power);
    power->assignRanks();
    if (gameCtrl)
        gameCtrl->addPower(*power);
    // Its last spot lost, the holder falls; the spot is the new power's by now, so no monsters
    // move into it.
    if (fallen)
        removePower(*fallen);
}
