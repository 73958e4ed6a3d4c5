// What a window shows when the system asks it to paint again: the last presented frame in its
// letterbox while the window keeps the size it was drawn at, else black until the next frame. All
// drawing goes through the window's presentation (window_presentation.hpp).
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Hands the X server the window's whole client area again from its presentation: black bars and
// the last frame, or all black before any frame or after a change of size; false (with SDL's
// reason in SDL_GetError) when the window has no pixel buffer to draw into.
bool repaint_client_area(SDL_Window* window);

}  // namespace platform::sdl
