// The X server's answers about a window, asked over SDL's own connection to it.
#include "platform/sdl/x11_window_check.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace platform::sdl {
namespace {

struct X11Window {
    ::Display* display = nullptr;
    ::Window window = 0;
};

std::optional<X11Window> x11_window_of(SDL_Window* window) {
    if (window == nullptr) return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// The values of a property of the given type on a window; empty when it has none.
std::vector<unsigned long> property_values(::Display* display, ::Window window, const char* name, Atom type) {
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return {};
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual_type,
                                          &actual_format, &count, &remaining, &data);
    std::vector<unsigned long> values;
    if (status == Success && data != nullptr && actual_type == type && actual_format == 32) {
        // Xlib hands 32-bit properties back as longs.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// A window manager announces itself with a window of its own named on the root window and on
// itself; a stale name left by one that has gone is not trusted.
bool window_manager_runs(::Display* display, ::Window root) {
    const std::vector<unsigned long> check =
        property_values(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty() || check.front() == 0) return false;
    const std::vector<unsigned long> own =
        property_values(display, static_cast<::Window>(check.front()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !own.empty() && own.front() == check.front();
}

// Asking about a window that has just gone must not end the program through Xlib's default
// handler, which exits.
int ignore_x_error(::Display*, XErrorEvent*) {
    return 0;
}

class QuietXErrors {
public:
    explicit QuietXErrors(::Display* display)
        : display_(display), previous_(XSetErrorHandler(ignore_x_error)) {}
    ~QuietXErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

private:
    ::Display* display_;
    XErrorHandler previous_;
};

}  // namespace

std::optional<Rect> x11_client_rect(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    QuietXErrors quiet(x11->display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x11->display, x11->window, &attributes) == 0) return std::nullopt;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(x11->display, x11->window, attributes.root, 0, 0, &x, &y, &child);
    return Rect{x, y, x + attributes.width, y + attributes.height};
}

std::optional<bool> x11_full_screen_offered(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    QuietXErrors quiet(x11->display);
    const ::Window root = DefaultRootWindow(x11->display);
    if (!window_manager_runs(x11->display, root)) return false;
    const Atom full_screen = XInternAtom(x11->display, "_NET_WM_STATE_FULLSCREEN", True);
    if (full_screen == None) return false;
    for (const unsigned long atom : property_values(x11->display, root, "_NET_SUPPORTED", XA_ATOM)) {
        if (atom == full_screen) return true;
    }
    return false;
}

}  // namespace platform::sdl
