#pragma once
// A font of fixed widths for layout tests: a single-byte character is `narrow` pixels wide, a
// double-byte one twice that; it draws nothing.
#include "platform/Encoding.h"
#include "platform/Font.h"

class FixedWidthFont : public plat::Font {
  public:
    FixedWidthFont(int32_t height, int32_t ascent, int32_t narrow) : height_(height), ascent_(ascent), narrow_(narrow) {}
    int32_t height() const override { return height_; }
    int32_t ascent() const override { return ascent_; }
    int32_t measure(std::string_view text) const override {
        int32_t w = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool pair = plat::isCp932Lead(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
            w += pair ? 2 * narrow_ : narrow_;
            i += pair ? 1 : 0;
        }
        return w;
    }
    plat::FontQuality quality() const override { return plat::FontQuality::Proof; }
    void draw(plat::Bitmap&, int32_t, int32_t, std::string_view, uint32_t, const plat::Rect&) const override {}

  private:
    int32_t height_, ascent_, narrow_;
};
