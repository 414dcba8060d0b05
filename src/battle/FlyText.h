#pragma once
// A picture text of the image atlas ("t_levelup", "t_retreat", ...) that rises and fades over a
// sprite, pooled. A delayed text waits, still and opaque, before it rises.
#include "battle/ObjectPool.h"
#include "base/ImageUV.h"
#include "engine/ui/F_Chara.h"

#include <cstddef>
#include <cstdint>
#include <string>

class GameWindow;

class FlyText : public F_Chara {
  public:
    static constexpr size_t kPoolCount = ObjectPool::kFlyTextCount;
    // Frames of rising after the delay.
    static constexpr int32_t kLifetime = 64;

    FlyText() : F_Chara(nullptr, 0, 0, 0, 0) {}

    static FlyText* acquire(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height);
    // A text of that size centred on the sprite's rectangle.
    static FlyText* acquireCentred(const Chara& sprite, GameWindow* window, int32_t width, int32_t height);
    // Shows the atlas picture over the sprite after the delay; nothing for a missing picture or a
    // sprite outside any window.
    static FlyText* spawnMessage(const Chara* sprite, const std::string& pictureName, bool whilePaused,
                                 int32_t delay);

    // Rise and fade.
    void act() override;
    bool actsWhilePaused() const override { return whilePaused; }
    CharaImage getImage() const override { return {&picture, nullptr}; }
    int32_t drawPass() const override { return 3; }
    void release();

    // Negative while the text waits.
    int32_t age = 0;
    ImageUV picture;
    bool whilePaused = false;
};
