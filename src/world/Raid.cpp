// The raid step of a computer power: the first target worth attacking is weighed against the
// troops of the power's spots around it, and a battle starts when they are strong enough.
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/WorldHost.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

struct RaidForce {
    std::vector<UnitData*> troops;
    // The sources that gave troops, in the order they gave them.
    std::vector<SpotData*> sources;
    int64_t strength = 0;
    bool withPlayer = false;
};

// One pass over the sources, stopping at the war capacity. An empty target needs one troop, and
// never the player's.
RaidForce gatherTroops(GameData& data, const SpotData& target, const PowerData& power, bool empty) {
    RaidForce force;
    const size_t capacity = static_cast<size_t>(std::max(data.warCapacity, 0));
    SpotSet around;
    collectAdjacentSpots(around, target.getMapObject(), &power, 0);
    for (const Spot* object : around) {
        if (force.troops.size() >= capacity)
            break;
        SpotData* source = data.findSpot(object->name);
        if (!source)
            continue;
        if (source->reservedTarget && source->reservedTarget != &target)
            continue;
        bool gave = false;
        for (UnitData* leader : source->getLeaders(true, true)) {
            if (force.troops.size() >= capacity)
                break;
            if (empty && leader->isPlayerPerson)
                continue;
            force.troops.push_back(leader);
            force.strength += leader->computeTroopStrength();
            force.withPlayer = force.withPlayer || leader->isPlayerPerson;
            gave = true;
            if (empty)
                break;
        }
        if (gave)
            force.sources.push_back(source);
        if (empty && gave)
            break;
    }
    return force;
}

// The played person joins from a spot of a source's zone that the power's own spots lead to.
void joinPlayedPerson(GameData& data, RaidForce& force) {
    UnitData* player = data.playerPerson;
    if (!player || !player->isLeader || force.withPlayer)
        return;
    std::set<std::string> examined;
    for (const SpotData* source : force.sources) {
        const std::vector<SpotData*> zone = data.getZoneSpots(source->id);
        for (const SpotData* spot : zone) {
            if (spot == source || !examined.insert(spot->id).second)
                continue;
            if (!spot->holdsPlayerPerson())
                continue;
            if (!isSpotReachable(source->getMapObject(), spot->getMapObject(), true))
                continue;
            force.troops.push_back(player);
            force.withPlayer = true;
            return;
        }
    }
}

} // namespace

bool GameCtrl::tryRaid() {
    PowerData* current = currentPower();
    const int64_t listed = static_cast<int64_t>(targetList.size());
    if (!gameData || turn == 0 || !current || !current->active || aiStage < 0 || aiStage >= listed ||
        current->fix == 1) {
        aiStage = kNoneValue;
        return false;
    }
    GameData& data = *gameData;
    PowerData& power = *current;
    const bool lonePlayer = data.isPersonMode() && power.hasPlayerPresence();
    const std::set<std::string> homeSpots = power.getHomeSpots();
    const int32_t kosen = std::max(25, power.getMasterPercentValue("kosen"));
    const int32_t bestFriend = data.contextInt("diplo_bestfriend");

    SpotData* target = nullptr;
    int32_t friendship = 0;
    while (aiStage < listed) {
        SpotData* candidate = data.findSpot(targetList[static_cast<size_t>(aiStage)]);
        ++aiStage;
        if (!candidate)
            continue;
        const PowerData* owner = candidate->getPower();
        if (!lonePlayer && power.isAtPeaceWith(owner->id))
            continue;
        friendship = data.getFriendship(&power, owner);
        if (!lonePlayer && friendship >= bestFriend) {
            const int32_t spare = truncToInt32((125 - kosen) * 0.01 * friendship + 0.5);
            const int32_t draw = truncToInt32(static_cast<double>(plat::rand15()) / 32768.0 * 100);
            if (draw < spare)
                continue;
        }
        if (power.fix == 2 && !homeSpots.count(candidate->id))
            continue;
        if (lonePlayer || (data.playerPower && owner == data.playerPower) || candidate->holdsPlayerPerson() ||
            friendship < raidValue) {
            target = candidate;
            break;
        }
    }
    if (!target) {
        aiStage = kNoneValue;
        return false;
    }

    const bool empty = target->members.empty() && target->getValue("value").number == 0;
    const int32_t defence = target->getTotalValue();
    const double factor = randomReal(data.contextInt("raid_min") * 0.01, data.contextInt("raid_max") * 0.01) +
                          data.contextInt("raid_coe") * 0.001 * kosen;
    RaidForce force = gatherTroops(data, *target, power, empty);
    if (force.troops.empty())
        return false;
    if (force.troops.size() == 1 && force.troops.front()->isPlayerPerson &&
        force.troops.front()->hasActedThisTurn())
        return false;
    if (!zonesOff && !empty && lonePlayer)
        joinPlayedPerson(data, force);
    if (force.withPlayer)
        force.strength = truncToInt32(static_cast<double>(force.strength) * 1.5 + 0.5);
    if (!empty && truncToInt32(static_cast<double>(force.strength) * factor + 0.5) < defence)
        return false;

    // Stamped, so that the plan after the battle finds these troops spent and moves on.
    for (UnitData* troop : force.troops)
        troop->markTroopActed();
    if (GameEvent* e = event()) {
        worldHost().prepareBattle(*e);
        // A person played alone fights with its own troop where it takes part: in its power's raid,
        // or at the spot it stands in; the other battles it watches.
        UnitData* person = data.playsPersonAlone() ? data.playerPerson : nullptr;
        if (person && std::find(force.troops.begin(), force.troops.end(), person) != force.troops.end())
            worldHost().personTroopJoins(*e, *person, true);
        else if (person && target->holdsPlayerPerson())
            worldHost().personTroopJoins(*e, *person, false);
    }
    return true;
}
