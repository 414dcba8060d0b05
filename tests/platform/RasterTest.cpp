/*
 * Tests the software raster operations on 32-bit pixel bitmaps: rectangle fill, frame and invert,
 * plain and stretched copies, colour-keyed and alpha blits, bevelled edges and frame controls.
 * Each test builds small bitmaps from letter pictures through a shared palette, runs one
 * operation, then reads the result back as letters, so an expected image is a few short strings.
 * Rectangles are left, top, right, bottom with the right and bottom edges excluded. Many cases use
 * INT32_MIN and INT32_MAX edges to check that clipping neither overflows nor writes outside a
 * bitmap.
 */
#include "platform/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

namespace plat {
namespace {

// Pictures are drawn as rows of letters; each letter stands for one whole 32-bit pixel value.
using Picture = std::vector<std::string>;

constexpr uint32_t kBackground = 0xFF203040;
constexpr uint32_t kInk = 0xFFC08040; // given with alpha bits; drawing must drop them

// Built once, on first use. Letters should map to distinct values, since picture() prints the last
// matching letter in the map's order.
const std::map<char, uint32_t>& palette() {
    static const std::map<char, uint32_t> colours = [] {
        std::map<char, uint32_t> p{
            {'.', kBackground},   {'#', kInk & 0x00FFFFFF}, {'~', ~kBackground & 0x00FFFFFF},
            {'F', kFaceColour},   {'H', kHighlightColour},  {'L', kLightColour},
            {'S', kShadowColour}, {'D', kDarkShadowColour},
        };
        // Source letters: every one a different colour and a different, non-zero alpha.
        for (char c = 'a'; c <= 'p'; ++c) {
            const uint32_t i = static_cast<uint32_t>(c - 'a');
            // Letter index i gives alpha 0x10 * i + 0x0F and colour i * 0x0B0503 + 0x010101, with
            // no carry between bytes because each byte stays under 256: 'b' is 0x1F0C0604 and 'p'
            // is 0xFFA64C2E.
            p[c] = ((0x10 * i + 0x0F) << 24) | (i * 0x0B0503 + 0x010101);
        }
        return p;
    }();
    return colours;
}

// The width comes from the first row, so all rows are expected to be equally long; an empty
// picture or an unknown letter throws from at().
Bitmap makeBitmap(const Picture& rows) {
    Bitmap b(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            b.setPixel(x, y, palette().at(rows[y][x]));
    return b;
}

// Any pixel an operation leaves alone reads back as '.'.
Bitmap blank(int32_t w, int32_t h) {
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, kBackground);
    return b;
}

Picture picture(const Bitmap& b) {
    Picture rows;
    for (int32_t y = 0; y < b.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < b.width(); ++x) {
            // A pixel matching no palette entry shows as '?', so an unexpected value, such as ink
            // that kept its alpha, is visible at its place in the failure message.
            char letter = '?';
            for (const auto& [c, v] : palette())
                if (v == b.pixel(x, y))
                    letter = c;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// Sixteen distinct letters, so a result shows which source pixel ended up where.
const Picture kLetters{"abcd", "efgh", "ijkl", "mnop"};

TEST(Raster, BitmapRefusesBadSizesAndOutOfRangePixels) {
    for (const auto& [w, h] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 5}, {5, -1}, {INT32_MIN, 3}, {65536, 65536}}) {
        const Bitmap b(w, h);
        EXPECT_TRUE(b.empty()) << w << "x" << h;
        EXPECT_EQ(b.width(), 0);
        EXPECT_EQ(b.height(), 0);
    }
    Bitmap b(2, 2);
    // Writes outside 0..1 are dropped and out-of-range reads return 0; the last check also shows
    // that a new bitmap starts out all zero.
    b.setPixel(2, 0, 1);
    b.setPixel(-1, 1, 1);
    b.setPixel(0, INT32_MAX, 1);
    EXPECT_EQ(b.pixel(2, 0), 0u);
    EXPECT_EQ(b.pixel(0, INT32_MIN), 0u);
    EXPECT_EQ(std::vector<uint32_t>(b.data(), b.data() + 4), std::vector<uint32_t>(4, 0));
}

enum class Op { Fill, Frame, Invert };

struct AreaCase {
    const char* name;
    Op op;
    Rect r;
    Picture expected;
};

TEST(Raster, FillFrameAndInvertTouchOnlyTheirPixelsAndWriteAlphaZero) {
    // {1, 2, 4, 5} covers columns 1..3 and rows 2..4. A rect with right <= left or bottom <= top
    // draws nothing, and a frame whose sides all lie off the bitmap, like {-1, -1, 9, 9}, changes
    // no pixel even though its inside covers the whole bitmap.
    const AreaCase cases[] = {
        {"fill",
         Op::Fill,
         {1, 2, 4, 5},
         {"........", "........", ".###....", ".###....", ".###....", "........", "........", "........"}},
        {"fill partly outside",
         Op::Fill,
         {-3, 6, 3, 100},
         {"........", "........", "........", "........", "........", "........", "###.....", "###....."}},
        {"fill everything",
         Op::Fill,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {"########", "########", "########", "########", "########", "########", "########", "########"}},
        {"fill inverted",
         Op::Fill,
         {5, 5, 2, 2},
         {"........", "........", "........", "........", "........", "........", "........", "........"}},
        {"frame",
         Op::Frame,
         {1, 1, 7, 6},
         {"........", ".######.", ".#....#.", ".#....#.", ".#....#.", ".######.", "........", "........"}},
        {"frame one wide",
         Op::Frame,
         {2, 2, 3, 6},
         {"........", "........", "..#.....", "..#.....", "..#.....", "..#.....", "........", "........"}},
        {"frame around the bitmap",
         Op::Frame,
         {-1, -1, 9, 9},
         {"........", "........", "........", "........", "........", "........", "........", "........"}},
        {"frame cut by the edges",
         Op::Frame,
         {-1, 2, 4, 9},
         {"........", "........", "####....", "...#....", "...#....", "...#....", "...#....", "...#...."}},
        {"frame of the whole plane",
         Op::Frame,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {"........", "........", "........", "........", "........", "........", "........", "........"}},
        {"invert",
         Op::Invert,
         {6, -5, 20, 3},
         {"......~~", "......~~", "......~~", "........", "........", "........", "........", "........"}},
        {"invert empty",
         Op::Invert,
         {3, 3, 3, 7},
         {"........", "........", "........", "........", "........", "........", "........", "........"}},
    };
    for (const AreaCase& c : cases) {
        Bitmap b = blank(8, 8);
        switch (c.op) {
        case Op::Fill:
            fillRect(b, c.r, kInk);
            break;
        case Op::Frame:
            frameRect(b, c.r, kInk);
            break;
        case Op::Invert:
            invertRect(b, c.r);
            break;
        }
        // '#' is kInk with its alpha byte cleared and '~' is the background's colour bits inverted
        // with alpha zero, so these pictures also check that alpha is written as zero.
        EXPECT_EQ(picture(b), c.expected) << c.name;
    }
}

// One copy or stretch case; only the fields for the chosen kind are read, and the rest stay zero
// or empty.
struct CopyCase {
    const char* name;
    bool stretch;
    int32_t dx, dy, sx, sy, w, h; // copies
    Rect dstRect, srcRect;        // stretches
    Picture expected;
};

TEST(Raster, CopiesAndStretchesClipToBothBitmaps) {
    // Copying a 4 x 4 block from (-2, -1) to (1, 1) clips to source columns 0..1 and rows 0..2,
    // which land at destination x 3..4 and y 2..4. Stretches take the nearest source pixel: 4 x 4
    // onto 2 x 2 keeps a, c, i and k, and the dest rect {-2, 4, 6, 8} doubles a 4 x 2 source, so
    // visible columns 0..5 read b, b, c, c, d, d.
    const CopyCase cases[] = {
        {"copy",
         false,
         2,
         3,
         1,
         1,
         3,
         2,
         {},
         {},
         {"......", "......", "......", "..fgh.", "..jkl.", "......"}},
        {"copy wholly before the destination",
         false,
         -5,
         0,
         0,
         0,
         5,
         4,
         {},
         {},
         {"......", "......", "......", "......", "......", "......"}},
        {"copy to before the destination",
         false,
         -1,
         -2,
         0,
         0,
         4,
         4,
         {},
         {},
         {"jkl...", "nop...", "......", "......", "......", "......"}},
        {"copy from before the source",
         false,
         1,
         1,
         -2,
         -1,
         4,
         4,
         {},
         {},
         {"......", "......", "...ab.", "...ef.", "...ij.", "......"}},
        {"copy past both ends",
         false,
         3,
         4,
         0,
         0,
         INT32_MAX,
         INT32_MAX,
         {},
         {},
         {"......", "......", "......", "......", "...abc", "...efg"}},
        {"copy from the far negative",
         false,
         INT32_MIN,
         INT32_MIN,
         INT32_MIN,
         INT32_MIN,
         INT32_MAX,
         INT32_MAX,
         {},
         {},
         {"......", "......", "......", "......", "......", "......"}},
        {"copy from the far positive",
         false,
         INT32_MAX,
         0,
         INT32_MAX,
         0,
         INT32_MAX,
         4,
         {},
         {},
         {"......", "......", "......", "......", "......", "......"}},
        {"copy negative size",
         false,
         0,
         0,
         0,
         0,
         -3,
         4,
         {},
         {},
         {"......", "......", "......", "......", "......", "......"}},
        {"stretch up",
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         {1, 1, 5, 5},
         {0, 0, 2, 2},
         {"......", ".aabb.", ".aabb.", ".eeff.", ".eeff.", "......"}},
        {"stretch down",
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         {0, 0, 2, 2},
         {0, 0, 4, 4},
         {"ac....", "ik....", "......", "......", "......", "......"}},
        {"stretch partly off the destination",
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         {-2, 4, 6, 8},
         {0, 0, 4, 2},
         {"......", "......", "......", "......", "bbccdd", "bbccdd"}},
        {"stretch from partly outside the source",
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         {0, 0, 4, 1},
         {-2, 3, 2, 4},
         {"..mn..", "......", "......", "......", "......", "......"}},
        {"stretch inverted",
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         {4, 0, 0, 4},
         {0, 0, 4, 4},
         {"......", "......", "......", "......", "......", "......"}},
        {"stretch onto the whole plane",
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {0, 0, 4, 4},
         {"kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk", "kkkkkk"}},
        {"stretch from the whole plane",
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         {0, 0, 6, 6},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {"......", "......", "......", "......", "......", "......"}},
    };
    // In the whole-plane stretch, visible columns 0..5 lie about halfway along the 2^32 - 1 wide
    // target, so they map to source pixel 2 and read 'k'. The reverse case samples so sparsely
    // that no sample falls in 0..3.
    const Bitmap src = makeBitmap(kLetters);
    for (const CopyCase& c : cases) {
        Bitmap dst = blank(6, 6);
        if (c.stretch)
            stretchBits(dst, c.dstRect, src, c.srcRect);
        else
            copyBits(dst, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h);
        EXPECT_EQ(picture(dst), c.expected) << c.name;
    }
}

// Overlapping copies must read the source as it was before the copy began: shifting right by one
// gives "aabc" in each row, whereas a left-to-right loop reading pixels it had already written
// would give "aaaa". A stretch at scale 1 must do the same.
TEST(Raster, CopiesWithinOneBitmapReadThePixelsAsTheyWere) {
    struct Case {
        int32_t dx, dy, sx, sy;
        Picture expected;
    };
    const Case cases[] = {
        {1, 1, 0, 0, {"abcd", "eabc", "iefg", "mijk"}},
        {0, 0, 1, 1, {"fghd", "jklh", "nopl", "mnop"}},
        {1, 0, 0, 0, {"aabc", "eefg", "iijk", "mmno"}},
    };
    for (const Case& c : cases) {
        Bitmap b = makeBitmap(kLetters);
        copyBits(b, c.dx, c.dy, b, c.sx, c.sy, 4, 4);
        EXPECT_EQ(picture(b), c.expected) << "copy " << c.dx << "," << c.dy;
        Bitmap s = makeBitmap(kLetters);
        stretchBits(s, {c.dx, c.dy, c.dx + 4, c.dy + 4}, s, {c.sx, c.sy, c.sx + 4, c.sy + 4});
        EXPECT_EQ(picture(s), c.expected) << "stretch " << c.dx << "," << c.dy;
    }
}

// The key is compared on colour bits only: the key with alpha 0xFF is skipped, while a colour one
// step away is copied.
TEST(Raster, ColourKeySkipsTheKeyWhateverItsAlpha) {
    Bitmap src = makeBitmap({"abcd"});
    const uint32_t key = 0x00FF00FF;
    src.setPixel(1, 0, 0xFFFF00FF); // the key with alpha set
    src.setPixel(2, 0, 0x00FF00FE); // one step away from it
    Bitmap dst = blank(8, 2);
    // The 4 x 1 source stretched onto 8 x 2 gives each source pixel a 2 x 2 block, so pixel 1
    // covers columns 2..3 and pixel 2 columns 4..5. Copied pixels keep the source alpha, as the
    // read-back of 'a' with alpha 0x0F shows.
    colourKeyBlit(dst, {0, 0, 8, 2}, src, {0, 0, 4, 1}, key);
    EXPECT_EQ(dst.pixel(0, 0), palette().at('a'));
    EXPECT_EQ(dst.pixel(1, 1), palette().at('a'));
    for (int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.pixel(2, y), kBackground);
        EXPECT_EQ(dst.pixel(3, y), kBackground);
        EXPECT_EQ(dst.pixel(4, y), 0x00FF00FEu);
        EXPECT_EQ(dst.pixel(7, y), palette().at('d'));
    }
}

TEST(Raster, AlphaBlendsSourceOverDestination) {
    struct Case {
        uint32_t src, dst;
        uint8_t constAlpha;
        bool perPixel;
        uint32_t expected;
    };
    // With a constant alpha a, each byte is src * a / 255 + dst * (255 - a) / 255, so at 128 the
    // red and blue pair gives alpha 0x7F, red 0x80 and blue 0x7F. Per-pixel alpha takes the source
    // as premultiplied, src + dst * (255 - srcAlpha) / 255: 0x80400000 over blue keeps red 0x40
    // and gives blue 0x7F and alpha 0xFF.
    const Case cases[] = {
        {0x80402010, 0xFFFFFFFF, 255, false, 0x80402010}, // opaque constant: a copy
        {0x80402010, 0xFF336699, 0, false, 0xFF336699},   // transparent constant: nothing
        {0x00FF0000, 0xFF0000FF, 128, false, 0x7F80007F}, // 128/255 of the source, 127/255 of the rest
        {0xFF102030, 0x00ABCDEF, 255, true, 0xFF102030},  // opaque pixel
        {0x00000000, 0xFF336699, 255, true, 0xFF336699},  // transparent pixel
        {0x80400000, 0xFF0000FF, 255, true, 0xFF40007F},  // half-covering red over blue
        {0xFF804020, 0x00000000, 128, true, 0x80402010},  // constant alpha scales the whole pixel
        {0x00FFFFFF, 0xFFFFFFFF, 255, true, 0xFFFFFFFF},  // not premultiplied: saturates, no carry
    };
    for (const Case& c : cases) {
        Bitmap src(1, 1);
        src.setPixel(0, 0, c.src);
        Bitmap dst(3, 1);
        dst.setPixel(0, 0, 0x12345678);
        dst.setPixel(1, 0, c.dst);
        dst.setPixel(2, 0, 0x12345678);
        // Only the middle of three pixels is targeted; the neighbours staying 0x12345678 show that
        // the blit keeps within {1, 0, 2, 1}.
        alphaBlit(dst, {1, 0, 2, 1}, src, {0, 0, 1, 1}, c.constAlpha, c.perPixel);
        EXPECT_EQ(dst.pixel(1, 0), c.expected) << std::hex << c.src << " over " << c.dst;
        EXPECT_EQ(dst.pixel(0, 0), 0x12345678u);
        EXPECT_EQ(dst.pixel(2, 0), 0x12345678u);
    }
}

// drawEdge takes the rect by reference, and with BorderAdjust it moves each drawn side inward by
// the border width, 2 pixels for double edges and 1 for a single inner edge. Raised edges put
// light and highlight on the top and left. The whole-plane case checks that INT32 edges move by 2
// without wrapping.
TEST(Raster, EdgesDrawClassicBevels) {
    struct Case {
        const char* name;
        uint32_t edge, borders;
        Rect r;
        Picture expected;
        Rect adjusted;
    };
    const Case cases[] = {
        {"raised",
         EdgeRaised,
         BorderRect | BorderAdjust,
         {0, 0, 6, 6},
         {"LLLLLD", "LHHHSD", "LH..SD", "LH..SD", "LSSSSD", "DDDDDD"},
         {2, 2, 4, 4}},
        {"sunken filled",
         EdgeSunken,
         BorderRect | BorderMiddle,
         {0, 0, 6, 6},
         {"SSSSSH", "SDDDLH", "SDFFLH", "SDFFLH", "SLLLLH", "HHHHHH"},
         {0, 0, 6, 6}},
        {"etched",
         EdgeEtched,
         BorderRect,
         {1, 1, 6, 6},
         {"......", ".SSSSH", ".SHHSH", ".SH.SH", ".SSSSH", ".HHHHH"},
         {1, 1, 6, 6}},
        {"thin, top and left only",
         EdgeRaisedInner,
         BorderTop | BorderLeft | BorderAdjust,
         {0, 0, 6, 6},
         {"HHHHHH", "H.....", "H.....", "H.....", "H.....", "H....."},
         {1, 1, 6, 6}},
        {"bottom only, filled",
         EdgeBump,
         BorderBottom | BorderMiddle | BorderAdjust,
         {0, 2, 6, 6},
         {"......", "......", "FFFFFF", "FFFFFF", "LLLLLL", "DDDDDD"},
         {0, 2, 6, 4}},
        {"whole plane",
         EdgeRaised,
         BorderRect | BorderAdjust,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {"......", "......", "......", "......", "......", "......"},
         {INT32_MIN + 2, INT32_MIN + 2, INT32_MAX - 2, INT32_MAX - 2}},
    };
    for (const Case& c : cases) {
        Bitmap b = blank(6, 6);
        Rect r = c.r;
        drawEdge(b, r, c.edge, c.borders);
        EXPECT_EQ(picture(b), c.expected) << c.name;
        EXPECT_EQ(
            (std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{c.adjusted.left, c.adjusted.top, c.adjusted.right, c.adjusted.bottom}))
            << c.name;
    }
}

// The glyph pixels (button text colour) inside the face of a 16x16 control.
std::vector<std::pair<int32_t, int32_t>> glyphPixels(FrameControl kind, bool pushed) {
    // Scans the 12 x 12 face inside the two-pixel bevel row by row, so the list comes out in
    // row-major order.
    Bitmap b = blank(16, 16);
    drawFrameControl(b, {0, 0, 16, 16}, kind, pushed);
    std::vector<std::pair<int32_t, int32_t>> ink;
    for (int32_t y = 2; y < 14; ++y)
        for (int32_t x = 2; x < 14; ++x)
            if (b.pixel(x, y) == kButtonTextColour)
                ink.emplace_back(x, y);
    return ink;
}

TEST(Raster, FrameControlsShowTheirGlyphPressedInWhenPushed) {
    const FrameControl kinds[] = {FrameControl::Close,       FrameControl::ScrollUp,
                                  FrameControl::ScrollDown,  FrameControl::ScrollLeft,
                                  FrameControl::ScrollRight, FrameControl::PushButton};
    for (const FrameControl kind : kinds) {
        for (const bool pushed : {false, true}) {
            Bitmap b = blank(16, 16);
            drawFrameControl(b, {0, 0, 16, 16}, kind, pushed);
            // Unpushed: light at the top-left corner and dark shadow at the bottom-right; pushed:
            // shadow and highlight there instead.
            EXPECT_EQ(b.pixel(0, 0), pushed ? kShadowColour : kLightColour);
            EXPECT_EQ(b.pixel(15, 15), pushed ? kHighlightColour : kDarkShadowColour);
            EXPECT_EQ(b.pixel(2, 2), kFaceColour);
        }
        const auto up = glyphPixels(kind, false);
        auto down = glyphPixels(kind, true);
        EXPECT_EQ(up.empty(), kind == FrameControl::PushButton);
        // A pushed glyph is drawn one pixel right and down; shifting it back by (-1, -1) keeps the
        // row-major order, so the two lists must match element by element. Only PushButton has no
        // glyph.
        for (auto& [x, y] : down) {
            --x;
            --y;
        }
        EXPECT_EQ(up, down) << static_cast<int>(kind);
    }
}

TEST(Raster, ArrowsPointTheirWay) {
    // Ink per row (for up and down) or per column (for left and right), from the top or the left.
    const auto profile = [](FrameControl kind, bool byRow) {
        std::map<int32_t, int> counts;
        for (const auto& [x, y] : glyphPixels(kind, false))
            ++counts[byRow ? y : x];
        std::vector<int> out;
        for (const auto& [at, n] : counts)
            out.push_back(n);
        return out;
    };
    EXPECT_EQ(profile(FrameControl::ScrollUp, true), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(profile(FrameControl::ScrollDown, true), (std::vector<int>{7, 5, 3, 1}));
    EXPECT_EQ(profile(FrameControl::ScrollLeft, false), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(profile(FrameControl::ScrollRight, false), (std::vector<int>{7, 5, 3, 1}));

    // The cross is symmetric about its vertical axis.
    const auto cross = glyphPixels(FrameControl::Close, false);
    ASSERT_FALSE(cross.empty());
    int32_t minX = 16, maxX = 0;
    for (const auto& [x, y] : cross) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    // Each pixel's mirror, x' = minX + maxX - x in the same row, must also be ink.
    for (const auto& [x, y] : cross)
        EXPECT_NE(std::find(cross.begin(), cross.end(), std::make_pair(minX + maxX - x, y)), cross.end());
}

TEST(Raster, NoOperationReachesOutsideItsBitmaps) {
    // Run under the address sanitizer, these catch any stray read or write.
    const Rect rects[] = {
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
        {-5, -5, 3, 3},
        {3, 3, 40, 40},
        {INT32_MAX - 1, 0, INT32_MAX, 8},
        {0, INT32_MIN, 8, INT32_MIN + 1},
        {-1, -1, 0, 0},
    };
    const Bitmap src = makeBitmap(kLetters);
    // A default-constructed bitmap, used below both as a destination and as a source.
    Bitmap empty;
    // Every pairing of rects is tried, including inverted ones, one-pixel strips at the INT32
    // limits and rects wholly off the bitmap. Nothing is asserted, so only the sanitizer can fail
    // these runs.
    for (const Rect& a : rects) {
        for (const Rect& s : rects) {
            Bitmap dst = blank(8, 8);
            stretchBits(dst, a, src, s);
            colourKeyBlit(dst, a, src, s, 0);
            alphaBlit(dst, a, src, s, 200, true);
            alphaBlit(dst, a, src, s, 200, false);
            // The rect's fields serve as arbitrary offsets and sizes here, giving copies with
            // extreme, negative and inverted extents.
            copyBits(dst, a.left, a.top, src, s.left, s.top, a.right, s.bottom);
            stretchBits(empty, a, src, s);
            stretchBits(dst, a, empty, s);
        }
        Bitmap dst = blank(8, 8);
        fillRect(empty, a, kInk);
        frameRect(dst, a, kInk);
        invertRect(dst, a);
        for (const uint32_t edge : {uint32_t(EdgeRaised), uint32_t(EdgeSunken), 0u}) {
            Rect r = a;
            drawEdge(dst, r, edge, BorderRect | BorderMiddle | BorderAdjust);
        }
        for (const bool pushed : {false, true})
            for (const FrameControl kind : {FrameControl::Close, FrameControl::ScrollUp,
                                            FrameControl::ScrollRight, FrameControl::PushButton})
                drawFrameControl(dst, a, kind, pushed);
    }
}

} // namespace
} // namespace plat
