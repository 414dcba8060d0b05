#pragma once
// A healing skill's sprite. The values change at the cast; the sprite then flies from the caster
// (an arc) or falls onto the target (a drop) and shows the texts and numbers when it arrives.
#include "battle/Missile.h"
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "engine/ui/F_Chara.h"

#include <cstddef>
#include <cstdint>

class GameWindow;
class SkillData;

class Heal : public F_Chara, public Damager {
  public:
    static constexpr size_t kPoolCount = ObjectPool::kHealCount;
    // As for missiles: chained heals must not grow the pool without end.
    static constexpr size_t kMaxLive = 20000;

    Heal() : F_Chara(nullptr, 0, 0, 0, 0) {}

    // A free heal, placed and in use; none while kMaxLive are live.
    static Heal* acquire(GameWindow* window, int32_t left, int32_t top, int32_t width, int32_t height);
    // Heals in use in the pool.
    static size_t liveCount();

    void act() override;
    CharaImage getImage() const override;
    int32_t drawPass() const override { return 1; }

    // Off the field, the actors, the view and the grid, and idle.
    void release();

    SkillHit hit;
    const SkillData* skill = nullptr;
    int32_t casterX = 0, casterY = 0;
    Unit* target = nullptr;
    int32_t side = 0;
    // An arc's signed bulge; a drop's height still to fall.
    int32_t height = 0;
    // Degrees 0..180 along the arc.
    int32_t phase = 0;
    int32_t animCounter = 0;

  private:
    void arrive();
};

// Applies the skill's values to the target now and sends the sprite that shows them; instant when
// the skill has no way to travel.
void spawnHeal(const SkillData* skill, Unit* caster, Unit* target);
