// SDL's window manager information: the X window id.
#include "sdl_x_window.hpp"

#include <SDL_syswm.h>

namespace sdl_test {

unsigned long x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

}  // namespace sdl_test
