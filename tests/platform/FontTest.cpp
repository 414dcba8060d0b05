#include "platform/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
namespace {

constexpr uint32_t kPaper = 0xFF102030;
constexpr auto kProof = FontQuality::Proof;
constexpr auto kSmooth = FontQuality::Antialiased;

std::unique_ptr<Font> font(int32_t height, int32_t weight = 400, FontQuality quality = kSmooth) {
    std::unique_ptr<Font> f = Font::create(height, weight, quality);
    EXPECT_NE(f, nullptr) << "no font from " << fontFile();
    return f;
}

Bitmap paper(int32_t w, int32_t h, uint32_t value = kPaper) {
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, value);
    return b;
}

std::vector<uint32_t> pixelsOf(const Bitmap& b) {
    return std::vector<uint32_t>(b.data(), b.data() + size_t(b.width()) * size_t(b.height()));
}

// What the header promises for a pixel under a glyph: coverage 255 gives the colour, a partial
// coverage the rounded blend, never the key colour unless it was there; alpha 0 either way.
uint32_t textOver(uint32_t under, uint32_t colour, uint32_t a) {
    if (a == 0)
        return under;
    if (a == 255)
        return colour & 0xFFFFFF;
    const auto mix = [&](int shift) {
        return ((under >> shift & 0xFF) * (255 - a) + (colour >> shift & 0xFF) * a + 127) / 255;
    };
    const uint32_t out = mix(16) << 16 | mix(8) << 8 | mix(0);
    if (out != kTextKeyColour || (under & 0xFFFFFF) == kTextKeyColour)
        return out;
    return (under & 0xFF) * (255 - a) + (colour & 0xFF) * a < 255 ? 0x000000 : 0x000002;
}

// The coverage (1..255) at which text of the colour over under gives the pixel, or 0 for none.
uint32_t coverageBetween(uint32_t under, uint32_t colour, uint32_t pixel) {
    for (uint32_t a = 255; a >= 1; --a)
        if (textOver(under, colour, a) == pixel)
            return a;
    return 0;
}

struct Ink {
    int count = 0;
    int edges = 0;          // pixels of a coverage between 0 and 255
    bool onlyColour = true; // nothing but the paper and the colour with alpha 0
    bool onlyBlends = true; // nothing but the paper and the colour over it at some coverage
    Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

Ink inkOf(const Bitmap& b, uint32_t colour, uint32_t paperValue = kPaper) {
    Ink ink;
    for (int32_t y = 0; y < b.height(); ++y) {
        for (int32_t x = 0; x < b.width(); ++x) {
            const uint32_t p = b.pixel(x, y);
            if (p == paperValue)
                continue;
            ink.onlyColour = ink.onlyColour && p == (colour & 0x00FFFFFF);
            ink.onlyBlends = ink.onlyBlends && coverageBetween(paperValue, colour, p) != 0;
            ink.edges += p != (colour & 0x00FFFFFF);
            ++ink.count;
            ink.bounds = {std::min(ink.bounds.left, x), std::min(ink.bounds.top, y),
                          std::max(ink.bounds.right, x + 1), std::max(ink.bounds.bottom, y + 1)};
        }
    }
    return ink;
}

// Coverage per pixel of a text drawn in white on black: white over black at coverage a is a.
std::vector<uint32_t> coverageMap(const Font& f, int32_t w, int32_t h, int32_t x, int32_t y,
                                  std::string_view text) {
    Bitmap b = paper(w, h, 0xFF000000);
    f.draw(b, x, y, text, 0xFFFFFF);
    std::vector<uint32_t> out;
    for (const uint32_t p : pixelsOf(b)) {
        const uint32_t a = p == 0xFF000000 ? 0 : p & 0xFF;
        EXPECT_TRUE(p == 0xFF000000 || p == (a << 16 | a << 8 | a)) << std::hex << p;
        out.push_back(a);
    }
    return out;
}

TEST(Font, CellHeightIsWhatWasAskedAndHoldsTheInk) {
    for (const FontQuality quality : {kProof, kSmooth}) {
        for (const int32_t height : {8, 12, 16, 24, 40}) {
            for (const int32_t weight : {400, 700}) {
                const auto f = font(height, weight, quality);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->height(), height);
                EXPECT_EQ(f->quality(), quality);
                EXPECT_GT(f->ascent(), height / 2);
                EXPECT_LT(f->ascent(), height);

                // Capitals, a descender and kanji all stay inside the cell drawn at row 10.
                Bitmap b = paper(400, height + 20);
                f->draw(b, 5, 10, "Agjy漢字あ", 0xFFFFFF);
                const Ink ink = inkOf(b, 0xFFFFFF);
                ASSERT_GT(ink.count, 0) << height;
                EXPECT_GE(ink.bounds.left, 5) << height;
                EXPECT_LE(ink.bounds.right, 5 + f->measure("Agjy漢字あ") + 1) << height;
                EXPECT_GE(ink.bounds.top, 10) << height;
                // The descenders' antialiased tips may brush the row below the cell, at less than a
                // third of a pixel; pixels covered more stay inside.
                EXPECT_LE(ink.bounds.bottom, 10 + height + (quality == kSmooth)) << height;
                for (int32_t x = 0; x < b.width(); ++x)
                    EXPECT_LE(coverageBetween(kPaper, 0xFFFFFF, b.pixel(x, 10 + height)) * 3, 255u)
                        << height << " " << x;
            }
        }
    }
}

TEST(Font, MeasureGrowsWithTheText) {
    // Each text in a row extends the one before it.
    const std::vector<std::vector<std::string>> rows{
        {"i", "iW", "iW0", "iW0 x"},
        {"あ", "あい", "あい漢", "あい漢字テスト"},
        {"ｱ", "ｱｲ", "ｱｲｳ"}, // half-width katakana: one byte each
        {"A", "Aー", "Aー\\~"},
    };
    const auto f = font(16);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->measure(""), 0);
    for (const auto& row : rows) {
        int32_t previous = 0;
        for (const std::string& text : row) {
            const int32_t width = f->measure(text);
            EXPECT_GT(width, previous) << text;
            previous = width;
        }
    }
    // A full-width character is wider than a narrow one, and half-width kana are narrower than
    // their full-width forms, so neither is taken for the other.
    EXPECT_GT(f->measure("あ"), f->measure("i"));
    EXPECT_LT(f->measure("ｱ"), f->measure("ア"));
}

TEST(Font, BothQualitiesMeasureAlike) {
    for (const int32_t height : {10, 12, 16, 26, 50})
        for (const int32_t weight : {400, 700, 900})
            for (const char* text : {"Agjy", "漢字かな", "ｱｲｳ", "W i"})
                EXPECT_EQ(font(height, weight, kProof)->measure(text),
                          font(height, weight, kSmooth)->measure(text))
                    << height << " " << weight << " " << text;
}

TEST(Font, BoldIsAtLeastAsWideAndInkier) {
    for (const FontQuality quality : {kProof, kSmooth}) {
        for (const int32_t height : {12, 16, 24}) {
            const auto regular = font(height, 400, quality);
            const auto bold = font(height, 700, quality);
            ASSERT_NE(regular, nullptr);
            ASSERT_NE(bold, nullptr);
            for (const char* text : {"Il1", "MWmw", "漢字かな"}) {
                EXPECT_GE(bold->measure(text), regular->measure(text)) << text;
                // Ink counted as coverage, so that a pale edge weighs less than a covered pixel.
                const auto total = [&](const Font& f) {
                    uint32_t sum = 0;
                    for (const uint32_t a : coverageMap(f, 200, height, 0, 0, text))
                        sum += a;
                    return sum;
                };
                EXPECT_GT(total(*bold), total(*regular)) << text;
            }
        }
    }
}

TEST(Font, ProofDrawsWholePixelsAndAntialiasedGreyEdges) {
    // The heights of the shared fonts and the captions.
    for (const int32_t height : {10, 12, 14, 16, 26, 40, 50}) {
        for (const int32_t weight : {400, 700, 900}) {
            for (const FontQuality quality : {kProof, kSmooth}) {
                const auto f = font(height, weight, quality);
                ASSERT_NE(f, nullptr);
                // Spaced, since where bold glyphs overlap the second blends over the first.
                const std::string text = "漢 字 あ A g ○";
                Bitmap b = paper(f->measure(text) + 8, height + 8);
                f->draw(b, 4, 4, text, 0xFFFFFF);
                const Ink ink = inkOf(b, 0xFFFFFF);
                EXPECT_TRUE(ink.onlyBlends) << height << " " << weight;
                if (quality == kProof) {
                    EXPECT_TRUE(ink.onlyColour) << height << " " << weight;
                    continue;
                }
                // Grey runs along every outline, and from 14 pixels on there is a body of covered
                // pixels too.
                EXPECT_GT(ink.edges, 6 * height) << height << " " << weight;
                if (height >= 14) {
                    EXPECT_GT(ink.count - ink.edges, height) << height << " " << weight;
                }
            }
        }
    }
}

// The picture of a 50-pixel "○": grey pixels exactly where the ring's two circles cross pixels,
// covered pixels between them, paper elsewhere. (Normal weight: bold widens strokes sideways only.)
TEST(Font, GreyPixelsLieWhereTheOutlineCrossesThem) {
    const auto f = font(50);
    ASSERT_NE(f, nullptr);
    constexpr int32_t kSize = 64;
    const std::vector<uint32_t> a = coverageMap(*f, kSize, kSize, 4, 4, "○");
    const auto at = [&](int32_t x, int32_t y) { return a[size_t(y) * kSize + size_t(x)]; };
    int32_t left = kSize, right = 0, top = kSize, bottom = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            if (at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    ASSERT_LT(left, right);
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    EXPECT_NEAR(right - left, bottom - top, 2) << "round";
    // The outer circle touches the box; the inner one is where the middle row's ink starts, the
    // first pixel counting for the part of it that is covered.
    const double outer = (right - left) / 2.0;
    int32_t start = static_cast<int32_t>(cx);
    const int32_t middle = static_cast<int32_t>(cy);
    while (start < right && at(start, middle) == 0)
        ++start;
    const double inner = start + 1 - at(start, middle) / 255.0 - cx;
    ASSERT_GT(inner, 8);
    ASSERT_LT(inner, outer - 3);

    int32_t grey[4] = {0, 0, 0, 0}; // per quadrant, on a diagonal band
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double d = std::hypot(dx, dy);
            const uint32_t c = at(x, y);
            const bool nearCircle = std::abs(d - outer) < 1.5 || std::abs(d - inner) < 1.5;
            if (c > 0 && c < 255) {
                EXPECT_TRUE(nearCircle) << x << "," << y << " coverage " << c << " at " << d;
                if (std::abs(std::abs(dx) - std::abs(dy)) < 4)
                    ++grey[(dx > 0) + 2 * (dy > 0)];
            } else if (!nearCircle) {
                EXPECT_EQ(c, d > inner && d < outer ? 255u : 0u) << x << "," << y << " at " << d;
            }
        }
    }
    for (const int32_t n : grey)
        EXPECT_GE(n, 4) << "both circles cross pixels on every diagonal";

    // Proof quality draws the same ring with no grey at all.
    const std::vector<uint32_t> proof = coverageMap(*font(50, 400, kProof), kSize, kSize, 4, 4, "○");
    EXPECT_TRUE(std::all_of(proof.begin(), proof.end(), [](uint32_t c) { return c == 0 || c == 255; }));
}

TEST(Font, EdgesBlendTheColourIntoWhatIsUnder) {
    struct Case {
        const char* name;
        uint32_t under;
        uint32_t colour;
    };
    const Case cases[] = {
        {"white on the window key", kTextKeyColour, 0xFFFFFF},
        {"black shadow on the window key", kTextKeyColour, 0x000000},
        {"yellow on a panel", 0x000040, 0xFFFF00},
        {"ink on opaque paper", kPaper, 0x102030},
        {"black on blue 2", 0x000002, 0x000000},
        {"the key colour on black", 0x000000, kTextKeyColour},
        {"the alpha given is ignored", 0x80808080, 0xFF00C000},
    };
    const auto f = font(16);
    ASSERT_NE(f, nullptr);
    constexpr int32_t kW = 120;
    constexpr int32_t kH = 24;
    const std::string text = "漢字 Agy ○";
    const std::vector<uint32_t> coverage = coverageMap(*f, kW, kH, 2, 3, text);
    for (const Case& c : cases) {
        Bitmap b = paper(kW, kH, c.under);
        f->draw(b, 2, 3, text, c.colour);
        const std::vector<uint32_t> got = pixelsOf(b);
        int32_t keyAvoided = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], textOver(c.under, c.colour, coverage[i]))
                << c.name << " at " << i % kW << "," << i / kW << " coverage " << coverage[i];
            // A pixel is the key colour only when it was before or the glyph covers it fully.
            if (got[i] == kTextKeyColour) {
                EXPECT_TRUE(c.under == kTextKeyColour || (coverage[i] == 255 && c.colour == kTextKeyColour))
                    << c.name;
            }
            const uint32_t a = coverage[i];
            const auto mix = [&](int shift) {
                return ((c.under >> shift & 0xFF) * (255 - a) + (c.colour >> shift & 0xFF) * a + 127) / 255;
            };
            keyAvoided += a > 0 && a < 255 && c.under != kTextKeyColour &&
                          (mix(16) << 16 | mix(8) << 8 | mix(0)) == kTextKeyColour;
        }
        // Rounding alone would have made holes in these two.
        if (c.under == 0x000002 || c.colour == kTextKeyColour) {
            EXPECT_GT(keyAvoided, 0) << c.name;
        }
    }
}

TEST(Font, DrawsOnlyTheColourAndOnlyInsideTheClip) {
    struct Case {
        const char* name;
        int32_t x, y;
        Rect clip;
        bool inkExpected;
    };
    const Case cases[] = {
        {"whole bitmap", 2, 2, {0, 0, 64, 24}, true},
        {"part", 2, 2, {6, 5, 20, 12}, true},
        {"larger than the bitmap", -3, 14, {-100, -100, 1000, 1000}, true},
        {"inverted", 2, 2, {20, 12, 6, 5}, false},
        {"empty", 2, 2, {10, 0, 10, 24}, false},
        {"text far left", INT32_MIN, 2, {0, 0, 64, 24}, false},
        {"text far right", INT32_MAX, INT32_MAX, {0, 0, 64, 24}, false},
        {"text far up", 2, INT32_MIN, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false},
    };
    const uint32_t colour = 0xFF00C000; // the alpha given here must not reach the bitmap
    for (const FontQuality quality : {kProof, kSmooth}) {
        const auto f = font(16, 400, quality);
        ASSERT_NE(f, nullptr);
        for (const Case& c : cases) {
            Bitmap b = paper(64, 24);
            f->draw(b, c.x, c.y, "Wあ漢g", colour, c.clip);
            const Ink ink = inkOf(b, colour);
            EXPECT_EQ(ink.onlyColour, quality == kProof || ink.count == 0) << c.name;
            EXPECT_TRUE(ink.onlyBlends) << c.name;
            EXPECT_EQ(ink.count > 0, c.inkExpected) << c.name;
            if (ink.count == 0)
                continue;
            EXPECT_GE(ink.bounds.left, c.clip.left) << c.name;
            EXPECT_GE(ink.bounds.top, c.clip.top) << c.name;
            EXPECT_LE(ink.bounds.right, c.clip.right) << c.name;
            EXPECT_LE(ink.bounds.bottom, c.clip.bottom) << c.name;
        }
    }
}

// Text cut by the bitmap's edges or by a clip shows exactly the pixels, grey edges included, that
// it has in the same place when drawn whole.
TEST(Font, ClippedTextIsTheWholeTextCut) {
    const auto f = font(26);
    ASSERT_NE(f, nullptr);
    const std::string text = "国Wg○";
    const int32_t width = f->measure(text);
    constexpr int32_t kMargin = 40;
    Bitmap whole = paper(width + 2 * kMargin, 26 + 2 * kMargin);
    f->draw(whole, kMargin, kMargin, text, 0xFFFFFF);
    ASSERT_GT(inkOf(whole, 0xFFFFFF).edges, 0);

    struct Case {
        const char* name;
        int32_t x, y; // where the text goes in the small bitmap
        int32_t w, h;
        Rect clip;
    };
    const Case cases[] = {
        {"cut left and top", -9, -7, 30, 20, {0, 0, 30, 20}},
        {"cut right and bottom", 5, 6, 30, 20, {0, 0, 30, 20}},
        {"cut on all sides", -11, -5, 24, 14, {-50, -50, 500, 500}},
        {"a clip inside", 3, 2, width + 6, 30, {7, 6, 40, 21}},
        {"a clip over the edge", -13, 4, 40, 24, {-20, 10, 90, 90}},
    };
    for (const Case& c : cases) {
        Bitmap cut = paper(c.w, c.h);
        f->draw(cut, c.x, c.y, text, 0xFFFFFF, c.clip);
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x) {
                const bool inside =
                    x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
                const uint32_t expected = inside ? whole.pixel(x - c.x + kMargin, y - c.y + kMargin) : kPaper;
                ASSERT_EQ(cut.pixel(x, y), expected) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(Font, EmptyTextDrawsNothing) {
    for (const FontQuality quality : {kProof, kSmooth}) {
        const auto f = font(16, 400, quality);
        ASSERT_NE(f, nullptr);
        Bitmap b = paper(32, 20);
        f->draw(b, 2, 2, "", 0xFFFFFF);
        f->draw(b, 2, 2, std::string_view(), 0xFFFFFF);
        EXPECT_EQ(inkOf(b, 0xFFFFFF).count, 0);
        EXPECT_EQ(f->measure(""), 0);
    }
}

TEST(Font, GlyphsComeOutTheSameEveryTime) {
    // A second font of the same kind, with glyphs drawn in another order and a proof font of the
    // same height in between, draws the same pixels; the proof font stays proof.
    const std::string text = "あ漢Wg○";
    const auto first = font(16);
    Bitmap a = paper(120, 24);
    first->draw(a, 1, 2, text, 0xFFFF00);
    EXPECT_GT(inkOf(a, 0xFFFF00).edges, 0);
    const auto proof = font(16, 400, kProof);
    Bitmap p = paper(120, 24);
    proof->draw(p, 1, 2, text, 0xFFFF00);
    EXPECT_TRUE(inkOf(p, 0xFFFF00).onlyColour);
    const auto second = font(16);
    Bitmap b = paper(120, 24);
    second->draw(b, 1, 2, "○gW漢あ", 0xFFFF00);
    b = paper(120, 24);
    second->draw(b, 1, 2, text, 0xFFFF00);
    EXPECT_EQ(pixelsOf(a), pixelsOf(b));
}

TEST(Font, BrokenTextIsMeasuredAndDrawnWithoutReadingPastIt) {
    const auto f = font(16);
    ASSERT_NE(f, nullptr);
    // Each ends in, or is made of, bytes that start no complete character.
    const std::string texts[] = {"\x82",    "A\x82", "あ\x82", "\x81", "\xFC", "\x80\xA0\xFD\xFE\xFF",
                                 "\x85\x40"};
    for (const std::string& text : texts) {
        // An exact-size copy, so the address sanitizer sees any read beyond it.
        const auto exact = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), exact.get());
        const std::string_view view(exact.get(), text.size());
        // The same bytes with a trail byte after them that would complete a character if read.
        const std::string followed = text + "\xA0";
        const std::string_view prefix(followed.data(), text.size());

        EXPECT_GE(f->measure(view), 0);
        EXPECT_EQ(f->measure(view), f->measure(prefix));
        Bitmap a = paper(64, 16);
        Bitmap b = paper(64, 16);
        f->draw(a, 0, 0, view, 0xFFFFFF);
        f->draw(b, 0, 0, prefix, 0xFFFFFF);
        EXPECT_TRUE(inkOf(a, 0xFFFFFF).onlyBlends);
        EXPECT_EQ(pixelsOf(a), pixelsOf(b));
    }
    EXPECT_GE(f->measure("A\x82"), f->measure("A"));
    // A lead byte at the end draws one replacement mark after the text, like a lone lead byte.
    const auto drawn = [&](std::string_view text) {
        Bitmap b = paper(64, 16);
        f->draw(b, 0, 0, text, 0xFFFFFF);
        return pixelsOf(b);
    };
    EXPECT_NE(drawn("A\x82"), drawn("A"));
    Bitmap joined = paper(64, 16);
    f->draw(joined, 0, 0, "A", 0xFFFFFF);
    f->draw(joined, f->measure("A"), 0, "\x82", 0xFFFFFF);
    EXPECT_EQ(drawn("A\x82"), pixelsOf(joined));
}

TEST(Font, TheFontFileCanBeChosenAndOverridden) {
    const char* saved = std::getenv("MARCHLANDS_FONT");
    const std::optional<std::string> env = saved ? std::optional<std::string>(saved) : std::nullopt;
    unsetenv("MARCHLANDS_FONT");

    const std::string byDefault = fontFile();
    EXPECT_TRUE(std::filesystem::exists(byDefault)) << byDefault;

    setFontFile("/nonexistent/font.ttf");
    EXPECT_EQ(fontFile(), "/nonexistent/font.ttf");
    EXPECT_EQ(Font::create(16, 400), nullptr);
    setenv("MARCHLANDS_FONT", byDefault.c_str(), 1);
    EXPECT_EQ(fontFile(), byDefault);
    EXPECT_NE(Font::create(16, 400), nullptr);

    setFontFile("");
    setenv("MARCHLANDS_FONT", "/nonexistent/override.ttf", 1);
    EXPECT_EQ(Font::create(16, 400), nullptr);
    unsetenv("MARCHLANDS_FONT");
    EXPECT_EQ(fontFile(), byDefault);
    EXPECT_NE(Font::create(16, 400), nullptr);

    if (env)
        setenv("MARCHLANDS_FONT", env->c_str(), 1);
}

TEST(Font, OutOfRangeHeightsAreClamped) {
    for (const auto& [asked, got] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 1},
                                                  {-20, 1},
                                                  {INT32_MIN, 1},
                                                  {kMaxFontHeight + 1, kMaxFontHeight},
                                                  {INT32_MAX, kMaxFontHeight}}) {
        const auto f = font(asked);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->height(), got) << asked;
        Bitmap b = paper(32, 32);
        f->draw(b, 0, 0, "Aあ", 0);
        EXPECT_TRUE(inkOf(b, 0).onlyBlends);
    }
}

} // namespace
} // namespace plat
