// A computer power's troop moves without zones: every troop is taken out and dealt again, target
// by target, to the shown own spots that border each target.
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/MovePlan.h"

#include <algorithm>
#include <vector>

bool compareSpotGain(const Spot* a, const Spot* b) {
    return a->record->gain > b->record->gain;
}

namespace {

// A spot of the map whose record is really there (not the shared placeholder).
Spot* boundMapObject(const SpotData& spot) {
    Spot* object = spot.getMapObject();
    return object && object->record == &spot ? object : nullptr;
}

// The dealing order: front-line and other troops taken in turn, each kind in its own order.
std::vector<UnitData*> alternateLines(const std::vector<UnitData*>& leaders) {
    std::vector<UnitData*> front;
    std::vector<UnitData*> back;
    for (UnitData* leader : leaders)
        (leader->frontLine ? front : back).push_back(leader);
    std::vector<UnitData*> order;
    order.reserve(leaders.size());
    for (size_t i = 0; i < front.size() || i < back.size(); ++i) {
        if (i < front.size())
            order.push_back(front[i]);
        if (i < back.size())
            order.push_back(back[i]);
    }
    return order;
}

} // namespace

bool isSameSpotGroup(const SpotData& a, const SpotData& b, SpotGroups& groups) {
    const auto foundA = groups.numbers.find(&a);
    const auto foundB = groups.numbers.find(&b);
    const bool hasA = foundA != groups.numbers.end();
    const bool hasB = foundB != groups.numbers.end();
    if (hasA && hasB)
        return foundA->second == foundB->second;
    const bool reach = isSpotReachable(boundMapObject(a), boundMapObject(b), true);
    if (reach) {
        const int32_t number = hasA ? foundA->second : hasB ? foundB->second : groups.counter++;
        groups.numbers.emplace(&a, number);
        groups.numbers.emplace(&b, number);
        return true;
    }
    if (!hasA)
        groups.numbers.emplace(&a, groups.counter++);
    if (!hasB)
        groups.numbers.emplace(&b, groups.counter++);
    return false;
}

void GameCtrl::planMovesNoZone() {
    PowerData* power = currentPower();
    if (!power || !gameData)
        return;
    GameData& data = *gameData;
    std::vector<SpotData*> targets;
    for (const std::string& name : targetList) {
        if (SpotData* spot = data.findSpot(name))
            targets.push_back(spot);
    }
    if (targets.empty())
        return;

    std::vector<UnitData*> leaders = power->getLeaders();
    const bool presence = power->hasPlayerPresence();
    if (presence && (power->attitude == 2 || power->attitude == 3))
        randomShuffle(leaders);
    else
        std::stable_sort(leaders.begin(), leaders.end(), compareTroopStrength);
    if (presence) {
        const size_t q = leaders.size() / 4;
        const auto player = std::find(leaders.begin(), leaders.end(), data.playerPerson);
        if (q != 0 && player != leaders.end() && static_cast<size_t>(player - leaders.begin()) > q)
            std::swap(*player, leaders[q]);
    }
    std::vector<UnitData*> queue = alternateLines(leaders);

    // Taking the troops out, not emptying the spots, keeps persons who lead no troop in place.
    for (UnitData* leader : queue)
        leader->workSpot->removeTroop(*leader, false);
    SpotSet shown;
    for (const SpotData* spot : power->getSpots()) {
        Spot* object = boundMapObject(*spot);
        if (object && object->isShown())
            shown.insert(object);
    }

    const int32_t ambition = power->getMasterPercentValue("yabo");
    const int64_t cap = data.spotCapacity;
    bool capped = true;
    SpotSet open = shown;
    SpotGroups groups;
    size_t t = 0;
    // A whole pass over the shown spots that places nobody would repeat for ever.
    bool placedThisPass = false;
    while (!queue.empty() && !shown.empty()) {
        if (open.empty()) {
            if (!placedThisPass)
                break;
            open = shown;
            capped = false;
            placedThisPass = false;
        }
        if (t >= targets.size())
            t = 0;
        const SpotData& target = *targets[t];
        SpotSet bordering;
        collectAdjacentSpots(bordering, boundMapObject(target), power, 0);
        const double base = target.getPower()->playerControlled ? 1.0 : 0.5;
        const double drawn = randomReal(0.0, 1.0);
        int64_t need = roundToInt(target.getTotalValue() * (drawn * ambition * 0.01 + base));
        if (ambition > randomInt(0, 100))
            need /= std::max<int64_t>(1, static_cast<int64_t>(bordering.size()));

        std::vector<Spot*> adjacent;
        for (Spot* spot : bordering) {
            if (open.count(spot))
                adjacent.push_back(spot);
        }
        if (adjacent.empty()) {
            adjacent.assign(open.begin(), open.end());
            std::stable_sort(adjacent.begin(), adjacent.end(), compareSpotGain);
        }
        for (Spot* object : adjacent) {
            if (queue.empty())
                break;
            SpotData& spot = *object->record;
            int64_t rest = need;
            int64_t count = spot.countLeaders();
            int64_t placed = 0;
            while ((!capped || count < cap) && !queue.empty()) {
                auto taken = std::find_if(queue.begin(), queue.end(),
                                          [&](const UnitData* leader) { return leader->workSpot == &spot; });
                const bool moves = taken == queue.end();
                if (moves) {
                    taken = std::find_if(queue.begin(), queue.end(), [&](const UnitData* leader) {
                        return isSameSpotGroup(*leader->workSpot, spot, groups);
                    });
                }
                if (taken == queue.end())
                    break;
                UnitData* leader = *taken;
                queue.erase(taken);
                spot.addTroop(*leader);
                if (moves)
                    leader->markTroopActed();
                rest -= leader->employAffinity;
                ++count;
                ++placed;
                placedThisPass = true;
                if (rest <= 0)
                    break;
            }
            if ((capped && count >= cap) || placed == 0)
                open.erase(object);
        }
        ++t;
    }
    // Troops no shown spot could take stay where they stood.
    for (UnitData* leader : queue)
        leader->workSpot->addTroop(*leader);
}
