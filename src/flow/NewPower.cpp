// A new power raised for a person at a spot: a won banner of the person played alone, which the game
// then plays as that power.
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int32_t kWorldMap = 1;

// Another spot of the power for its beaten master, or none when the power held only this one.
SpotData* withdrawalSpot(GameData& data, const PowerData& power, const SpotData& lost) {
    for (const std::string& name : power.spots)
        if (name != lost.id)
            if (SpotData* spot = data.findSpot(name))
                return spot;
    return nullptr;
}

} // namespace

void GameEvent::foundBannerPower() {
    if (!gameData || bannerSpot.empty() || !fightsWithPersonTroop())
        return;
    SpotData* spot = gameData->findSpot(bannerSpot);
    UnitData* person = gameData->playerPerson;
    // Founded once: a second end of the same battle finds no banner.
    bannerSpot.clear();
    if (spot && person && !person->isDead)
        raiseNewPower(*person, *spot);
}

void GameEvent::raiseNewPower(UnitData& person, SpotData& spot) {
    GameData& data = *gameData;
    // A standing power's master beaten at the spot withdraws with his troop to another of its
    // spots: the power keeps a master for as long as it keeps a spot. Everyone else there meets the
    // fate of a beaten power's persons; a neutral spot's monsters are gone.
    PowerData* former = spot.getPower();
    UnitData* lord = former && !former->id.empty() ? data.findPerson(former->master) : nullptr;
    SpotData* refuge = lord && spot.members.count(lord->id) ? withdrawalSpot(data, *former, spot) : nullptr;
    if (refuge) {
        spot.removeTroop(*lord, false);
        refuge->addTroop(*lord);
    }
    decideSpotPersonsFates(former, spot, &person);
    spot.members.clear();
    PowerData* fallen = nullptr;
    if (former && !former->id.empty()) {
        former->spots.erase(spot.id);
        if (former->spots.empty())
            fallen = former;
    }

    // The person stops roaming and stations its troop at the spot as the new power's lord; it leads
    // one of the power's troops, as the actors of a played power do.
    data.removeRoamer(person.id);
    person.isMaster = true;
    person.isLeader = true;
    person.isUniqueMember = false;
    person.isActor = true;
    person.loyal = 100;
    person.merits = 0;
    std::erase_if(person.troopMembers, [&](const std::string& id) { return !data.findPerson(id); });
    spot.addTroop(person);

    auto record = std::make_unique<PowerData>();
    record->initFromPerson(data, person, spot.id);
    PowerData* power = data.registerPower(std::move(record));
    if (!power)
        return;
    if (person.isPlayerPerson)
        data.setPlayerPower(*power);
    power->assignRanks();
    if (gameCtrl)
        gameCtrl->addPower(*power);
    // Its last spot lost, the holder falls; the spot is the new power's by now, so no monsters
    // move into it.
    if (fallen)
        removePower(*fallen);

    const std::string notice = person.getName() + "が" + spot.getName() + "に新勢力を興しました";
    if (gameMode != kWorldMap) {
        // The world map, when it opens, shows the notice and runs its "world" event at the bottom of
        // the stack: a second one pushed now would run the event twice.
        logNotice(notice, 50, "decide3", person.id);
        raisedPowerNotices.push_back({notice, person.id});
        return;
    }
    if (player)
        player->showFaceDialog(notice, "", 1, person.id, 50, "decide3");
    startEvent("world", kWorldMap, false, 1);
}

void GameEvent::showRaisedPowerNotices() {
    for (const auto& [text, face] : raisedPowerNotices)
        if (player)
            player->showFaceDialog(text, "", 1, face, 50, "decide3");
    raisedPowerNotices.clear();
}
