/*
 * Renders a spot's display name onto a plate texture placed under the spot. make cuts the name to
 * fit and sizes the sprite to the text plus padding. It then draws white text on black; drawNormal
 * and drawHighlighted redraw at that same size. putOnScreen centres the plate under the spot's
 * bottom edge using the size from make, so make must run first. Each plate keeps its own texture
 * and writes into it again when it is large enough.
 */
#include "world/SpotLabel.h"

#include "engine/GameWindow.h"
#include "engine/MemoryDC.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/SharedFonts.h"
#include "platform/Encoding.h"
#include "platform/Font.h"
#include "scriptlang/NoneValue.h"
#include "world/Spot.h"

#include <vector>

namespace {

constexpr int32_t kPadding = 4;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint32_t kBlackRgb = 0x000000;

const plat::Font* plateFont() {
    return sharedFont(10, false);
}

} // namespace

std::string fitTextToWidth(const plat::Font& font, const std::string& text, int32_t maxWidth) {
    if (font.measure(text) <= maxWidth)
        return text;
    // Character ends; a lead byte left last stands alone, so the cut never reads past the end.
    std::vector<size_t> ends;
    for (size_t at = 0; at < text.size();) {
        at += plat::isCp932Lead(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
        ends.push_back(at);
    }
    // Widths grow with the length: the longest fitting start is found by halving, which keeps a
    // very long name from being measured once per character.
    size_t low = 0, high = ends.size();
    // Invariant: a prefix of low characters fits and none longer than high does. mid rounds up, so
    // each pass shrinks the range; with 5 characters of which 3 fit, mid 3 fits, then mid 4 fails,
    // and the loop ends at low 3.
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (font.measure(std::string_view(text).substr(0, ends[mid - 1])) <= maxWidth)
            low = mid;
        else
            high = mid - 1;
    }
    // Returns an empty string when not even the first character fits.
    return text.substr(0, low == 0 ? 0 : ends[low - 1]);
}

SpotLabel::SpotLabel(Spot* spot) : A_Chara(0, 0, nullptr, 0, 0, nullptr), spot_(spot) {
    if (spot)
        owner = spot->owner;
}

SpotLabel::~SpotLabel() {
    takeOffScreen();
}

void SpotLabel::make() {
    const plat::Font* font = plateFont();
    text_ = spot_ ? spot_->displayName() : std::string();
    // Without a font the plate is just the 4 × 4 padding.
    int32_t w = kPadding, h = kPadding;
    if (font) {
        // The text gets kMaxWidth minus the padding, so text plus padding stays within 1024, for
        // example 1020 + 4.
        text_ = fitTextToWidth(*font, text_, kMaxWidth - kPadding);
        w += font->measure(text_);
        h += font->height();
    }
    right = saturate(int64_t(left) + w);
    bottom = saturate(int64_t(top) + h);
    draw(kWhiteRgb, kBlackRgb);
}

void SpotLabel::drawNormal() {
    draw(kWhiteRgb, kBlackRgb);
}

void SpotLabel::drawHighlighted() {
    draw(kBlackRgb, kWhiteRgb);
}

void SpotLabel::draw(uint32_t textColour, uint32_t background) {
    const int32_t w = width(), h = height();
    MemoryDC picture;
    plat::Bitmap& bitmap = createMemoryDC(picture, w, h);
    const Rect box{0, 0, w, h};
    plat::fillRect(bitmap, box, background);
    if (const plat::Font* font = plateFont(); font && !text_.empty()) {
        // Centres the text, which splits the padding into 2 pixels on each side.
        const int32_t x = (w - font->measure(text_)) / 2, y = (h - font->height()) / 2;
        font->draw(bitmap, x, y, text_, textColour, box);
    }
    // A texture that is too small is replaced; the unique_ptr frees the old one.
    if (plate_ && plate_->texture && plate_->textureWidth >= w && plate_->textureHeight >= h) {
        uploadRectToTexture(picture, plate_->texture.get(), box, kNoneValue);
        return;
    }
    plate_ = createTextureFromDC(box, picture, kNoneValue, true, true);
}

void SpotLabel::putOnScreen() {
    if (!spot_ || onScreen_)
        return;
    const int32_t w = width(), h = height();
    // With centreX 100 and a plate width of 44, left is 78.
    left = saturate(int64_t(spot_->centreX()) - (w >> 1));
    top = spot_->bottom;
    right = saturate(int64_t(left) + w);
    bottom = saturate(int64_t(top) + h);
    if (owner)
        owner->addChara(this);
    onScreen_ = true;
}

void SpotLabel::takeOffScreen() {
    if (!onScreen_)
        return;
    onScreen_ = false;
    if (owner)
        owner->removeChara(this, false);
}
