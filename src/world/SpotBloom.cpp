/*
 * Draws a soft, tinted disc under a spot, using one picture shared by every SpotBloom. The first
 * call to show builds that picture and uploads it as a texture. After that, each disc only sets
 * its colour and adds itself to, or removes itself from, the owner window's sprite lists, with
 * shown_ recording which. The constructor centres a square of side 2 × radius on the spot. The
 * destructor hides the disc, so the window never lists a destroyed sprite.
 */
#include "world/SpotBloom.h"

#include "engine/GameWindow.h"
#include "engine/MemoryDC.h"
#include "engine/TextureHolder.h"
#include "base/Utility.h"
#include "world/Spot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// A function-local static holding the one texture for all discs; it stays null until the first
// show.
std::unique_ptr<TextureHolder>& glowTexture() {
    static std::unique_ptr<TextureHolder> texture;
    return texture;
}

// Rounds, then clamps to 0..255, so a channel never spills into its neighbour's bits when it is
// shifted into place.
uint32_t roundToByte(double v) {
    return static_cast<uint32_t>(std::clamp(roundToInt(v), 0, 255));
}

} // namespace

SpotBloom::SpotBloom(Spot* spot, GameWindow* owner, int32_t radius, int32_t alpha)
    : A_Chara(0, 0, owner, 0, 0, nullptr), spot_(spot), alpha_(alpha) {
    if (spot)
        moveCentreTo(spot->centreX(), spot->centreY());
    // Computed in 64 bits and clamped to 0..INT32_MAX: radius 72 gives 144, and a negative radius
    // gives 0.
    const int32_t side = static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t(radius), 0, INT32_MAX));
    setSizeKeepCentre(side, side);
}

SpotBloom::~SpotBloom() {
    // The window's lists must not keep a sprite that is gone.
    hide();
}

CharaImage SpotBloom::getImage() const {
    return {nullptr, sharedTexture()};
}

void SpotBloom::show(uint32_t rgb) {
    // The colour is set before the early return, so calling show again on a shown disc only
    // retints it.
    setColour(rgb);
    if (shown_)
        return;
    // The alpha_ of whichever disc is shown first fixes the shared picture; later discs draw that
    // same picture whatever their own alpha.
    if (!glowTexture()) {
        MemoryDC picture;
        picture.bitmap = makePicture(alpha_);
        glowTexture() =
            createTextureFromDC(Rect{0, 0, kPictureSide, kPictureSide}, picture, kUploadOwnAlpha, true, true);
    }
    if (owner)
        owner->addChara(this);
    shown_ = true;
}

void SpotBloom::restore() {
    if (!shown_ || !owner)
        return;
    // Taking off what may already be gone keeps a second call from listing it twice.
    owner->removeChara(this, false);
    owner->addChara(this);
}

void SpotBloom::hide() {
    if (!shown_)
        return;
    shown_ = false;
    if (owner)
        owner->removeChara(this, false);
}

const TextureHolder* SpotBloom::sharedTexture() {
    return glowTexture().get();
}

plat::Bitmap SpotBloom::makePicture(int32_t alpha) {
    plat::Bitmap picture(kPictureSide, kPictureSide);
    const double half = kPictureSide / 2.0;
    for (int32_t y = 0; y < kPictureSide; ++y) {
        for (int32_t x = 0; x < kPictureSide; ++x) {
            const double dx = x + 0.5 - half, dy = y + 0.5 - half;
            // t is the distance from the picture's centre as a fraction of half its side, capped
            // at 1 so that corners outside the circle get zero alpha.
            const double t = std::min(std::sqrt(dx * dx + dy * dy) / half, 1.0);
            // With alpha 192: near the centre a ≈ 192 and grey ≈ 255; at t = 0.5, a = 0.75 × 192 =
            // 144 and grey = 0.875 × 128 + 127 = 239; at the rim a = 0 and grey = 127.
            const uint32_t a = roundToByte((1.0 - t * t) * alpha);
            const uint32_t grey = roundToByte((1.0 - t * t * t) * 128.0 + 127.0);
            picture.setPixel(x, y, a << 24 | grey << 16 | grey << 8 | grey);
        }
    }
    return picture;
}
