/*
 * Lays window text out in lines, cutting them only at character boundaries. nextTextSegment cuts
 * one line at a break character or once the measured width reaches the limit. drawText and
 * measureText walk the text segment by segment, to draw it or to size its box. The other helpers
 * pick the first font that fits, replace &name& references from the game data and draw one aligned
 * line.
 */
#include "engine/ui/WindowText.h"

#include "engine/GameMngBase.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "scriptlang/ExpresElement.h"

#include <algorithm>

namespace {

// Bytes of the character at pos: a lead byte keeps its trail byte when there is one.
size_t windowTextCharLength(std::string_view text, size_t pos) {
    // A lead byte in the last position counts as one byte, so pos never passes the text's end.
    return plat::isCp932Lead(static_cast<uint8_t>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

bool isLineBreak(char c) {
    return c == '\n' || c == '$';
}

bool isPresent(std::string_view text) {
    // A default view has null data and counts as absent; an empty literal counts as present.
    return text.data() != nullptr;
}

constexpr std::string_view kFullStop = "\x81\x42"; // "。"

bool startsWithFullStop(std::string_view text, size_t pos) {
    // substr stops at the end, so a single trailing byte never matches.
    return text.substr(pos, 2) == kFullStop;
}

} // namespace

TextSegment nextTextSegment(const plat::Font& font, std::string_view text, size_t start, int32_t limit) {
    TextSegment segment{start, start, start, false};
    size_t pos = start;
    int64_t width = 0;
    while (pos < text.size()) {
        // A break right after a full line ends that line only, without an empty one.
        if (isLineBreak(text[pos])) {
            // The break is left out of the line, and next steps past it.
            segment.end = pos;
            segment.next = pos + 1;
            return segment;
        }
        // The first character always joins, so a box narrower than a character cannot stall.
        if (pos > start && width >= limit) {
            segment.cutForWidth = true;
            break;
        }
        const size_t length = windowTextCharLength(text, pos);
        width += font.measure(text.substr(pos, length));
        pos += length;
    }
    segment.end = pos;
    segment.next = pos;
    return segment;
}

void drawText(TextDC& dc, std::string_view text, const plat::Rect& rect, int32_t lineHeight, bool centred) {
    if (!isPresent(text) || !dc.font || !dc.bitmap)
        return;
    const plat::Font& font = *dc.font;
    const uint32_t remembered = dc.textColour;
    // The text gets 8 pixels less than the box: a box 200 wide allows 192.
    const int32_t limit = rect.right - rect.left - 8;
    plat::Rect line{rect.left, rect.top, rect.right, rect.top + lineHeight};
    const auto nextLine = [&] {
        line.top += lineHeight;
        line.bottom += lineHeight;
    };
    size_t pos = 0;
    const int32_t pictureHeight = dc.bitmap->height();
    // Lines past the picture's edge show nothing; stopping there also keeps the line box from
    // overflowing on a huge text.
    const auto outOfPicture = [&] {
        // A negative line height moves upward and stops once a line lies wholly above row 0.
        return lineHeight > 0 ? line.top >= pictureHeight : lineHeight < 0 && line.bottom <= 0;
    };
    // Every pass consumes at least one byte.
    while (pos < text.size() && !outOfPicture()) {
        // A break at the start of a line gives an empty line, so "a\n\nb" draws a blank line
        // between a and b.
        if (isLineBreak(text[pos])) {
            ++pos;
            nextLine();
            continue;
        }
        // '#' turns only the following segment yellow; a '#' as the last byte ends the drawing.
        if (text[pos] == '#') {
            dc.textColour = kTextYellow;
            ++pos;
            if (pos >= text.size())
                break;
        }
        const TextSegment segment = nextTextSegment(font, text, pos, limit);
        const std::string_view part = text.substr(segment.begin, segment.end - segment.begin);
        int32_t drawnRight = line.left;
        if (centred) {
            const int32_t width = font.measure(part);
            // Centred lines are clipped to the line box.
            const int32_t x = line.left + (line.right - line.left - width) / 2;
            font.draw(*dc.bitmap, x, line.top, part, dc.textColour, line);
        } else {
            font.draw(*dc.bitmap, line.left, line.top, part, dc.textColour);
            drawnRight = line.left + font.measure(part);
        }
        pos = segment.next;
        // When a left-aligned line was cut for width and a full stop comes next, the stop is drawn
        // at the cut line's end rather than starting the next line.
        if (startsWithFullStop(text, pos)) {
            if (!centred && segment.cutForWidth)
                font.draw(*dc.bitmap, drawnRight, line.top, kFullStop, dc.textColour);
            pos += kFullStop.size();
        }
        dc.textColour = remembered;
        nextLine();
    }
    // Also restores the colour after the early stop on a trailing '#'.
    dc.textColour = remembered;
}

plat::Rect measureText(const TextDC& dc, std::string_view text, int32_t width, int32_t lineHeight) {
    if (!isPresent(text) || !dc.font)
        return plat::Rect{};
    // Lines are cut exactly as in drawText with the same width.
    const int32_t limit = width - 8;
    int64_t widest = 0;
    int64_t lines = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const TextSegment segment = nextTextSegment(*dc.font, text, pos, limit);
        const int64_t w = dc.font->measure(text.substr(segment.begin, segment.end - segment.begin));
        // A line that overran by its last character counts only as the limit. For example, width
        // 200 with two 16-pixel lines gives a height of 36.
        widest = std::max(widest, std::min<int64_t>(w, limit));
        ++lines;
        pos = segment.next;
    }
    // The sums are made in 64 bits and clamped, so a huge text cannot wrap the rectangle.
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return plat::Rect{0, 0, clamp(widest + 4), clamp(lines * lineHeight + 4)};
}

bool selectFittingFont(TextDC& dc, std::string_view text, int32_t width,
                       std::span<const plat::Font* const> fonts) {
    // Fonts are tried in order, and a null entry ends the list. The font must measure strictly
    // under the width. When none fits, the dc keeps the last font tried.
    for (const plat::Font* font : fonts) {
        if (!font)
            break;
        dc.font = font;
        if (font->measure(text) < width)
            return true;
    }
    return false;
}

bool selectFittingFont(TextDC& dc, std::string_view text, int32_t width,
                       std::initializer_list<const plat::Font*> fonts) {
    // Lets callers pass a braced list of fonts.
    return selectFittingFont(dc, text, width,
                             std::span<const plat::Font* const>(fonts.begin(), fonts.size()));
}

namespace {

std::string replacementFor(const std::string& name, GameData& data, const GameEvent& event) {
    // The first match wins: a person, then a spot, then a power. Next come the two battle-power
    // names, and otherwise the variable's value in decimal.
    const std::string value = cutAtPlus(readWord(event, ExpresString(name)));
    if (const UnitData* person = data.findPerson(value))
        return person->getName();
    if (const SpotData* spot = data.findSpot(value))
        return spot->getName();
    if (const PowerData* power = data.findPower(value))
        return power->getName();
    if (name == "atk_power" || name == "def_power")
        return data.getBattlePowerText("name", name == "atk_power");
    return std::to_string(data.getVariable(name).value);
}

} // namespace

void expandReferences(std::string& text, const std::function<std::string(const std::string&)>& replacement) {
    // A reference whose replacement holds it again would otherwise expand for ever.
    for (int32_t done = 0; done < kMaxNameExpansions; ++done) {
        size_t open = std::string::npos;
        // The scan steps by whole characters, so a lead byte and its trail byte are read as one.
        for (size_t pos = 0; pos < text.size(); pos += windowTextCharLength(text, pos)) {
            if (text[pos] == '&') {
                open = pos;
                break;
            }
        }
        if (open == std::string::npos)
            return;
        size_t close = std::string::npos;
        for (size_t pos = open + 1; pos < text.size(); pos += windowTextCharLength(text, pos)) {
            if (text[pos] == '&') {
                close = pos;
                break;
            }
        }
        // An unpaired '&' leaves the rest of the text unchanged.
        if (close == std::string::npos)
            return;
        // For example, "Hi &a& !" with a giving "Bob": open 3, close 5, the three bytes "&a&"
        // become "Bob", giving "Hi Bob !".
        text.replace(open, close - open + 1, replacement(text.substr(open + 1, close - open - 1)));
    }
}

void expandNames(std::string& text, GameData& data, const GameEvent& event) {
    expandReferences(text, [&](const std::string& name) { return replacementFor(name, data, event); });
}

void expandNames(std::string& text) {
    // Uses the running manager's main game data and event.
    GameMngBase& manager = runningManager();
    expandNames(text, manager.mainGameData(), manager.mainGameEvent());
}

void drawLine(plat::Bitmap& dst, const plat::Font* font, std::string_view text, const plat::Rect& rect,
              uint32_t colour, LineAlign align, bool middle) {
    if (!font || text.empty())
        return;
    int64_t x = rect.left;
    // For example, in a box from 0 to 100, a text 40 wide starts at 30 when centred and at 60 when
    // right-aligned.
    if (align == LineAlign::Centre)
        x = rect.left + (int64_t(rect.right) - rect.left - font->measure(text)) / 2;
    else if (align == LineAlign::Right)
        x = int64_t(rect.right) - font->measure(text);
    // With middle, a 14-pixel font in a box 20 high is drawn 3 pixels below the top.
    const int64_t y = middle ? rect.top + (int64_t(rect.bottom) - rect.top - font->height()) / 2 : rect.top;
    font->draw(dst, static_cast<int32_t>(x), static_cast<int32_t>(y), text, colour, rect);
}
