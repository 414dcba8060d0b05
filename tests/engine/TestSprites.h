/*
 * Sprite test doubles built on the engine's Chara classes. Each one can increment a counter owned
 * by the caller from its destructor, so a test can count how many sprites a grid, view or window
 * deleted. Sprite reports a chosen draw pass, a depth and an optional picture. KeptSprite has the
 * same behaviour and adds NoDeletedObject as a second base. PooledSprite and TexturedSprite do the
 * same counting on F_Chara and A_Chara.
 */
#pragma once
// Small sprite classes for the grid, view and window tests.
#include "base/ImageUV.h"
#include "engine/ui/A_Chara.h"
#include "engine/ui/Chara.h"
#include "engine/ui/F_Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "engine/ui/S_Chara.h"

#include <cstdint>
#include <memory>

namespace spritetest {

// A sprite of a chosen pass, depth and picture that counts its deletions.
class Sprite : public Chara {
  public:
    Sprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pass = 0, int32_t key = 0,
           int* deletions = nullptr)
        : Chara(nullptr, x, y, w, h), pass_(pass), deletions_(deletions) {
        // The key argument goes into the inherited depth field.
        depth = key;
    }
    ~Sprite() override {
        // The counter is optional, and null means no counting. When it is given, it must outlive
        // the sprite.
        if (deletions_)
            ++*deletions_;
    }
    int32_t drawPass() const override { return pass_; }
    // An empty image reports no picture rather than a pointer to an empty one, and it never
    // reports a texture.
    CharaImage getImage() const override { return {image.isEmpty() ? nullptr : &image, nullptr}; }
    int32_t cornerOrder() const override { return order; }

    ImageUV image;
    int32_t order = 0;

  private:
    int32_t pass_;
    int* deletions_;
};

class KeptSprite : public Sprite, public NoDeletedObject {
  public:
    using Sprite::Sprite;
};

class PooledSprite : public F_Chara {
  public:
    PooledSprite(int32_t x, int32_t y, int32_t w, int32_t h, int* deletions = nullptr)
        : F_Chara(nullptr, x, y, w, h), deletions_(deletions) {}
    ~PooledSprite() override {
        if (deletions_)
            ++*deletions_;
    }

  private:
    int* deletions_;
};

// An overlay sprite drawn with its own texture.
class TexturedSprite : public A_Chara {
  public:
    TexturedSprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, std::unique_ptr<TextureHolder> t,
                   int* deletions = nullptr)
        : A_Chara(x, y, nullptr, w, h, std::move(t)), deletions_(deletions) {
        depth = key;
    }
    ~TexturedSprite() override {
        if (deletions_)
            ++*deletions_;
    }
    // Reports only the texture held by A_Chara and never an image.
    CharaImage getImage() const override { return {nullptr, texture()}; }

  private:
    int* deletions_;
};

} // namespace spritetest
