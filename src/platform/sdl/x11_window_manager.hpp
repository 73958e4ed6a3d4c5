// Whether a window manager runs on an X display, read from the desktop's window-manager hints: the
// window system asks before it counts on one (full screen, the keyboard of a box). Xlib's header
// stays out: its macros would reach every includer.
#pragma once

#include <vector>

struct _XDisplay;  // Xlib's Display

namespace platform::sdl {

// The values of a 32-bit property of the given type (an atom) on a window; empty when it has none.
std::vector<unsigned long> x11_property_values(_XDisplay* display, unsigned long window, const char* name,
                                               unsigned long type);

// Whether a window manager runs on the display's default screen: it announces itself with a window
// of its own named on the root window and on itself; a stale name left by one that has gone is not
// trusted.
bool x11_window_manager_runs(_XDisplay* display);

}  // namespace platform::sdl
