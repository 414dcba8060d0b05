#pragma once
// Fonts by cell height and weight, drawing CP932 text into bitmaps. Every font comes from one
// Japanese-capable font file (configurable), emboldened when the weight asks for bold. Glyphs are
// drawn monochrome (no smoothing), in the colour given, with alpha 0 like every other drawing.
#include "platform/Raster.h"

#include <memory>
#include <string>
#include <string_view>

namespace plat {

// The font file every font is made from. Empty (the default) asks fontconfig for a Japanese
// proportional gothic face; the environment variable MARCHLANDS_FONT overrides both.
void setFontFile(const std::string& path);
std::string fontFile();

// Cell heights beyond this are clamped to it (as heights below 1 are to 1).
constexpr int32_t kMaxFontHeight = 512;

class Font {
public:
    // height is the cell height in pixels (ascent + descent); weight 700 and above is bold.
    // Returns null when no font file can be opened.
    static std::unique_ptr<Font> create(int32_t height, int32_t weight);
    virtual ~Font() = default;

    virtual int32_t height() const = 0;
    virtual int32_t ascent() const = 0;
    // Advance width of CP932 text in pixels.
    virtual int32_t measure(std::string_view cp932) const = 0;
    // Draws one line with its cell top at (x, y), clipped to clip and to the bitmap.
    virtual void draw(Bitmap& dst, int32_t x, int32_t y, std::string_view cp932, uint32_t colour,
                      const Rect& clip) const = 0;
    void draw(Bitmap& dst, int32_t x, int32_t y, std::string_view cp932, uint32_t colour) const {
        draw(dst, x, y, cp932, colour, Rect{0, 0, dst.width(), dst.height()});
    }
};

} // namespace plat
