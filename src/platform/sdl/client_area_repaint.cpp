// Repainting an exposed window through its presentation.
#include "platform/sdl/client_area_repaint.hpp"

#include <string>

#include "platform/sdl/window_presentation.hpp"

namespace platform::sdl {

bool repaint_client_area(SDL_Window* window) {
    std::string error;
    WindowPresentation* presentation = WindowPresentation::of(window, &error);
    // A null presentation stops here before draw, so either failure takes the same path out.
    if (!presentation || !presentation->draw(&error)) {
        // SDL_SetError takes a printf format, so "%s" keeps a percent sign in the message literal.
        SDL_SetError("%s", error.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::sdl
