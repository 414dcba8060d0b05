#pragma once
// Inside the platform layer only: the SDL objects behind the window, for the drawing modules.
#include "platform/Window.h"

#include <SDL.h>

namespace plat {

// Null before a window exists.
SDL_Window* sdlWindow();
SDL_Renderer* sdlRenderer();

// The drawing module's side of a frame: hands what it drew to the renderer before the frame is
// presented, and lets go of its renderer objects before the renderer is destroyed.
void flushDrawing();
// While set, what the game draws is dropped: a headless frame that nobody will see.
void setDrawingSkipped(bool skipped);
void releaseRendererResources();

// The game's event for an SDL event, stamped with the time it happened on the game's clock: nowMs
// less the event's age on SDL's clock (sdlNowMs minus its time stamp). False for events the game
// does not use.
bool translateSdlEvent(const SDL_Event& se, uint32_t sdlNowMs, uint32_t nowMs, Event& out);
// What a window's renderer is asked for: a window run presents with vsync, a headless run never
// waits for a retrace.
Uint32 rendererFlags(bool headless, bool software);
// Where the client area goes so that the outer window (the client area and the borders around it)
// sits centred across and a quarter down the desktop; negative when it is larger than the desktop.
SDL_Point windowClientPosition(const SDL_Rect& desktop, int width, int height, int top, int left, int bottom,
                               int right);

} // namespace plat
