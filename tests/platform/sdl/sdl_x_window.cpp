// SDL's window manager information: the X window id, and the icon property the server keeps.
#include "sdl_x_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace sdl_test {

unsigned long x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

std::vector<unsigned long> x_window_icon(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, info.info.x11.window, property, 0, 1 << 16, False, XA_CARDINAL, &actual_type,
                           &actual_format, &count, &after, &data) == Success &&
        actual_format == 32 && data != nullptr) {
        // Format 32 arrives as longs, whatever their width, and Xlib widens them with their sign.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) values.push_back(longs[i] & 0xFFFFFFFFul);
    }
    if (data != nullptr) XFree(data);
    return values;
}

}  // namespace sdl_test
