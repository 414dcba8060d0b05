/*
 * Builds each caption's band picture and texture once, at construction, then steps it one frame
 * per act. The base raises the alpha by 25 a frame and finishes after duration frames, starting
 * the next sheet in that same frame. MessageSheet2 holds two frames before the end while the
 * owner's message wait lasts. FadeMessageSheet holds before its last frame, then fades out over
 * its extra frames. Every step pauses while the running manager's dialog is busy.
 */
#include "engine/ui/MessageSheet.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/Picture.h"
#include "engine/TextureHolder.h"

#include <algorithm>

namespace {

// The band's transparent colour.
constexpr uint32_t kBandKey = 0x000001;
constexpr int32_t kCaptionWeight = 900;
constexpr int32_t kShadowOffset = 2;
constexpr int32_t kAlphaStep = 25;

} // namespace

MessageSheetSkin::MessageSheetSkin(int32_t top) {
    rect = Rect{0, top, screenWidth, top + kHeight};
}

MessageSheet::MessageSheet(int32_t yCentre, int32_t fontHeight, GameMngBase* owner, std::string_view text,
                           Sheet* next, int32_t duration)
    : Sheet(owner) {
    this->next = next;
    // A caption without frames would keep the game modal for ever.
    this->duration = std::max(duration, 1);
    // The back link lets the chain's last sheet walk back to the first when it removes the
    // pictures, and lets either sheet's destructor clear the other's link.
    if (next)
        next->previous = this;
    dc = std::make_unique<MemoryDC>();
    // The picture is screen-sized, but only its top kHeight rows are filled, written on and turned
    // into the texture.
    plat::Bitmap& picture = createMemoryDC(*dc, screenWidth, screenHeight);
    const Rect band{0, 0, screenWidth, MessageSheetSkin::kHeight};
    plat::fillRect(picture, band, kBandKey);
    font = plat::Font::create(fontHeight, kCaptionWeight);
    if (font) {
        // For example, an 800-pixel screen with a text 200 wide gives x 300, and a 50-pixel font
        // in the 80-pixel band gives y 15.
        const int32_t x = (screenWidth - font->measure(text)) / 2;
        const int32_t y = (MessageSheetSkin::kHeight - font->height()) / 2;
        // The black copy is drawn first, 2 pixels down and right, so the white text covers it and
        // leaves only a shadow.
        font->draw(picture, x + kShadowOffset, y + kShadowOffset, text, 0x000000, band);
        font->draw(picture, x, y, text, 0xFFFFFF, band);
    }
    // The band is centred on yCentre: a yCentre of 300 gives rows 260 to 340.
    skin = std::make_unique<MessageSheetSkin>(yCentre - MessageSheetSkin::kHeight / 2);
    skin->texture = createTextureFromDC(band, *dc, static_cast<int32_t>(makeColorRef(0, 0, 1)), true, true);
    // The band starts invisible; act raises the alpha to 255 within 11 frames.
    skin->alpha = 0;
}

void MessageSheet::act() {
    if (step >= duration || runningManager().isDialogBusy())
        return;
    ++step;
    // Because next is set, finish below only ends this sheet's modal entry and leaves its picture
    // under the next sheet's.
    if (step == duration && next)
        next->start();
    if (step < duration) {
        skin->alpha = std::min(skin->alpha + kAlphaStep, 255);
        return;
    }
    finish(true, false);
}

MessageSheet2::MessageSheet2(int32_t duration, Sheet* next, std::string_view text, GameMngBase* owner,
                             int32_t yCentre)
    : MessageSheet(yCentre, 50, owner, text, next, duration) {}

void MessageSheet2::start() {
    MessageSheet::start();
    if (owner)
        owner->setMessageWait(true);
}

void MessageSheet2::act() {
    if (step == duration - 2) {
        if (owner && owner->isMessageWaiting())
            return;
        // Jumping to duration - 1 makes the base act reach duration in this same frame, so the
        // caption ends as soon as the wait is over.
        step = duration - 1;
    }
    MessageSheet::act();
}

FadeMessageSheet::FadeMessageSheet(std::string_view text, GameMngBase* owner, int32_t yCentre)
    : MessageSheet(yCentre, 40, owner, text, nullptr, 40) {}

void FadeMessageSheet::start() {
    MessageSheet::start();
    if (owner)
        owner->setMessageWait(true);
}

void FadeMessageSheet::act() {
    // Before the last frame it behaves as the base; the base never reaches duration here, so it
    // only fades in.
    if (step < duration - 1) {
        MessageSheet::act();
        return;
    }
    const bool waiting = owner && owner->isMessageWaiting();
    if (step >= duration + kFadeOutFrames || runningManager().isDialogBusy() || waiting)
        return;
    ++step;
    if (step == duration && next)
        next->start();
    if (step < duration + kFadeOutFrames) {
        // Ten frames take the alpha from 255 down to 5; the frame after them finishes the sheet.
        skin->alpha = std::max(skin->alpha - kAlphaStep, 0);
        return;
    }
    finish(true, false);
}
