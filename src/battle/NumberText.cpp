/*
 * Turns a signed amount into a pooled on-screen number: spawnDamage takes a NumberText from the
 * pool, fills its glyph list and adds it to the unit's window. Each frame, act moves it up and
 * fades it until kLifetime, then release hands it back. buildQuads draws one textured quad per
 * filled glyph.
 */
#include "battle/NumberText.h"

#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kNumberTextRisePerFrame = 2;
constexpr int32_t kFadeStart = 32;
constexpr int32_t kNumberTextFadePerFrame = 12;
// Clamping to this keeps the number to four digits after the sign.
constexpr int32_t kLargest = 9999;

} // namespace

NumberText* NumberText::acquire(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    return ObjectPool::acquire<NumberText>(window, x, y, width, height);
}

NumberText* NumberText::spawnDamage(int32_t value, const Unit* unit) {
    if (!unit || !unit->owner)
        return nullptr;
    GameWindow* window = unit->owner;
    // Strict overlap test, so a unit that only touches the visible edge gets no number.
    const Rect visible = window->getVisibleWorldRect();
    if (!(visible.left < unit->right && unit->left < visible.right && visible.top < unit->bottom &&
          unit->top < visible.bottom))
        return nullptr;
    NumberText* text = acquire(window, unit->left, unit->top, kWidth, kHeight);
    text->age = 0;
    if (value > 0)
        text->setColour(kHealColour);
    else
        text->setColour(unit->side && unit->side->sideIndex == 1 ? kDefenderDamageColour : kAttackerDamageColour);
    text->glyphs.fill(ImageUV{});
    text->glyphs[0] = getImageUV(value < 0 ? "t_num_w-" : "t_num_w+");
    // For example, -12345 clamps to -9999, giving "-" and four nines.
    const int32_t magnitude = std::abs(std::clamp(value, -kLargest, kLargest));
    size_t next = 1;
    // Leading zeros are skipped, but the last place is always written. So 305 gives "+305", and 0
    // gives "+0".
    for (int32_t place = 1000; place > 0; place /= 10) {
        const int32_t digit = magnitude / place % 10;
        if (next > 1 || digit != 0 || place == 1)
            text->glyphs[next++] = getImageUV("t_num_w" + std::to_string(digit));
    }
    window->addChara(text);
    return text;
}

void NumberText::act() {
    ++age;
    if (age > kLifetime) {
        release();
        return;
    }
    if (owner)
        owner->moveCharaBy(this, 0, -kNumberTextRisePerFrame);
    // Fading starts after frame 32, so alpha drops by 12 on each of the last 16 frames.
    if (age > kFadeStart)
        setAlpha(alpha() - kNumberTextFadePerFrame);
}

int32_t NumberText::buildQuads(std::span<QuadVertex> out) {
    const float y0 = static_cast<float>(top) - 0.5f, y1 = static_cast<float>(bottom) - 0.5f;
    const float fz = static_cast<float>(z);
    const uint32_t c = vertexColour();
    size_t written = 0;
    // Stops at the first zero-width glyph or when out cannot take six more vertices. The result
    // counts vertices, not quads.
    for (size_t i = 0; i < kMaxGlyphs && written + 6 <= out.size(); ++i) {
        const ImageUV& g = glyphs[i];
        if (g.width == 0)
            break;
        const float x0 = static_cast<float>(int64_t(left) + int64_t(kGlyphWidth) * int64_t(i)) - 0.5f;
        const float x1 = x0 + static_cast<float>(kGlyphWidth);
        const QuadVertex tl{x0, y0, fz, c, g.left, g.top}, tr{x1, y0, fz, c, g.right, g.top};
        const QuadVertex bl{x0, y1, fz, c, g.left, g.bottom}, br{x1, y1, fz, c, g.right, g.bottom};
        // Two triangles, tl-tr-bl and tr-bl-br, cover the glyph cell.
        const QuadVertex quad[6] = {tl, tr, bl, tr, bl, br};
        std::copy(std::begin(quad), std::end(quad), out.begin() + static_cast<std::ptrdiff_t>(written));
        written += 6;
    }
    return static_cast<int32_t>(written);
}

void NumberText::release() {
    // Without a window, clearing inUse is what frees the pool slot.
    if (owner)
        owner->removeChara(this, true);
    else
        inUse = false;
}
