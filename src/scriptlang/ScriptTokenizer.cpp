#include "scriptlang/ScriptTokenizer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr CharSet kBlanks(" \t\r\n");
// Delimiters, and ";" for text pieces, with the blanks that end a segment.
constexpr CharSet kTokenStops("{}(),;:=!<>&|*/+-% \t\r\n");
constexpr CharSet kTextStops("; \t\r\n");
constexpr CharSet kNumberChars("0123456789+-");

} // namespace

const std::array<std::string_view, 24> tokenTable = {
    "==", "!=", ">=", "<=", "&&", "||", "<",  ">", "{", "}", "(", ")",
    "=",  ",",  ";",  ":",  "//", "/*", "*/", "+", "-", "*", "/", "%",
};

size_t findFirstOf(std::string_view s, const CharSet& set, size_t start) {
    const size_t n = s.size();
    size_t i = start;
    while (i < n) {
        const uint8_t c = set.classOf(static_cast<unsigned char>(s[i]));
        if (c == CharSet::Member)
            return i;
        i += c == CharSet::Lead ? 2 : 1;
    }
    return n;
}

size_t findFirstNotOf(std::string_view s, const CharSet& set, size_t start) {
    const size_t n = s.size();
    for (size_t i = start; i < n; ++i) {
        if (!set.has(static_cast<unsigned char>(s[i])))
            return i;
    }
    return n;
}

bool isScriptNumber(std::string_view token) {
    for (const char c : token) {
        if (!kNumberChars.has(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

namespace {

constexpr int64_t kNumberLimit = int64_t{1} << 31;

// The sign and the digits' value of a numeric token, the value held at kNumberLimit + 1 once past.
int64_t scriptNumberValue(std::string_view token, bool& negative) {
    size_t i = 0;
    negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        value = value * 10 + (token[i] - '0');
        if (value > kNumberLimit)
            return kNumberLimit + 1;
    }
    return value;
}

} // namespace

int32_t parseScriptNumber(std::string_view token) {
    if (!isScriptNumber(token))
        return kNoneValue;
    bool negative = false;
    const int64_t value = std::min(scriptNumberValue(token, negative), kNumberLimit);
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(value < kNumberLimit ? value : kNumberLimit - 1);
}

bool scriptNumberFits(std::string_view token) {
    if (!isScriptNumber(token))
        return false;
    bool negative = false;
    const int64_t value = scriptNumberValue(token, negative);
    return negative ? value <= kNumberLimit : value < kNumberLimit;
}

void ScriptTokenizer::reset(std::string_view text) {
    *this = ScriptTokenizer();
    text_ = text;
}

bool ScriptTokenizer::nextLine() {
    if (atEnd_ || textPos_ >= text_.size()) {
        atEnd_ = true;
        return false;
    }
    // A last line without its line feed is read like any other: whether a file is whole must
    // not hang on that feed.
    const void* nl = std::memchr(text_.data() + textPos_, '\n', text_.size() - textPos_);
    const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) : text_.size();
    line_ = text_.substr(textPos_, end - textPos_);
    textPos_ = end + 1;
    return true;
}

std::string_view ScriptTokenizer::readToken(Mode mode) {
    if (!pushBackToken_.empty()) {
        const std::string_view token = pushBackToken_;
        pushBackToken_ = {};
        return token;
    }
    if (mode == RestOfLine) {
        pos_ = line_.size();
        inSegment_ = false;
        return {};
    }
    lineEndsCrossed = 0;
    for (;;) {
        if (inSegment_) {
            if (pos_ < line_.size() && !kBlanks.has(static_cast<unsigned char>(line_[pos_])))
                return cut(mode);
            inSegment_ = false;
        }
        if (pos_ >= line_.size()) {
            ++lineEndsCrossed;
            if (!nextLine())
                return {};
            ++lineNumber;
            pos_ = 0;
            continue;
        }
        pos_ = findFirstNotOf(line_, kBlanks, pos_);
        inSegment_ = pos_ < line_.size();
    }
}

// A segment ends at the first blank; the searches below stop there too, so a token never crosses
// it and each byte is looked at once.
std::string_view ScriptTokenizer::cut(Mode mode) {
    const size_t start = pos_;
    if (mode == UpToSemicolon) {
        const size_t f = findFirstOf(line_, kTextStops, start);
        pos_ = f == start ? start + 1 : f;
        return line_.substr(start, pos_ - start);
    }
    const size_t d = findFirstOf(line_, kTokenStops, start);
    size_t end = d;
    if (d == start) {
        // Every fixed token is made of delimiters only, so it cannot run past the segment.
        const std::string_view rest = line_.substr(start);
        for (const std::string_view entry : tokenTable) {
            if (entry[0] != rest[0] || entry == "+" || entry == "-")
                continue;
            if (rest.starts_with(entry)) {
                pos_ = start + entry.size();
                return rest.substr(0, entry.size());
            }
        }
        // A sign, "!", "&" or "|" joins the characters up to the next delimiter.
        end = findFirstOf(line_, kTokenStops, start + 1);
    }
    pos_ = end;
    return line_.substr(start, end - start);
}
