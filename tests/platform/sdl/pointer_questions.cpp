// Stands in for Xlib's XQueryPointer for the whole test program, counting each question and
// passing it on. Kept out of the tests' own files, whose test framework cannot see Xlib's macros.
#include "pointer_questions.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

namespace {
std::atomic<int> g_questions{0};
}  // namespace

extern "C" Bool XQueryPointer(Display* display, Window window, Window* root, Window* child, int* root_x, int* root_y,
                              int* window_x, int* window_y, unsigned int* buttons) {
    using Query = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);
    static const auto next = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XQueryPointer"));
    ++g_questions;
    return next(display, window, root, child, root_x, root_y, window_x, window_y, buttons);
}

namespace sdl_test {

int pointer_questions() { return g_questions.load(); }

}  // namespace sdl_test
