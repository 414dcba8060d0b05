#pragma once
// 32-bit top-down bitmaps and the drawing operations the game's windows and pictures are made with.
// Pixels are 0xAARRGGBB. Fills, frames, edges, inversions and text write alpha 0, because colour-key
// tests compare whole 32-bit values; copies and blits move all four bytes.
#include <cstddef>
#include "platform/ZeroedArray.h"

#include <cstdint>
#include <vector>

namespace plat {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Right and bottom are exclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class Bitmap {
public:
    // Larger bitmaps are refused (made empty) rather than exhausting memory on a bad size.
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    Bitmap() = default;
    // Sizes below 1, or more than kMaxPixels pixels, make an empty bitmap; every pixel starts as 0.
    Bitmap(int32_t width, int32_t height);
    // Every bitmap counts its pixels in heldBytes while it holds them.
    Bitmap(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(const Bitmap& other);
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();
    // The bytes of pixels all bitmaps hold now: what a new picture is measured against.
    static int64_t heldBytes();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    uint32_t* row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint32_t* row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }
    // Out-of-range reads give 0 and out-of-range writes do nothing.
    uint32_t pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, uint32_t value);

private:
    int64_t bytes() const { return static_cast<int64_t>(pixels_.size()) * 4; }

    int32_t width_ = 0;
    int32_t height_ = 0;
    ZeroedArray<uint32_t> pixels_;
};

// Colours given to the drawing operations are 0x00RRGGBB; the result pixel has alpha 0.
inline uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Every operation clips to the bitmaps it touches; empty or inverted rectangles draw nothing.
void fillRect(Bitmap& dst, const Rect& r, uint32_t colour);
// A one-pixel frame along the inside edge of r.
void frameRect(Bitmap& dst, const Rect& r, uint32_t colour);
// Inverts the colour bits of every pixel in r (alpha becomes 0).
void invertRect(Bitmap& dst, const Rect& r);
// Straight copy of a w x h block.
void copyBits(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, int32_t sx, int32_t sy, int32_t w,
              int32_t h);
// Nearest-neighbour stretch of the source rectangle onto the destination rectangle.
void stretchBits(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect);
// Stretch that skips source pixels whose colour bits equal key (alpha ignored in the comparison).
void colourKeyBlit(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect, uint32_t key);
// Source-over blend with a constant alpha (0..255); with perPixel the source alpha is premultiplied
// alpha as in the classic AlphaBlend with per-pixel alpha, otherwise only the constant alpha counts.
void alphaBlit(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect, uint8_t constAlpha,
               bool perPixel);

// Three-dimensional borders as the classic edge drawing gives them.
enum EdgeFlags : uint32_t {
    EdgeRaisedOuter = 0x1,
    EdgeSunkenOuter = 0x2,
    EdgeRaisedInner = 0x4,
    EdgeSunkenInner = 0x8,
    EdgeRaised = EdgeRaisedOuter | EdgeRaisedInner,
    EdgeSunken = EdgeSunkenOuter | EdgeSunkenInner,
    EdgeEtched = EdgeSunkenOuter | EdgeRaisedInner,
    EdgeBump = EdgeRaisedOuter | EdgeSunkenInner,
};
enum BorderFlags : uint32_t {
    BorderLeft = 0x1,
    BorderTop = 0x2,
    BorderRight = 0x4,
    BorderBottom = 0x8,
    BorderRect = 0xF,
    BorderMiddle = 0x800, // fill the inside with the face colour
    BorderAdjust = 0x2000 // shrink r by the drawn border
};
void drawEdge(Bitmap& dst, Rect& r, uint32_t edge, uint32_t borders);

// The small controls of the classic window frame: close box and scroll arrows, pushed or not.
enum class FrameControl { Close, ScrollUp, ScrollDown, ScrollLeft, ScrollRight, PushButton };
void drawFrameControl(Bitmap& dst, const Rect& r, FrameControl kind, bool pushed);

// The system colours these controls use.
constexpr uint32_t kFaceColour = 0xC0C0C0;
constexpr uint32_t kHighlightColour = 0xFFFFFF;
constexpr uint32_t kLightColour = 0xDFDFDF;
constexpr uint32_t kShadowColour = 0x808080;
constexpr uint32_t kDarkShadowColour = 0x000000;
constexpr uint32_t kButtonTextColour = 0x000000; // the cross and arrows on the controls

} // namespace plat
