// At the end of a computer power's phase its master may leave an exposed spot for the best own spot
// within reach.
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"

#include <algorithm>
#include <vector>

namespace {

// The score is zero or below, and the total value breaks ties.
struct MasterSpotCandidate {
    SpotData* spot = nullptr;
    int64_t score = 0;
    int32_t totalValue = 0;
};

// a comes first: the greater score, then the greater or equal total value.
bool compareMasterSpotCandidates(const MasterSpotCandidate& a, const MasterSpotCandidate& b) {
    return a.score > b.score || (a.score == b.score && a.totalValue >= b.totalValue);
}

// The spot's map object only when it points back at this very record; null otherwise.
Spot* placedMapObject(const SpotData& spot) {
    Spot* object = spot.getMapObject();
    return object && object->record == &spot ? object : nullptr;
}

int64_t countBordering(const Spot* object, const PowerData* power) {
    SpotSet bordering;
    collectAdjacentSpots(bordering, object, power, 0);
    return static_cast<int64_t>(bordering.size());
}

// Whether a spot of another owner next to one of the spots holds anybody.
bool isThreatened(const SpotSet& own, const PowerData& power) {
    SpotSet foreign;
    for (const Spot* spot : own) {
        // collectAdjacentSpots replaces the set, so each own spot's neighbours of other owners are
        // checked on their own, and the first one holding a member answers true.
        collectAdjacentSpots(foreign, spot, &power, 1);
        for (const Spot* other : foreign) {
            if (!other->record->members.empty())
                return true;
        }
    }
    return false;
}

} // namespace

void GameCtrl::executeMoves() {
    PowerData* power = currentPower();
    if (!power || !gameData || power->playerControlled)
        return;
    GameData& data = *gameData;
    UnitData* master = power->getMaster();
    if (master->id.empty())
        return;
    Spot* capital = power->getCapitalSpot();
    if (!capital || !capital->record || capital->record->gameData != &data)
        return;
    SpotData& home = *capital->record;
    const int64_t homeLeaders = home.countLeaders();

    SpotSet own;
    collectAdjacentSpots(own, capital, power, 0);
    // The master stays when the capital borders at least two own spots and holds at least two
    // leaders. It also stays when no other-owner neighbour of those own spots holds anyone.
    if (own.size() >= 2 && homeLeaders >= 2)
        return;
    if (!isThreatened(own, *power))
        return;

    std::vector<SpotData*> spots;
    // Without zones every spot of the power is a candidate, filtered below by a way through own
    // spots. With zones only those within movement range are candidates, and these leave the
    // capital out.
    if (zonesOff) {
        spots = power->getSpots();
    } else {
        const SpotDataSet& inRange = collectSpotsInRange(capital, false);
        spots.assign(inRange.begin(), inRange.end());
    }
    const int64_t cap = data.spotCapacity;
    const PowerData* rival = data.playerPower && !data.playerPower->id.empty() ? data.playerPower : nullptr;
    const bool masterActed = master->hasActedThisTurn();
    std::vector<MasterSpotCandidate> candidates;
    for (SpotData* spot : spots) {
        const Spot* object = placedMapObject(*spot);
        // The capital is weighed only when it holds at least two leaders, and an empty spot only
        // when it borders at least two own spots.
        if (spot == &home && homeLeaders < 2)
            continue;
        const int64_t leaders = spot->countLeaders();
        const int64_t ownBorder = countBordering(object, power);
        if (leaders == 0 && ownBorder < 2)
            continue;
        // With zones, a spot of another zone is skipped when it is full, and every other-zone spot
        // is skipped once the master has acted.
        if (!zonesOff && spot != &home && leaders >= cap && !data.isSameZone(spot->id, home.id))
            continue;
        if (zonesOff && !isSpotReachable(capital, object, true))
            continue;
        if (!zonesOff && masterActed && !data.isSameZone(spot->id, home.id))
            continue;
        MasterSpotCandidate candidate{spot, 0, spot->getTotalValue()};
        // A spot bordering the rival scores min(0, own - 2 × rival): 3 own and 1 rival give 0,
        // while 1 own and 2 rival give -3. A spot without rival neighbours scores 0.
        if (rival) {
            const int64_t rivalBorder = countBordering(object, rival);
            if (rivalBorder >= 1)
                candidate.score = std::min<int64_t>(0, ownBorder - 2 * rivalBorder);
        }
        candidates.push_back(candidate);
    }
    if (candidates.empty())
        return;
    // Among fully equal candidates the last one wins.
    const MasterSpotCandidate* best = &candidates.front();
    for (const MasterSpotCandidate& candidate : candidates) {
        if (compareMasterSpotCandidates(candidate, *best))
            best = &candidate;
    }
    SpotData& chosen = *best->spot;
    if (&chosen == &home)
        return;

    const std::vector<UnitData*> there = chosen.getLeaders(false, false);
    // A full chosen spot swaps the master with a leader drawn from it, who goes to the capital;
    // the emptiness test keeps a capacity of zero or less from indexing an empty list.
    if (static_cast<int64_t>(there.size()) >= cap && !there.empty()) {
        UnitData* swapped = there[static_cast<size_t>(randomInt(0, static_cast<int64_t>(there.size())))];
        home.removeTroop(*master, false);
        chosen.removeTroop(*swapped, false);
        chosen.addTroop(*master);
        home.addTroop(*swapped);
        master->markTroopActed();
        swapped->markTroopActed();
        return;
    }
    // Otherwise the master simply moves and is marked acted.
    home.removeTroop(*master, false);
    chosen.addTroop(*master);
    master->markTroopActed();
}
