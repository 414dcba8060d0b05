// Block text with the bundled font: segmenting, measuring, drawing with the colour switch and the
// hanging full stop, the fitting-font choice, and "&" name references.
#include "engine/ui/WindowText.h"

#include "gamedata/GameDataTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The top byte is FF, while every blend that inkedWith builds has a top byte of 0, so a paper
// pixel that nothing was drawn on never counts as text.
constexpr uint32_t kTextPaper = 0xFF0000FF;
constexpr uint32_t kTextInk = 0x102030;

// Weight 400, the same as the screen test's font. On failure the message names the font file, and
// each caller then stops with ASSERT_NE.
std::unique_ptr<plat::Font> textFont(int32_t height) {
    auto f = plat::Font::create(height, 400);
    EXPECT_NE(f, nullptr) << "no font from " << plat::fontFile();
    return f;
}

plat::Bitmap textPaper(int32_t w, int32_t h) {
    plat::Bitmap b(w, h);
    plat::fillRect(b, plat::Rect{0, 0, w, h}, kTextPaper & 0xFFFFFF);
    // fillRect is given only the RGB part, so this loop writes the full value, top byte included,
    // into every pixel.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, kTextPaper);
    return b;
}

// Whether the pixel is text of that colour over the paper at half coverage or more: the colour
// itself where a glyph covers the pixel, the antialiased blend at an edge (alpha 0 either way).
bool inkedWith(uint32_t pixel, uint32_t colour) {
    // Starts at 128 so only half coverage or more counts. At a=255 the blend is the colour itself,
    // and at a=128 it sits just past halfway from the paper to the colour.
    for (uint32_t a = 128; a <= 255; ++a) {
        const auto mix = [&](int shift) {
            return ((kTextPaper >> shift & 0xFF) * (255 - a) + (colour >> shift & 0xFF) * a + 127) / 255;
        };
        if (pixel == (mix(16) << 16 | mix(8) << 8 | mix(0)))
            return true;
    }
    return false;
}

// Pixels of that colour in the rows top..bottom, as inkedWith tells them.
int32_t countTextColour(const plat::Bitmap& b, uint32_t colour, int32_t top, int32_t bottom) {
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            n += inkedWith(b.pixel(x, y), colour);
    return n;
}

// Each segment's begin..end becomes one line and reading goes on from next. Break marks lie
// between end and next, so they appear in no line.
std::vector<std::string> segments(const plat::Font& f, std::string_view text, int32_t limit) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        const TextSegment s = nextTextSegment(f, text, pos, limit);
        out.emplace_back(text.substr(s.begin, s.end - s.begin));
        pos = s.next;
    }
    return out;
}

TEST(WindowText, SegmentsBreakAtMarksAndAtTheWidth) {
    const auto f = textFont(12);
    ASSERT_NE(f, nullptr);
    const int32_t three = f->measure("あいう");
    struct Case {
        const char* text;
        int32_t limit;
        std::vector<std::string> lines;
    };
    // "$" and "\n" both end a line. "$$" gives an empty line, but a trailing "$" does not. "#" in
    // the middle of a line is kept as text.
    const Case cases[] = {
        {"ab$cd", 1000, {"ab", "cd"}},
        {"ab\ncd", 1000, {"ab", "cd"}},
        {"ab$$cd", 1000, {"ab", "", "cd"}},
        {"ab$", 1000, {"ab"}},
        {"あいうえお", three, {"あいう", "えお"}},
        // A break right after a full line makes no empty line.
        {"あいう$えお", three, {"あいう", "えお"}},
        // A box narrower than any character still takes one per line.
        {"あいa", -8, {"あ", "い", "a"}},
        {"a#b", 1000, {"a#b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segments(*f, c.text, c.limit), c.lines) << c.text;
}

TEST(WindowText, WidthCutReachesTheLimitByLessThanACharacter) {
    const auto f = textFont(14);
    ASSERT_NE(f, nullptr);
    const std::string text = "色は匂へど散りぬるを我が世誰ぞ常ならむ";
    for (const int32_t limit : {20, 33, 47, 60, 101}) {
        size_t pos = 0;
        while (pos < text.size()) {
            const TextSegment s = nextTextSegment(*f, text, pos, limit);
            const int32_t width = f->measure(std::string_view(text).substr(s.begin, s.end - s.begin));
            // A cut line must reach the limit, yet be under it once one full-width character ("国")
            // is taken off. This means the cut falls at the first character that reaches the
            // limit.
            if (s.cutForWidth) {
                EXPECT_GE(width, limit);
                EXPECT_LT(width - f->measure("国"), limit);
            }
            // Every segment must move forward, or the while loop would never end.
            ASSERT_GT(s.next, pos);
            pos = s.next;
        }
    }
}

TEST(WindowText, MeasureCountsLinesAndCapsWidths) {
    const auto f = textFont(12);
    ASSERT_NE(f, nullptr);
    TextDC dc{nullptr, f.get(), 0};
    const plat::Rect two = measureText(dc, "ab$cd", 200, 12);
    // The height is lines times line height plus 4: two lines of 12 give 28. The width is the
    // widest line plus the same margin of 4.
    EXPECT_EQ(two.bottom, 28);
    EXPECT_EQ(two.right, std::max(f->measure("ab"), f->measure("cd")) + 4);
    // A line cut for width counts the limit at most.
    const int32_t width = f->measure("あい") + 8;
    // A width of two characters plus 8 cuts the eight characters into 4 lines of two, so the
    // bottom is 10*4+4 = 44 and the right edge is the width of two characters plus 4.
    const plat::Rect cut = measureText(dc, "あいうえおかきく", width, 10);
    EXPECT_EQ(cut.right, width - 8 + 4);
    EXPECT_EQ(cut.bottom, 10 * 4 + 4);
    // A default string_view measures as nothing at all, while "" counts zero lines but keeps the
    // margin of 4.
    EXPECT_EQ(measureText(dc, std::string_view(), 100, 12).bottom, 0);
    EXPECT_EQ(measureText(dc, "", 100, 12).bottom, 4);
}

TEST(WindowText, ColourSwitchHoldsForOneLine) {
    const auto f = textFont(12);
    ASSERT_NE(f, nullptr);
    plat::Bitmap b = textPaper(200, 60);
    TextDC dc{&b, f.get(), kTextInk};
    drawText(dc, "#あい$うえ", plat::Rect{0, 0, 200, 60}, 20, false);
    // The "#" switch to yellow lasts only for the first line and does not change dc.textColour
    // afterwards.
    EXPECT_EQ(dc.textColour, kTextInk);
    EXPECT_GT(countTextColour(b, kTextYellow, 0, 20), 0);
    EXPECT_EQ(countTextColour(b, kTextInk, 0, 20), 0);
    EXPECT_EQ(countTextColour(b, kTextYellow, 20, 60), 0);
    EXPECT_GT(countTextColour(b, kTextInk, 20, 40), 0);
}

TEST(WindowText, FullStopHangsOnlyBehindALeftAlignedCutLine) {
    const auto f = textFont(12);
    ASSERT_NE(f, nullptr);
    const int32_t width = f->measure("あいう") + 8;
    const auto draw = [&](std::string_view text, int32_t boxWidth, bool centred) {
        plat::Bitmap b = textPaper(160, 40);
        TextDC dc{&b, f.get(), kTextInk};
        drawText(dc, text, plat::Rect{4, 0, 4 + boxWidth, 40}, 16, centred);
        // Whole pixel copies are compared, so each pair of texts must draw exactly the same
        // pixels.
        return std::vector<uint32_t>(b.data(), b.data() + 160 * 40);
    };
    // Left-aligned the stop ends the first line; centred it is left out; neither starts a line.
    EXPECT_EQ(draw("あいう。えお", width, false), draw("あいう。$えお", 150, false));
    EXPECT_EQ(draw("あいう。えお", width, true), draw("あいう$えお", width, true));
    // After a line ended by a break the stop is skipped, not drawn.
    EXPECT_EQ(draw("あ$。い", 150, false), draw("あ$い", 150, false));
}

TEST(WindowText, MissingTextDrawsNothing) {
    const auto f = textFont(12);
    ASSERT_NE(f, nullptr);
    plat::Bitmap b = textPaper(40, 20);
    TextDC dc{&b, f.get(), kTextInk};
    drawText(dc, std::string_view(), plat::Rect{0, 0, 40, 20}, 12, false);
    EXPECT_EQ(countTextColour(b, kTextInk, 0, 20), 0);
}

TEST(WindowText, FittingFontIsTheFirstBelowTheWidth) {
    const auto big = textFont(26);
    const auto mid = textFont(16);
    const auto small = textFont(10);
    ASSERT_TRUE(big && mid && small);
    const std::string text = "騎士団長";
    struct Case {
        int32_t width;
        const plat::Font* chosen;
        bool fits;
    };
    const Case cases[] = {
        {big->measure(text) + 1, big.get(), true},
        {big->measure(text), mid.get(), true},
        {mid->measure(text), small.get(), true},
        {small->measure(text), small.get(), false},
    };
    for (const Case& c : cases) {
        TextDC dc;
        // The chosen font is the first one narrower than the width; a width equal to the measure
        // does not fit. When none fits, dc keeps the last font tried and the call returns false.
        EXPECT_EQ(selectFittingFont(dc, text, c.width, {big.get(), mid.get(), small.get(), nullptr}), c.fits)
            << c.width;
        EXPECT_EQ(dc.font, c.chosen) << c.width;
    }
    // The list ends at the first none.
    TextDC dc;
    // The list is read only up to its first nullptr, so small is never tried and big is the last
    // font tried.
    EXPECT_FALSE(selectFittingFont(dc, text, 1, {big.get(), nullptr, small.get()}));
    EXPECT_EQ(dc.font, big.get());
}

const char* const kNames = R"(
class soldier
{
	name = 兵士
}
unit hero
{
	class = soldier
	name = 勇者
}
spot gate
{
	name = 北門
}
power west
{
	name = 西国
	member = gate
}
)";

TEST(WindowText, ReferencesExpandIntoNamesAndNumbers) {
    auto w = gdtest::load(kNames);
    GameData& g = *w->data;
    // The unit named hero must exist as a person for "&hero&" to expand to its name.
    ASSERT_NE(g.createPerson("hero", false, false), nullptr);
    gdtest::buildRecords(g, {"gate"}, {"west"});
    g.setVariableInt("gold", 120, true);
    w->event.stringVars["who"] = {"hero+3"};
    struct Case {
        const char* text;
        const char* expanded;
    };
    // A name expands to the item's name, and a variable to its number. "&@who&" reads the string
    // variable who, whose "+3" does not show in the result. A lone "&" stays as it is, and an
    // unknown name gives 0.
    const Case cases[] = {
        {"&hero&は&gate&へ", "勇者は北門へ"},
        {"&west&の&gold&", "西国の120"},
        {"&@who&", "勇者"},
        {"a & b", "a & b"},
        {"&nothing&", "0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        expandNames(text, g, w->event);
        EXPECT_EQ(text, c.expanded) << c.text;
    }
    // Expanding an unknown name also creates that variable.
    EXPECT_TRUE(g.variableExists("nothing"));
}

TEST(WindowText, ReplacementsAreExpandedInTurnAndBounded) {
    int32_t calls = 0;
    const auto names = [&](const std::string& name) {
        ++calls;
        if (name == "outer")
            return std::string("<&inner&>");
        if (name == "inner")
            return std::string("x");
        return "&" + name + "&";
    };
    std::string nested = "&outer&&inner&";
    // The text that "outer" gives back is expanded in its turn, so there are three calls: outer,
    // the inner inside it, and the inner at the end.
    expandReferences(nested, names);
    EXPECT_EQ(nested, "<x>x");
    EXPECT_EQ(calls, 3);
    // A name that gives back its own reference stops after the bounded number of rounds.
    calls = 0;
    std::string echo = "&echo&!";
    expandReferences(echo, names);
    EXPECT_EQ(echo, "&echo&!");
    // The name keeps giving back its own reference, so the callback runs exactly
    // kMaxNameExpansions times and the text ends as it began.
    EXPECT_EQ(calls, kMaxNameExpansions);
}

} // namespace
