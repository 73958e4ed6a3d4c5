// Stands in for Xlib's XOpenDisplay for the whole test program, passing each call on; when armed,
// the connection it opens meets an X error before it is handed back. Kept out of the tests' own
// files, whose test framework cannot see Xlib's macros.
#include "x_error_at_open.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

#include "sdl_x_window.hpp"

namespace {
std::atomic<bool> g_armed{false};
}  // namespace

extern "C" Display* XOpenDisplay(const char* name) {
    using Open = Display* (*)(const char*);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    Display* display = next(name);
    if (display != nullptr && g_armed.exchange(false)) sdl_test::x_send_to_a_gone_window(display);
    return display;
}

namespace sdl_test {

void arm_x_error_at_next_open() { g_armed = true; }

}  // namespace sdl_test
