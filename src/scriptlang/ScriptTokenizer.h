#pragma once
// Cuts the text of one script file into tokens: line by line, each line into blank-free segments,
// each segment into words and operators. CP932 double-byte characters are never split.
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A set of ASCII characters. It also knows the CP932 lead bytes, so that a search takes one look
// per byte.
class CharSet {
public:
    enum : uint8_t { Other = 0, Member = 1, Lead = 2 };

    constexpr explicit CharSet(std::string_view chars) {
        for (int c = 0x81; c <= 0xFC; ++c) {
            if (c <= 0x9F || c >= 0xE0)
                class_[c] = Lead;
        }
        for (const char c : chars)
            class_[static_cast<unsigned char>(c)] = Member;
    }
    constexpr bool has(unsigned char c) const { return class_[c] == Member; }
    constexpr uint8_t classOf(unsigned char c) const { return class_[c]; }

private:
    std::array<uint8_t, 256> class_{};
};

// Index of the first character at or after start that is in the set; a double-byte character never
// is. The length when there is none.
size_t findFirstOf(std::string_view s, const CharSet& set, size_t start);
size_t findFirstNotOf(std::string_view s, const CharSet& set, size_t start);

// The fixed tokens, longer ones before their prefixes.
extern const std::array<std::string_view, 24> tokenTable;

// A token made only of 0-9, "+" and "-".
bool isScriptNumber(std::string_view token);
// The decimal value of a numeric token (sign, then digits up to the first non-digit; none is 0),
// saturated to 32 bits; kNoneValue for any other token.
int32_t parseScriptNumber(std::string_view token);
// Whether a numeric token's value is a 32-bit int, so that parseScriptNumber takes it unchanged.
bool scriptNumberFits(std::string_view token);

class ScriptTokenizer {
public:
    enum Mode { Token = 0, UpToSemicolon = 1, RestOfLine = 2 };

    // Starts over on a new text; the text must outlive the tokens.
    void reset(std::string_view text);
    // The next token; empty at the end of the text. Tokens view the text.
    std::string_view readToken(Mode mode = Token);
    // Held for the next readToken in any mode; an empty token holds nothing.
    void pushBack(std::string_view token) { pushBackToken_ = token; }
    // Whether a read met the end of the text (and no token is held).
    bool atEnd() const { return atEnd_ && pushBackToken_.empty(); }

    // Line ends passed while the last token was read.
    int32_t lineEndsCrossed = 0;
    // Lines read so far.
    int32_t lineNumber = 0;

private:
    bool nextLine();
    std::string_view cut(Mode mode);

    std::string_view text_;
    size_t textPos_ = 0;
    bool atEnd_ = false;
    std::string_view line_;
    // Where the next token or the next segment starts in the line.
    size_t pos_ = 0;
    bool inSegment_ = false;
    std::string_view pushBackToken_;
};
