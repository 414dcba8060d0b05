/*
 * Keeps CP932 texts, the selected index and the first shown row (top_), and works out all layout
 * from bounds_ and the font height each time it is needed. textArea is the inside of the border,
 * less a scroll bar strip when the items outnumber the rows that fit. handle moves the selection
 * and top_, always through scrollTo, which clamps, and draw paints from that same state.
 */
#include "platform/ListBox.h"

#include <SDL.h>
#include <algorithm>

namespace plat {
namespace {

constexpr int32_t kScrollBarWidth = 17;
constexpr uint32_t kWindowColour = 0xFFFFFF;
constexpr uint32_t kSelectColour = 0x0078D7;

} // namespace

ListBox::ListBox(const Rect& bounds, const Font* font) : bounds_(bounds), font_(font) {}

void ListBox::addItem(const std::string& cp932) {
    items_.push_back(cp932);
}

int32_t ListBox::itemHeight() const {
    // Without a font, rows are 16 pixels high; the floor of 1 keeps the divisions in visibleRows
    // and handle away from zero.
    return std::max<int32_t>(font_ ? font_->height() : 16, 1);
}

int32_t ListBox::visibleRows() const {
    const Rect r = textArea();
    return std::max<int32_t>((r.bottom - r.top) / itemHeight(), 1);
}

bool ListBox::hasScrollBar() const {
    // Counts rows from the full inside height rather than from textArea, which itself calls this;
    // bounds 102 high with 20-pixel rows fit 5 rows, so a sixth item brings the bar.
    const int32_t rows = std::max<int32_t>((bounds_.bottom - bounds_.top - 2) / itemHeight(), 1);
    return static_cast<int64_t>(items_.size()) > rows;
}

Rect ListBox::textArea() const {
    Rect r{bounds_.left + 1, bounds_.top + 1, bounds_.right - 1, bounds_.bottom - 1};
    if (hasScrollBar())
        r.right -= kScrollBarWidth;
    return r;
}

void ListBox::scrollTo(int32_t top) {
    // maxTop keeps the last page full: 12 items with 5 visible rows clamp top to 0..7, and fewer
    // items than rows give 0.
    const int32_t maxTop = std::max<int32_t>(static_cast<int32_t>(items_.size()) - visibleRows(), 0);
    top_ = std::clamp(top, 0, maxTop);
}

bool ListBox::handle(const Event& e) {
    const int32_t count = static_cast<int32_t>(items_.size());
    switch (e.type) {
    case EventType::MouseDown: {
        if (e.button != MouseButton::Left)
            return false;
        const Rect text = textArea();
        // The bar strip lies between the text area's right edge and the inner border.
        if (e.x >= text.right && e.x < bounds_.right - 1 && e.y >= text.top && e.y < text.bottom) {
            // The scroll bar: upper half pages up, lower half pages down.
            const int32_t mid = (text.top + text.bottom) / 2;
            scrollTo(top_ + (e.y < mid ? -visibleRows() : visibleRows()));
            return false;
        }
        if (e.x < text.left || e.x >= text.right || e.y < text.top || e.y >= text.bottom)
            return false;
        // A row past the last item leaves the selection as it was; what is returned depends only
        // on the click count.
        const int32_t row = top_ + (e.y - text.top) / itemHeight();
        if (row < count)
            selected_ = row;
        return e.clicks >= 2;
    }
    case EventType::Wheel:
        // Each wheel step moves three rows, and positive values scroll toward the top.
        scrollTo(top_ - e.wheel * 3);
        return false;
    case EventType::KeyDown:
        if (count == 0)
            return false;
        // With nothing selected (-1), Down gives 0 and Up gives max(-2, 0) = 0.
        if (e.scancode == SDL_SCANCODE_DOWN)
            selected_ = std::min(selected_ + 1, count - 1);
        else if (e.scancode == SDL_SCANCODE_UP)
            selected_ = std::max(selected_ - 1, 0);
        else
            return false;
        // Keeps the moved selection in view, scrolling up to it or down until it is the bottom
        // row.
        if (selected_ < top_)
            scrollTo(selected_);
        else if (selected_ >= top_ + visibleRows())
            scrollTo(selected_ - visibleRows() + 1);
        return false;
    default:
        return false;
    }
}

void ListBox::draw(Bitmap& dst) const {
    fillRect(dst, bounds_, kWindowColour);
    frameRect(dst, bounds_, 0x000000);
    const Rect text = textArea();
    const int32_t h = itemHeight();
    // One row past visibleRows is tried so that a partly shown last row is drawn, clipped by line.
    for (int32_t row = 0; row < visibleRows() + 1; ++row) {
        const int64_t index = static_cast<int64_t>(top_) + row;
        if (index >= static_cast<int64_t>(items_.size()))
            break;
        const int32_t y = text.top + row * h;
        if (y >= text.bottom)
            break;
        const Rect line{text.left, y, text.right, std::min(y + h, text.bottom)};
        const bool sel = index == selected_;
        if (sel)
            fillRect(dst, line, kSelectColour);
        if (font_)
            font_->draw(dst, text.left + 2, y, items_[static_cast<size_t>(index)], sel ? 0xFFFFFF : 0x000000, line);
    }
    if (!hasScrollBar())
        return;
    const Rect bar{text.right, text.top, bounds_.right - 1, text.bottom};
    fillRect(dst, bar, kLightColour);
    const Rect up{bar.left, bar.top, bar.right, bar.top + kScrollBarWidth};
    const Rect down{bar.left, bar.bottom - kScrollBarWidth, bar.right, bar.bottom};
    drawFrameControl(dst, up, FrameControl::ScrollUp, false);
    drawFrameControl(dst, down, FrameControl::ScrollDown, false);
    const int64_t track = static_cast<int64_t>(down.top) - up.bottom;
    const int64_t total = static_cast<int64_t>(items_.size());
    if (track <= 0 || total <= 0)
        return;
    // The thumb is the shown share of the track, at least 8 pixels: a 100-pixel track, 5 rows and
    // 20 items give 25.
    const int64_t thumbH = std::max<int64_t>(track * visibleRows() / total, 8);
    // The floor of 1 avoids dividing by zero; thumbY runs from the track top at top_ 0 down to
    // track - thumbH lower on the last page.
    const int64_t maxTop = std::max<int64_t>(total - visibleRows(), 1);
    const int64_t thumbY = up.bottom + (track - thumbH) * top_ / maxTop;
    Rect thumb{bar.left, static_cast<int32_t>(thumbY), bar.right, static_cast<int32_t>(thumbY + thumbH)};
    fillRect(dst, thumb, kFaceColour);
    drawEdge(dst, thumb, EdgeRaised, BorderRect);
}

} // namespace plat
