// A battle unit's frame: its gauges and timers, target choice, following orders, chasing, backing
// off, fleeing, regeneration, life bar and damage numbers.
#include "battle/BattleHost.h"
#include "battle/DungeonObjects.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/NumberText.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "battle/UnitChecks.h"
#include "engine/Picture.h"
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"

#include <algorithm>
#include <cmath>

namespace {

using unit_checks::isNone;
using unit_checks::isSingleSkill;

// Used as the threat distance when there is no target or the target is itself escaping, so the
// test against the border distance in flee fails and the unit keeps heading for the way out.
constexpr double kNoDistance = 2147483647.0;
// A formation order sends a member within this distance of its leader along the leader's route.
constexpr double kFollowLeaderRange = 192.0;
// A unit that is not free drops its route to chase only if at most this much route is left: 64 for
// a player unit, 128 for a computer unit.
constexpr int32_t kPlayerChaseRouteLimit = 64;
constexpr int32_t kComputerChaseRouteLimit = 128;
// A player unit on its own orders with more than 32 of route left keeps walking it instead of
// backing off.
constexpr int32_t kBackOffRouteLimit = 32;
// After this many stuck counts, chooseTarget re-plans a player unit's route to its last point.
constexpr int32_t kStuckReplan = 4;
// An escaping unit leaves once containsDisplayPoint with this margin reports it outside and no
// enemy is adjacent.
constexpr int32_t kLeaveMargin = 200;
// In flee, when the border is more than 1000 away and the threat is no farther than the border,
// the goal becomes a point 1000 from the unit on the bearing to the threat's feet.
constexpr double kFleeRun = 1000.0;
// The bar stays attached for 150 frames after each showLifeBar(true); act detaches it on the frame
// the timer reaches zero.
constexpr int32_t kLifeBarFrames = 150;
// At least 50 frames pass between damage numbers; damage taken in between adds up in pendingDamage
// and is shown as one number.
constexpr int32_t kDamageNumberFrames = 50;

// Route, chase and back-off work in index coordinates; target distances use the foot point
// instead.
Point indexPoint(const Unit& u) { return {u.indexX, u.indexY}; }

double footDistance(const Unit& a, const Unit& b) { return distanceBetween(a.footX, a.footY, b.footX, b.footY); }

// A unit with no side counts as state 0.
int32_t sideState(const Unit& u) { return u.side ? u.side->state() : 0; }

// Null when the unit has no spatial index.
Unit* adjacentEnemyOf(const Unit& u) {
    const NewGameModel* index = u.spatialIndex();
    return index ? index->pickAdjacentEnemy(&u) : nullptr;
}

bool battleRunning(const Unit& u) { return u.gameEvent && u.gameEvent->inBattle; }

// A skill rather than one of the mode records (kinds 7 and 8).
bool isSword(const SkillData* skill) { return skill && skill->func == SkillData::kSword; }

const SkillData* firstUsableSkill(const Unit& u) { return u.usableSkills.empty() ? nullptr : u.usableSkills.front(); }

// The attached check lets both the timer and showLifeBar(false) call this without detaching twice.
void detachLifeBar(Unit& u) {
    if (u.lifeBar && u.isAttached(u.lifeBar.get()))
        u.detachChild(u.lifeBar.get());
}

} // namespace

// Gauges grow by speed every frame, but a full decision only runs on frames where actionGauge has
// reached unitActionBdr; other frames only update contact and walk.
void Unit::act() {
    if (dead || !battleRunning(*this))
        return;
    // Widened to 64 bits so adding speed cannot overflow before saturateInt32 caps it.
    actionGauge = saturateInt32(int64_t(actionGauge) + speed);
    skillGauge = saturateInt32(int64_t(skillGauge) + speed);
    searchCounter = saturateInt32(int64_t(searchCounter) + 1);
    lineCheck = 0;
    if (circleMark && circleMark->blinkCounter > 0)
        circleMark->blink(-1);
    flushDamageNumber();
    if (hitTimer > 0)
        --hitTimer;
    // The prefix decrement inside the test detaches the bar only on the frame the timer goes from
    // 1 to 0; a timer of 0 means no timed bar.
    if (lifeBarTimer > 0 && --lifeBarTimer == 0)
        detachLifeBar(*this);
    // A sword or charge swing cuts off a swing of the other weapon.
    if (weapon1)
        weapon1->tick();
    if (weapon2) {
        if (weapon1 && weapon1->visible)
            weapon2->hide();
        else
            weapon2->tick();
    }

    // While a step path is being followed, a true result from followStepPath ends the frame here.
    if (stepIndex != kNoneValue) {
        ++animCounter;
        if (followStepPath())
            return;
    }

    // The delay is only counted down while an order is pending; a delay of 3 carries it out on the
    // third frame.
    if (!isNone(pendingOrder) && --pendingOrderDelay <= 0) {
        Unit* leader = troop ? troop->firstLivingMember() : nullptr;
        const Point order = pendingOrder;
        // With no living leader, or as the leader, the unit takes the order itself: an in-place
        // order just clears the route.
        if (!leader || leader == this) {
            if (pendingOrderInPlace)
                clearRoute(true);
            else
                setDestination(order.x, order.y, true, 0);
        } else {
            const bool near = distanceBetween(indexX, indexY, leader->indexX, leader->indexY) < kFollowLeaderRange;
            // For an in-place order a near member drops its route and a far one first routes to
            // its leader; either way the order point is appended as the final waypoint.
            if (pendingOrderInPlace) {
                if (near)
                    route.clear();
                else
                    setDestination(leader->indexX, leader->indexY, true, 0);
                route.push_back(order);
            } else if (near) {
                // A near member copies the leader's route when it has more than one point, so it
                // walks the leader's path and then on to the order point.
                if (leader->route.size() > 1)
                    route = leader->route;
                else
                    route.clear();
                route.push_back(order);
            } else {
                setDestination(order.x, order.y, true, 0);
            }
        }
        // Cleared so the order is carried out once.
        pendingOrder = kNonePoint;
    }

    bool contact = false;
    // Escaping or feared units drop their adjacent enemy and skip contact strikes, forced skills,
    // specials and charges.
    if (!escaping && !inAilment(kFear)) {
        const Unit* previous = adjacentEnemy;
        adjacentEnemy = adjacentEnemyOf(*this);
        if (adjacentEnemy) {
            ++animCounter;
            pressTimer = 0;
        }
        // Contact is true only on the frame an enemy first becomes adjacent.
        if (!previous && adjacentEnemy) {
            if (playerControlled)
                contact = isSword(firstUsableSkill(*this)) || isSword(skillMode);
            else
                contact = stance == 0 || (hasSword && randomInt(0, 100) < morale);
        }
        // The forced skill takes the whole frame even when useSword fails; its count drops either
        // way, and only a successful use empties the skill gauge.
        if (forcedSkill && forcedSkillCount > 0 && adjacentEnemy) {
            const bool used = useSword(forcedSkill);
            if (--forcedSkillCount <= 0)
                forcedSkill = nullptr;
            if (used)
                skillGauge = 0;
            return;
        }
        if (useOrderedSpecial() || tryCharge())
            return;
    } else {
        adjacentEnemy = nullptr;
    }

    // Before the gauge fills, a unit beside an enemy with no running order timer stands in melee
    // instead of walking.
    if (actionGauge < unitActionBdr) {
        if (adjacentEnemy) {
            if (contact && strikeOnContact())
                return;
            if (orderTimer <= 0)
                return;
        }
        walkStep();
        return;
    }

    // A random start from -(unitActionBdr/10) to 0 staggers units; with unitActionBdr 100 it is
    // -10..0.
    actionGauge = randomInt(-(unitActionBdr / 10), 0);
    if (delayTimer > 0)
        --delayTimer;
    // When reloading ends, the circle mark is refreshed with the none value.
    if (reloadTimer > 0 && --reloadTimer == 0)
        updateCircleMark(kNoneValue);
    // An expired speed effect returns the speed factor to 1.0.
    if (speedTimer > 0)
        --speedTimer;
    else
        speedFactor = 1.0;
    if (orderTimer > 0)
        --orderTimer;

    chooseTarget();
    if (retreatIfMoraleGone())
        return;
    if (escaping || inAilment(kFear)) {
        // flee returns true only after the unit has left the field; otherwise it walks and
        // regenerates.
        if (!flee(false)) {
            walkStep();
            regenerate();
        }
        return;
    }

    const int32_t state = sideState(*this);
    const bool confused = inAilment(kConfusion);
    // A free unit chases any target: orderMode 2, forced automatic, confusion, or a computer unit
    // whose opponent is beaten or that has a living satellite owner.
    bool free = orderMode == 2 || state == Person::kForcedAutomatic || confused ||
                (isComputer && (state == Person::kOpponentBeaten || hasSatelliteOwner()));
    // A running order timer with a route keeps a free unit on its order, except when forced
    // automatic or confused.
    if (free && orderTimer > 0 && !route.empty() && state != Person::kForcedAutomatic && !confused)
        free = false;
    if (!troop)
        free = true;
    // The deciding skill is the player's single skill mode if set, else the first usable skill;
    // sword or forward skills count as melee.
    const SkillData* deciding = playerControlled && isSingleSkill(skillMode) ? skillMode : firstUsableSkill(*this);
    const bool melee = deciding && (deciding->func == SkillData::kSword || deciding->forward);

    // Free units chase; ranged ones also back off unless stance is 0 with an enemy adjacent. Held
    // melee units chase only once their order timer runs out; held ranged units only back off.
    if (free) {
        chase(true);
        if (!melee && (stance != 0 || !adjacentEnemy))
            keepDistance();
    } else if (melee) {
        if (orderTimer <= 0)
            chase(false);
    } else if (orderTimer <= 0) {
        keepDistance();
    }

    // Read before useSkillWhenReady, which may empty the skill gauge, so regeneration follows the
    // frames on which the gauge was full.
    const bool ready = skillGauge >= unitActionBdr;
    useSkillWhenReady();
    if (stepIndex == kNoneValue)
        walkStep();
    if (ready)
        regenerate();
}

void Unit::chooseTarget() {
    // Between searches only an adjacent enemy replaces the target; otherwise the last search
    // result stands.
    if (searchCounter < unitSearchBdr) {
        if (adjacentEnemy) {
            nearestEnemy = target = adjacentEnemy;
            targetDistance = footDistance(*this, *adjacentEnemy);
        }
    } else {
        // Restarts the search count within ±10 % of unitSearchBdr so units search on different
        // frames.
        searchCounter = randomInt(-(unitSearchBdr / 10), unitSearchBdr / 10);
        const bool confused = inAilment(kConfusion);
        if (adjacentEnemy) {
            nearestEnemy = target = adjacentEnemy;
            targetDistance = footDistance(*this, *adjacentEnemy);
        } else {
            // Watching play leaves a side without an opponent: nothing to search.
            const Person* searched = side ? side->opponent : nullptr;
            // Confusion may make the unit search its own side, so an ally can become the target.
            if (confused && randomInt(0, 100) < unitConfusionMiss)
                searched = side;
            NearestUnit found;
            if (searched)
                searched->nearestUnit(found, this);
            // nearestEnemy takes the nearest mobile unit, target the nearest unit of any kind.
            nearestEnemy = found.nearestMobile;
            target = found.nearest;
            targetDistance = found.distance;
        }
        // Heal targets are rebuilt only on search frames; confusion may swap in the opponent's
        // units.
        if (hasHeal) {
            const Person* healed = side;
            if (confused && randomInt(0, 100) < unitConfusionMiss)
                healed = side ? side->opponent : nullptr;
            healTargets.clear();
            if (healed) {
                for (const UnitDistance& entry : healed->collectUnitsByDistance(this))
                    healTargets.push_back({entry.unit, entry.distance});
            }
        }
    }

    // Recovery per call is maxMorale × unitMoraleRec + 0.5, truncated and capped at maxMorale: 100
    // and 0.02 give 2. Morale at 0 never recovers, which keeps retreatIfMoraleGone triggering.
    if (morale > 0 && morale < maxMorale) {
        const float step = static_cast<float>(maxMorale) * static_cast<float>(unitMoraleRec) + 0.5f;
        morale = saturateInt32(std::min<int64_t>(int64_t(morale) + truncToInt32(step), maxMorale));
    }

    // A stuck player unit with a route, and no chase or avoid point, re-plans to its route's last
    // point.
    if (playerControlled && orderMode != 2 && stuckCount >= kStuckReplan && !route.empty() && isNone(chasePoint) &&
        isNone(avoidPoint)) {
        const Point last = route.back();
        setDestination(last.x, last.y, false, 1);
    }
}

void Unit::chase(bool free) {
    // A unit that is not free with orderMode 1 never chases.
    if (!free && orderMode == 1) {
        clearChase();
        return;
    }
    if (!target) {
        clearChase();
        // With no target on a dungeon map, a free player unit heads for the floor's exit.
        if (free && playerControlled && gameEvent && gameEvent->dungeonMap && stage && stage->dungeonExit) {
            // Where the loader placed it.
            setDestination(stage->dungeonExit->anchorX, stage->dungeonExit->anchorY, false, 0);
        }
        return;
    }
    // The step is the current distance minus satelliteDistance along the bearing between owner and
    // unit: 150 and 100 give 50, while 80 gives -20, the opposite way.
    if (hasSatelliteOwner()) {
        const Unit& o = *satelliteOwner;
        const int64_t d = int64_t(truncToInt32(distanceBetween(indexX, indexY, o.indexX, o.indexY))) -
                          satelliteDistance;
        const Point step = polarOffset(angleBetween(o.indexX, o.indexY, indexX, indexY), static_cast<double>(d));
        setDestination(saturateInt32(int64_t(indexX) + step.x), saturateInt32(int64_t(indexY) + step.y), true, 0);
        return;
    }
    if (!free) {
        // A held unit chases only a target within attackRange and only when little route is left;
        // it then drops its route and marks the target's index point.
        if (attackRange < targetDistance) {
            clearChase();
            return;
        }
        const int32_t limit = playerControlled ? kPlayerChaseRouteLimit : kComputerChaseRouteLimit;
        if (remainingRouteLength(indexPoint(*this)) > limit) {
            clearChase();
            return;
        }
        clearRoute(true);
        chasePoint = indexPoint(*target);
        chaseTarget = target;
        return;
    }
    clearChase();
    setDestination(target->indexX, target->indexY, false, 0);
}

void Unit::keepDistance() {
    // orderMode 1 forbids backing off unless the side is forced automatic.
    if (orderMode == 1 && sideState(*this) != Person::kForcedAutomatic) {
        avoidPoint = kNonePoint;
        return;
    }
    if (!target) {
        avoidPoint = kNonePoint;
        return;
    }
    // A computer satellite leaves its avoid point unchanged.
    if (isComputer && hasSatelliteOwner())
        return;
    if (escapeRange < distanceBetween(indexX, indexY, target->indexX, target->indexY)) {
        avoidPoint = kNonePoint;
        return;
    }
    if (playerControlled && orderMode != 2 && sideState(*this) != Person::kForcedAutomatic &&
        remainingRouteLength(indexPoint(*this)) > kBackOffRouteLimit) {
        avoidPoint = kNonePoint;
        return;
    }
    // The avoid point lies escapeRun from the unit on the bearing to the target.
    const Point away = polarOffset(angleBetween(indexX, indexY, target->indexX, target->indexY), escapeRun);
    avoidPoint = {saturateInt32(int64_t(indexX) + away.x), saturateInt32(int64_t(indexY) + away.y)};
}

bool Unit::flee(bool force) {
    // Leaving the field is the only path that returns true.
    if (escaping && stage && !stage->containsDisplayPoint(indexPoint(*this), kLeaveMargin) &&
        !adjacentEnemyOf(*this)) {
        leaveField();
        return true;
    }
    // Fleeing cancels any speed effect.
    speedFactor = 1.0;
    speedTimer = 0;
    // Unless forced, a unit already moving somewhere re-plans only when randomInt(0, 8) gives 0.
    if (!force && (!route.empty() || !isNone(chasePoint) || !isNone(avoidPoint)) && randomInt(0, 8) != 0)
        return false;
    if (!stage)
        return false;
    const Rect field = gameEvent ? gameEvent->battleBounds : stage->displayRect;
    const Point here = indexPoint(*this);
    // A floor is walled all round: its way out is the entrance, which lets escaping units leave.
    const DStart* entrance = gameEvent && gameEvent->dungeonMap ? stage->dungeonEntrance : nullptr;
    // Without an entrance, the goal is the border point stage->borderPoint gives for the field
    // centre and the unit's position.
    Point goal = entrance ? Point{entrance->anchorX, entrance->anchorY} : stage->borderPoint(rectCentre(field), here);
    const double toBorder = pointDistance(here, goal);
    const double toThreat =
        target && !target->escaping ? distanceBetween(indexX, indexY, target->footX, target->footY) : kNoDistance;
    // A border 1500 away with the threat 300 away switches to the 1000 run; a border 800 away is
    // kept.
    if (target && toBorder > kFleeRun && toThreat <= toBorder) {
        const Point away = polarOffset(angleBetween(indexX, indexY, target->footX, target->footY), kFleeRun);
        goal = {saturateInt32(int64_t(indexX) + away.x), saturateInt32(int64_t(indexY) + away.y)};
    }
    setDestination(goal.x, goal.y, true, 0);
    return false;
}

bool Unit::retreatIfMoraleGone() {
    // A unit that never escapes keeps fighting at any morale.
    if (morale > 0 || escaping || noEscape)
        return false;
    startRetreat(false);
    return true;
}

// An owner that is the unit itself or is dead does not count.
bool Unit::hasSatelliteOwner() const { return satelliteOwner && satelliteOwner != this && !satelliteOwner->dead; }

void Unit::regenerate() {
    // Summed in 64 bits and clamped to 0..max, so a negative rate drains no lower than 0.
    if (hp < maxHp)
        hp = static_cast<int32_t>(std::clamp<int64_t>(int64_t(hp) + hprec, 0, maxHp));
    if (mp < maxMp)
        mp = static_cast<int32_t>(std::clamp<int64_t>(int64_t(mp) + mprec, 0, maxMp));
}

// Dead units ignore this; showing refreshes the fill step, attaches the bar centred on the unit
// and restarts the timer.
void Unit::showLifeBar(bool show) {
    if (dead)
        return;
    if (!show) {
        detachLifeBar(*this);
        lifeBarTimer = 0;
        return;
    }
    if (lifeBar) {
        lifeBar->fillStep = lifeBarStep(hp, maxHp);
        if (!isAttached(lifeBar.get()))
            attachChild(lifeBar.get(), (width() - lifeBar->width()) / 2, (height() - lifeBar->height()) / 2);
    }
    lifeBarTimer = kLifeBarFrames;
}

void Unit::flushDamageNumber() {
    if (damageNumberTimer > 0)
        --damageNumberTimer;
    if (damageNumberTimer > 0 || pendingDamage == 0)
        return;
    // The number sums all damage since the last one; the timer then blocks the next for 50 frames.
    NumberText::spawnDamage(pendingDamage, this);
    pendingDamage = 0;
    damageNumberTimer = kDamageNumberFrames;
}

void Unit::setPendingOrder(const Point& point, int32_t delay, bool inPlace) {
    // Player units, escaping units and satellites ignore formation orders; a new order overwrites
    // any pending one.
    if (playerControlled || escaping || hasSatelliteOwner())
        return;
    pendingOrder = point;
    pendingOrderDelay = delay;
    pendingOrderInPlace = inPlace ? 1 : 0;
}
