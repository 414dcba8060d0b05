#pragma once
// The owner's flag over a world-map spot, waving between the two halves of its picture.
#include "engine/ui/A_Chara.h"
#include "engine/ui/NoDeletedObject.h"

#include <cstdint>
#include <memory>

class Spot;

class SpotFlag : public A_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kFadedAlpha = 160;

    explicit SpotFlag(Spot* spot);
    ~SpotFlag() override;
    SpotFlag(const SpotFlag&) = delete;
    SpotFlag& operator=(const SpotFlag&) = delete;

    void act() override;
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }
    int32_t depthKey() const override { return 2; }
    CharaImage getImage() const override;

    // Shows the flag of the spot's owner; without one the flag keeps its place at size 0.
    void update();
    int32_t counter() const { return counter_; }
    bool isOnScreen() const { return onScreen_; }
    void putOnScreen();
    void takeOffScreen();
    // Off the screen at its place with no size.
    void shrink();

  private:
    // The player's own empty spot during the player's phase, with nothing modal running.
    bool fadedNow() const;

    Spot* spot_;
    std::unique_ptr<TextureHolder> textureA_;
    std::unique_ptr<TextureHolder> textureB_;
    int32_t counter_ = 0;
    bool onScreen_ = false;
};
