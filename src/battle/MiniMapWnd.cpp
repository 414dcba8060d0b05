#include "battle/MiniMapWnd.h"

#include "battle/UnitAttachments.h"
#include "engine/ui/CharaGeometry.h"

#include <algorithm>

MiniMapWnd miniMapWnd;

void MiniMapWnd::placeDot(Dot* mark, int32_t x, int32_t y) {
    if (!mark)
        return;
    const int32_t w = mark->width(), h = mark->height();
    mark->left = saturate(static_cast<int64_t>(x * displayScaleX + 0.5) - w / 2);
    mark->top = saturate(static_cast<int64_t>(y * displayScaleY + 0.5) - h / 2);
    mark->right = saturate(int64_t(mark->left) + w);
    mark->bottom = saturate(int64_t(mark->top) + h);
    if (mark->ownerUnit() && !hasDot(mark))
        dots.push_back(mark);
}

void MiniMapWnd::removeDot(Dot* mark) {
    const auto it = std::find(dots.begin(), dots.end(), mark);
    if (it != dots.end())
        dots.erase(it);
}

bool MiniMapWnd::hasDot(const Dot* mark) const {
    return std::find(dots.begin(), dots.end(), mark) != dots.end();
}
