#pragma once
// Fonts by cell height and weight, drawing CP932 text into bitmaps. Every font comes from one
// Japanese-capable font file (configurable), emboldened when the weight asks for bold. Glyphs are
// drawn in the colour given with alpha 0 like every other drawing; an antialiased font blends its
// edges into what is under them (the transparent background mode of window pictures).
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

// The classic font qualities: proof draws every pixel fully or not at all; antialiased draws the
// pixels a glyph's outline crosses with the share of them it covers (256 levels).
enum class FontQuality { Proof, Antialiased };

// The transparent colour of window and sheet pictures, RGB(0,0,1). An antialiased edge never turns
// a pixel into it: a blend that would round to it takes the nearer neighbour, blue 0 or 2, so the
// letters of a picture keep no holes. Only a pixel the glyph covers fully gets the text colour as
// it is, this colour included.
constexpr uint32_t kTextKeyColour = 0x000001;

class Font {
public:
    // height is the cell height in pixels (ascent + descent); weight 700 and above is bold. Both
    // qualities measure alike. Returns null when no font file can be opened.
    static std::unique_ptr<Font> create(int32_t height, int32_t weight,
                                        FontQuality quality = FontQuality::Antialiased);
    virtual ~Font() = default;

    virtual int32_t height() const = 0;
    virtual int32_t ascent() const = 0;
    // Advance width of CP932 text in pixels.
    virtual int32_t measure(std::string_view cp932) const = 0;
    virtual FontQuality quality() const = 0;
    // Draws one line with its cell top at (x, y), clipped to clip and to the bitmap. A pixel the
    // glyphs cover fully becomes the colour with alpha 0; an antialiased edge pixel with coverage a
    // (1..254 of 255) becomes, channel by channel, (under x (255 - a) + colour x a + 127) / 255 with
    // alpha 0 (see kTextKeyColour); uncovered pixels keep all four bytes. Glyphs that overlap
    // blend one after the other.
    virtual void draw(Bitmap& dst, int32_t x, int32_t y, std::string_view cp932, uint32_t colour,
                      const Rect& clip) const = 0;
    void draw(Bitmap& dst, int32_t x, int32_t y, std::string_view cp932, uint32_t colour) const {
        draw(dst, x, y, cp932, colour, Rect{0, 0, dst.width(), dst.height()});
    }
};

} // namespace plat
