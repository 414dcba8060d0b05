/*
 * Runs volleys of repeated shots. launch reuses an idle emitter from the shared list, or makes a
 * new one, and fills it from the skill and the firer. It works out a heading and, where needed, an
 * aim point, then adds the emitter to the firer's task. From then on, each act counts frames up to
 * the skill's rush interval and calls fireShot. fireShot summons, fans out, scatters, keeps a
 * fixed heading, aims at the point or fires plainly. After the last shot the emitter leaves its
 * task and becomes idle. releaseAll only marks emitters idle.
 */
#include "battle/RushMissile.h"

#include "battle/SummonFlash.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"
#include "scriptlang/NoneValue.h"

#include <algorithm>
#include <cmath>

namespace {

// A summon's reach when its skill gives no range.
constexpr int32_t kDefaultSummonRange = 96;
// Drops, standing skills and those that start on their caster aim just ahead of it.
constexpr int32_t kNearAimDistance = 8;

// Both sums are taken in 64 bits, so the addition cannot overflow before saturateInt32 narrows the
// result back to 32 bits.
Point offsetPoint(int32_t x, int32_t y, const Point& d) {
    return {saturateInt32(int64_t{x} + d.x), saturateInt32(int64_t{y} + d.y)};
}

// A unit's facing index is scaled by kQuarterPi, a missile's heading is used as it is, and any
// other Chara gives 0.
double facingAngle(const Chara& firer) {
    if (const auto* unit = dynamic_cast<const Unit*>(&firer))
        return unit->facing * kQuarterPi;
    if (const auto* missile = dynamic_cast<const Missile*>(&firer))
        return missile->heading;
    return 0.0;
}

// Uses the owner's task when the firer has an owner with a task, and falls back to the running
// manager's task otherwise.
GameTask& taskOf(const Chara& firer) {
    if (firer.owner && firer.owner->task())
        return *firer.owner->task();
    return runningManager().task;
}

} // namespace

std::vector<RushMissile*>& rushMissiles() {
    // Never destroyed: the manager's own end of stage at exit may still walk it.
    static auto* list = new std::vector<RushMissile*>;
    return *list;
}

RushMissile* RushMissile::launch(const SkillData* skill, Chara* firer, Chara* target, Point aim,
                                 std::optional<double> heading) {
    // A missing skill or firer returns nullptr before any emitter is taken, so the list is left
    // unchanged.
    if (!skill || !firer)
        return nullptr;
    std::vector<RushMissile*>& list = rushMissiles();
    // The first idle emitter in creation order is reused, and a new one is made only when none is
    // idle. The list therefore grows to the largest number of volleys running at once.
    auto idle = std::find_if(list.begin(), list.end(), [](const RushMissile* e) { return e->inUse == 0; });
    RushMissile* e = nullptr;
    if (idle != list.end()) {
        e = *idle;
    } else {
        e = new RushMissile;
        list.push_back(e);
    }
    e->inUse = 1;
    e->skill = skill;
    e->firer = firer;
    e->target = target;
    e->fixedHeading = 0;
    e->shotsFired = 0;
    // Starting the countdown at the interval means the first act already reaches it, so the first
    // shot comes on the next frame rather than one interval later.
    e->countdown = skill->rushInterval;
    // fireShot uses this copy whenever the firer is not a Unit.
    if (auto* missile = dynamic_cast<Missile*>(firer))
        e->snapshot = *missile;

    const int32_t cx = halfwayBetween(firer->left, firer->right);
    const int32_t cy = halfwayBetween(firer->top, firer->bottom);
    const bool hasPoint = aim.x != kNoneValue;
    const double toPoint = hasPoint ? angleBetween(aim.x, aim.y, cx, cy) : 0.0;
    // The distance is truncated to whole units before it is used below.
    const double pointDistance = hasPoint ? std::trunc(distanceBetween(cx, cy, aim.x, aim.y)) : 0.0;
    e->aimX = kNoneValue;
    e->aimY = kNoneValue;

    // The cases are tried in order: summon, then an explicit heading, then the aim point, then the
    // target, then the firer's facing.
    if (skill->func == SkillData::kSummon) {
        const double reach = skill->range != 0 ? skill->range : kDefaultSummonRange;
        const double h = heading ? *heading : hasPoint ? toPoint : facingAngle(*firer);
        // For example, a range of 0 gives a reach of 96, and a point 150 away is then cut to 96.
        const double d = hasPoint ? std::min(pointDistance, reach) : reach;
        // Measured from the firer's feet, where summoned units stand.
        const Point p = offsetPoint(cx, firer->bottom, polarOffset(h, d));
        e->aimX = p.x;
        e->aimY = p.y;
        // The heading is measured from the firer's centre to the point, even though the point
        // itself was placed from the firer's feet.
        e->heading = angleBetween(p.x, p.y, cx, cy);
    } else if (heading) {
        // Only this branch sets fixedHeading. In fireShot, fanning and scattering still take
        // precedence over it.
        e->fixedHeading = 1;
        e->heading = *heading;
    } else if (hasPoint) {
        const Point p = offsetPoint(cx, cy, polarOffset(toPoint, pointDistance));
        e->aimX = p.x;
        e->aimY = p.y;
        e->heading = angleBetween(p.x, p.y, cx, cy);
    } else if (target) {
        e->heading = angleBetween(halfwayBetween(target->left, target->right),
                                  halfwayBetween(target->top, target->bottom), cx, cy);
    } else {
        const bool near = skill->moveDrop || skill->speed == 0 || skill->origin;
        // Drops, zero-speed skills and skills that start at the origin aim 8 units ahead; all
        // other skills aim at the skill's range.
        const Point p = offsetPoint(cx, cy, polarOffset(facingAngle(*firer), near ? kNearAimDistance : skill->range));
        e->aimX = p.x;
        e->aimY = p.y;
        e->heading = angleBetween(p.x, p.y, cx, cy);
    }
    // The fan step is converted from degrees to radians, and each shot adds one step.
    e->angleStep = skill->rushDegree * kPi / 180.0;
    e->task_ = &taskOf(*firer);
    e->task_->addActor(e);
    return e;
}

void RushMissile::releaseAll() {
    // Emitters stay on their tasks; act returns at once while inUse is 0.
    for (RushMissile* e : rushMissiles())
        e->inUse = 0;
}

void RushMissile::act() {
    if (!inUse || !skill)
        return;
    // The guard keeps the frame count from overflowing.
    if (countdown < INT32_MAX)
        ++countdown;
    if (countdown < skill->rushInterval)
        return;
    // With a rush of 0 or less, shots is at most 0, yet one shot still fires, because the end is
    // checked only after firing.
    const int32_t shots = std::min(skill->rush, kMaxShots);
    for (;;) {
        fireShot();
        ++shotsFired;
        if (shotsFired >= shots) {
            if (task_)
                task_->removeActor(this, false);
            inUse = 0;
            return;
        }
        // With an interval of 0, the whole volley fires within one frame.
        if (skill->rushInterval != 0)
            return;
    }
}

void RushMissile::fireShot() {
    // The count restarts at 0 and act increments it before comparing. With an interval of 3, shots
    // therefore come every third frame.
    countdown = 0;
    Unit* unit = dynamic_cast<Unit*>(firer);
    Chara* shooter = unit ? static_cast<Chara*>(unit) : &snapshot;
    if (skill->func == SkillData::kSummon) {
        // For a missile, the summoner is the attacker recorded in its copy. With none, nothing is
        // summoned, but the shot still counts.
        Unit* summoner = unit ? unit : snapshot.hit.attacker;
        if (summoner)
            summonUnits(skill, summoner, halfwayBetween(shooter->left, shooter->right), shooter->bottom,
                        Point{aimX, aimY});
        return;
    }
    if (skill->rushDegree != 0) {
        // For example, a rush of 5 with 10 degrees gives an offset of 20, so shots go at −20, −10,
        // 0, +10 and +20 degrees around the heading. A rush of 4 with 15 degrees gives 22 after
        // integer division.
        const int64_t rush = std::max(skill->rush, 1);
        const int64_t offsetDegrees = (rush - 1) * skill->rushDegree / 2;
        const double angle = heading + shotsFired * angleStep - static_cast<double>(offsetDegrees) * kPi / 180.0;
        Unit::fireSkill(skill, shooter, target, angle, Unit::kNonePoint, shotsFired);
        return;
    }
    if (skill->rushRandomDegree != 0) {
        const int32_t spread = skill->rushRandomDegree;
        // The draw is shifted down by half the spread to centre it on the heading. A spread of 30
        // gives offsets starting at −15.
        const int32_t r = randomInt(0, spread) - spread / 2;
        Unit::fireSkill(skill, shooter, target, heading + r * kPi / 180.0, Unit::kNonePoint, shotsFired);
        return;
    }
    if (fixedHeading) {
        Unit::fireSkill(skill, shooter, target, heading, Unit::kNonePoint, shotsFired);
        return;
    }
    // With an aim point, no heading is passed, and fireShot hands the point to fireSkill.
    if (aimX != kNoneValue) {
        Unit::fireSkill(skill, shooter, target, std::nullopt, Point{aimX, aimY}, shotsFired);
        return;
    }
    Unit::fireSkill(skill, shooter, target, std::nullopt, Unit::kNonePoint, shotsFired);
}
