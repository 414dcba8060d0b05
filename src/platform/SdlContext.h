#pragma once
// Inside the platform layer only: the SDL objects behind the window, for the drawing modules.
#include <SDL.h>

namespace plat {

// Null before a window exists.
SDL_Window* sdlWindow();
SDL_Renderer* sdlRenderer();

// The drawing module's side of a frame: hands what it drew to the renderer before the frame is
// presented, and lets go of its renderer objects before the renderer is destroyed.
void flushDrawing();
void releaseRendererResources();

} // namespace plat
