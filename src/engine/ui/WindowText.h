#pragma once
// The text routines every window draws with: block text with line breaks, wrapping, the yellow
// colour switch and the hanging "。", its measurer, the choice of the largest font that fits, and
// the expansion of "&" + name + "&" references into names and numbers.
#include "platform/Font.h"
#include "platform/Raster.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

class GameData;
class GameEvent;

// What a window's content picture writes with: the picture, its selected font and text colour.
// A window keeps one and passes it to the routines below, which may change the font and colour.
struct TextDC {
    plat::Bitmap* bitmap = nullptr;
    const plat::Font* font = nullptr;
    uint32_t textColour = 0; // 0x00RRGGBB
};

// The colour a leading "#" switches a line to.
constexpr uint32_t kTextYellow = 0xFFFF00;

// A text whose data() is null (a default std::string_view) is a missing text: drawText draws
// nothing and measureText gives the shared default rectangle. Any std::string's view is present.

// Draws the text into the rectangle one segment per line, each line lineHeight high: left-aligned
// lines start at the line box's top-left, centred lines are centred in their line box. A "\n" or
// "$" breaks the line; a line starting with "#" is yellow; a "。" after a line cut for width hangs
// behind it (left-aligned only). The DC's colour is the same afterwards.
void drawText(TextDC& dc, std::string_view text, const plat::Rect& rect, int32_t lineHeight, bool centred);
// One line of text in the font, cut to the rectangle, placed across it as asked and, with
// middle, centred from top to bottom (else at its top). Nothing for a missing font or empty text.
enum class LineAlign { Left, Centre, Right };
void drawLine(plat::Bitmap& dst, const plat::Font* font, std::string_view text, const plat::Rect& rect,
              uint32_t colour, LineAlign align = LineAlign::Centre, bool middle = true);
// (0, 0, widest line + 4, lineHeight x lines + 4) for a box of that width.
plat::Rect measureText(const TextDC& dc, std::string_view text, int32_t width, int32_t lineHeight);
// Selects the fonts in turn; the first whose text width is below the width stays selected and the
// result is true. When none fits the last stays selected and the result is false. Null entries end
// the list.
bool selectFittingFont(TextDC& dc, std::string_view text, int32_t width,
                       std::span<const plat::Font* const> fonts);
bool selectFittingFont(TextDC& dc, std::string_view text, int32_t width,
                       std::initializer_list<const plat::Font*> fonts);

// Replaces every "&" + name + "&" with the person's, spot's or power's display name the name
// leads to, the current battle's power name for "atk_power" and "def_power", or else the number
// variable of that name. A text with a lone "&" stays as it is. Bounded to kMaxNameExpansions.
void expandNames(std::string& text);
// The same against given game data and game state (the one above uses the manager's).
void expandNames(std::string& text, GameData& data, const GameEvent& event);
constexpr int32_t kMaxNameExpansions = 64;
// The walk both use: the first "&" + name + "&" is replaced and the walk starts again from the
// beginning, until no pair is left or after kMaxNameExpansions replacements.
void expandReferences(std::string& text, const std::function<std::string(const std::string&)>& replacement);

// The line segments of a text as drawText and measureText cut them: each segment's bytes, whether
// it was cut for width, and where the next one starts.
struct TextSegment {
    size_t begin = 0;
    size_t end = 0;  // exclusive, before any consumed line break
    size_t next = 0; // the first byte of the next segment
    bool cutForWidth = false;
};
// One segment from start, the limit being the width it must reach to end. At least one character
// is always taken, so a box narrower than a character still ends.
TextSegment nextTextSegment(const plat::Font& font, std::string_view text, size_t start, int32_t limit);
