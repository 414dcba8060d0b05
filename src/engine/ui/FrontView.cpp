/*
 * Releases the view's texture when the view dies, clips its rectangle to the screen, and leaves
 * custom drawing empty for textured views.
 */
#include "engine/ui/FrontView.h"

#include "base/Globals.h"

#include <algorithm>

FrontView::~FrontView() {
    if (texture)
        releaseTexture(texture.get());
}

void FrontView::drawCustom(std::span<QuadVertex>, int32_t) {}

// For example, (-5, 10, 50, 20) becomes (0, 10, 50, 20), and a rectangle wholly off screen becomes
// an empty Rect.
Rect FrontView::visibleRect() const {
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, screenWidth),
                 std::min(rect.bottom, screenHeight)};
    if (r.left >= r.right || r.top >= r.bottom)
        return Rect{};
    return r;
}
