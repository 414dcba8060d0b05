#pragma once
// A summon: the unit is made and placed hidden at once; a flash travels there from the summoner,
// plays its animation, and shows the unit when it reaches the skill's time.
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "engine/ui/F_Chara.h"

#include <cstddef>
#include <cstdint>

class GameWindow;
class SkillData;

class SummonFlash : public F_Chara {
  public:
    static constexpr size_t kPoolCount = ObjectPool::kSummonFlashCount;

    SummonFlash() : F_Chara(nullptr, 0, 0, 0, 0) {}

    static SummonFlash* acquire(GameWindow* window, int32_t left, int32_t top, int32_t width, int32_t height);

    void act() override;
    CharaImage getImage() const override;
    int32_t drawPass() const override { return 1; }

    // Off the field, the actors, the view and the grid, and idle.
    void release();

    const SkillData* skill = nullptr;
    Unit* summoner = nullptr;
    Unit* unit = nullptr;
    int32_t destX = 0, destY = 0;
    // -1 while travelling, then frames since arrival.
    int32_t phase = -1;
    int32_t animCounter = 0;
};

// One unit summoned from (x, y) toward the aim point (or the summoner's facing without one); the
// new unit, or none when the skill names nobody or no cell is free. The aim is none when its x is.
Unit* summonUnits(const SkillData* skill, Unit* summoner, int32_t x, int32_t y, Point aim = Unit::kNonePoint);
