/*
 * Heal skills that travel from caster to target. spawnHeal takes a pooled Heal (no more than
 * kMaxLive live at once), fills in its path and applies the skill's values at once, showing their
 * effects immediately when there is no travel and otherwise adding the Heal to the window. Each
 * frame act either drops it straight down onto the target (moveDrop) or moves it along a sideways
 * arc while phase climbs from 0 to 180 degrees; at the end arrive shows the target's flash and the
 * effects of the hit, and release returns the Heal to the pool. When no Heal can be had, the hit
 * is applied directly.
 */
#include "battle/Heal.h"

#include "battle/Person.h"
#include "battle/SkillDamage.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "engine/Picture.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <typeinfo>

namespace {

constexpr int32_t kHealShakeAmplitude = 2;
// The arc's sideways reach is the skill's height plus 96 plus a random 0..64.
constexpr int32_t kBulgeBase = 96;
constexpr int32_t kBulgeSpread = 64;

Point healCentreOf(const Chara& c) {
    return {halfwayBetween(c.left, c.right), halfwayBetween(c.top, c.bottom)};
}

// A script speed below one pixel or degree a frame, or a negative one, would never arrive.
int32_t stepOf(double speed) {
    // Speed -2.7 gives 2 and 0.3 gives 1.
    return std::max(1, truncToInt32(std::fabs(speed)));
}

// Facing 1..3 bulges one way, 5..7 the other; straight up or down the parity of the value decides.
int32_t signedBulge(int32_t value, int32_t facing) {
    // Facing is wrapped into 0..7: facing 2 with value 150 gives -150, and facing 4 with the odd
    // value 151 gives -151.
    const int32_t f = facing & 7;
    bool negative = false;
    if (f >= 1 && f <= 3)
        negative = true;
    else if (f == 0 || f == 4)
        negative = (value & 1) != 0;
    return negative ? -value : value;
}

// Whole degrees 0..359 of the direction from (x2, y2) to (x1, y1); a straight line stays straight.
int32_t healDegrees(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Radians become truncated degrees; the modulo turns 360 into 0.
    return truncToInt32(angleBetween(x1, y1, x2, y2) * (180.0 / std::numbers::pi)) % 360;
}

void shakeIfVisible(Chara& sprite, int32_t shake) {
    if (shake <= 0 || !sprite.owner)
        return;
    GameView* view = sprite.owner->view();
    // Shakes only when the sprite's centre lies inside the visible world rectangle.
    if (view && pointInRect(sprite.owner->getVisibleWorldRect(), healCentreOf(sprite)))
        view->shake(shake, kHealShakeAmplitude);
}

} // namespace

size_t Heal::liveCount() {
    const auto& pools = ObjectPool::table();
    const auto it = pools.find(typeid(Heal).name());
    // Pools are keyed by the type's name; a missing pool means no live heals.
    if (it == pools.end() || !it->second)
        return 0;
    return static_cast<size_t>(
        std::count_if(it->second->begin(), it->second->end(), [](const F_Chara* h) { return h->inUse; }));
}

Heal* Heal::acquire(GameWindow* window, int32_t left, int32_t top, int32_t width, int32_t height) {
    const auto& pools = ObjectPool::table();
    const auto it = pools.find(typeid(Heal).name());
    // Counting is only worth it once the pool could hold the ceiling.
    if (it != pools.end() && it->second && it->second->size() >= kMaxLive && liveCount() >= kMaxLive)
        return nullptr;
    return ObjectPool::acquire<Heal>(window, left, top, width, height);
}

void Heal::release() {
    if (owner)
        owner->removeChara(this, true);
    // inUse is cleared after removal whether or not there was an owner.
    inUse = false;
}

CharaImage Heal::getImage() const {
    if (!skill)
        return {};
    const SkillData& s = *skill;
    return {&s.images[s.animationFrame(animCounter)], nullptr};
}

void Heal::arrive() {
    if (!target || target->dead)
        return;
    const SkillData& s = *skill;
    if (s.flash > 0)
        target->showSkillFlash(s.flashAnime, s.flashImages.data(), s.flash);
    // The values were already changed at spawn; on arrival only the effects are shown.
    hit.applyValues = 0;
    hit.showEffects = 1;
    applySkillEffects(hit, target);
}

void Heal::act() {
    if (!skill || !target) {
        release();
        return;
    }
    const SkillData& s = *skill;
    if (s.anime > 0) {
        // The loop length is capped at INT32_MAX, and the counter wraps to 0 when it reaches it.
        const int64_t cycle = std::min<int64_t>(int64_t(s.anime) * s.animeInterval, INT32_MAX);
        animCounter = int64_t(animCounter) + 1 >= cycle ? 0 : animCounter + 1;
    }
    const Unit& t = *target;
    if (s.moveDrop) {
        // height is the remaining drop distance; at 0 the heal has landed.
        if (height <= 0) {
            arrive();
            release();
            return;
        }
        // Height 40 at speed 16 goes 24, 8, 0, and the next frame arrives.
        height -= std::min(stepOf(s.speed), height);
        const int32_t w = width(), h = Chara::height();
        const int32_t footX = halfwayBetween(t.left, t.right);
        // The sprite's bottom hangs height above the target's foot, centred on it horizontally.
        const int32_t footY = saturateInt32(int64_t{t.bottom} - height);
        const int32_t x = saturateInt32(int64_t{footX} - w / 2), y = saturateInt32(int64_t{footY} - h);
        if (owner)
            owner->placeChara(this, x, y);
        return;
    }
    if (phase >= 180) {
        arrive();
        release();
        return;
    }
    phase = saturateInt32(int64_t{phase} + stepOf(s.speed));
    const Point to = healCentreOf(t);
    // The distance is measured again each frame, so the arc follows a target that moves.
    const int32_t d = truncToInt32(distanceBetween(casterX, casterY, to.x, to.y));
    const double half = d / 2;
    const double p = phase * kDegree;
    // a runs along the line from 0 to d as half × (1 − cos p), and b is the sideways offset sin p
    // × height; at phase 90, a is d/2 and b is the full height. half comes from integer division,
    // so d 101 gives 50.
    const double a = half - std::cos(p) * half;
    const double b = std::sin(p) * height;
    const int32_t degrees = healDegrees(to.x, to.y, casterX, casterY);
    // Adding 90 degrees turns (a, b) into screen offsets; y is subtracted because screen y grows
    // downward.
    const double theta = degrees * kDegree + kHalfPi;
    const int32_t x =
        saturateInt32(int64_t{casterX} + int64_t(std::trunc(a * std::cos(theta) - b * std::sin(theta))));
    const int32_t y =
        saturateInt32(int64_t{casterY} - int64_t(std::trunc(a * std::sin(theta) + b * std::cos(theta))));
    if (owner)
        owner->placeCharaCentre(this, x, y, true);
    else
        moveCentreTo(x, y);
    // Highest half-way along the arc.
    z = -truncToInt32((90 - std::abs(phase - 90)) * (1 + s.height * 0.02) + 0.5);
}

void spawnHeal(const SkillData* skill, Unit* caster, Unit* target) {
    if (!skill || !caster || !target)
        return;
    const SkillData& s = *skill;
    // The caster's window is used first, then the target's.
    GameWindow* window = caster->owner ? caster->owner : target->owner;
    // A drop is centred on the target, an arc on the caster.
    const Unit& ref = s.moveDrop ? *target : *caster;
    const int64_t refW = std::llabs(int64_t{ref.right} - ref.left);
    const int64_t refH = std::llabs(int64_t{ref.bottom} - ref.top);
    // Centred on the reference unit: a 48-wide unit and a 32-wide skill give left + 8.
    const int32_t left = saturateInt32(ref.left + (refW - s.w) / 2);
    const int32_t top = saturateInt32(ref.top + (refH - s.h) / 2);

    const int32_t bulge = randomInt(0, kBulgeSpread);
    Heal* heal = window ? Heal::acquire(window, left, top, s.w, s.h) : nullptr;
    if (!heal) {
        // At the ceiling of live heals the change is still made, with its texts at once.
        SkillHit hit{caster, skill, 0, 1, 1};
        applySkillEffects(hit, target);
        return;
    }
    heal->setAlpha(s.a);
    heal->setColour(static_cast<uint32_t>(s.color) & Chara::kWhite);
    heal->z = 0;
    heal->skill = skill;
    heal->casterX = halfwayBetween(caster->left, caster->right);
    heal->casterY = halfwayBetween(caster->top, caster->bottom);
    heal->target = target;
    heal->side = caster->side ? caster->side->sideIndex : 0;
    // Speed 0 starts at the end of the arc, making the heal instant.
    heal->phase = s.speed == 0.0 ? 180 : 0;
    heal->animCounter = 0;
    heal->hit = SkillHit{caster, skill, 0, 1, 1};
    heal->height = signedBulge(saturateInt32(int64_t{s.height} + kBulgeBase + bulge), caster->facing);

    if (s.moveDrop) {
        // A drop starts the skill's height above the target (0 at speed 0); the sprite is raised
        // by that much and z is set to half of it, negated.
        heal->height = s.speed != 0.0 ? s.height : 0;
        heal->top = saturateInt32(int64_t{heal->top} - heal->height);
        heal->bottom = saturateInt32(int64_t{heal->bottom} - heal->height);
        heal->z = -(heal->height / 2);
    }
    // An instant heal is never added to the window; its effects show here instead of in arrive.
    const bool instant = s.moveDrop ? heal->height == 0 : heal->phase == 180;
    heal->hit.showEffects = instant ? 1 : 0;
    if (!instant)
        window->addChara(heal);
    // Values change at spawn, before any travel has finished.
    applySkillEffects(heal->hit, target);
    if (!s.sound.empty())
        runningManager().playRandomSound(s.sound, heal);
    shakeIfVisible(*heal, s.shake);
    // Never shown, so nothing else would give it back to the pool.
    if (instant)
        heal->release();
}
