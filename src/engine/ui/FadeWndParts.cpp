/*
 * Helpers shared by list windows built on FadeWnd. fadeOpenAt either moves an already open window
 * or starts a fade-in from a 32x32 box at the click point, using the same step count for opening
 * and closing. resizeWhileOpening applies a new layout without disturbing an opening that is still
 * running. drawTitleBand paints a title strip onto the window picture and leaves the window's text
 * writer aimed at that picture.
 */
#include "engine/ui/FadeWndParts.h"

#include "engine/ui/WindowText.h"
#include "platform/Raster.h"
#include "scriptlang/NoneValue.h"

void fadeOpenAt(FadeWnd& wnd, const Rect& placed, const Point& clickPoint, int32_t startAlpha,
                int32_t steps) {
    // A window that is closing fails isOpen(true) and falls through to be reopened. While opening,
    // rect is animated, so the new place goes to finalRect, where act ends the animation.
    if (wnd.isOpen(true)) {
        if (wnd.openingStep != kNoneValue)
            wnd.finalRect = placed;
        else
            wnd.rect = placed;
        wnd.present(true);
        return;
    }
    if (wnd.closingStep != kNoneValue)
        wnd.FadeWnd::close(false);
    // rect is set before the spec is built, since makeFadeSpec reads the full size and centre from
    // it. The click point is passed as a screen point (absolute).
    wnd.rect = placed;
    const FadeSpec plan = makeFadeSpec(wnd, startAlpha, true, clickPoint, Point{32, 32}, steps, steps);
    wnd.FadeWnd::open(&plan);
}

void resizeWhileOpening(FadeWnd& wnd, int32_t clientWidth, int32_t contentWidth, int32_t contentHeight,
                        int32_t visibleHeight) {
    // resize rewrites rect's right and bottom from the new layout. While opening, that new size is
    // carried over to finalRect at its own top-left, and the animated rect is put back so the
    // animation continues from where it was.
    const Rect animated = wnd.rect;
    wnd.resize(clientWidth, contentWidth, contentHeight, visibleHeight);
    if (wnd.openingStep != kNoneValue) {
        wnd.finalRect.right = static_cast<int32_t>(wnd.finalRect.left + rectWidth(wnd.rect));
        wnd.finalRect.bottom = static_cast<int32_t>(wnd.finalRect.top + rectHeight(wnd.rect));
        wnd.rect = animated;
    }
}

Rect drawTitleBand(FrameWnd& wnd, int32_t height, std::string_view title, uint32_t colour) {
    const Rect& client = wnd.clientRect;
    const Rect band{client.left, client.top, client.right, client.top + height};
    // Filling the band with the text key colour first clears any old title. windowPicture() also
    // draws a pending frame before the band goes on.
    plat::fillRect(wnd.windowPicture().bitmap, band, plat::kTextKeyColour);
    wnd.windowText.bitmap = &wnd.windowPicture().bitmap;
    wnd.windowText.textColour = colour;
    drawLine(wnd.windowPicture().bitmap, wnd.windowText.font, title, band, colour);
    return band;
}
