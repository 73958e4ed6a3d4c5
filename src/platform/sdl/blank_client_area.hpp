// What a window shows when the system asks it to paint again: the last presented frame in its
// letterbox, or black before the first present. All drawing goes through the window's one
// renderer (window_presentation.hpp).
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Repaints the window's client area from its presentation: black bars and the last frame, or all
// black before any frame; false (with SDL's reason in SDL_GetError) when the window has no
// renderer to draw with.
bool fill_client_black(SDL_Window* window);

}  // namespace platform::sdl
