/*
 * Pooled one-shot skill effects. spawnNamed takes a FlashObj from the pool, centres it on a point,
 * copies the skill's alpha and colour, adds it to the window and plays a sound, shaking the view
 * when the point is well inside it. Each frame act loops the animation counter, counts the age up,
 * steps size and alpha within the skill's limits, and releases the object once age reaches the
 * skill's time. getImage picks the picture from the counter. release hands the object back through
 * its owner window, or clears inUse when it has none.
 */
#include "battle/FlashObj.h"

#include "engine/GameMngBase.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/SkillData.h"

#include <algorithm>

namespace {

// Half of the screen shake's border: flashes this close to the view's edge do not shake it.
constexpr int32_t kShakeInset = 160;
// Passed to the view's shake together with the skill's own shake value.
constexpr int32_t kShakeAmplitude = 2;

} // namespace

FlashObj* FlashObj::acquire(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    return ObjectPool::acquire<FlashObj>(window, x, y, width, height);
}

FlashObj* FlashObj::spawnNamed(const SkillData* skill, GameWindow* window, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    if (!skill || !window)
        return nullptr;
    // kNoneValue means the caller gave no size, so the skill's own size is used.
    if (width == kNoneValue)
        width = skill->w;
    if (height == kNoneValue)
        height = skill->h;
    // The corner is the point minus half the size, worked out in 64 bits and saturated so points
    // near the 32-bit limits cannot wrap; x 100 with width 40 gives left 80.
    FlashObj* flash = acquire(window, saturate(int64_t(x) - width / 2), saturate(int64_t(y) - height / 2), width,
                              height);
    flash->setAlpha(skill->a);
    flash->setColour(static_cast<uint32_t>(skill->color));
    flash->age = 0;
    flash->animeCounter = 0;
    flash->definition = skill;
    window->addChara(flash);
    runningManager().playRandomSound(skill->sound, flash);
    if (skill->shake > 0 && window->view()) {
        const Rect visible = window->getVisibleWorldRect();
        const Rect inner{saturate(int64_t(visible.left) + kShakeInset), saturate(int64_t(visible.top) + kShakeInset),
                         saturate(int64_t(visible.right) - kShakeInset),
                         saturate(int64_t(visible.bottom) - kShakeInset)};
        if (pointInRect(inner, Point{x, y}))
            window->view()->shake(skill->shake, kShakeAmplitude);
    }
    return flash;
}

int32_t FlashObj::animeInterval() const {
    return definition->animeInterval > 0 ? definition->animeInterval : kDefaultAnimeInterval;
}

void FlashObj::act() {
    if (!definition) {
        release();
        return;
    }
    const SkillData& skill = *definition;
    // Frames in one full loop, pictures times interval: 5 pictures at interval 4 give 20, so the
    // counter runs 0..19. When anime is 0 or less the cycle is not positive and the counter is
    // reset to 0 every frame.
    const int64_t cycle = int64_t(skill.anime) * animeInterval();
    if (++animeCounter >= cycle)
        animeCounter = 0;
    ++age;
    // Resizing begins after resizeStart frames and then fires every resizeInterval frames; an
    // interval of 0 turns it off, which also keeps the modulo from dividing by zero.
    if (skill.resizeInterval != 0 && age > skill.resizeStart && age % skill.resizeInterval == 0) {
        if (skill.resizeX != 0 || skill.resizeY != 0) {
            // The new size is clamped to the minimum first and the maximum second, so the maximum
            // wins if the two limits cross.
            const int64_t w = std::min<int64_t>(std::max<int64_t>(int64_t(width()) + skill.resizeX, skill.resizeXMin),
                                                skill.resizeXMax);
            const int64_t h = std::min<int64_t>(std::max<int64_t>(int64_t(height()) + skill.resizeY, skill.resizeYMin),
                                                skill.resizeYMax);
            // Filed again: the rounding of the new centre may cross a grid cell.
            GameModel* model = owner ? owner->model() : nullptr;
            if (model)
                model->remove(this);
            setSizeKeepCentre(saturate(w), saturate(h));
            if (model)
                model->insert(this);
        }
        if (skill.resizeA != 0)
            setAlpha(std::min(std::max(saturate(int64_t(alpha()) + skill.resizeA), skill.resizeAMin), skill.resizeAMax));
    }
    if (age >= skill.time)
        release();
}

CharaImage FlashObj::getImage() const {
    if (!definition)
        return {};
    if (definition->anime <= 0)
        return {&definition->images[0], nullptr};
    // The picture is the counter divided by the interval, held inside the image array: counter 13
    // at interval 4 shows picture 3.
    const int32_t index = std::clamp(animeCounter / animeInterval(), 0, SkillData::kMaxFrames - 1);
    return {&definition->images[static_cast<size_t>(index)], nullptr};
}

void FlashObj::release() {
    // Removal through the owner window returns the object to the pool; without a window, clearing
    // inUse does the same.
    if (owner)
        owner->removeChara(this, true);
    else
        inUse = false;
}
