#pragma once
// A single-choice list of CP932 texts with a border and, when the texts outgrow it, a vertical
// scroll bar, drawn into a bitmap. It reports a double click on its texts.
#include "platform/Font.h"
#include "platform/Raster.h"
#include "platform/Window.h"

#include <string>
#include <vector>

namespace plat {

class ListBox {
public:
    ListBox(const Rect& bounds, const Font* font);

    void addItem(const std::string& cp932);
    const std::vector<std::string>& items() const { return items_; }
    // -1 when nothing is selected.
    int32_t selected() const { return selected_; }
    const Rect& bounds() const { return bounds_; }

    // True when the event was a double click on the list (the selection is then the choice).
    bool handle(const Event& e);
    void draw(Bitmap& dst) const;

private:
    int32_t itemHeight() const;
    int32_t visibleRows() const;
    bool hasScrollBar() const;
    Rect textArea() const;
    void scrollTo(int32_t top);

    Rect bounds_;
    const Font* font_;
    std::vector<std::string> items_;
    int32_t selected_ = -1;
    int32_t top_ = 0;
};

} // namespace plat
