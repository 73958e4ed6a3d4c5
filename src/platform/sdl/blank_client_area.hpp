// What a window shows until the display presents frames into it: a black client area. The
// display's presentation will own all drawing into windows and replace this.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Fills the window's client area with black; false (with SDL's reason in SDL_GetError) when the
// window has no surface to draw into.
bool fill_client_black(SDL_Window* window);

}  // namespace platform::sdl
