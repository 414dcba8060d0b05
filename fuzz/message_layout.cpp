// Fuzz target for the message window's text handling: the input is a message text and, after the
// first zero byte, a speaker name; the text is also laid out as a dialog. Both go through the marker scan and the layout, page by page as
// the window shows them, with a font of fixed widths; every piece must stay inside the text and
// the tables, and every page must end. The text's lines are also a choice's options: expanded,
// measured and placed in the column.
#include "engine/ui/WindowText.h"
#include "flow/ChoiceWnd.h"
#include "flow/DialogWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "platform/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Single-byte characters 13 pixels wide, double-byte ones 26: the 26-pixel font's proportions.
class FuzzFixedFont : public plat::Font {
  public:
    int32_t height() const override { return 26; }
    int32_t ascent() const override { return 22; }
    int32_t measure(std::string_view text) const override {
        int64_t w = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool pair = plat::isCp932Lead(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
            w += pair ? 26 : 13;
            i += pair ? 1 : 0;
        }
        return static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
    }
    plat::FontQuality quality() const override { return plat::FontQuality::Proof; }
    void draw(plat::Bitmap&, int32_t, int32_t, std::string_view, uint32_t, const plat::Rect&) const override {
    }
};

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const size_t split = input.find('\0');
    const std::string_view text = input.substr(0, split);
    const std::string_view speaker =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    static const FuzzFixedFont font;

    const MessageMarks m = scanMessageMarkers(text);
    require(m.text.size() <= text.size());
    require(!m.marks.empty() && m.marks.back() == -1);
    require(m.marks.size() <= size_t(kMaxMessagePauses) + 1);
    for (size_t k = 0; k + 1 < m.marks.size(); ++k) {
        require(m.marks[k] >= 0 && size_t(m.marks[k]) <= m.text.size());
        require(k == 0 || m.marks[k] >= m.marks[k - 1]);
    }

    // The window's text area without and with a speaker's face.
    const plat::Rect area = speaker.empty() ? plat::Rect{24, 32, 776, 168} : plat::Rect{24, 32, 656, 168};
    for (const int32_t mark : m.marks) {
        const size_t limit = mark >= 0 ? size_t(mark) : m.text.size();
        const MessageLayout laid = layoutMessageText(font, m.text, limit, area);
        require(laid.lines.size() <= size_t(kMaxMessageLines));
        // Each line has one run, and a hanging full stop may add one more.
        require(laid.runs.size() <= 2 * laid.lines.size());
        for (const MessageRun& run : laid.runs)
            require(run.begin < run.end && run.end <= limit);
    }

    const int32_t labelWidth = font.measure(speaker);
    for (const bool help : {false, true}) {
        const int32_t w = nameLabelWidth(labelWidth, labelWidth, help);
        require(w >= 64 && w <= NameLabelWnd::kMaxWidth);
    }

    // Choice options: each line of the text, the first fifty, names expanded to twice their length.
    int32_t options = 0;
    const TextDC choiceDc{nullptr, &font, 0};
    for (size_t begin = 0; begin <= text.size() && options < ChoiceWnd::kMaxOptions; ++options) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        std::string option(text.substr(begin, end - begin));
        const size_t before = option.size();
        expandReferences(option, [](const std::string& name) { return name + name; });
        require(option.size() <= 2 * before);
        const plat::Rect r = ChoiceWnd::optionRect(options);
        require(r.left == 8 && r.right == ChoiceWnd::kWidth - 8 && r.bottom - r.top == 24);
        require(r.bottom <= (options + 1) * 40 + 32);
        const plat::Rect size = measureText(choiceDc, option, r.right - r.left, 24);
        require(size.bottom >= size.top && size.right >= size.left);
        begin = end + 1;
    }
    require(options >= 1 && options <= ChoiceWnd::kMaxOptions);

    // The text as a dialog: expanded as when queued, then laid out as a notice with zero to two
    // faces and as a question; every part stays inside the client area.
    const TextDC dialogDc{nullptr, &font, 0};
    std::string dialogText(text);
    expandReferences(dialogText, [](const std::string& name) { return name + name; });
    for (const int32_t buttons : {1, 2}) {
        for (int32_t faces = 0; faces <= 2; ++faces) {
            const DialogLayout l = layoutDialog(dialogDc, dialogText, buttons, faces);
            const auto inside = [&](const plat::Rect& r) {
                return r.left >= 0 && r.top >= 0 && r.right <= l.clientWidth && r.bottom <= l.clientHeight;
            };
            require(l.clientWidth >= 324 && l.clientHeight >= 58);
            require(inside(l.textRect) && inside(l.buttonRects[0]));
            require(buttons == 1 || inside(l.buttonRects[1]));
            for (int32_t k = 0; k < l.faceCount; ++k)
                require(inside(l.faceRects[k]));
        }
    }
    return 0;
}
