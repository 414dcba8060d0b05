#pragma once
// What the world's list windows share: where one opened by a click shows up, a new size while it
// may still be opening, and the title band above its list.
#include "engine/Picture.h"
#include "engine/ui/FadeWnd.h"

#include <cstdint>
#include <string_view>

// An open window moves to the place (one still opening ends its opening there) and comes to the
// front; any other grows there out of the click point, one still shrinking away starting again.
void fadeOpenAt(FadeWnd& wnd, const Rect& placed, const Point& clickPoint, int32_t startAlpha, int32_t steps);

// A new size at the same top-left point; a window still opening keeps growing towards it.
void resizeWhileOpening(FadeWnd& wnd, int32_t clientWidth, int32_t contentWidth, int32_t contentHeight,
                        int32_t visibleHeight);

// The title centred in a band of that height atop the client area of the window picture, which
// writes in the colour from then on; the band.
Rect drawTitleBand(FrameWnd& wnd, int32_t height, std::string_view title, uint32_t colour);
