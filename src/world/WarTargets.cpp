// A computer power's war targets: which foreign spots it may attack, in which order and with how
// much strength, and which of its own border spots face each of them.
#include "world/WarTargets.h"
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/PowerStanding.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// The source order given to own spots and their leaders before any target is faced.
constexpr int32_t kNoSource = 1000000;

// Adds 0.5 before truncating, so 2.5 gives 3 and 2.4 gives 2, while -1.5 gives -1.
int32_t rnd(double v) {
    return truncToInt32(v + 0.5);
}

double drawUnit() {
    return static_cast<double>(plat::rand15()) / 32768.0;
}

// The neutral power is never drawn an attitude; it weighs as a power without a master would.
int32_t attitudeOf(const PowerData& power) {
    return power.id.empty() ? 2 : power.attitude;
}

} // namespace

void storeSpotDistances(const std::vector<SpotData*>& spots, const plat::Point& point) {
    for (SpotData* spot : spots) {
        if (point.x == kNoneValue) {
            spot->score = 0;
            continue;
        }
        const Spot* object = spot->getMapObject();
        // The differences are taken in 64 bits, so a far point cannot overflow int32 before
        // squaring.
        const double dx = static_cast<double>(int64_t{object->centreX()} - point.x);
        const double dy = static_cast<double>(int64_t{object->centreY()} - point.y);
        // The distance is truncated: offsets 3 and 4 give 5, and offsets 1 and 1 give 1.
        spot->score = truncToInt32(std::sqrt(dx * dx + dy * dy));
    }
}

bool compareSpotScore(const SpotData* a, const SpotData* b) {
    return a->score > b->score;
}

void scoreTargetsByNearness(std::vector<SpotData*>& targets, const plat::Point& home, double wayCoe) {
    storeSpotDistances(targets, home);
    // Farthest first, so the index j below grows toward the nearer targets.
    std::stable_sort(targets.begin(), targets.end(), compareSpotScore);
    for (size_t j = 0; j < targets.size(); ++j) {
        SpotData* target = targets[j];
        // Worth is gain plus half the castle, raised to at least 10: gain 6 and castle 4 give 8,
        // which becomes 10.
        const int32_t worth =
            saturateInt32(std::max<int64_t>(int64_t{target->gain} + target->castle / 2, 10));
        // With wayCoe 0.5 and worth 20, places 0, 1 and 2 score 20, 30 and 40. Without a home
        // point all distances were 0, and the shuffled order stays.
        target->score = home.x != kNoneValue ? rnd((wayCoe * static_cast<double>(j) + 1) * worth) : worth;
    }
    std::stable_sort(targets.begin(), targets.end(), compareSpotScore);
}

// a is the force as a share of largest, scaled to 1000, and d is the rest of that 1000. b is
// hostility from friendship clamped to 0..100, and c is 1000 at position 0, falling by 1000 /
// count per place. Largest 200, force 50, friendship 30, position 0 and count 4 give a 250, d 750,
// b 700 and c 1000. Attitude 0 then scores 3200 and attitude 2 scores 3650.
int32_t attackScore(int32_t ownerAttitude, int32_t forceNeeded, int64_t largest, int32_t friendship,
                    int64_t position, int64_t count) {
    // Without any force needed there is no share to weigh.
    const double k1 = largest == 0 ? 0.0 : 1000.0 / static_cast<double>(largest);
    const double k2 = count == 0 ? 0.0 : 1000.0 / static_cast<double>(count);
    const double a = forceNeeded * k1;
    const double d = static_cast<double>(largest - forceNeeded) * k1;
    const double b = (100 - std::clamp(friendship, 0, 100)) * 10.0;
    const double c = static_cast<double>(count - position) * k2;
    switch (ownerAttitude) {
    case 0:
        return rnd(c + b + 2 * d);
    case 1:
        return rnd(c + b + d);
    case 2:
        return rnd(2 * c + 2 * b + a);
    default:
        return rnd(2 * c + b + a);
    }
}

std::set<const SpotData*> findBridgeTargets(const std::vector<SpotData*>& targets, const PowerData& power) {
    std::set<const SpotData*> bridges;
    if (targets.empty())
        return bridges;
    // The first target's score is read before any bridge is raised, so every bridge builds on the
    // same base.
    const int64_t top = targets.front()->score;
    const int64_t n = static_cast<int64_t>(targets.size());
    SpotSet neighbours;
    for (int64_t i = 0; i < n; ++i) {
        SpotData* target = targets[static_cast<size_t>(i)];
        collectAdjacentSpots(neighbours, target->getMapObject(), &power, 0);
        if (neighbours.size() < 2)
            continue;
        const Spot* first = *neighbours.begin();
        const bool split =
            std::any_of(std::next(neighbours.begin()), neighbours.end(),
                        [&](const Spot* other) { return !isSpotReachable(first, other, true); });
        if (!split)
            continue;
        // With 5 targets and a base of 3200, the bridge at index 2 scores 3 * 100 + 3200 = 3500.
        target->score = saturateInt32((n - i) * 100 + top);
        bridges.insert(target);
    }
    return bridges;
}

void GameCtrl::chooseWarTargets() {
    // Both lists are emptied first, so every early return leaves no targets and no moves.
    targetList.clear();
    moveList.clear();
    PowerData* current = currentPower();
    if (!gameData || !current)
        return;
    GameData& data = *gameData;
    PowerData& power = *current;
    const int32_t ambition = power.getMasterPercentValue("yabo");

    const std::vector<SpotData*> own = power.getSpots();
    // Each own spot's leaders, kept for its turn as a source: no troop moves before then.
    std::unordered_map<const SpotData*, std::vector<UnitData*>> leadersOf;
    for (SpotData* spot : own) {
        spot->sourceOrder = kNoSource;
        spot->forceNeeded = 0;
        spot->secondary = false;
        // Employment orders by source order, so no leader may keep one from an earlier phase.
        std::vector<UnitData*>& leaders = leadersOf[spot];
        leaders = spot->getLeaders(false, false);
        for (UnitData* leader : leaders)
            leader->sourceOrder = kNoSource;
    }

    std::vector<SpotData*> targets;
    std::set<const Spot*> met;
    SpotSet foreign;
    // Collects the foreign spots next to any own spot, each map object once, skipping owners under
    // a league or truce with the power.
    for (const SpotData* spot : own) {
        collectAdjacentSpots(foreign, spot->getMapObject(), &power, 1);
        for (const Spot* object : foreign) {
            if (!met.insert(object).second)
                continue;
            SpotData* target = data.findSpot(object->name);
            if (!target)
                continue;
            const PowerData* owner = target->getPower();
            if (data.getLeagueTurnsLeft(&power, owner) > 0 || data.getTruceTurnsLeft(&power, owner) > 0)
                continue;
            targets.push_back(target);
        }
    }
    if (targets.empty())
        return;
    // Shuffled so that the stable sorts below break ties at random.
    randomShuffle(targets);

    // Value, nearer spots weighing more.
    const plat::Point home = power.getHomePoint(power.attitude != 0);
    // target_way_coe is a percentage: 50 becomes a wayCoe of 0.5.
    scoreTargetsByNearness(targets, home, data.contextInt("target_way_coe") * 0.01);

    const ScriptVar* hostileMode = data.peekVariable("@mode_hostil");
    const bool hostile = hostileMode && hostileMode->value == 1;
    // Scores against player-controlled owners grow by this fraction: 3000 with the default 0.1
    // becomes 3300.
    const double caution = hostile ? data.contextInt("caution_adjust") * 0.01 : 0.1;
    const int32_t forceMin = data.contextInt("target_force_min");

    // The dominant power (unless it is this one) and the common-front partners: their targets get
    // doubled scores and reserved sources.
    std::set<const PowerData*> pressed;
    const PowerData* dominant = dominantPower(data);
    if (dominant && dominant != &power)
        pressed.insert(dominant);
    for (const PowerData* partner : data.getCommonFrontPartners(&power))
        pressed.insert(partner);

    // Largest is the maximum force needed; it is always set, since targets is not empty here.
    int64_t largest = INT64_MIN;
    for (SpotData* target : targets) {
        target->forceNeeded = std::max(target->getTotalValue(), forceMin);
        largest = std::max<int64_t>(largest, target->forceNeeded);
    }

    const int64_t n = static_cast<int64_t>(targets.size());
    for (int64_t j = 0; j < n; ++j) {
        SpotData* target = targets[static_cast<size_t>(j)];
        const PowerData* owner = target->getPower();
        // j is the rank from the nearness sort, so better-ranked targets get the larger rank
        // bonus.
        int64_t s = attackScore(attitudeOf(*owner), target->forceNeeded, largest,
                                data.getFriendship(&power, owner), j, n);
        if (owner->playerControlled)
            s += rnd(static_cast<double>(s) * caution);
        if (pressed.count(owner))
            s += rnd(static_cast<double>(s));
        target->score = saturateInt32(s);
    }

    // One exchange pass brings the best to the front; the others keep their order but for the swaps.
    for (size_t i = 1; i < targets.size(); ++i) {
        if (targets[i]->score > targets.front()->score)
            std::swap(targets.front(), targets[i]);
    }

    // Taken after the exchange pass, so the front holds the highest score. Bridges then rise above
    // it, and the stable sort puts them first.
    const std::set<const SpotData*> bridges = findBridgeTargets(targets, power);
    std::stable_sort(targets.begin(), targets.end(), compareSpotScore);

    // Force needed and the cut below which targets are secondary.
    const double top = targets.front()->score == 0 ? 1.0 : targets.front()->score;
    const double keep = power.attitude == 0 ? 0.33 : power.attitude == 1 ? 0.66 : 0.25;
    size_t cut = targets.size();
    for (size_t j = 0; j < targets.size(); ++j) {
        SpotData* target = targets[j];
        target->secondary = false;
        // The ambition draw only raises the force once f exceeds 1. Ambition 100 and a draw of
        // 0.75 give f 1.5, so a need of 200 becomes 300; ambition 50 or less never raises it.
        const double f = drawUnit() * (ambition * 0.02);
        target->forceNeeded = std::max(rnd(std::max(1.0, f) * target->forceNeeded), forceMin);
        // Scores are sorted highest first and not changed here, so every target after the first
        // one under keep is under too. With top 4000 and keep 0.33, the cut is the first score
        // below 1320.
        if (cut == targets.size() && target->score / top < keep)
            cut = j;
    }
    for (size_t j = cut; j < targets.size(); ++j) {
        SpotData* target = targets[j];
        target->secondary = true;
        // Secondary targets need less force under attitudes 1 and 2; other attitudes keep the full
        // force.
        if (power.attitude == 1)
            target->forceNeeded = rnd(target->forceNeeded * 0.75);
        else if (power.attitude == 2)
            target->forceNeeded = rnd(target->forceNeeded * 0.66);
    }

    // Sources: each own border spot faces the first target it borders.
    std::set<const Spot*> assigned;
    int32_t order = 0;
    SpotSet neighbours;
    for (SpotData* target : targets) {
        const PowerData* owner = target->getPower();
        // Sources facing a player-controlled, pressed or bridge target keep it as their reserved
        // target; other sources have it cleared.
        const bool reserve = owner->playerControlled || pressed.count(owner) || bridges.count(target);
        collectAdjacentSpots(neighbours, target->getMapObject(), &power, 0);
        for (const Spot* object : neighbours) {
            // A border spot next to several targets faces only the first of them, in score order.
            if (!assigned.insert(object).second)
                continue;
            SpotData* source = data.findSpot(object->name);
            if (!source)
                continue;
            source->forceNeeded = target->forceNeeded;
            source->sourceOrder = order;
            source->secondary = target->secondary;
            source->reservedTarget = reserve ? target : nullptr;
            moveList.push_back(source->id);
            // Leaders of a source missing from the own-spot list are gathered now; other sources
            // reuse the list stored before scoring.
            const auto [kept, gathered] = leadersOf.try_emplace(source);
            if (gathered)
                kept->second = source->getLeaders(false, false);
            for (UnitData* leader : kept->second) {
                leader->employAffinity = leader->computeTroopStrength();
                leader->workSpot = source;
                leader->sourceOrder = order;
            }
            ++order;
        }
        targetList.push_back(target->id);
    }
}
