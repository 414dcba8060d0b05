// A computer power's troop moves while zones are in force: its sources are filled from the spots
// within movement range, then the other spots send troops one stop toward the leading sources.
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/MovePlan.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_set>
#include <vector>

// Plans one computer power's troop moves while zones are in force, in two passes. In the first
// pass, each source spot named in moveList takes troops from the spots in its movement range. The
// candidates go into a front-line queue and an other queue, and the source draws from the two in
// turn until it reaches capacity or its need. In the second pass, every other spot of the power,
// in shuffled order, sends leaders one stop toward one of the first few sources that has room.
// Across both passes, leaders carry a strength score in employAffinity and their origin in
// workSpot, and the held set grows as the sources are visited.
bool compareTroopStrength(const UnitData* a, const UnitData* b) {
    return a->employAffinity > b->employAffinity;
}

// Troops that have already acted come first, then weaker ones, so a held source gives up these
// troops before its fresh, strong ones.
bool compareActedThenWeaker(const UnitData* a, const UnitData* b) {
    const bool actedA = a->hasActedThisTurn();
    const bool actedB = b->hasActedThisTurn();
    if (actedA != actedB)
        return actedA;
    return a->employAffinity < b->employAffinity;
}

namespace {

// A spot of the map whose record is really there (not the shared placeholder).
Spot* mapObjectOf(const SpotData& spot) {
    Spot* object = spot.getMapObject();
    return object && object->record == &spot ? object : nullptr;
}

// Marking the troop as acted is what later puts it first under compareActedThenWeaker when its new
// spot gives troops away.
void moveTroop(UnitData& leader, SpotData& from, SpotData& to) {
    from.removeTroop(leader, false);
    to.addTroop(leader);
    leader.markTroopActed();
}

// The candidates for one source: front-line troops and the others, each remembering in its
// workSpot the spot it would leave.
struct ZonedQueues {
    std::deque<UnitData*> front;
    std::deque<UnitData*> back;

    void add(UnitData* leader, SpotData* from) {
        // workSpot is read when the troop is finally moved, so the queue itself only needs the
        // leader.
        leader->workSpot = from;
        (leader->frontLine ? front : back).push_back(leader);
    }
    bool empty() const { return front.empty() && back.empty(); }
};

} // namespace

void GameCtrl::planMovesZoned() {
    PowerData* power = currentPower();
    if (!power || !gameData)
        return;
    GameData& data = *gameData;
    std::vector<SpotData*> sources;
    for (const std::string& name : moveList) {
        if (SpotData* spot = data.findSpot(name))
            sources.push_back(spot);
    }
    if (sources.empty())
        return;
    // The power counts as sparse when its leaders are fewer than half the room in all sources. For
    // example, with cap 8 and 3 sources the room is 24: 11 leaders is about 0.46 and counts as
    // sparse, while 12 is exactly 0.5 and does not. A room of zero or less always counts as
    // sparse.
    const int64_t cap = data.spotCapacity;
    const int64_t room = cap * static_cast<int64_t>(sources.size());
    const bool sparse =
        room <= 0 || static_cast<double>(power->countLeaders()) / static_cast<double>(room) < 0.5;

    // Membership only: the order of these sets decides nothing.
    std::unordered_set<const SpotData*> held;
    for (SpotData* source : sources) {
        // A primary source joins held only when its own turn comes. Earlier sources therefore see
        // later ones as ordinary spots, while later sources see earlier ones as donors. Secondary
        // sources never join held, so the second pass may drain them.
        if (!source->secondary)
            held.insert(source);
        int64_t count = source->countLeaders();
        // A full source is skipped, but it stays in held and can still give troops to later
        // sources.
        if (count >= cap)
            continue;
        Spot* object = mapObjectOf(*source);
        const SpotDataSet& found = collectSpotsInRange(object, false);
        const std::vector<SpotData*> inRange(found.begin(), found.end());
        ZonedQueues queues;
        for (SpotData* near : inRange) {
            const bool sameZone = data.isSameZone(near->id, source->id);
            if (held.count(near)) {
                // A held source gives only its surplus over its own need, and only when troops are few.
                if (!sparse || !sameZone || near->getTotalValue() <= near->forceNeeded)
                    continue;
                std::vector<UnitData*> offered = near->getLeaders(false, false);
                std::stable_sort(offered.begin(), offered.end(), compareActedThenWeaker);
                // rest is the source's total after each troop leaves, and giving stops before the
                // total would fall to the need or below. For example, with a total of 50, a need
                // of 30 and troops of 10 and 15: after 10 leaves, rest is 40, so that troop is
                // queued; after 15, rest would be 25, so the loop stops. This path uses the stored
                // employAffinity as it stands.
                int64_t rest = near->getTotalValue();
                for (UnitData* leader : offered) {
                    rest -= leader->employAffinity;
                    if (rest <= near->forceNeeded)
                        break;
                    queues.add(leader, near);
                }
                continue;
            }
            // The first argument passed to getLeaders differs by whether the spot shares the
            // source's zone.
            std::vector<UnitData*> leaders = near->getLeaders(!sameZone, true);
            // The strength written here is reused for sorting, for the source's running total, and
            // by the second pass.
            for (UnitData* leader : leaders)
                leader->employAffinity = leader->computeTroopStrength();
            std::stable_sort(leaders.begin(), leaders.end(), compareTroopStrength);
            for (UnitData* leader : leaders)
                queues.add(leader, near);
        }

        // balance counts front-line minus other troops already at the source. The other queue is
        // drawn while the balance is zero or more, or while the front-line queue is empty. For
        // example, with 2 front-line and 1 other troop already there, balance starts at 1, so two
        // others are taken and then a front-line troop.
        int64_t balance = 0;
        for (const UnitData* leader : source->getLeaders(false, false))
            balance += leader->frontLine ? 1 : -1;
        // A primary source of a power with troops to spare is filled up to the capacity.
        const bool fillToCap = !sparse && !source->secondary;
        int64_t current = source->getTotalValue();
        // Filling stops at capacity, when the queues run dry, or, unless fillToCap holds, once the
        // total exceeds the need.
        while (count < cap && (fillToCap || current <= source->forceNeeded) && !queues.empty()) {
            UnitData* leader = nullptr;
            if ((balance >= 0 && !queues.back.empty()) || queues.front.empty()) {
                leader = queues.back.front();
                queues.back.pop_front();
                --balance;
            } else {
                leader = queues.front.front();
                queues.front.pop_front();
                ++balance;
            }
            moveTroop(*leader, *leader->workSpot, *source);
            current += leader->employAffinity;
            ++count;
        }
    }

    std::vector<SpotData*> spots = power->getSpots();
    // The shuffle decides which spots reach a free stop first when stops are filling up.
    randomShuffle(spots);
    const int64_t sourceCount = static_cast<int64_t>(sources.size());
    for (SpotData* spot : spots) {
        if (held.count(spot) || spot->members.empty())
            continue;
        std::vector<UnitData*> leaders = spot->getLeaders(true, true);
        if (leaders.empty())
            continue;
        // Only the first tries sources, in moveList order, are tried for each spot, and there is
        // always at least one.
        const int64_t tries = 1 + randomInt(0, 3);
        SpotData* destination = nullptr;
        int64_t free = 0;
        for (int64_t i = 0; i < sourceCount && i < tries; ++i) {
            SpotData* stop = nextStopToward(spot, sources[static_cast<size_t>(i)]);
            // A stop equal to the spot itself means no move can be made toward that source.
            if (stop == spot)
                continue;
            // free limits both whether a stop is chosen and, later, how many leaders move to it.
            free = cap - stop->countLeaders();
            if (free > 0) {
                destination = stop;
                break;
            }
            // A full stop in the spot's own zone blocks the way: nothing is sent.
            if (data.isSameZone(stop->id, spot->id))
                break;
            // A full stop in another zone is worked around by taking any other spot of that zone
            // that is reachable from here and has room; free then refers to that spot.
            const std::vector<SpotData*> zone = data.getZoneSpots(stop->id);
            for (SpotData* other : zone) {
                if (other == stop || !isSpotReachable(mapObjectOf(*spot), mapObjectOf(*other), true))
                    continue;
                free = cap - other->countLeaders();
                if (free > 0) {
                    destination = other;
                    break;
                }
            }
            if (destination)
                break;
        }
        if (!destination)
            continue;
        // A primary spot is bounded only by free and by its number of leaders. A secondary spot
        // starts from 90% of its total, sends its strongest leaders first, and stops once the
        // remainder falls to its need. For example, with a total of 100 and a need of 40, the
        // limit starts at 90; moving 30 and then 25 leaves 35, which stops the next move.
        int64_t limit = INT32_MAX;
        if (spot->secondary) {
            limit = roundToInt(0.9 * spot->getTotalValue());
            std::stable_sort(leaders.begin(), leaders.end(), compareTroopStrength);
        }
        const int64_t leaderCount = static_cast<int64_t>(leaders.size());
        for (int64_t j = 0; j < leaderCount; ++j) {
            // A secondary source keeps at least one troop.
            if (j >= free || limit <= spot->forceNeeded || (spot->secondary && j == leaderCount - 1))
                break;
            UnitData* leader = leaders[static_cast<size_t>(j)];
            moveTroop(*leader, *spot, *destination);
            limit -= leader->employAffinity;
        }
    }
}
