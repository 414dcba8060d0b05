#pragma once
// Inside the platform layer only: the SDL objects behind the window, for the drawing modules.
#include <SDL.h>

namespace plat {

// Null before a window exists.
SDL_Window* sdlWindow();
SDL_Renderer* sdlRenderer();

} // namespace plat
