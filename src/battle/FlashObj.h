#pragma once
// A skill's animation played once at a point (hits, deaths, breaking objects), pooled.
#include "battle/ObjectPool.h"
#include "engine/ui/F_Chara.h"
#include "scriptlang/NoneValue.h"

#include <cstddef>
#include <cstdint>

class GameWindow;
class SkillData;

class FlashObj : public F_Chara {
  public:
    static constexpr size_t kPoolCount = ObjectPool::kFlashObjCount;
    // Frames per picture when the skill gives none.
    static constexpr int32_t kDefaultAnimeInterval = 4;

    FlashObj() : F_Chara(nullptr, 0, 0, 0, 0) {}

    static FlashObj* acquire(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height);
    // Shown centred at (x, y), sized by the skill unless a size is given; plays one of the skill's
    // sounds and shakes the screen near the middle of the view for a skill that asks for it.
    static FlashObj* spawnNamed(const SkillData* skill, GameWindow* window, int32_t x, int32_t y,
                                int32_t width = kNoneValue, int32_t height = kNoneValue);

    // Animation, resizing and lifetime.
    void act() override;
    CharaImage getImage() const override;
    int32_t drawPass() const override { return 1; }
    void release();

    const SkillData* definition = nullptr;
    int32_t age = 0;
    int32_t animeCounter = 0;

  private:
    int32_t animeInterval() const;
};
