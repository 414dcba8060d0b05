/*
 * Works out how a computer power stands toward the others: whether one power dominates, which
 * powers border or split each other, the sole rival, a randomised diplomacy budget, and ordered
 * lists of enemies and partners. rankDiplomacyTargets returns only a sole rival or a dominant
 * power when there is one. Otherwise it scores the on-map powers with DiploScore through
 * scoreDiplomacyPowers, lowest score first. selectEnemyGroup takes the head of such a ranking
 * until its total value covers a multiple of the power's own. collectDiplomacyPartners searches
 * around those enemies and around the power itself for third powers and ranks them highest score
 * first.
 */
#include "world/PowerStanding.h"

#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GraphSearch.h"
#include "world/Spot.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace {

bool isPermanentAlly(GameData& data, const PowerData& a, const PowerData& b) {
    // A league counts as permanent only when its turns left equal INT32_MAX; any finite count does
    // not.
    return data.getLeagueTurnsLeft(&a, &b) == INT32_MAX;
}

bool powerStandingContains(const std::vector<PowerData*>& list, const PowerData* power) {
    return std::find(list.begin(), list.end(), power) != list.end();
}

int32_t masterAffinityToward(const PowerData& from, const PowerData& toward) {
    // The blank master record is shared, so the first one is copied before the second is asked.
    const UnitData fromMaster = *from.getMaster();
    return fromMaster.getAffinity(*toward.getMaster());
}

// Ordering by id rather than by pointer makes sets of powers, and the vectors built from them,
// come out in id order.
struct PowerIdLess {
    bool operator()(const PowerData* a, const PowerData* b) const { return a->id < b->id; }
};
using PowerIdSet = std::set<PowerData*, PowerIdLess>;

} // namespace

// The leader dominates when its total value is at least diplo_most_power percent of the
// runner-up's. Example: with the setting at 150, values 300 and 200 give 1.5, so the leader is
// returned; 290 and 200 give 1.45, so null.
PowerData* dominantPower(GameData& data) {
    std::vector<ScoredPower> onMap;
    for (const auto& [id, power] : data.powers) {
        if (power->isOnMap())
            onMap.push_back({power.get(), power->getTotalValue(), 0});
    }
    if (onMap.empty())
        return nullptr;
    if (onMap.size() == 1)
        return onMap.front().power;
    // Ties go to the first in id order.
    size_t first = 0;
    for (size_t i = 1; i < onMap.size(); ++i) {
        if (onMap[i].strength > onMap[first].strength)
            first = i;
    }
    // The runner-up search starts at any index other than the leader's, so two equal top values
    // give a ratio of exactly 1.
    size_t second = first == 0 ? 1 : 0;
    for (size_t i = 0; i < onMap.size(); ++i) {
        if (i != first && onMap[i].strength > onMap[second].strength)
            second = i;
    }
    PowerData* leader = onMap[first].power;
    // When a player power exists, a leader that is not player controlled gives null rather than a
    // fall back to the runner-up.
    if (data.playerPower && !leader->playerControlled)
        return nullptr;
    const double top = onMap[first].strength;
    const double next = onMap[second].strength;
    // A runner-up at zero would divide by zero, so a positive leader then dominates outright and
    // an all-zero field gives null.
    if (next == 0)
        return top > 0 ? leader : nullptr;
    return data.contextInt("diplo_most_power") * 0.01 <= top / next ? leader : nullptr;
}

namespace {

// True as soon as the test holds for the spots of b that one shown spot of a borders.
template <typename Test>
bool anyBorderOf(const PowerData& a, const PowerData& b, Test test) {
    SpotSet border;
    for (const SpotData* spot : a.getSpots()) {
        const Spot* object = spot->getMapObject();
        // Hidden spots of a are skipped, so a power whose spots are all hidden borders nothing.
        if (!object->isShown())
            continue;
        collectAdjacentSpots(border, object, &b, 0);
        if (test(border))
            return true;
    }
    return false;
}

} // namespace

bool arePowersAdjacent(const PowerData& a, const PowerData& b) {
    return anyBorderOf(a, b, [](const SpotSet& border) { return !border.empty(); });
}

bool splitsTerritoryOf(const PowerData& a, const PowerData& b) {
    return anyBorderOf(a, b, [](const SpotSet& border) {
        // A split needs at least two bordering spots of b.
        if (border.size() < 2)
            return false;
        // Every bordering spot is tried for a route from the first; one that cannot be reached
        // shows that the part of b next to a lies in separate pieces.
        const Spot* first = *border.begin();
        return std::any_of(border.begin(), border.end(), [first](const Spot* other) {
            return other != first && !isSpotReachable(first, other, true);
        });
    });
}

// The last power counted is kept, and it is returned only when exactly one passes the filter.
PowerData* soleRivalOf(GameData& data, const PowerData& p) {
    PowerData* rival = nullptr;
    int count = 0;
    for (const auto& [id, power] : data.powers) {
        if (power.get() == &p || !power->isOnMap() || isPermanentAlly(data, p, *power))
            continue;
        rival = power.get();
        ++count;
    }
    return count == 1 ? rival : nullptr;
}

// A search outward from b's capital in which leaving a spot held by b and not by a costs 0 and
// leaving any other spot costs 1. Spots at cost above 1 are neither tested nor expanded. Example:
// capital (0), b's spot (0), a foreign spot next to it (0), the spot beyond that (1) is tested,
// the next one (2) is dropped.
bool isTargetNearPartner(const PowerData& a, const PowerData& b, const PowerData& c) {
    Spot* capital = b.getCapitalSpot();
    if (!capital)
        return false;
    // A spot is queued again whenever a cheaper cost reaches it, so the plain deque settles the
    // 0/1 costs without a priority queue.
    std::unordered_map<const Spot*, int32_t> cost{{capital, 0}};
    std::deque<Spot*> queue{capital};
    while (!queue.empty()) {
        Spot* f = queue.front();
        queue.pop_front();
        const int32_t d = cost[f];
        if (d > 1)
            continue;
        // Spots are matched to territory by record id, or by the object's own name when it has no
        // record.
        const std::string& name = f->record ? f->record->id : f->name;
        if (c.spots.count(name))
            return true;
        const int32_t step = b.spots.count(name) && !a.spots.count(name) ? 0 : 1;
        for (SpotElm* linked : f->neighbours) {
            // Only walkable segment links are followed; a spot linked directly as a neighbour is
            // not.
            if (!isWalkable(linked) || dynamic_cast<Spot*>(linked))
                continue;
            // Only a segment's other end is looked at: a longer route ends at its second segment.
            Spot* g = otherEndOfSegment(linked, f);
            if (!g)
                continue;
            const auto known = cost.find(g);
            if (known != cost.end() && known->second <= d + step)
                continue;
            cost[g] = d + step;
            queue.push_back(g);
        }
    }
    return false;
}

// The budget is diplo_budget_per percent of p's money, less a random cut drawn by randomInt(0,
// kosen) percent. Example: setting 20, money 1000, cut 10 gives 0.2 * 1000 * 0.9 = 180.
int32_t diplomacyBudget(GameData& data, const PowerData& p) {
    const int32_t kosen = p.getMasterPercentValue("kosen");
    const int32_t cut = randomInt(0, kosen);
    int32_t budget =
        roundToInt(data.contextInt("diplo_budget_per") * 0.01 * p.money * (100.0 - cut) * 0.01);
    // Integer halving, so an odd budget loses its remainder.
    if (data.playerPerson && !data.playerPower && p.hasPlayerPresence())
        budget /= 2;
    return budget;
}

// With a non-zero largest strength, the largest maps to 1000 and the others to the same
// proportion.
DiploScore::DiploScore(GameData& data, const PowerData& self, bool keepStrong, int32_t largestStrength)
    : data_(&data), self_(&self), keepStrong_(keepStrong) {
    // Without any strength to compare, strength weighs nothing.
    if (largestStrength != 0)
        strengthWeight_ = 1000.0 / largestStrength;
    // In hostile mode every score is scaled by one minus half of caution_adjust percent; a setting
    // of 40 gives 0.8.
    const ScriptVar* hostile = data.peekVariable("@mode_hostil");
    if (hostile && hostile->value == 1)
        factor_ = 1.0 - data.contextInt("caution_adjust") * 0.01 * 0.5;
}

// Permanent allies score INT32_MAX, so they sort last in ascending lists and first in descending
// ones. Example with no attitude rule applying: friendship 5, affinity 3 and half the largest
// strength give 50 + 30 + 500 = 580.
int32_t DiploScore::operator()(const PowerData& other, int32_t strength) const {
    if (isPermanentAlly(*data_, *self_, other))
        return INT32_MAX;
    double f = data_->getFriendship(self_, &other) * friendshipWeight_;
    // The affinity is that of other's master toward self's master, not the reverse.
    double a = masterAffinityToward(other, *self_) * affinityWeight_;
    double s = strength * strengthWeight_;
    const int32_t attitude = self_->attitude;
    // For attitude 2, and for attitude 3 unless keepStrong is set, strength is inverted, so weaker
    // powers score higher.
    if (attitude == 2 || (attitude == 3 && !keepStrong_))
        s = 1000.0 - s;
    if (attitude == 0)
        s *= 2.0;
    else if (attitude == 1)
        a *= 0.5;
    else if (attitude == 2)
        f *= 2.0;
    return roundToInt((f + a + s) * factor_);
}

std::vector<ScoredPower> scoreDiplomacyPowers(GameData& data, const PowerData& self,
                                              const std::vector<PowerData*>& powers, bool keepStrong,
                                              bool higherFirst) {
    std::vector<ScoredPower> scored;
    int32_t largest = 0;
    for (PowerData* power : powers) {
        scored.push_back({power, power->getTotalValue(), 0});
        // largest is seeded from the first strength rather than kept at 0, so a list of only
        // negative strengths still gets its true maximum.
        largest = scored.size() == 1 ? scored.back().strength : std::max(largest, scored.back().strength);
    }
    const DiploScore score(data, self, keepStrong, largest);
    for (ScoredPower& entry : scored)
        entry.score = score(*entry.power, entry.strength);
    // Equal scores keep the order of the input list.
    std::stable_sort(scored.begin(), scored.end(), DiploScoreOrder{higherFirst});
    return scored;
}

// A sole rival or a dominant power other than p replaces the whole ranking, even when adjacentOnly
// would have excluded it. Permanent allies stay among the candidates but score INT32_MAX, so they
// come last.
std::vector<PowerData*> rankDiplomacyTargets(GameData& data, const PowerData& p, bool adjacentOnly) {
    if (PowerData* rival = soleRivalOf(data, p))
        return {rival};
    if (PowerData* top = dominantPower(data); top && top != &p)
        return {top};
    std::vector<PowerData*> candidates;
    for (const auto& [id, power] : data.powers) {
        if (power.get() == &p || !power->isOnMap())
            continue;
        if (adjacentOnly && !arePowersAdjacent(p, *power))
            continue;
        candidates.push_back(power.get());
    }
    std::vector<PowerData*> ranking;
    for (const ScoredPower& entry : scoreDiplomacyPowers(data, p, candidates, false, false))
        ranking.push_back(entry.power);
    return ranking;
}

// Powers are taken in ranking order and each one's value is subtracted from the quota, s times k,
// until it is used up; attitude 3 stops after the first. Example: s 1000, k 1, values 400 then 700
// leave 600, then -100, so both are taken. An empty ranking gives an empty group.
std::vector<PowerData*> selectEnemyGroup(const PowerData& p, const std::vector<PowerData*>& ranking, double k) {
    double s = p.getTotalValue();
    if (p.attitude == 0 || p.attitude == 1) {
        const int32_t cut = randomInt(0, p.getMasterPercentValue("kosen"));
        s = roundToInt((cut * 0.01 + 1.0) * s);
    }
    int64_t left = roundToInt(s * k);
    PowerIdSet group;
    for (PowerData* power : ranking) {
        group.insert(power);
        left -= power->getTotalValue();
        if (left <= 0 || p.attitude == 3)
            break;
    }
    // The group comes back in id order, not in ranking order.
    return {group.begin(), group.end()};
}

std::vector<PowerData*> collectDiplomacyPartners(GameData& data, const PowerData& p) {
    std::vector<PowerData*> near = rankDiplomacyTargets(data, p, true);
    std::vector<PowerData*> all = rankDiplomacyTargets(data, p, false);
    if (near.empty())
        near = all;
    if (near.empty())
        return {};
    // A random draw below half the master's yabo percent, rounded, makes p ambitious for this
    // call.
    const bool ambitious = roundToInt(p.getMasterPercentValue("yabo") * 0.5) > randomInt(0, 100);
    const int32_t best = data.contextInt("diplo_bestfriend");
    const int32_t bad = data.contextInt("compati_bad");
    // The enemies come from the adjacent ranking, or from the full one when nothing is adjacent,
    // with a quota of 1. A wider group from the full ranking uses a quota of 2.
    const std::vector<PowerData*> enemies = selectEnemyGroup(p, near, 1.0);
    const std::vector<PowerData*> wider = selectEnemyGroup(p, all, 2.0);
    const bool severalNear = near.size() > 1;

    // A third power that may join: a named other power that p's master gets on with.
    auto candidate = [&](const Spot* neighbour) -> PowerData* {
        PowerData* q = ownerOfSpotElm(neighbour);
        if (!q || q->id.empty() || q == &p)
            return nullptr;
        // Except for attitude 3, a power already in either enemy group cannot be a partner.
        if (p.attitude != 3 && (powerStandingContains(enemies, q) || powerStandingContains(wider, q)))
            return nullptr;
        // The test uses q's master's affinity toward p's. An affinity at or below compati_bad
        // rejects q, and so does zero friendship.
        if (masterAffinityToward(*q, p) <= bad || data.getFriendship(&p, q) == 0)
            return nullptr;
        return q;
    };

    PowerIdSet partners;
    std::set<const Spot*, SpotNameLess> examined;
    SpotSet around;
    for (PowerData* enemy : enemies) {
        // Enemies that p already counts as best friends are not searched around.
        if (data.getFriendship(&p, enemy) >= best)
            continue;
        for (const SpotData* spot : enemy->getSpots()) {
            // examined keeps a neighbour from being judged twice across the spots of one enemy and
            // across enemies.
            collectAdjacentSpots(around, spot->getMapObject(), enemy, 1);
            for (const Spot* neighbour : around) {
                if (examined.count(neighbour))
                    continue;
                PowerData* q = candidate(neighbour);
                if (!q)
                    continue;
                // Which adjacency decides depends on p's attitude, on whether more than one near
                // target exists and, for attitude 1, on the ambition draw.
                bool joins = false;
                if (p.attitude == 3)
                    joins = arePowersAdjacent(p, *q);
                else if (!severalNear)
                    joins = arePowersAdjacent(p, *enemy);
                else if (p.attitude == 0)
                    joins = !arePowersAdjacent(p, *q) && arePowersAdjacent(p, *enemy);
                else if (p.attitude == 1 && ambitious)
                    joins = arePowersAdjacent(p, *enemy);
                else
                    joins = arePowersAdjacent(p, *q);
                if (joins)
                    partners.insert(q);
            }
            examined.insert(around.begin(), around.end());
        }
    }
    // Cleared, so that the neighbours of p's own spots are judged afresh even if an enemy pass saw
    // them.
    examined.clear();
    for (const SpotData* spot : p.getSpots()) {
        collectAdjacentSpots(around, spot->getMapObject(), &p, 1);
        for (const Spot* neighbour : around) {
            if (examined.count(neighbour))
                continue;
            PowerData* q = candidate(neighbour);
            // Around p's own spots every candidate joins, unless p has attitude 0 and several near
            // targets.
            if (q && !(p.attitude == 0 && severalNear))
                partners.insert(q);
        }
        examined.insert(around.begin(), around.end());
    }
    const std::vector<PowerData*> list(partners.begin(), partners.end());
    std::vector<PowerData*> ranking;
    // Scored with keepStrong and sorted descending, so the best partner comes first.
    for (const ScoredPower& entry : scoreDiplomacyPowers(data, p, list, true, true))
        ranking.push_back(entry.power);
    return ranking;
}
