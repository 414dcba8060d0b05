#pragma once
// A damage or healing number that rises from a unit and fades, pooled: a sign and up to four
// digits of the atlas pictures "t_num_w+", "t_num_w-" and "t_num_w0".."t_num_w9".
#include "battle/ObjectPool.h"
#include "base/ImageUV.h"
#include "engine/ui/F_Chara.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class GameWindow;
class Unit;

class NumberText : public F_Chara {
  public:
    static constexpr size_t kPoolCount = ObjectPool::kNumberTextCount;
    static constexpr int32_t kWidth = 40;
    static constexpr int32_t kHeight = 16;
    static constexpr int32_t kGlyphWidth = 8;
    static constexpr size_t kMaxGlyphs = 10;
    static constexpr int32_t kLifetime = 48;
    static constexpr uint32_t kHealColour = 0xFFFF00;
    static constexpr uint32_t kDefenderDamageColour = 0xC0FFC0;
    static constexpr uint32_t kAttackerDamageColour = 0xFFC0C0;

    NumberText() : F_Chara(nullptr, 0, 0, kWidth, kHeight) {}

    static NumberText* acquire(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height);
    // Negative is damage, positive healing; nothing for a unit out of view.
    static NumberText* spawnDamage(int32_t value, const Unit* unit);

    // Rise and fade.
    void act() override;
    // One 8-pixel quad per glyph.
    int32_t buildQuads(std::span<QuadVertex> out) override;
    int32_t drawPass() const override { return 3; }
    void release();

    int32_t age = 0;
    // The sign, then the digits; a zero-width entry ends the list.
    std::array<ImageUV, kMaxGlyphs> glyphs{};
};
