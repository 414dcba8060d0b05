/*
 * Runs a computer commander's troop passes. act starts one at once after prepareBattle, then
 * whenever the frame counter is a multiple of kPassInterval. Each pass takes the opponent troops
 * that have a living member and the own computer-led troops that have an available leader. Melee
 * troops first charge ranged enemies already close. Each ranged enemy then draws its nearest free
 * melee troop, and the remaining troops either regroup or claim the nearest unclaimed enemy, with
 * claims starting over once all enemies are taken. Distance maps are rebuilt on every pass from
 * recycled multimap nodes.
 */
#include "battle/Enemy.h"

#include "battle/BattleHost.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "base/Utility.h"

#include <algorithm>

namespace {

// An opponent troop's leader may be escaping; only death rules a member out.
Unit* firstLiving(const Troop* troop) {
    for (Unit* unit : troop->members)
        if (unit && !unit->dead)
            return unit;
    return nullptr;
}

// Own leaders exclude escaping members, so a troop whose members are all fleeing gets no order.
Unit* firstAvailable(const Troop* troop) {
    for (Unit* unit : troop->members)
        if (unit && !unit->dead && !unit->escaping)
            return unit;
    return nullptr;
}

bool melee(const Unit* unit) {
    return unit->stance == 0;
}

// Uses the leaders' index coordinates, so both troops' leaders must already be set for this pass.
double leaderDistance(const Troop* a, const Troop* b) {
    return distanceBetween(a->leader->indexX, a->leader->indexY, b->leader->indexX, b->leader->indexY);
}

// The enemy a melee troop charges: a ranged one that some able member's last target search
// found within twice that member's attack range.
Unit* chargeTarget(const Troop* troop) {
    // The first able member that has no target ends the search with no charge.
    for (const Unit* member : troop->members) {
        if (!member || member->dead || member->escaping)
            continue;
        Unit* enemy = member->target;
        if (!enemy)
            return nullptr;
        if (!melee(enemy) && member->targetDistance < 2.0 * member->attackRange)
            return enemy;
    }
    return nullptr;
}

} // namespace

void Enemy::prepareBattle() {
    if (!sidePower)
        return;
    immediatePass = 1;
    commandState = kFighting;
    // Both sides pass at once on their first act. After that the defender passes at counters 300,
    // 600, and so on, while the attacker, starting at -100, reaches counter 0 on its 101st act,
    // keeping the two sides 100 frames apart.
    frameCounter = sideIndex == 0 ? -kAttackerLag : 0;
    readBattleSettings();
}

void Enemy::readBattleSettings() {
    offensive = 1;
}

bool Enemy::battleRunning() const {
    return manager && battleHost().stateOf(*manager).inBattle;
}

void Enemy::act() {
    if (!sidePower || !battleRunning())
        return;
    // The C remainder: a negative counter is not a multiple.
    const bool due = immediatePass || frameCounter % kPassInterval == 0;
    ++frameCounter;
    if (!due)
        return;
    assignTroopTargets();
    // Cleared only after the pass, so every order of the first pass gets zero delay through
    // orderDelay.
    immediatePass = 0;
}

int32_t Enemy::orderDelay() const {
    return immediatePass ? 0 : randomInt(0, kMaxOrderDelay);
}

void Enemy::emptyDistanceMap(DistanceMap& map) {
    // Nodes are extracted rather than erased, so fillDistanceMap can reuse them without
    // allocating.
    while (!map.empty())
        spareNodes_.push_back(map.extract(map.begin()));
}

void Enemy::fillDistanceMap(DistanceMap& map, DistanceEntries& entries) {
    // A stable sort keeps ties in entry order: (5,A), (3,B), (5,C) becomes B, A, C, and inserting
    // at the end keeps that order in the multimap.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, troop] : entries) {
        if (spareNodes_.empty()) {
            map.emplace_hint(map.end(), d, troop);
            continue;
        }
        DistanceMap::node_type node = std::move(spareNodes_.back());
        spareNodes_.pop_back();
        node.key() = d;
        node.mapped() = troop;
        map.insert(map.end(), std::move(node));
    }
}

void Enemy::assignTroopTargets() {
    all_.clear();
    allSet_.clear();
    if (opponent) {
        for (Troop* troop : opponent->troops) {
            // Opponent maps are emptied here because they are refilled below with the melee troops
            // that screen them.
            emptyDistanceMap(troop->distanceMap);
            troop->leader = firstLiving(troop);
            if (troop->leader) {
                all_.push_back(troop);
                allSet_.insert(troop);
            }
        }
    }
    if (all_.empty()) {
        // With no opponent left, own troops keep their current orders.
        commandState = kOpponentBeaten;
        return;
    }
    commandState = kFighting;
    // Every enemy starts the pass unclaimed.
    freeSet_ = allSet_;

    own_.clear();
    ownSet_.clear();
    for (Troop* troop : troops) {
        emptyDistanceMap(troop->distanceMap);
        troop->leader = firstAvailable(troop);
        // Player-controlled leaders are left out, but their troop's map is still emptied.
        if (troop->leader && !troop->leader->playerControlled)
            own_.push_back(troop);
    }

    // Melee troops charge ranged enemies their members already see close by.
    size_t kept = 0;
    for (Troop* troop : own_) {
        Unit* enemy = melee(troop->leader) ? chargeTarget(troop) : nullptr;
        if (enemy)
            troop->setTarget(enemy, orderDelay());
        else
            own_[kept++] = troop;
    }
    own_.resize(kept);
    ownSet_.insert(own_.begin(), own_.end());

    // The buffer only grows, keeping the inner vectors' capacity between passes.
    screenEntries_.resize(std::max(screenEntries_.size(), all_.size()));
    for (size_t e = 0; e < all_.size(); ++e)
        screenEntries_[e].clear();
    for (Troop* troop : own_) {
        const bool meleeLeader = melee(troop->leader);
        entries_.clear();
        for (size_t e = 0; e < all_.size(); ++e) {
            Troop* enemy = all_[e];
            const double d = leaderDistance(troop, enemy);
            entries_.emplace_back(d, enemy);
            // Only melee troops facing ranged enemies are recorded for screening.
            if (meleeLeader && !melee(enemy->leader))
                screenEntries_[e].emplace_back(d, troop);
        }
        fillDistanceMap(troop->distanceMap, entries_);
    }
    for (size_t e = 0; e < all_.size(); ++e)
        fillDistanceMap(all_[e]->distanceMap, screenEntries_[e]);

    // Each ranged enemy draws its nearest melee troop, if that one is still free and near.
    shuffled_ = all_;
    // The random order decides which enemy wins a melee troop that is nearest to several of them.
    randomShuffle(shuffled_);
    for (Troop* enemy : shuffled_) {
        if (enemy->distanceMap.empty())
            continue;
        const auto& [d, troop] = *enemy->distanceMap.begin();
        // Only the nearest melee troop is considered; if it is already taken or too far, this
        // enemy draws no one.
        if (d <= kScreenReach && ownSet_.erase(troop) != 0)
            troop->setTarget(enemy->leader, orderDelay());
    }

    shuffled_.clear();
    for (Troop* troop : own_)
        if (ownSet_.count(troop) != 0)
            shuffled_.push_back(troop);
    randomShuffle(shuffled_);
    for (Troop* troop : shuffled_) {
        // A troop that regrouped last pass goes for an enemy now, so regrouping lasts one pass.
        if (troop->target != troop->leader && !troop->isGathered(kGatheredRatio)) {
            troop->setTarget(troop->leader, 0);
            continue;
        }
        for (const auto& [d, enemy] : troop->distanceMap) {
            // freeSet_ is refilled whenever it empties and the map holds every enemy, so each
            // troop that reaches this loop ends up with a target.
            if (freeSet_.erase(enemy) == 0)
                continue;
            troop->setTarget(enemy->leader, orderDelay());
            // Once every enemy troop was claimed, all may be claimed again.
            if (freeSet_.empty())
                freeSet_ = allSet_;
            break;
        }
    }
}
