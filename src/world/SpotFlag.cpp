/*
 * Shows the owner's flag over a spot as two textures taken from the two halves of its picture.
 * update reads the record's power and uploads both halves into textures that it keeps and reuses.
 * It then places a 32-pixel square just above the spot; with no flag, the square shrinks to size 0
 * and stays off screen. act cycles a counter over 0..31 and, every eighth frame, chooses faded or
 * full alpha; getImage picks a half from the alpha and the counter. putOnScreen and takeOffScreen
 * keep onScreen_ in step with the window's lists.
 */
#include "world/SpotFlag.h"

#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

namespace {

constexpr int32_t kSpotFlagSide = 32;

// One half of the flag into its texture, the atlas key left out.
void uploadHalf(std::unique_ptr<TextureHolder>& holder, const plat::Bitmap& half) {
    // Writes into the existing texture when there is one, and creates a new texture only the first
    // time.
    MemoryDC picture;
    picture.bitmap = half;
    const Rect box{0, 0, kSpotFlagSide, kSpotFlagSide};
    const auto mode = static_cast<int32_t>(atlasColourKey);
    if (holder && holder->texture) {
        uploadRectToTexture(picture, holder->texture.get(), box, mode);
        return;
    }
    holder = createTextureFromDC(box, picture, mode, true, true);
}

} // namespace

SpotFlag::SpotFlag(Spot* spot) : A_Chara(0, 0, nullptr, 0, 0, nullptr), spot_(spot) {
    if (spot) {
        owner = spot->owner;
        left = right = spot->left;
        top = bottom = spot->top;
    }
}

SpotFlag::~SpotFlag() {
    takeOffScreen();
}

CharaImage SpotFlag::getImage() const {
    // Counter 16..31 shows the first half and 0..15 the second, so the flag waves every 16 frames;
    // a faded flag stays on the first half.
    const bool first = alpha() == kFadedAlpha || counter_ >= 16;
    return {nullptr, first ? textureA_.get() : textureB_.get()};
}

void SpotFlag::update() {
    if (!spot_)
        return;
    const SpotData* record = spot_->record;
    const PowerData* power = record && record->gameData ? record->getPower() : nullptr;
    const auto* halves = power && !power->flagImage.empty() ? getFlagBitmaps(power->flagImage) : nullptr;
    if (!halves || !halves->first || !halves->second) {
        shrink();
        return;
    }
    // Taken off before the box moves, so that it is filed again at its new place.
    takeOffScreen();
    setAlpha(255);
    uploadHalf(textureA_, *halves->first);
    uploadHalf(textureB_, *halves->second);
    // With the spot's centreX 100 and top 84, the box is 92..124 across and 66..98 down.
    left = saturate(int64_t(spot_->centreX()) - 8);
    top = saturate(int64_t(spot_->top) - kSpotFlagSide + 14);
    right = saturate(int64_t(left) + kSpotFlagSide);
    bottom = saturate(int64_t(top) + kSpotFlagSide);
    // A flag over a spot that is off the map would stand alone.
    if (spot_->isShown())
        putOnScreen();
}

void SpotFlag::shrink() {
    // A sprite of no size would sit in another grid cell than the one it was filed in.
    takeOffScreen();
    right = left;
    bottom = top;
}

void SpotFlag::putOnScreen() {
    // A width of zero means the flag was shrunk, and such a flag is never put on screen.
    if (onScreen_ || width() == 0)
        return;
    if (owner)
        owner->addChara(this);
    onScreen_ = true;
}

void SpotFlag::takeOffScreen() {
    if (!onScreen_)
        return;
    onScreen_ = false;
    if (owner)
        owner->removeChara(this, false);
}

bool SpotFlag::fadedNow() const {
    const GameTask* task = owner ? owner->task() : nullptr;
    // While something modal runs, such as a burning fire, the flag stays at full alpha.
    if (task && task->isModal())
        return false;
    const SpotData* record = spot_ ? spot_->record : nullptr;
    if (!record || !record->gameData)
        return false;
    const GameData& data = *record->gameData;
    if (!data.playerPower || !data.gameCtrl || data.gameCtrl->currentPower() != data.playerPower)
        return false;
    return record->getPower() == data.playerPower && record->members.empty();
}

void SpotFlag::act() {
    // Checked only on counter values 0, 8, 16 and 24, so a change in ownership or members shows
    // within eight frames.
    if (counter_ % 8 == 0)
        setAlpha(fadedNow() ? kFadedAlpha : 255);
    counter_ = (counter_ + 1) % 32;
}
