// SDL's own X connection and X window behind an SDL window, and a scope in which the X server's
// errors about a window that may have just gone are ignored. For the back end's X11 files only:
// Xlib's header comes with it, and its macros must reach nothing else.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <optional>

namespace platform::sdl {

struct X11Window {
    ::Display* display = nullptr;
    ::Window window = 0;
};

// Nothing when the window is not an X11 one, or the connection is lost (it is asked nothing more).
std::optional<X11Window> x11_window_of(SDL_Window* window);

// Asking about a window that has just gone must not end the program through Xlib's default
// handler, which exits: errors are ignored from here until the scope ends, by when the server has
// answered every request made in it.
class QuietXErrors {
public:
    explicit QuietXErrors(::Display* display);
    ~QuietXErrors();
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

private:
    ::Display* display_;
    XErrorHandler previous_;
};

}  // namespace platform::sdl
