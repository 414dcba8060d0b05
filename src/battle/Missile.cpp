/*
 * Runs each pooled missile of a battle skill frame by frame and fires its follow-up skills.
 * acquire hands out pool entries up to kMaxLive live missiles, and release gives them back. act
 * first waits out the skill's waitTime, then animates, shakes, resizes and hands the frame to one
 * motion routine, chosen by motionOf, for arcs, drops, stationary missiles or moving ones. Those
 * routines call hitTest, which finds targets through a spatial index, and onFinish, which picks
 * the follow-up skill by name and fires it as a summon, a heal, a rush or an ordinary skill.
 * buildQuad draws the missile, and any ray, each frame.
 */
#include "battle/Missile.h"

#include "battle/BattleMarkers.h"
#include "battle/Block.h"
#include "battle/Heal.h"
#include "battle/NewGameModel.h"
#include "battle/Person.h"
#include "battle/RushMissile.h"
#include "battle/SkillDamage.h"
#include "battle/SummonFlash.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/GameData.h"
#include "gamedata/SkillData.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr int32_t kMissileShakeAmplitude = 2;
// Unit ceiling used when the data gives no btl_unitmax setting.
constexpr int32_t kDefaultUnitMax = 300;

// Set on the first refusal at the cap and kept until resetCapNotice, so the debug message appears
// once.
bool capNoticeShown = false;

Point missileCentreOf(const Chara& c) {
    return {halfwayBetween(c.left, c.right), halfwayBetween(c.top, c.bottom)};
}

int32_t octantOf(double angle) {
    // Sectors a quarter pi wide, shifted by an eighth pi: angle 0 gives 0, pi/4 gives 1, and 2pi
    // gives 8, which wraps to 0. A non-finite angle gives 0.
    const double o = std::trunc((angle + kEighthPi) / kQuarterPi);
    if (!std::isfinite(o))
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(o, 8.0))) & 7;
}

// The short way round from heading toward a, by at most limit.
double turnToward(double heading, double a, double limit) {
    const double d = a - heading;
    // Angular distance the short way: from heading 0 toward 3pi/2, d is 3pi/2 and the distance is
    // pi - pi/2 = pi/2, capped by limit.
    const double turn = std::min(kPi - std::fabs(std::fabs(d) - kPi), limit);
    // That example turns negatively to -pi/2; fmod keeps the sign, so the result can be negative.
    const bool positive = (d >= 0 && d < kPi) || d <= -kPi;
    return std::fmod(positive ? heading + turn : heading - turn, 2 * kPi);
}

} // namespace

Missile::Motion Missile::motionOf(const SkillData& s) {
    // The checks run in priority order: an arc or drop flag wins even at speed 0, and speed 0 wins
    // over swing, circle and homing.
    if (s.moveArc)
        return Motion::kArc;
    if (s.moveDrop)
        return Motion::kDrop;
    if (s.speed == 0.0)
        return Motion::kStationary;
    if (s.moveSwing)
        return Motion::kSwing;
    if (s.moveCircle)
        return Motion::kCircle;
    if (s.homing != 0)
        return Motion::kHoming;
    if (s.homing2 != 0.0)
        return Motion::kTurning;
    return Motion::kStraight;
}

size_t Missile::liveCount() {
    // Counts the entries in use in the Missile pool, or 0 when no such pool exists.
    const auto& pools = ObjectPool::table();
    const auto it = pools.find(typeid(Missile).name());
    if (it == pools.end() || !it->second)
        return 0;
    return static_cast<size_t>(
        std::count_if(it->second->begin(), it->second->end(), [](const F_Chara* m) { return m->inUse; }));
}

void Missile::resetCapNotice() {
    capNoticeShown = false;
}

Missile* Missile::acquire(GameWindow* window, int32_t left, int32_t top, int32_t width, int32_t height) {
    const auto& pools = ObjectPool::table();
    const auto it = pools.find(typeid(Missile).name());
    // Counting is only worth it once the pool could hold the ceiling.
    if (it != pools.end() && it->second && it->second->size() >= kMaxLive && liveCount() >= kMaxLive) {
        // The refusal, and the flag that silences the message, apply in every mode; only the
        // message needs debugMode.
        if (debugMode && !capNoticeShown)
            plat::showMessage("ミサイルが多すぎるため、以降の発射を取りやめます");
        capNoticeShown = true;
        return nullptr;
    }
    return ObjectPool::acquire<Missile>(window, left, top, width, height);
}

void Missile::release() {
    // Leaves the owner's list first, then frees the pool entry for acquire.
    if (owner)
        owner->removeChara(this, true);
    inUse = false;
}

void Missile::act() {
    if (!skill) {
        release();
        return;
    }
    const SkillData& s = *skill;
    // During the wait only age moves; the sound plays on the frame age reaches waitTime, and that
    // call does nothing else.
    if (age < s.waitTime) {
        ++age;
        if (age == s.waitTime && !s.sound.empty())
            runningManager().playRandomSound(s.sound, hit.attacker);
        return;
    }
    if (s.anime > 0) {
        // A script's interval may make the cycle longer than the counter can count.
        const int64_t cycle = std::min<int64_t>(int64_t(s.anime) * s.animeInterval, INT32_MAX);
        // For 4 frames at interval 3 the cycle is 12, and the counter runs 0 to 11 and back to 0.
        animCounter = int64_t(animCounter) + 1 >= cycle ? 0 : animCounter + 1;
    }
    if (s.rotate != 0.0)
        drawAngle += s.rotate;

    const Motion motion = motionOf(s);
    // Shakes the missile's own view, or else its owner's, and only when the missile's centre is in
    // the owner's visible rectangle.
    GameView* shaker = view ? view : (owner ? owner->view() : nullptr);
    if (s.shake > 0 && shaker && owner) {
        // A drop shakes on its landing frame, with no height left and no stand frame counted;
        // anything else shakes when age is 0.
        const bool now = motion == Motion::kDrop && speed >= 0 ? height <= 0 && afterCount == 0 : age == 0;
        if (now && pointInRect(owner->getVisibleWorldRect(), missileCentreOf(*this)))
            shaker->shake(s.shake, kMissileShakeAmplitude);
    }
    if (age == 0 && s.nextFirst) {
        // A follow-up fired first may release this missile, which the inUse check catches.
        onFinish(nullptr);
        if (!inUse)
            return;
    }
    const int32_t oldAge = age;
    ++age;
    // hard is a strike interval on the age before the step: with hard 5, oldAge 0, 5 and 10
    // strike.
    const bool hitNow = s.hard != 0 && oldAge % s.hard == 0;

    // Growth starts after resizeStart and repeats every resizeInterval frames; width and height
    // each clamp to their minimum and maximum, and the centre is kept.
    if (s.resizeInterval != 0 && age > s.resizeStart && age % s.resizeInterval == 0) {
        if (s.resizeX != 0 || s.resizeY != 0) {
            const int64_t w = std::min<int64_t>(std::max<int64_t>(int64_t(width()) + s.resizeX, s.resizeXMin),
                                                s.resizeXMax);
            const int64_t h = std::min<int64_t>(
                std::max<int64_t>(int64_t(Chara::height()) + s.resizeY, s.resizeYMin), s.resizeYMax);
            const Point c = missileCentreOf(*this);
            setSizeKeepCentre(saturate(w), saturate(h));
            moveCentreTo(c.x, c.y);
        }
        if (s.resizeA != 0)
            setAlpha(std::min(std::max(saturate(int64_t(alpha()) + s.resizeA), s.resizeAMin), s.resizeAMax));
        if (s.resizeS != 0.0)
            speed = std::max(std::min(speed + s.resizeS, s.resizeSMax), s.resizeSMin);
    }

    // Arcs, drops and stationary missiles strike through hitNow; every other motion goes to
    // actMoving with the age before the step.
    switch (motion) {
    case Motion::kArc:
        actArc(hitNow);
        return;
    case Motion::kDrop:
        actDrop(hitNow);
        return;
    case Motion::kStationary:
        actStationary(hitNow);
        return;
    default:
        break;
    }
    actMoving(motion, oldAge);
}

void Missile::endStand() {
    // The last follow-up, if the skill has one, is fired before the missile goes back to the pool.
    if (skill->nextLast)
        onFinish(nullptr);
    release();
}

// One frame of a missile that stands (landed, standing or before rising): the follow-up on its
// interval and the strike.
void Missile::standFrame(bool hitNow, bool followEveryFrame) {
    const SkillData& s = *skill;
    // afterCount counts standing frames. A nonzero nextInterval fires on its multiples; otherwise
    // followEveryFrame with nextLast fires every frame.
    ++afterCount;
    if (s.nextInterval != 0) {
        if (afterCount % s.nextInterval == 0)
            onFinish(nullptr);
    } else if (followEveryFrame && s.nextLast) {
        onFinish(nullptr);
    }
    // Besides the hard interval, the strike also comes on the standing frame numbered damage + 1;
    // with damage 3, that is frame 4.
    if (hitNow || int64_t(afterCount) == int64_t(s.damage) + 1)
        hitTest();
}

void Missile::actArc(bool hitNow) {
    const SkillData& s = *skill;
    // The ray is on for the last quarter of the flight and while standing.
    rayOn = phase > 135;
    if (phase >= 180) {
        // After landing at phase 180 it stands for time frames and then ends.
        if (afterCount > s.time) {
            endStand();
            return;
        }
        standFrame(hitNow, false);
        return;
    }
    // Aimed at its own firer: nothing to fly.
    if (!(radius > 0)) {
        phase = 180;
    } else {
        // Phase is in degrees of a half turn: speed 10 on radius 100 adds 10 / 628.3 * 360, about
        // 5.7 degrees a frame.
        phase = std::min(phase + speed / (2 * kPi * radius) * 360, 180.0);
    }
    // Rising slows the missile by 1% of its start speed a frame, down to 10% of it; past the top
    // it gains 2% a frame.
    if (phase < 90)
        speed = std::max(speed - roundToInt(startSpeed * 0.01), double(roundToInt(startSpeed * 0.1)));
    else
        speed += roundToInt(startSpeed * 0.02);
    const double p = phase * kDegree;
    // a runs from 0 to twice the radius along the heading and b bulges sideways by height, peaking
    // at phase 90, where a is radius and b is height.
    const double a = radius - std::cos(p) * radius;
    const double b = std::sin(p) * height;
    const double theta = heading + kHalfPi;
    const Point old = missileCentreOf(*this);
    // Turned by heading + pi/2 about the origin; y is subtracted because screen y grows downward.
    const int32_t x =
        saturate(int64_t(originX) + int64_t(std::trunc(a * std::cos(theta) - b * std::sin(theta))));
    const int32_t y =
        saturate(int64_t(originY) - int64_t(std::trunc(a * std::sin(theta) + b * std::cos(theta))));
    placeCentre(x, y);
    faceMovement(old);
}

void Missile::actDrop(bool hitNow) {
    const SkillData& s = *skill;
    // A speed of 0 or more falls and then stands; a negative speed stands first and then rises.
    if (speed >= 0) {
        if (height > 0) {
            // Falls at most the height left; fractions gather in subY, so a step of 2.5 moves 2
            // pixels and keeps 0.5.
            const double step = std::min(std::fabs(speed), height);
            height -= step;
            subY += step;
            const double dy = std::trunc(subY);
            moveBy(0, dy);
            subY -= dy;
            if (s.anime > 0 && s.time != 0)
                animCounter = 0;
            if (s.height < 64)
                rayOn = 1;
            return;
        }
        // Once landed it stands for time frames and then ends.
        if (afterCount > s.time) {
            endStand();
            return;
        }
        ++afterCount;
        // Landing moves the animation on to at least its second frame.
        if (s.anime > 0 && animCounter < s.animeInterval)
            animCounter = s.animeInterval;
        rayOn = 1;
        if (s.nextInterval != 0 && afterCount % s.nextInterval == 0)
            onFinish(nullptr);
        if (hitNow || int64_t(afterCount) == int64_t(s.damage) + 1)
            hitTest();
        return;
    }
    // A rising missile first stands for time frames, running follow-ups every frame when nextLast
    // is set.
    if (afterCount <= s.time) {
        standFrame(hitNow, true);
        return;
    }
    if (height <= 0) {
        release();
        return;
    }
    const double step = std::min(std::fabs(speed), height);
    height -= step;
    subY -= step;
    const double dy = std::trunc(subY);
    moveBy(0, dy);
    subY -= dy;
    if (s.anime > 0 && s.time != 0)
        animCounter = saturate(int64_t(s.anime - 1) * s.animeInterval);
    // The ray goes off once s.height minus the height left passes 64.
    if (s.height - height > 64)
        rayOn = 0;
}

void Missile::actStationary(bool hitNow) {
    const SkillData& s = *skill;
    // With homing set, a stationary missile follows its attacker each frame: at half its height
    // along drawAngle from the attacker's centre, at the centre itself, or by the foot at the
    // attacker's bottom.
    if (s.homing != 0 && hit.attacker) {
        const Unit& a = *hit.attacker;
        const int32_t x = halfwayBetween(a.left, a.right);
        const int32_t y = s.center ? halfwayBetween(a.top, a.bottom) : a.bottom;
        if (s.centerAtEnd) {
            const Point off = polarOffset(drawAngle, Chara::height() / 2);
            placeCentre(saturate(int64_t(x) + off.x), saturate(int64_t(y) + off.y));
        } else if (s.center) {
            placeCentre(x, y);
        } else if (owner) {
            owner->placeCharaFoot(this, x, y);
        }
    }
    // Ends when a hit has finished it or its standing time has run out.
    if (finished || afterCount > s.time) {
        endStand();
        return;
    }
    standFrame(hitNow, false);
}

void Missile::actMoving(Motion motion, int32_t oldAge) {
    const SkillData& s = *skill;
    const bool ring = motion == Motion::kCircle || motion == Motion::kSwing;
    if (!finished) {
        // A circle measures range by its radius and any other motion by the distance travelled.
        const double d = std::trunc(motion == Motion::kCircle ? radius : travelled);
        if (d >= s.range) {
            if (s.nextLast)
                onFinish(nullptr);
            finished = 1;
        }
        travelled += std::fabs(speed);
        // Turning missiles count no distance until age reaches damage.
        if (s.homing2 != 0.0 && age < s.damage)
            travelled = 0;
    }
    if (finished) {
        // A ring adds 10001 a frame once finished, so it ends on its first finished frame unless
        // time is above 10001.
        afterCount = saturate(int64_t(afterCount) + (ring ? 10001 : 1));
        if (afterCount >= s.time) {
            release();
            return;
        }
    }
    // Interval follow-ups count by age here, not by afterCount.
    if (s.nextInterval != 0 && age % s.nextInterval == 0)
        onFinish(nullptr);
    if (!inUse)
        return;
    // Strikes every frame when hard is 0, or on the hard interval, and only from age damage on; a
    // strike can release the missile.
    if ((s.hard == 0 || oldAge % s.hard == 0) && oldAge >= s.damage)
        hitTest();
    if (!inUse)
        return;

    switch (motion) {
    case Motion::kCircle:
        moveCircle();
        return;
    case Motion::kSwing:
        moveSwing();
        return;
    default:
        break;
    }
    double step = speed;
    // The firing names the attacker itself when there is no target; nothing homes on its own unit.
    if (motion == Motion::kHoming && target && target != hit.attacker) {
        const Point t = missileCentreOf(*target);
        const Point c = missileCentreOf(*this);
        const double a = angleBetween(t.x, t.y, c.x, c.y);
        // Turns at most homing degrees a frame toward the target; 180 or more snaps straight onto
        // it.
        heading = s.homing < 180 ? turnToward(heading, a, s.homing * kPi / 180) : a;
        facing = octantOf(heading);
        if (s.rotate == 0.0)
            drawAngle = heading;
        // The step is cut to the distance left, so the missile cannot pass its target.
        step = std::min(distanceBetween(c.x, c.y, t.x, t.y), speed);
    } else if (motion == Motion::kTurning && oldAge >= s.startDegreeFix && !homingLocked) {
        const Point c = missileCentreOf(*this);
        const double a = angleBetween(aimX, aimY, c.x, c.y);
        heading = turnToward(heading, a, s.homing2);
        if (heading == a)
            homingLocked = 1;
        facing = octantOf(heading);
        if (s.rotate == 0.0)
            drawAngle = heading;
    }
    const Point c = missileCentreOf(*this);
    // Heading 0 moves up the screen and pi/2 moves left; the fractions gather in subX and subY so
    // that slow missiles still move.
    subX += std::cos(heading + kHalfPi) * step;
    subY -= std::sin(heading + kHalfPi) * step;
    const double dx = std::trunc(subX), dy = std::trunc(subY);
    placeCentre(saturate(int64_t(c.x) + int64_t(dx)), saturate(int64_t(c.y) + int64_t(dy)));
    subX -= dx;
    subY -= dy;
    // The test uses the centre from before this frame's move.
    if (!pointInRect(fieldBounds, c))
        release();
}

void Missile::followAttacker() {
    // Only homing skills make the ring's origin follow the attacker, at its centre or half the
    // missile's height above its bottom.
    if (skill->homing == 0 || !hit.attacker)
        return;
    const Unit& a = *hit.attacker;
    originX = halfwayBetween(a.left, a.right);
    originY =
        skill->center ? halfwayBetween(a.top, a.bottom) : saturate(int64_t(a.bottom) - Chara::height() / 2);
}

void Missile::placeOnRing() {
    // Phase in degrees: 0 is straight above the origin, and the angle grows counter-clockwise.
    const double phi = phase * kDegree;
    placeCentre(saturate(int64_t(originX) + int64_t(std::trunc(std::cos(phi + kHalfPi) * radius))),
                saturate(int64_t(originY) - int64_t(std::trunc(std::sin(phi + kHalfPi) * radius))));
}

void Missile::moveCircle() {
    followAttacker();
    // height acts as growth: the radius widens by 1% of |height| a frame, and a negative height
    // turns the ring the other way.
    const double g = std::fabs(height) * 0.01;
    radius += g;
    // A radius below 1 would divide by zero.
    double dphi = speed / (2 * kPi * std::max(radius, 1.0)) * 360;
    if (height < 0)
        dphi = -dphi;
    phase += dphi;
    // A little extra growth in proportion to the part of a turn reached.
    radius += std::fabs(phase / 360) * g;
    // Adding 3600 keeps the remainder positive for phases down to -3600.
    phase = std::fmod(phase + 3600, 360);
    const Point old = missileCentreOf(*this);
    placeOnRing();
    faceMovement(old);
}

void Missile::moveSwing() {
    followAttacker();
    // Phase grows by speed degrees a frame, and the picture turns with it.
    phase += speed;
    drawAngle = phase * kDegree;
    facing = octantOf(drawAngle);
    placeOnRing();
}

void Missile::placeCentre(int32_t x, int32_t y) {
    // The owner, when there is one, does the placing, so its own rules for placing charas apply.
    if (owner)
        owner->placeCharaCentre(this, x, y, true);
    else
        moveCentreTo(x, y);
}

void Missile::moveBy(double dx, double dy) {
    // Moves by whole pixels only; the callers keep the fractions.
    const int32_t ix = saturate(int64_t(dx)), iy = saturate(int64_t(dy));
    if (owner) {
        owner->moveCharaBy(this, ix, iy);
        return;
    }
    const Point c = missileCentreOf(*this);
    moveCentreTo(saturate(int64_t(c.x) + ix), saturate(int64_t(c.y) + iy));
}

void Missile::faceMovement(const Point& old) {
    const Point now = missileCentreOf(*this);
    // Faces from the previous centre toward the new one; a missile that has not moved gets the
    // angle angleBetween gives for equal points.
    const double a = angleBetween(now.x, now.y, old.x, old.y);
    facing = octantOf(a);
    if (skill->rotate == 0.0)
        drawAngle = a;
}

NewGameModel* Missile::spatialIndex() const {
    // The missile's own grid first, then the attacker's index, then the owner's model.
    if (auto* index = dynamic_cast<NewGameModel*>(grid))
        return index;
    if (hit.attacker)
        if (NewGameModel* index = hit.attacker->spatialIndex())
            return index;
    return owner ? dynamic_cast<NewGameModel*>(owner->model()) : nullptr;
}

void Missile::hitTest() {
    const SkillData& s = *skill;
    // No test for a missile without size, for damage below -1, or for a missile already finished.
    if (width() == 0 || Chara::height() == 0 || s.damage < -1 || finished)
        return;
    NewGameModel* index = spatialIndex();
    if (!index)
        return;
    const Rect rect{left, top, right, bottom};
    // Without bom only one target is hit; a colliding block stops the missile instead.
    if (!s.bom) {
        Chara* found = index->findMissileTarget(hit.attacker, &s, rect, drawAngle);
        if (const Block* block = dynamic_cast<const Block*>(found); block && block->coll)
            finished = 1;
        else if (Unit* unit = dynamic_cast<Unit*>(found))
            hitUnit(unit);
        return;
    }
    // Copied: a hit may run another search, which refills the index's answer list.
    const std::vector<Chara*> found = index->findMissileTargets(hit.attacker, &s, rect, drawAngle);
    // Every target is hit in turn, but a colliding block among them finishes the missile.
    for (Chara* object : found) {
        if (const Block* block = dynamic_cast<const Block*>(object); block && block->coll)
            finished = 1;
        else if (Unit* unit = dynamic_cast<Unit*>(object))
            hitUnit(unit);
    }
}

void Missile::hitUnit(Unit* unit) {
    const SkillData& s = *skill;
    // Damage needs a damage of 0 or more and a strength kind.
    if (s.damage >= 0 && s.strKind != 0)
        applySkillDamage(hit, unit);
    // The per-hit follow-up fires only for skills without interval or first follow-ups, and it is
    // aimed at the unit hit.
    if (s.nextInterval == 0 && !s.nextFirst)
        onFinish(unit);
    // A one-hit skill ends on its first hit, as does any moving, non-arc, non-drop skill with no
    // strike interval.
    if (s.onehit || (s.speed != 0.0 && !s.moveDrop && !s.moveArc && s.hard == 0))
        finished = 1;
}

std::string Missile::followUpName() {
    const SkillData& s = *skill;
    // A single next name wins over the list.
    if (!s.next.empty())
        return s.next;
    if (s.next2.empty())
        return {};
    const int32_t count = static_cast<int32_t>(std::min<size_t>(s.next2.size(), INT32_MAX));
    if (!s.nextOrder)
        return s.next2[static_cast<size_t>(randomInt(0, count))];
    // In order, the index wraps to 0: with three names, 0, 1, 2, 0.
    if (nextIndex < 0 || nextIndex >= count)
        nextIndex = 0;
    return s.next2[static_cast<size_t>(nextIndex++)];
}

void Missile::onFinish(Unit* unit) {
    const std::string name = followUpName();
    if (name.empty())
        return;
    // The skill's data is preferred to the attacker's; without either, nothing fires.
    GameData* data = skill->gameData ? skill->gameData : (hit.attacker ? hit.attacker->gameData : nullptr);
    if (!data)
        return;
    const SkillData* next = data->getSkill(name);
    if (!next)
        return;
    Unit* attacker = hit.attacker;
    // Summons need an attacker with a side and stop once the side's living units pass btl_unitmax;
    // without rush, units appear at the missile's bottom centre.
    if (next->func == SkillData::kSummon) {
        if (!attacker || !attacker->side)
            return;
        if (attacker->side->livingUnits > data->getContextInt("btl_unitmax", kDefaultUnitMax))
            return;
        if (next->rush == 0)
            summonUnits(next, attacker, halfwayBetween(left, right), bottom);
        else
            RushMissile::launch(next, this, nullptr, Unit::kNonePoint, std::nullopt);
        return;
    }
    if (next->func == SkillData::kHeal) {
        // A heal needs a unit hit that is not static.
        if (unit && !unit->isStatic)
            spawnHeal(next, attacker, unit);
        return;
    }
    // A swinging skill passes on its picture's angle, since its heading does not change as it
    // swings.
    double angle = skill->moveSwing ? drawAngle : heading;
    Chara* aimed = unit;
    bool withHeading = true;
    // The follow-up aims at the unit hit unless it homes, or this skill sends or joins its target;
    // sending passes a heading only when there is no target.
    if (next->homing != 0) {
        aimed = target;
    } else if (skill->sendTarget) {
        aimed = target;
        withHeading = target == nullptr;
    } else if (skill->jointSkill) {
        aimed = target;
    }
    if (next->rush != 0) {
        RushMissile::launch(next, this, aimed, Unit::kNonePoint,
                            withHeading ? std::optional<double>(angle) : std::nullopt);
        return;
    }
    fireFollowUp(next, aimed, withHeading, angle);
}

void Missile::computeRotatedCorners() {
    const double angle = drawAngle + (skill ? skill->d360Adj : 0.0);
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = width() / 2.0, hh = Chara::height() / 2.0;
    // Offsets with y counted upwards: top-left, top-right, bottom-left, bottom-right.
    const double offsets[4][2] = {{-hw, hh}, {hw, hh}, {-hw, -hh}, {hw, -hh}};
    // The corners turned by drawAngle plus the skill's adjustment; buildQuad negates y back to
    // screen space.
    for (int k = 0; k < 4; ++k) {
        const double x = offsets[k][0], y = offsets[k][1];
        rotatedCorners[k] = {static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c), 0.0f};
    }
}

CharaImage Missile::getImage() const {
    if (!skill)
        return {};
    const SkillData& s = *skill;
    // Without an animation a direct skill shows the picture of its facing.
    const size_t index =
        s.anime <= 0 && s.direct ? static_cast<size_t>(facing & 7) : s.animationFrame(animCounter);
    return {&s.images[index], nullptr};
}

int32_t Missile::cornerOrder() const {
    if (!skill)
        return 0;
    // Direct skills take the corner order of their facing, and others the first.
    return skill->direct ? skill->cornerOrder[static_cast<size_t>(facing & 7)] : skill->cornerOrder[0];
}

int32_t Missile::buildQuad(std::span<QuadVertex, 6> out) {
    // Nothing is drawn, not even the ray, during the wait.
    if (!skill || age < skill->waitTime)
        return 0;
    const SkillData& s = *skill;
    // The ray runs from its start to rayEnd, or to the missile's centre while rayEnd is unset, and
    // is drawn even when the missile itself is invisible.
    if (rays && rayOn) {
        const Point end = rayEnd.x == kNoneValue ? missileCentreOf(*this) : rayEnd;
        rays->addSegment({rayStart.x, rayStart.y}, {end.x, end.y}, s.ray);
    }
    if (alpha() <= 0)
        return 0;
    if (!s.d360)
        return Chara::buildQuad(out);
    const ImageUV* uv = getImage().uv;
    if (!uv || uv->isEmpty())
        return 0;
    // A fixed orientation keeps the corners computed earlier.
    if (!fixedOrientation)
        computeRotatedCorners();
    // The centre shifted half a pixel up and left so that texels fall on pixels.
    const float cx = static_cast<float>((double(left) + right) / 2) - 0.5f;
    const float cy = static_cast<float>((double(top) + bottom) / 2) - 0.5f;
    const float fz = static_cast<float>(z);
    const uint32_t colour = vertexColour();
    const float us[4] = {uv->left, uv->right, uv->left, uv->right};
    const float vs[4] = {uv->top, uv->top, uv->bottom, uv->bottom};
    QuadVertex v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = QuadVertex{cx + rotatedCorners[k].x, cy - rotatedCorners[k].y, fz, colour, us[k], vs[k]};
    // Two triangles, (0, 1, 2) and (1, 2, 3), as a triangle list of six vertices.
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    out[3] = v[1];
    out[4] = v[2];
    out[5] = v[3];
    return 6;
}

void Missile::fireFollowUp(const SkillData* next, Chara* aimed, bool withHeading, double angle) {
    // An ordinary follow-up fires from this missile, with the heading only when withHeading is
    // set.
    Unit::fireSkill(next, this, aimed, withHeading ? std::optional<double>(angle) : std::nullopt,
                    Unit::kNonePoint, 0);
}
