// The desktop's window-manager hints, read over any connection to the X server.
#include "platform/sdl/x11_window_manager.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::sdl {

// Asks for the atom only if it exists: a name the server has never seen can be on no window, so
// the answer is empty. At most 4096 values come back.
std::vector<unsigned long> x11_property_values(::Display* display, unsigned long window, const char* name,
                                               unsigned long type) {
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
    // On a type mismatch the call still succeeds but reports the actual type, so success alone
    // does not prove there are values.
    if (status == Success && data != nullptr && actual_type == type && actual_format == 32) {
        // Xlib hands 32-bit properties back as longs.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// If the root names window 0x400007, that window must name 0x400007 as well. A stale id can raise
// an X error in the second read, so call this within a QuietXErrors scope.
bool x11_window_manager_runs(::Display* display) {
    const std::vector<unsigned long> check =
        x11_property_values(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty() || check.front() == 0) return false;
    const std::vector<unsigned long> own =
        x11_property_values(display, check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !own.empty() && own.front() == check.front();
}

}  // namespace platform::sdl
