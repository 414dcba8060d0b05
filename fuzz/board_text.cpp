// Fuzz target for the speech board's text: the first two bytes are a signed width, the rest the
// text (at most 4096 bytes, about ten times the longest a board can show). Its lines, split and
// wrapped with a font of fixed widths, must lie inside the text in order, cover it but for the
// separators, and break only where the width is reached.
#include "battle/BattleMsgBoard.h"
#include "platform/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Single-byte characters 8 pixels wide, double-byte ones 16.
int32_t boardFuzzMeasure(std::string_view text) {
    int64_t w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = plat::isCp932Lead(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
        w += pair ? 16 : 8;
        i += pair ? 1 : 0;
    }
    return static_cast<int32_t>(w);
}

size_t boardFuzzCharLength(std::string_view text, size_t at) {
    return plat::isCp932Lead(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2)
        return 0;
    const int32_t width = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    const std::string_view text(reinterpret_cast<const char*>(bytes + 2), std::min<size_t>(size - 2, 4096));

    size_t separators = 0;
    for (size_t i = 0; i < text.size(); i += boardFuzzCharLength(text, i))
        separators += text[i] == '\n' || text[i] == '$' ? 1 : 0;

    const auto lines = splitBoardText(text, width, boardFuzzMeasure);
    require(!lines.empty());
    size_t covered = 0;
    const char* last = text.data();
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        require(line.data() >= last && line.data() + line.size() <= text.data() + text.size());
        last = line.data() + line.size();
        covered += line.size();
        // A line with more than one character broke no earlier than the width allowed.
        size_t firstChars = 0;
        while (firstChars < line.size()) {
            const size_t next = firstChars + boardFuzzCharLength(line, firstChars);
            if (next >= line.size())
                break;
            firstChars = next;
        }
        require(firstChars == 0 || boardFuzzMeasure(line.substr(0, firstChars)) < width);
        for (size_t i = 0; i < line.size(); i += boardFuzzCharLength(line, i))
            require(line[i] != '\n' && line[i] != '$');
    }
    require(covered + separators == text.size());

    const auto shown = splitBoardText(text, width, boardFuzzMeasure, 3);
    require(shown.size() == std::min<size_t>(3, lines.size()));
    for (size_t k = 0; k < shown.size(); ++k)
        require(shown[k].data() == lines[k].data() && shown[k].size() == lines[k].size());
    return 0;
}
