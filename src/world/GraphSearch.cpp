/*
 * Breadth-first searches over the world map, a graph of SpotElm links in which Spot objects are
 * stops bound to SpotData records and other elements are route segments. Every search skips what
 * isWalkable refuses and reads ownership from each spot's record. They tell which spots a spot
 * borders, whether one spot reaches another, the shortest route and the next stop a move allows
 * along it, the own spots within range, and the nearest own spot with room for a leader. findRoute
 * and collectSpotsInRange return references to static containers that their next call overwrites.
 */
#include "world/GraphSearch.h"

#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <climits>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Null for null and for any element that is not a Spot.
const Spot* asSpot(const SpotElm* object) {
    return dynamic_cast<const Spot*>(object);
}

bool isBound(const Spot* spot) {
    return spot && spot->record && spot->record->gameData;
}


// A power with an empty id counts as no owner.
bool isNamed(const PowerData* power) {
    return power && !power->id.empty();
}

// countLeaders() < capacity without counting past the capacity: a leader is a member, so fewer
// members than that leave room at once. A search for room walks every full spot around its start,
// so the look-ups are kept short: the member set and the persons map share one order, and the
// person after the one found last is tried before a search from the root.
bool hasRoomForLeader(const SpotData& spot, int32_t capacity) {
    if (capacity <= 0)
        return false;
    if (spot.members.size() < static_cast<size_t>(capacity))
        return true;
    const GameData::RecordMap<UnitData>& persons = spot.gameData->persons;
    auto at = persons.end();
    int32_t leaders = 0;
    for (const std::string& memberId : spot.members) {
        if (at == persons.end() || ++at == persons.end() || at->first != memberId)
            at = persons.find(memberId);
        // Stops on reaching the capacity: with capacity 2 and three members, the second leader
        // found returns false.
        if (at != persons.end() && at->second->isLeader && ++leaders >= capacity)
            return false;
    }
    return true;
}

} // namespace

// The first linked element other than behind decides: a non-Spot there, or no such element, gives
// null.
Spot* otherEndOfSegment(const SpotElm* segment, const SpotElm* behind) {
    for (SpotElm* linked : segment->neighbours) {
        if (linked && linked != behind)
            return dynamic_cast<Spot*>(linked);
    }
    return nullptr;
}

// A hidden segment keeps its own links but is gone from its ends' lists; walking into it would
// make a one-way link.
bool isWalkable(const SpotElm* object) {
    // The cheap test first: the searches ask it of every link they meet.
    return object && !object->isEscape() && (object->isShown() || asSpot(object));
}

// Sets of records then iterate by id, not by address.
bool SpotDataIdLess::operator()(const SpotData* a, const SpotData* b) const {
    return a->id < b->id;
}

PowerData* ownerOfSpotElm(const SpotElm* object) {
    const Spot* spot = asSpot(object);
    return isBound(spot) ? spot->record->getPower() : nullptr;
}

// Walks out from start through segments and stops at each spot met. Mode 0 keeps spots of power,
// mode 1 keeps spots it does not own (ownerless ones too), and any other mode keeps every bound
// spot. Modes 0 and 1 with an unnamed power return empty, and start itself is never included.
void collectAdjacentSpots(SpotSet& result, const Spot* start, const PowerData* power, int mode) {
    result.clear();
    if (!start || ((mode == 0 || mode == 1) && !isNamed(power)))
        return;
    std::unordered_set<const SpotElm*> visited;
    std::deque<SpotElm*> queue;
    visited.insert(start);
    for (SpotElm* linked : start->neighbours)
        queue.push_back(linked);
    while (!queue.empty()) {
        SpotElm* object = queue.front();
        queue.pop_front();
        if (!isWalkable(object) || !visited.insert(object).second)
            continue;
        if (const Spot* spot = asSpot(object)) {
            // A spot without a bound record has no owner to test.
            if (!isBound(spot))
                continue;
            const bool own = spot->record->getPower() == power;
            if ((mode == 0 && own) || (mode == 1 && !own) || (mode != 0 && mode != 1))
                result.insert(const_cast<Spot*>(spot));
            continue;
        }
        for (SpotElm* linked : object->neighbours) {
            if (linked && !visited.count(linked))
                queue.push_back(linked);
        }
    }
}

// With ownOnly the walk enters only spots of from's owner, and an unnamed owner reaches only
// itself; segments are entered freely.
bool isSpotReachable(const Spot* from, const Spot* to, bool ownOnly) {
    if (!from || !to)
        return false;
    const PowerData* owner = ownerOfSpotElm(from);
    if (ownOnly && !isNamed(owner))
        return from == to;
    std::unordered_set<const SpotElm*> visited;
    std::deque<const SpotElm*> queue{from};
    while (!queue.empty()) {
        const SpotElm* object = queue.front();
        queue.pop_front();
        if (!visited.insert(object).second)
            continue;
        if (object == to)
            return true;
        for (const SpotElm* linked : object->neighbours) {
            if (!isWalkable(linked) || visited.count(linked))
                continue;
            if (ownOnly && asSpot(linked) && ownerOfSpotElm(linked) != owner)
                continue;
            queue.push_back(linked);
        }
    }
    return false;
}

// Distances come from a breadth-first walk; the route is then rebuilt from goal by stepping each
// time to the neighbour with the smallest distance below its own. With ownOnly, only spots of to's
// power may be entered. The result lists only the spots, from start to goal, and is empty when no
// path is found.
const std::vector<Spot*>& findRoute(const SpotData* from, const SpotData* to, bool ownOnly) {
    static std::vector<Spot*> route;
    route.clear();
    if (!from || !to || !from->gameData || !to->gameData)
        return route;
    Spot* start = from->getMapObject();
    Spot* goal = to->getMapObject();
    // A spot without a map object has no links to follow.
    if (start->record != from || goal->record != to)
        return route;
    std::set<std::string> allowed;
    if (ownOnly) {
        for (const SpotData* spot : to->getPower()->getSpots())
            allowed.insert(spot->id);
    }
    std::unordered_map<const SpotElm*, int64_t> distance{{start, 0}};
    std::deque<const SpotElm*> queue{start};
    int64_t best = INT64_MAX;
    while (!queue.empty()) {
        const SpotElm* object = queue.front();
        queue.pop_front();
        const int64_t d = distance[object];
        // Nothing at or beyond the goal's distance can give a shorter route.
        if (d >= best)
            continue;
        if (object == goal) {
            best = d;
            continue;
        }
        for (const SpotElm* linked : object->neighbours) {
            if (!isWalkable(linked))
                continue;
            if (ownOnly) {
                const Spot* spot = asSpot(linked);
                if (spot && (!isBound(spot) || !allowed.count(spot->record->id)))
                    continue;
            }
            const auto known = distance.find(linked);
            // An element is queued again only for a strictly shorter distance.
            if (known != distance.end() && known->second <= d + 1)
                continue;
            distance[linked] = d + 1;
            queue.push_back(linked);
        }
    }
    if (best == INT64_MAX)
        return route;
    std::vector<SpotElm*> walk{goal};
    SpotElm* current = goal;
    while (current != start) {
        const int64_t here = distance[current];
        SpotElm* step = nullptr;
        int64_t stepDistance = here;
        for (SpotElm* linked : current->neighbours) {
            const auto known = linked ? distance.find(linked) : distance.end();
            if (known != distance.end() && known->second < stepDistance) {
                step = linked;
                stepDistance = known->second;
            }
        }
        // With no neighbour closer to start, the route comes back empty.
        if (!step)
            return route;
        walk.push_back(step);
        current = step;
    }
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        if (Spot* spot = const_cast<Spot*>(asSpot(*it)))
            route.push_back(spot);
    }
    return route;
}

// The first step always counts, and each later step counts only when it changes zone; once the
// count passes movementNum, the mover stops at that spot. With movementNum 1 and route A, B, C, D:
// B and C in one zone give D, in two zones give B. With no route the mover stays at from.
SpotData* nextStopToward(SpotData* from, SpotData* to) {
    const std::vector<Spot*>& route = findRoute(from, to, true);
    if (route.empty())
        return from;
    const GameData& data = *from->gameData;
    int64_t steps = 0;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        if (route[i]->record == to)
            return to;
        if (i == 0 || !data.isSameZone(route[i]->record->id, route[i + 1]->record->id))
            ++steps;
        if (steps > movementNum)
            return route[i]->record;
    }
    return route.back()->record;
}

// Collects the other spots of start's owner reached through its own spots. The first step costs 1
// and later ones cost 1 only on a zone change, unless zonesOff, where each costs 1 under a limit
// of 1000. With a limit of 1: S to A costs 1, A to B in one zone stays at 1, and B to C in another
// zone gives 2 and is not queued.
const SpotDataSet& collectSpotsInRange(const Spot* start, bool employ) {
    static SpotDataSet result;
    result.clear();
    if (!isBound(start))
        return result;
    const PowerData* owner = start->record->getPower();
    if (!isNamed(owner))
        return result;
    const GameData& data = *start->record->gameData;
    const int64_t limit = zonesOff ? 1000 : employ ? employRange : movementNum;
    std::unordered_set<const SpotElm*> marked;
    // Each entry keeps the steps of the way that queued it; the first one taken out counts.
    std::deque<std::pair<const Spot*, int64_t>> queue{{start, 0}};
    while (!queue.empty()) {
        const auto [spot, steps] = queue.front();
        queue.pop_front();
        if (!marked.insert(spot).second)
            continue;
        // start itself, at 0 steps, is left out.
        if (steps > 0)
            result.insert(spot->record);
        for (SpotElm* linked : spot->neighbours) {
            if (!isWalkable(linked))
                continue;
            // A route's second segment is no spot of the owner: the search ends there.
            const Spot* found = asSpot(linked) ? asSpot(linked) : otherEndOfSegment(linked, spot);
            if (!found || marked.count(found) || ownerOfSpotElm(found) != owner)
                continue;
            int64_t next = 1;
            if (!zonesOff && spot != start)
                next = steps + (data.isSameZone(spot->record->id, found->record->id) ? 0 : 1);
            if (next <= limit)
                queue.emplace_back(found, next);
        }
    }
    return result;
}

// Breadth-first from start, which is tested first; unbound spots and spots of other owners are
// dead ends. Shuffled links break ties between equally near spots at random, and a capacity of 0
// or below finds nothing.
SpotData* findNearestSpotWithRoom(const Spot* start) {
    if (!isBound(start))
        return nullptr;
    const PowerData* owner = start->record->getPower();
    const int32_t capacity = start->record->gameData->spotCapacity;
    std::unordered_set<const SpotElm*> marked{start};
    std::deque<const SpotElm*> queue{start};
    std::vector<SpotElm*> links;
    while (!queue.empty()) {
        const SpotElm* object = queue.front();
        queue.pop_front();
        if (const Spot* spot = asSpot(object)) {
            if (!isBound(spot) || spot->record->getPower() != owner)
                continue;
            if (hasRoomForLeader(*spot->record, capacity))
                return spot->record;
        }
        // A copy, so the shuffle leaves the map's own list alone.
        links = object->neighbours;
        randomShuffle(links);
        for (SpotElm* linked : links) {
            if (isWalkable(linked) && marked.insert(linked).second)
                queue.push_back(linked);
        }
    }
    return nullptr;
}
