/*
 * Checks how `ScriptTokenizer` cuts text: which operators stay whole or take a sign, how
 * double-byte characters hold together, the `UpToSemicolon` and `RestOfLine` modes, line counting
 * and `pushBack`. It also checks how `parseScriptNumber` reads and clamps numbers. `tokensOf`
 * resets a tokenizer on a text and collects tokens until the first empty one.
 */
#include "scriptlang/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> tokensOf(const std::string& text) {
    ScriptTokenizer t;
    t.reset(text);
    std::vector<std::string> out;
    // An empty token ends the loop, so a text with only blanks gives an empty list.
    for (std::string_view tok = t.readToken(); !tok.empty(); tok = t.readToken())
        out.emplace_back(tok);
    return out;
}

using Tokens = std::vector<std::string>;

TEST(ScriptTokenizer, CutsSegmentsIntoWordsAndOperators) {
    // A sign right before a word or digit joins it ("x+1" gives "x", "+1"), but alone it is its
    // own token. "==", "!=", ">=", "&&" and "||" stay whole, while "=>" and "<>" split and a
    // single "&" or "|" joins the next word.
    const struct {
        const char* text;
        Tokens tokens;
    } cases[] = {
        {"x+1\n", {"x", "+1"}},
        {"x + 1\n", {"x", "+", "1"}},
        {"a-b\n", {"a", "-b"}},
        {"f(-3)\n", {"f", "(", "-3", ")"}},
        {"a==b\n", {"a", "==", "b"}},
        {"a=>b\n", {"a", "=", ">", "b"}},
        {"a<>b\n", {"a", "<", ">", "b"}},
        {"!x\n", {"!x"}},
        {"a!=b\n", {"a", "!=", "b"}},
        {"a&&b\n", {"a", "&&", "b"}},
        {"a&b\n", {"a", "&b"}},
        {"a||b|c\n", {"a", "||", "b", "|c"}},
        {"a = b\n", {"a", "=", "b"}},
        {"a=b\n", {"a", "=", "b"}},
        {"a = = b\n", {"a", "=", "=", "b"}},
        {"x>= 1 x> =1\n", {"x", ">=", "1", "x", ">", "=", "1"}},
        {"a*/b/*c//d\n", {"a", "*/", "b", "/*", "c", "//", "d"}},
        {"x*2>3\n", {"x", "*", "2", ">", "3"}},
        {"a%b\n", {"a", "%", "b"}},
        {"+ -\n", {"+", "-"}},
        {"+-5 -+\n", {"+", "-5", "-", "+"}},
        {"{a:b;c,d}\n", {"{", "a", ":", "b", ";", "c", ",", "d", "}"}},
        {"\ta \r\n\r\n  b\t\n", {"a", "b"}},
        {"last line\nno feed", {"last", "line", "no", "feed"}},
        {"no feed at all", {"no", "feed", "at", "all"}},
        {"", {}},
    };
    // The case's text is printed with any failure to tell the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

// Resetting on a default `string_view` gives empty tokens in both modes and leaves `lineNumber` at
// 0.
TEST(ScriptTokenizer, EmptyTextWithoutStorage) {
    ScriptTokenizer t;
    t.reset(std::string_view());
    EXPECT_EQ(t.readToken(), "");
    EXPECT_EQ(t.readToken(ScriptTokenizer::UpToSemicolon), "");
    EXPECT_EQ(t.lineNumber, 0);
}

// A lead byte always takes the next byte as its second half, even when that byte equals a
// delimiter such as "{" or "=".
TEST(ScriptTokenizer, DoubleByteCharactersAreNeverSplit) {
    // Trail bytes equal to "{", "|", "}", "=" and ";" stay inside their names.
    const std::string brace = "\x83\x7B"; // trail 0x7B
    const std::string bar = "\x83\x7C";   // trail 0x7C
    const std::string close = "\x83\x7D"; // trail 0x7D
    const std::string at = "\x83\x40";    // trail 0x40 ("@")
    EXPECT_EQ(tokensOf("a" + brace + "b" + bar + close + "=c\n"),
              (Tokens{"a" + brace + "b" + bar + close, "=", "c"}));
    EXPECT_EQ(tokensOf(at + "{x}\n"), (Tokens{at, "{", "x", "}"}));
    // A lead byte last on a line takes nothing of the line end or the next line.
    EXPECT_EQ(tokensOf("ab\x83\nnext\n"), (Tokens{"ab\x83", "next"}));
    // The lead byte takes the space as its second half, so the token is "ab\x83 ", yet the line
    // feed still ends it.
    EXPECT_EQ(tokensOf("ab\x83 \ncd\n"), (Tokens{"ab\x83 ", "cd"}));
    // A lead byte that is last on its line becomes a token of its own after "=".
    EXPECT_EQ(tokensOf("=\x83\n"), (Tokens{"=", "\x83"}));
    // Half-width katakana are single bytes.
    EXPECT_EQ(tokensOf("\xC4\xDE=x\n"), (Tokens{"\xC4\xDE", "=", "x"}));
}

// `findFirstOf` steps over two-byte characters and returns the text's length when nothing matches:
// "ab\x83" gives 3.
TEST(ScriptTokenizer, FindFirstOfSkipsDoubleByteCharacters) {
    const CharSet braces("{}");
    EXPECT_EQ(findFirstOf("\x83\x7B{", braces, 0), 2u);
    EXPECT_EQ(findFirstOf("ab\x83", braces, 0), 3u);
    EXPECT_EQ(findFirstOf("", braces, 0), 0u);
    // The pair's second byte equals "{" but the pair does not count as a brace, so the result is
    // 2.
    EXPECT_EQ(findFirstNotOf("{{\x83\x7B", braces, 0), 2u);
    EXPECT_EQ(findFirstNotOf("{{", braces, 0), 2u);
}

// ";" comes back as its own token and words are still split at spaces, across the line end, giving
// six tokens.
TEST(ScriptTokenizer, UpToSemicolonMode) {
    ScriptTokenizer t;
    t.reset("Hello World;\nmore;x\n");
    Tokens got;
    for (int i = 0; i < 6; ++i)
        got.emplace_back(t.readToken(ScriptTokenizer::UpToSemicolon));
    EXPECT_EQ(got, (Tokens{"Hello", "World", ";", "more", ";", "x"}));
}

// `lineEndsCrossed` counts the line feeds passed before the token just read, and the start of the
// text counts as one: "a" reads as crossed.
TEST(ScriptTokenizer, LineEndsCrossedAndLineNumbers) {
    ScriptTokenizer t;
    t.reset("a = b\n\n// note\n   \r\nc\n");
    struct Step {
        const char* token;
        bool crossed;
        int32_t line;
    };
    const Step steps[] = {{"a", true, 1}, {"=", false, 1}, {"b", false, 1}, {"//", true, 3}};
    for (const Step& s : steps) {
        EXPECT_EQ(t.readToken(), s.token);
        EXPECT_EQ(t.lineEndsCrossed > 0, s.crossed) << s.token;
        EXPECT_EQ(t.lineNumber, s.line) << s.token;
    }
    t.readToken(ScriptTokenizer::RestOfLine);
    EXPECT_EQ(t.readToken(), "c");
    EXPECT_EQ(t.lineEndsCrossed, 2);
    EXPECT_EQ(t.lineNumber, 5);
    EXPECT_EQ(t.readToken(), "");
    // At the end the final feed still counts as crossed, and further reads keep the line at 5.
    EXPECT_GT(t.lineEndsCrossed, 0);
    EXPECT_EQ(t.readToken(), "");
    EXPECT_EQ(t.lineNumber, 5);
}

// `RestOfLine` stops at the line feed even when nothing follows "//", so "after" is still read.
TEST(ScriptTokenizer, RestOfLineDropsOnlyTheCurrentLine) {
    ScriptTokenizer t;
    t.reset("abc//x y\nnext\nlast//\nafter\n");
    EXPECT_EQ(t.readToken(), "abc");
    EXPECT_EQ(t.readToken(), "//");
    t.readToken(ScriptTokenizer::RestOfLine);
    EXPECT_EQ(t.readToken(), "next");
    EXPECT_EQ(t.readToken(), "last");
    EXPECT_EQ(t.readToken(), "//");
    t.readToken(ScriptTokenizer::RestOfLine);
    EXPECT_EQ(t.readToken(), "after");
}

// The pushed-back "b" is returned as it was, even in `RestOfLine` mode, together with its line-end
// count; "c" then crosses none.
TEST(ScriptTokenizer, PushedBackTokenKeepsItsLineEnd) {
    ScriptTokenizer t;
    t.reset("a\nb c\n");
    t.readToken();
    const auto b = t.readToken();
    t.pushBack(b);
    EXPECT_EQ(t.readToken(ScriptTokenizer::RestOfLine), "b");
    EXPECT_GT(t.lineEndsCrossed, 0);
    EXPECT_EQ(t.readToken(), "c");
    EXPECT_EQ(t.lineEndsCrossed, 0);
}

// A sign after digits ends the number ("12-3" gives 12), while any other character makes the token
// non-numeric. A bare sign or an empty token gives 0, and values past the `int32_t` range clamp to
// its limits.
TEST(ScriptTokenizer, ParseScriptNumber) {
    const struct {
        const char* token;
        int32_t value;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+3", 3},
        {"12-3", 12},
        {"-", 0},
        {"+-5", 0},
        {"", 0},
        {"007", 7},
        {"1x", kNoneValue},
        {"x", kNoneValue},
        {"1.5", kNoneValue},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
        {"-2147483640", kNoneValue},
    };
    // The failing token is printed with each mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(parseScriptNumber(c.token), c.value) << c.token;
    // Numeric by its characters: the token that reads as the "none" value is still a number.
    EXPECT_TRUE(isScriptNumber("-2147483640"));
    // Per the comment above, "-2147483640" returns `kNoneValue`, so `isScriptNumber` is what tells
    // it from a token that is not numeric.
    EXPECT_FALSE(isScriptNumber("1x"));
}

} // namespace
