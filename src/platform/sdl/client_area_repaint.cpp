// Repainting an exposed window through its presentation.
#include "platform/sdl/blank_client_area.hpp"

#include <string>

#include "platform/sdl/window_presentation.hpp"

namespace platform::sdl {

bool fill_client_black(SDL_Window* window) {
    std::string error;
    WindowPresentation* presentation = WindowPresentation::of(window, &error);
    if (!presentation || !presentation->draw(&error)) {
        SDL_SetError("%s", error.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::sdl
