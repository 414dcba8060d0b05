/*
 * Software drawing on 32-bit pixel Bitmaps: fills, outlines, inversion, block copies, stretched
 * copies with colour-key or alpha blending, bevelled edges and frame-control glyphs. Drawing
 * routines widen rectangles to 64-bit Box values and clip them to the destination before touching
 * rows, so extreme int32 coordinates neither overflow nor reach outside the pixels. The three
 * stretching blits share one nearest-neighbour mapper and differ only in the per-pixel operation.
 * A global atomic counter tracks the bytes held by all bitmaps, adjusted as they are built,
 * copied, assigned and destroyed.
 */
#include "platform/Raster.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace plat {

namespace {

// Fills and inversions keep only these bits, so the top byte of each pixel they write is zero.
constexpr uint32_t kColourBits = 0x00FFFFFF;

// Rectangles arrive as int32 but their extents and offsets need 64 bits: right - left alone can
// reach 2^32 - 1.
struct Box {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;

    bool empty() const { return left >= right || top >= bottom; }
    int64_t width() const { return right - left; }
    int64_t height() const { return bottom - top; }
};

Box toBox(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Clipping only shrinks, so a box wholly outside the bitmap ends up empty.
Box clipTo(const Box& b, const Bitmap& bmp) {
    return {std::max<int64_t>(b.left, 0), std::max<int64_t>(b.top, 0),
            std::min<int64_t>(b.right, bmp.width()), std::min<int64_t>(b.bottom, bmp.height())};
}

// For example, 2^31 becomes 2^31 − 1.
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void fillBox(Bitmap& dst, const Box& b, uint32_t colour) {
    const Box c = clipTo(b, dst);
    if (c.empty())
        return;
    const uint32_t value = colour & kColourBits;
    for (int64_t y = c.top; y < c.bottom; ++y) {
        uint32_t* row = dst.row(static_cast<int32_t>(y));
        std::fill(row + c.left, row + c.right, value);
    }
}

// Nearest-neighbour mapping of every visible destination pixel to a source pixel, shared by the
// stretching blits; op(dstPixel, srcPixel) decides what lands.
template <class Op>
void stretchWith(Bitmap& dst, const Rect& dstRect, const Bitmap& srcIn, const Rect& srcRect, Op op) {
    const Box d = toBox(dstRect);
    const Box s = toBox(srcRect);
    if (d.empty() || s.empty() || dst.empty() || srcIn.empty())
        return;
    const Box visible = clipTo(d, dst);
    if (visible.empty())
        return;

    // Blitting a bitmap onto itself must read the pixels as they were before the call.
    Bitmap copy;
    const Bitmap* src = &srcIn;
    if (&srcIn == &dst) {
        copy = srcIn;
        src = &copy;
    }

    // Offsets are below 2^32 and so are the extents, so their product fits in 64 unsigned bits.
    const auto map = [](int64_t offset, int64_t srcStart, int64_t srcExtent, int64_t dstExtent,
                        int32_t limit) {
        // source = start + floor(offset × srcExtent / dstExtent). For example, a 4-wide source
        // drawn into 8 columns maps offsets 0..7 to 0,0,1,1,2,2,3,3. A coordinate outside the
        // source bitmap gives −1, and that pixel is skipped.
        const uint64_t scaled = static_cast<uint64_t>(offset) * static_cast<uint64_t>(srcExtent) /
                                static_cast<uint64_t>(dstExtent);
        const int64_t at = srcStart + static_cast<int64_t>(scaled);
        return (at < 0 || at >= limit) ? int32_t(-1) : static_cast<int32_t>(at);
    };

    // Columns are mapped once and reused for every row.
    std::vector<int32_t> columns(static_cast<size_t>(visible.width()));
    for (int64_t x = visible.left; x < visible.right; ++x)
        columns[static_cast<size_t>(x - visible.left)] =
            map(x - d.left, s.left, s.width(), d.width(), src->width());

    for (int64_t y = visible.top; y < visible.bottom; ++y) {
        const int32_t sy = map(y - d.top, s.top, s.height(), d.height(), src->height());
        if (sy < 0)
            continue;
        const uint32_t* srcRow = src->row(sy);
        uint32_t* dstRow = dst.row(static_cast<int32_t>(y)) + visible.left;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] >= 0)
                op(dstRow[i], srcRow[columns[i]]);
        }
    }
}

uint32_t channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Rounded per channel as (s·α + d·(255 − α)) / 255, including the top byte. For example, s 255, d
// 0 and α 128 give (32640 + 127) / 255 = 128.
uint32_t blendConstant(uint32_t d, uint32_t s, uint32_t alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = (channel(s, shift) * alpha + channel(d, shift) * (255 - alpha) + 127) / 255;
        out |= v << shift;
    }
    return out;
}

// Source channels are premultiplied by their alpha; a source that is not (colour above alpha)
// would overflow a channel, so each result saturates instead of carrying into its neighbour.
uint32_t blendPremultiplied(uint32_t d, uint32_t s, uint32_t constAlpha) {
    // The source colour and its alpha are both scaled by constAlpha first. For example, source
    // alpha 255 at constAlpha 255 replaces d, and a source of all zeros leaves d unchanged.
    const uint32_t srcAlpha = (channel(s, 24) * constAlpha + 127) / 255;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (channel(s, shift) * constAlpha + 127) / 255;
        const uint32_t v = sc + (channel(d, shift) * (255 - srcAlpha) + 127) / 255;
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

// Rows [from, to) of a glyph placed at origin, limited to what the bitmap shows, so that the loops
// over a huge control stay as short as the bitmap.
struct Range {
    int64_t from;
    int64_t to;
};

// For example, origin −3, count 10 and limit 5 give steps 3 to 8, which land on rows 0..4.
Range visibleSteps(int64_t origin, int64_t count, int32_t limit) {
    return {std::max<int64_t>(0, -origin), std::min<int64_t>(count, int64_t(limit) - origin)};
}

void drawCross(Bitmap& dst, const Box& r, int64_t shift) {
    // n rows, n + 1 columns, two pixels wide on each diagonal.
    const int64_t n = std::min(r.width(), r.height()) / 2;
    if (n < 2)
        return;
    const int64_t x0 = r.left + (r.width() - (n + 1)) / 2 + shift;
    const int64_t y0 = r.top + (r.height() - n) / 2 + shift;
    const Range rows = visibleSteps(y0, n, dst.height());
    for (int64_t i = rows.from; i < rows.to; ++i) {
        const int64_t y = y0 + i;
        // Row i draws a two-pixel piece at column i on one diagonal and at n − 1 − i on the other;
        // fillBox clips the columns.
        fillBox(dst, {x0 + i, y, x0 + i + 2, y + 1}, kButtonTextColour);
        fillBox(dst, {x0 + n - 1 - i, y, x0 + n + 1 - i, y + 1}, kButtonTextColour);
    }
}

void drawArrow(Bitmap& dst, const Box& r, FrameControl kind, int64_t shift) {
    // A solid triangle k steps deep and 2k - 1 wide.
    const int64_t k = std::max<int64_t>(1, (std::min(r.width(), r.height()) - 4) / 3);
    const bool vertical = kind == FrameControl::ScrollUp || kind == FrameControl::ScrollDown;
    const bool pointsBack = kind == FrameControl::ScrollUp || kind == FrameControl::ScrollLeft;
    const int64_t across = 2 * k - 1;
    const int64_t boxW = vertical ? across : k;
    const int64_t boxH = vertical ? k : across;
    const int64_t x0 = r.left + (r.width() - boxW) / 2 + shift;
    const int64_t y0 = r.top + (r.height() - boxH) / 2 + shift;
    const int64_t stepOrigin = vertical ? y0 : x0;
    const Range steps = visibleSteps(stepOrigin, k, vertical ? dst.height() : dst.width());
    for (int64_t j = steps.from; j < steps.to; ++j) {
        // When pointing back, step 0 is the tip and each later step is one pixel wider on each
        // side; pointing forward reverses the order. With k = 4 the spans are 3..3, 2..4, 1..5 and
        // 0..6.
        const int64_t half = pointsBack ? j : k - 1 - j; // half-width of this step beyond the tip line
        const int64_t from = k - 1 - half;
        const int64_t to = k + half;
        if (vertical)
            fillBox(dst, {x0 + from, y0 + j, x0 + to, y0 + j + 1}, kButtonTextColour);
        else
            fillBox(dst, {x0 + j, y0 + from, x0 + j + 1, y0 + to}, kButtonTextColour);
    }
}

} // namespace

namespace {

std::atomic<int64_t> heldBitmapBytes{0};

} // namespace

Bitmap::Bitmap(int32_t width, int32_t height) {
    // Non-positive sizes, or more than kMaxPixels, leave an empty bitmap with no pixels.
    if (width < 1 || height < 1 || int64_t(width) * height > kMaxPixels)
        return;
    width_ = width;
    height_ = height;
    pixels_ = ZeroedArray<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height));
    heldBitmapBytes += bytes();
}

Bitmap::Bitmap(const Bitmap& other) : width_(other.width_), height_(other.height_), pixels_(other.pixels_) {
    heldBitmapBytes += bytes();
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(other.width_), height_(other.height_), pixels_(std::move(other.pixels_)) {
    // The moved-from bitmap is left zero-sized. The count is not touched, because the pixels move
    // with their bytes.
    other.width_ = other.height_ = 0;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        heldBitmapBytes -= bytes();
        width_ = other.width_;
        height_ = other.height_;
        pixels_ = other.pixels_;
        heldBitmapBytes += bytes();
    }
    return *this;
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        heldBitmapBytes -= bytes();
        width_ = other.width_;
        height_ = other.height_;
        pixels_ = std::move(other.pixels_);
        other.width_ = other.height_ = 0;
    }
    return *this;
}

Bitmap::~Bitmap() {
    heldBitmapBytes -= bytes();
}

int64_t Bitmap::heldBytes() {
    return heldBitmapBytes.load();
}

uint32_t Bitmap::pixel(int32_t x, int32_t y) const {
    // Reads outside the bitmap give 0, and setPixel likewise ignores them, so callers need no
    // bounds checks.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return row(y)[x];
}

void Bitmap::setPixel(int32_t x, int32_t y, uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    row(y)[x] = value;
}

void fillRect(Bitmap& dst, const Rect& r, uint32_t colour) {
    fillBox(dst, toBox(r), colour);
}

void frameRect(Bitmap& dst, const Rect& r, uint32_t colour) {
    const Box b = toBox(r);
    if (b.empty())
        return;
    // The four one-pixel sides overlap at the corners.
    fillBox(dst, {b.left, b.top, b.right, b.top + 1}, colour);
    fillBox(dst, {b.left, b.bottom - 1, b.right, b.bottom}, colour);
    fillBox(dst, {b.left, b.top, b.left + 1, b.bottom}, colour);
    fillBox(dst, {b.right - 1, b.top, b.right, b.bottom}, colour);
}

void invertRect(Bitmap& dst, const Rect& r) {
    const Box c = clipTo(toBox(r), dst);
    if (c.empty())
        return;
    for (int64_t y = c.top; y < c.bottom; ++y) {
        uint32_t* row = dst.row(static_cast<int32_t>(y));
        for (int64_t x = c.left; x < c.right; ++x)
            row[x] = ~row[x] & kColourBits;
    }
}

void copyBits(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, int32_t sx, int32_t sy, int32_t w,
              int32_t h) {
    if (w <= 0 || h <= 0)
        return;
    int64_t dl = dx, dt = dy, sl = sx, st = sy, cw = w, ch = h;
    // Trim the block where either corner lies before the origin, then where it runs past the end.
    const int64_t skipX = std::max<int64_t>({0, -dl, -sl});
    const int64_t skipY = std::max<int64_t>({0, -dt, -st});
    dl += skipX;
    sl += skipX;
    cw -= skipX;
    dt += skipY;
    st += skipY;
    ch -= skipY;
    // Then the block is cut to what fits in both bitmaps from the adjusted corners.
    cw = std::min({cw, dst.width() - dl, src.width() - sl});
    ch = std::min({ch, dst.height() - dt, src.height() - st});
    if (cw <= 0 || ch <= 0)
        return;

    const size_t bytes = static_cast<size_t>(cw) * sizeof(uint32_t);
    // Within one bitmap, a block moving down is copied from its last row so no row is overwritten
    // before it is read; memmove handles the overlap inside a row.
    const bool backwards = &dst == &src && dt > st;
    for (int64_t i = 0; i < ch; ++i) {
        const int64_t row = backwards ? ch - 1 - i : i;
        std::memmove(dst.row(static_cast<int32_t>(dt + row)) + dl,
                     src.row(static_cast<int32_t>(st + row)) + sl, bytes);
    }
}

void stretchBits(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect) {
    stretchWith(dst, dstRect, src, srcRect, [](uint32_t& d, uint32_t s) { d = s; });
}

void colourKeyBlit(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect, uint32_t key) {
    const uint32_t k = key & kColourBits;
    stretchWith(dst, dstRect, src, srcRect, [k](uint32_t& d, uint32_t s) {
        // Only colour bits are compared, so a pixel that differs from the key only in its top byte
        // is still skipped.
        if ((s & kColourBits) != k)
            d = s;
    });
}

void alphaBlit(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect, uint8_t constAlpha,
               bool perPixel) {
    const uint32_t a = constAlpha;
    if (perPixel) {
        stretchWith(dst, dstRect, src, srcRect,
                    [a](uint32_t& d, uint32_t s) { d = blendPremultiplied(d, s, a); });
        return;
    }
    // Without per-pixel alpha, a constant alpha of 0 would leave every destination pixel as it is.
    if (a == 0)
        return;
    stretchWith(dst, dstRect, src, srcRect, [a](uint32_t& d, uint32_t s) { d = blendConstant(d, s, a); });
}

void drawEdge(Bitmap& dst, Rect& r, uint32_t edge, uint32_t borders) {
    struct Ring {
        uint32_t topLeft;
        uint32_t bottomRight;
    };
    Ring rings[2];
    // At most one outer and one inner ring; raised wins over sunken when both flags of a pair are
    // set.
    int count = 0;
    if (edge & EdgeRaisedOuter)
        rings[count++] = {kLightColour, kDarkShadowColour};
    else if (edge & EdgeSunkenOuter)
        rings[count++] = {kShadowColour, kHighlightColour};
    if (edge & EdgeRaisedInner)
        rings[count++] = {kHighlightColour, kShadowColour};
    else if (edge & EdgeSunkenInner)
        rings[count++] = {kDarkShadowColour, kLightColour};

    const bool left = borders & BorderLeft;
    const bool top = borders & BorderTop;
    const bool right = borders & BorderRight;
    const bool bottom = borders & BorderBottom;
    Box b = toBox(r);
    // After each ring the box shrinks by one on every chosen side, so the next ring sits inside it
    // and BorderMiddle fills what remains.
    for (int i = 0; i < count; ++i) {
        if (!b.empty()) {
            // The light sides stop short of the corners they share with the dark sides, which are
            // drawn last and whole, as on the classic bevel.
            const int64_t topEnd = right ? b.right - 1 : b.right;
            const int64_t leftEnd = bottom ? b.bottom - 1 : b.bottom;
            if (top)
                fillBox(dst, {b.left, b.top, topEnd, b.top + 1}, rings[i].topLeft);
            if (left)
                fillBox(dst, {b.left, b.top, b.left + 1, leftEnd}, rings[i].topLeft);
            if (bottom)
                fillBox(dst, {b.left, b.bottom - 1, b.right, b.bottom}, rings[i].bottomRight);
            if (right)
                fillBox(dst, {b.right - 1, b.top, b.right, b.bottom}, rings[i].bottomRight);
        }
        b.left += left;
        b.top += top;
        b.right -= right;
        b.bottom -= bottom;
    }
    if (borders & BorderMiddle)
        fillBox(dst, b, kFaceColour);
    if (borders & BorderAdjust)
        r = {saturate(b.left), saturate(b.top), saturate(b.right), saturate(b.bottom)};
}

void drawFrameControl(Bitmap& dst, const Rect& r, FrameControl kind, bool pushed) {
    Rect face = r;
    // The bevel works on a copy, so r stays whole for centring the glyph.
    drawEdge(dst, face, pushed ? EdgeSunken : EdgeRaised, BorderRect | BorderMiddle);
    const Box b = toBox(r);
    if (b.empty())
        return;
    // A pushed control shows its glyph one pixel down and right, as if pressed in.
    const int64_t shift = pushed ? 1 : 0;
    switch (kind) {
    case FrameControl::Close:
        drawCross(dst, b, shift);
        return;
    case FrameControl::ScrollUp:
    case FrameControl::ScrollDown:
    case FrameControl::ScrollLeft:
    case FrameControl::ScrollRight:
        drawArrow(dst, b, kind, shift);
        return;
    // A push button gets only its bevel and face.
    case FrameControl::PushButton:
        return;
    }
}

} // namespace plat
