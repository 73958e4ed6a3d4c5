// SDL's X connection behind a window, and the quiet scope for X errors.
#include "platform/sdl/x11_sdl_window.hpp"

#include <SDL_syswm.h>

#include "platform/sdl/x11_display_loss.hpp"

namespace platform::sdl {
namespace {

int ignore_x_error(::Display*, XErrorEvent*) { return 0; }

}  // namespace

// SDL fills the info only when the caller's version is set in it first.
std::optional<X11Window> x11_window_of(SDL_Window* window) {
    if (window == nullptr || x_display_lost()) return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// Xlib keeps one error handler for the whole process, so nested scopes must end in reverse order.
QuietXErrors::QuietXErrors(::Display* display) : display_(display), previous_(XSetErrorHandler(ignore_x_error)) {}

QuietXErrors::~QuietXErrors() {
    // Waits for the errors of requests still under way; restored earlier, the previous handler
    // would receive them.
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

}  // namespace platform::sdl
