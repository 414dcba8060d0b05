/*
 * Pooled picture texts that rise off a sprite. spawnMessage sizes a FlyText from the atlas
 * picture's rectangle, centres it on the sprite, adds it to the sprite's window and starts its age
 * at minus the delay. Each frame act counts the age up; while it is negative the text stays still,
 * after that it moves up 2 pixels and loses 3 alpha per frame until the age passes kLifetime and
 * the text is released.
 */
#include "battle/FlyText.h"

#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/CharaGeometry.h"

namespace {

constexpr int32_t kRisePerFrame = 2;
constexpr int32_t kFadePerFrame = 3;

} // namespace

FlyText* FlyText::acquire(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    return ObjectPool::acquire<FlyText>(window, x, y, width, height);
}

FlyText* FlyText::acquireCentred(const Chara& sprite, GameWindow* window, int32_t width, int32_t height) {
    // Half the size difference centres the text: a 64-wide sprite and a 32-wide text give dx 16.
    const int64_t dx = (int64_t(sprite.width()) - width) / 2;
    const int64_t dy = (int64_t(sprite.height()) - height) / 2;
    return acquire(window, saturate(sprite.left + dx), saturate(sprite.top + dy), width, height);
}

FlyText* FlyText::spawnMessage(const Chara* sprite, const std::string& pictureName, bool whilePaused,
                               int32_t delay) {
    if (!sprite || !sprite->owner)
        return nullptr;
    const Rect rect = getImageRect(pictureName);
    const int32_t w = spanBetween(rect.left, rect.right), h = spanBetween(rect.top, rect.bottom);
    if (w == 0 || h == 0)
        return nullptr;
    FlyText* text = acquireCentred(*sprite, sprite->owner, w, h);
    // Starting below zero makes act wait delay frames; a negative delay starts the text partway
    // through its rise.
    text->age = saturate(-int64_t(delay));
    text->picture = getImageUV(pictureName);
    text->whilePaused = whilePaused;
    sprite->owner->addChara(text);
    return text;
}

void FlyText::act() {
    ++age;
    if (age > kLifetime) {
        release();
        return;
    }
    if (age < 0)
        return;
    if (owner)
        owner->moveCharaBy(this, 0, -kRisePerFrame);
    // The value is lowered by 3 with no clamp here, so a full life of 64 frames takes away 192.
    setAlpha(alpha() - kFadePerFrame);
}

void FlyText::release() {
    if (owner)
        owner->removeChara(this, true);
    else
        inUse = false;
}
