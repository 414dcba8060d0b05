/*
 * A sprite that owns its texture and releases that texture when the sprite is destroyed.
 */
#include "engine/ui/A_Chara.h"

A_Chara::A_Chara(int32_t x, int32_t y, GameWindow* owner, int32_t width, int32_t height,
                 std::unique_ptr<TextureHolder> texture)
    : Chara(owner, x, y, width, height), texture_(std::move(texture)) {}

A_Chara::~A_Chara() {
    if (texture_)
        releaseTexture(texture_.get());
}
