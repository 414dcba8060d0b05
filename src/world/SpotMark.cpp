/*
 * Shows a coloured ring around a marked spot, using one ring picture shared by all marks. The
 * first mark shown builds that picture from its own alpha percentage. show records the kind, takes
 * its tint from the table and sizes the ring 128 pixels larger than the spot. For kinds that
 * pulse, each act steps a counter over 0..59 and grows, then shrinks, the ring about the spot's
 * centre. hide and the destructor take the ring off the window.
 */
#include "world/SpotMark.h"

#include "engine/GameWindow.h"
#include "engine/MemoryDC.h"
#include "engine/TextureHolder.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "scriptlang/NoneValue.h"
#include "world/Spot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TextureHolder>& ringTexture() {
    static std::unique_ptr<TextureHolder> texture;
    return texture;
}

// Kinds 0..6; any other keeps the tint it had.
constexpr uint32_t kTints[] = {0x2020FF, 0xFF0000, 0xFFFF00, 0xA040FF, 0xFFA000, 0x00FFFF, 0x00FF00};

// Kinds 5 and 6 keep the fixed size that show gives them.
bool pulses(int32_t kind) {
    return kind != 5 && kind != 6;
}

uint32_t toByte(double v) {
    return static_cast<uint32_t>(std::clamp(roundToInt(v * 255.0), 0, 255));
}

} // namespace

SpotMark::SpotMark(Spot* spot, int32_t alphaPercent)
    : A_Chara(0, 0, nullptr, 0, 0, nullptr), spot_(spot), kind_(kNoneValue), alphaPercent_(alphaPercent) {
    if (spot) {
        owner = spot->owner;
        left = spot->left;
        top = spot->top;
        right = spot->right;
        bottom = spot->bottom;
    }
}

SpotMark::~SpotMark() {
    hide();
}

CharaImage SpotMark::getImage() const {
    return {nullptr, sharedTexture()};
}

const TextureHolder* SpotMark::sharedTexture() {
    return ringTexture().get();
}

// extra is added to both sides of the box, which stays centred on the spot: a 32 × 32 spot centred
// at (100, 100) with extra 128 gives a 160 square from (20, 20).
void SpotMark::fitAroundSpot(int32_t extra) {
    if (!spot_)
        return;
    const int32_t w = saturate(int64_t(spot_->width()) + extra);
    const int32_t h = saturate(int64_t(spot_->height()) + extra);
    left = saturate(int64_t(spot_->centreX()) - (w >> 1));
    top = saturate(int64_t(spot_->centreY()) - (h >> 1));
    right = saturate(int64_t(left) + w);
    bottom = saturate(int64_t(top) + h);
}

void SpotMark::show(int32_t kind) {
    kind_ = kind;
    if (kind >= 0 && kind < static_cast<int32_t>(std::size(kTints)))
        setColour(kTints[kind]);
    // 29 makes the first act step to 30, the peak: p = 1, so the size is 96 + 96 = 192, or 96 +
    // 106 = 202 for the kinds with the 1.1 factor.
    counter_ = 29;
    // Made by the first ring shown, not the first built: the placeholder spot has no game data.
    if (!ringTexture()) {
        MemoryDC picture;
        picture.bitmap = makePicture(alphaPercent_);
        ringTexture() =
            createTextureFromDC(Rect{0, 0, kPictureSide, kPictureSide}, picture, kUploadOwnAlpha, true, true);
    }
    if (shown_) {
        // Resized in place: the centre, and so the grid cell, stays.
        fitAroundSpot(128);
        return;
    }
    fitAroundSpot(128);
    if (owner)
        owner->addChara(this);
    shown_ = true;
}

void SpotMark::hide() {
    if (!shown_)
        return;
    shown_ = false;
    if (owner)
        owner->removeChara(this, false);
}

void SpotMark::act() {
    if (!pulses(kind_))
        return;
    // Steps 59 → 0, so one pulse lasts 60 calls.
    counter_ = counter_ + 1 >= 60 ? 0 : counter_ + 1;
    // A triangle wave that is 0 at counter 0 and 1 at counter 30.
    const double p = (30 - std::abs(counter_ - 30)) / 30.0;
    // Kinds 1, 3 and 4 swell 10% further than the others.
    const double f = kind_ == 1 || kind_ == 3 || kind_ == 4 ? 1.1 : 1.0;
    fitAroundSpot(96 + roundToInt(p * f * 96.0));
}

plat::Bitmap SpotMark::makePicture(int32_t alphaPercent) {
    plat::Bitmap picture(kPictureSide, kPictureSide);
    const double half = kPictureSide / 2.0;
    const double limit = alphaPercent * 0.01;
    for (int32_t y = 0; y < kPictureSide; ++y) {
        for (int32_t x = 0; x < kPictureSide; ++x) {
            const double dx = x + 0.5 - half, dy = y + 0.5 - half;
            const double t = std::min(std::sqrt(dx * dx + dy * dy) / half, 1.0);
            // d is 0 at the centre and the rim and 1 half way out, where the ring is brightest.
            const double d = 1.0 - std::abs(2.0 * t - 1.0);
            // Alpha is d³ held at the percentage: with 70 the cap is 0.7, which d³ first reaches
            // at d ≈ 0.89.
            const uint32_t a = toByte(std::min(d * d * d, limit));
            const uint32_t grey = toByte(d);
            picture.setPixel(x, y, a << 24 | grey << 16 | grey << 8 | grey);
        }
    }
    return picture;
}
