// The black client area, drawn through the window's own surface.
#include "platform/sdl/blank_client_area.hpp"

namespace platform::sdl {

bool fill_client_black(SDL_Window* window) {
    // A plain surface in memory: an accelerated one would start a GPU renderer for a black fill
    // and bind it to the window, where the display's own renderer belongs. The environment may
    // still ask otherwise.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Surface* surface = SDL_GetWindowSurface(window);  // owned by the window
    if (!surface) return false;
    if (SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) return false;
    return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace platform::sdl
