/*
 * Plays a 16-frame fire animation over a spot and keeps the window's task modal while it burns.
 * show looks up eight pictures, resets the counter, adds the sprite and begins the "spot_fire"
 * modal. Each act advances one frame: it plays the sound on frame 1 and, for an attack, redraws
 * the spot's flag on frame 12. On frame 16 finish removes the sprite and ends the modal. putOut
 * only drops the on-screen state.
 */
#include "world/SpotFire.h"

#include "engine/GameMngBase.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/Sheet.h"
#include "world/Spot.h"

#include <array>
#include <string>

namespace {

constexpr std::string_view kModalName = "spot_fire";

} // namespace

SpotFire::SpotFire(Spot* spot) : Chara(spot ? spot->owner : nullptr, 0, 0, kSide, kSide), spot_(spot) {}

SpotFire::~SpotFire() {
    finish();
}

CharaImage SpotFire::getImage() const {
    // Two frames a picture; past the last one nothing is drawn.
    if (counter_ < 0 || counter_ >= 2 * kPictureCount)
        return {};
    // Counter values 0..15 map to pictures 0..7, so counter 9 shows picture 4.
    return {&pictures_[static_cast<size_t>(counter_ / 2)], nullptr};
}

void SpotFire::show(bool attack) {
    attack_ = attack;
    // Looked up at each start: a loaded game may come with other atlases.
    const std::string stem = attack ? "o_charge" : "o_flash";
    for (int32_t i = 0; i < kPictureCount; ++i)
        pictures_[static_cast<size_t>(i)] = getImageUV(stem + std::to_string(i));
    // An attack shrinks the flag now; act redraws it at frame 12, partway through the burn.
    if (attack && spot_ && spot_->isShown()) {
        spot_->flag.shrink();
    }
    counter_ = 0;
    // A fire restarted while it is still burning is taken off first, so the window lists it only
    // once.
    if (onScreen_ && owner)
        owner->removeChara(this, false);
    if (spot_)
        moveCentreTo(spot_->centreX(), spot_->centreY());
    if (owner) {
        owner->addChara(this);
        if (GameTask* task = owner->task())
            task->beginModal(kModalName);
    }
    onScreen_ = true;
}

void SpotFire::act() {
    // The animation, sound and flag step all wait while a dialog is busy.
    if (!onScreen_ || runningManager().isDialogBusy())
        return;
    ++counter_;
    if (counter_ == 1)
        runningManager().playSound(attack_ ? "charge" : "defense", this);
    // update reads the spot's record at this frame, so the flag shows whoever owns the spot by
    // then.
    if (attack_ && counter_ == 12 && spot_)
        spot_->flag.update();
    if (counter_ >= kLastFrame)
        finish();
}

void SpotFire::putOut() {
    if (onScreen_ && owner)
        owner->removeChara(this, false);
    onScreen_ = false;
}

void SpotFire::finish() {
    if (!onScreen_)
        return;
    onScreen_ = false;
    if (!owner)
        return;
    owner->removeChara(this, false);
    if (GameTask* task = owner->task())
        task->endModal(kModalName);
}
