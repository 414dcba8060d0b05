#pragma once
// The soft coloured ring that pulses around a marked world-map spot.
#include "engine/ui/A_Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "platform/Raster.h"

#include <cstdint>

class Spot;

class SpotMark : public A_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kPictureSide = 256;
    static constexpr int32_t kDefaultAlphaPercent = 70;

    // The first mark shown computes the shared ring with the percentage of its game data.
    SpotMark(Spot* spot, int32_t alphaPercent);
    ~SpotMark() override;
    SpotMark(const SpotMark&) = delete;
    SpotMark& operator=(const SpotMark&) = delete;

    void act() override;
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }
    int32_t depthKey() const override { return 1; }
    CharaImage getImage() const override;

    void show(int32_t kind);
    void hide();
    bool isShown() const { return shown_; }
    // kNoneValue when never shown.
    int32_t kind() const { return kind_; }
    int32_t counter() const { return counter_; }

    // Grey rising to white half way out and back, its alpha the cube of that held at the
    // percentage.
    static plat::Bitmap makePicture(int32_t alphaPercent);
    // None until a ring was shown.
    static const TextureHolder* sharedTexture();

  private:
    void fitAroundSpot(int32_t extra);

    Spot* spot_;
    int32_t kind_;
    int32_t counter_ = 0;
    int32_t alphaPercent_;
    bool shown_ = false;
};
