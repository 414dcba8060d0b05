#include "platform/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
namespace {

constexpr uint32_t kPaper = 0xFF102030;

std::unique_ptr<Font> font(int32_t height, int32_t weight = 400) {
    std::unique_ptr<Font> f = Font::create(height, weight);
    EXPECT_NE(f, nullptr) << "no font from " << fontFile();
    return f;
}

Bitmap paper(int32_t w, int32_t h) {
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, kPaper);
    return b;
}

struct Ink {
    int count = 0;
    bool onlyColour = true; // nothing but the paper and the colour with alpha 0
    Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

Ink inkOf(const Bitmap& b, uint32_t colour) {
    Ink ink;
    for (int32_t y = 0; y < b.height(); ++y) {
        for (int32_t x = 0; x < b.width(); ++x) {
            const uint32_t p = b.pixel(x, y);
            if (p == kPaper)
                continue;
            ink.onlyColour = ink.onlyColour && p == (colour & 0x00FFFFFF);
            ++ink.count;
            ink.bounds = {std::min(ink.bounds.left, x), std::min(ink.bounds.top, y),
                          std::max(ink.bounds.right, x + 1), std::max(ink.bounds.bottom, y + 1)};
        }
    }
    return ink;
}

TEST(Font, CellHeightIsWhatWasAskedAndHoldsTheInk) {
    for (const int32_t height : {8, 12, 16, 24, 40}) {
        for (const int32_t weight : {400, 700}) {
            const auto f = font(height, weight);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->height(), height);
            EXPECT_GT(f->ascent(), height / 2);
            EXPECT_LT(f->ascent(), height);

            // Capitals, a descender and kanji all stay inside the cell drawn at row 10.
            Bitmap b = paper(400, height + 20);
            f->draw(b, 5, 10, "Agjy漢字あ", 0xFFFFFF);
            const Ink ink = inkOf(b, 0xFFFFFF);
            ASSERT_GT(ink.count, 0) << height;
            EXPECT_GE(ink.bounds.top, 10) << height;
            EXPECT_LE(ink.bounds.bottom, 10 + height) << height;
            EXPECT_GE(ink.bounds.left, 5) << height;
            EXPECT_LE(ink.bounds.right, 5 + f->measure("Agjy漢字あ") + 1) << height;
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

TEST(Font, BoldIsAtLeastAsWideAndInkier) {
    for (const int32_t height : {12, 16, 24}) {
        const auto regular = font(height, 400);
        const auto bold = font(height, 700);
        ASSERT_NE(regular, nullptr);
        ASSERT_NE(bold, nullptr);
        for (const char* text : {"Il1", "MWmw", "漢字かな"}) {
            EXPECT_GE(bold->measure(text), regular->measure(text)) << text;
            Bitmap a = paper(200, height);
            Bitmap b = paper(200, height);
            regular->draw(a, 0, 0, text, 0);
            bold->draw(b, 0, 0, text, 0);
            EXPECT_GT(inkOf(b, 0).count, inkOf(a, 0).count) << text;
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
    const auto f = font(16);
    ASSERT_NE(f, nullptr);
    const uint32_t colour = 0xFF00C000; // the alpha given here must not reach the bitmap
    for (const Case& c : cases) {
        Bitmap b = paper(64, 24);
        f->draw(b, c.x, c.y, "Wあ漢g", colour, c.clip);
        const Ink ink = inkOf(b, colour);
        EXPECT_TRUE(ink.onlyColour) << c.name;
        EXPECT_EQ(ink.count > 0, c.inkExpected) << c.name;
        if (ink.count == 0)
            continue;
        EXPECT_GE(ink.bounds.left, c.clip.left) << c.name;
        EXPECT_GE(ink.bounds.top, c.clip.top) << c.name;
        EXPECT_LE(ink.bounds.right, c.clip.right) << c.name;
        EXPECT_LE(ink.bounds.bottom, c.clip.bottom) << c.name;
    }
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
        EXPECT_TRUE(inkOf(a, 0xFFFFFF).onlyColour);
        EXPECT_EQ(std::vector<uint32_t>(a.data(), a.data() + 64 * 16),
                  std::vector<uint32_t>(b.data(), b.data() + 64 * 16));
    }
    EXPECT_GE(f->measure("A\x82"), f->measure("A"));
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
        EXPECT_TRUE(inkOf(b, 0).onlyColour);
    }
}

} // namespace
} // namespace plat
