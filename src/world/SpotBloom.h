#pragma once
// The soft disc in a zone's colour that lies under a world-map spot while zones are shown.
#include "engine/ui/A_Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "platform/Raster.h"

#include <cstdint>

class Spot;

class SpotBloom : public A_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kDefaultRadius = 72;
    static constexpr int32_t kDefaultAlpha = 192;
    static constexpr int32_t kPictureSide = 128;

    // Not shown; a square of twice the radius centred on the spot's rectangle. The alpha is the
    // disc's at its centre, taken for the shared picture when the first disc is shown.
    SpotBloom(Spot* spot, GameWindow* owner, int32_t radius, int32_t alpha);
    ~SpotBloom() override;
    SpotBloom(const SpotBloom&) = delete;
    SpotBloom& operator=(const SpotBloom&) = delete;

    bool needsAct() const override { return false; }
    // Under every other sprite.
    int32_t depthKey() const override { return -3; }
    CharaImage getImage() const override;

    // Tints the disc and puts it on screen when it is not there yet.
    void show(uint32_t rgb);
    void hide();
    // A stage end emptied the lists: a shown disc goes back on screen.
    void restore();
    bool isShown() const { return shown_; }
    Spot* spot() const { return spot_; }

    // The disc's picture: white fading to grey outwards, its alpha falling from the given value
    // at the centre to 0 at the rim.
    static plat::Bitmap makePicture(int32_t alpha);
    // The picture every disc draws; none until a disc was shown.
    static const TextureHolder* sharedTexture();

  private:
    Spot* spot_;
    int32_t alpha_;
    bool shown_ = false;
};
