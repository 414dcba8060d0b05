#pragma once
// The short war fire over a spot that changes hands; the frame loop is modal while it burns.
#include "engine/ui/Chara.h"
#include "engine/ui/NoDeletedObject.h"

#include "base/ImageUV.h"

#include <array>
#include <cstdint>

class Spot;

class SpotFire : public Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kSide = 128;
    static constexpr int32_t kLastFrame = 16;
    static constexpr int32_t kPictureCount = 8;

    explicit SpotFire(Spot* spot);
    ~SpotFire() override;
    SpotFire(const SpotFire&) = delete;
    SpotFire& operator=(const SpotFire&) = delete;

    void act() override;
    bool actsDuringSheet() const override { return true; }
    int32_t drawPass() const override { return 1; }
    CharaImage getImage() const override;

    // Attack burns "o_charge", defence "o_flash".
    void show(bool attack);
    bool isShown() const { return onScreen_; }
    bool isAttack() const { return attack_; }
    int32_t counter() const { return counter_; }
    // A stage end emptied the lists and the modal set: the fire is out, with no modal name to end.
    void putOut();

  private:
    void finish();

    Spot* spot_;
    std::array<ImageUV, kPictureCount> pictures_{};
    bool attack_ = true;
    int32_t counter_ = 0;
    bool onScreen_ = false;
};
