// The broken connection's handlers. Xlib calls the first on whichever thread met the break, with
// the connection's lock taken for good; only the main thread speaks to the X server on SDL's
// connection (a box's keyboard watch has one of its own, which it closes itself), so the lock
// stops nobody, and the flag keeps the window system off the connection from then on. The second,
// Xlib's last step, leaves Xlib by a jump when the thread is inside a guarded call, as toolkits
// that outlive their display never return into Xlib's loops from it.
#include "platform/sdl/x11_display_loss.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <csignal>

#include "platform/forked_helpers.hpp"
#include "platform/sdl/x11_error_log.hpp"
#include "platform/termination_signals.hpp"

namespace platform::sdl {
namespace {

std::atomic<bool> g_lost{false};
std::atomic<bool> g_game_window_shown{false};

// The innermost guarded call of this thread, if it is in one. Per thread: a break met on a box's
// own connection, on its keyboard watch's thread, must not jump into the main thread's stack.
thread_local std::jmp_buf* t_way_out = nullptr;

void end_as_a_logout_does() {
    if (g_lost.exchange(true)) return;
    // Before the window SDL's connection does not outlive the loss: Xlib's last step ends the
    // process with exit code 1, and a box of an error at start ends with it too, as on a logout's
    // signal; either way no settings are written.
    write_window_system_line(g_game_window_shown.load()
                                 ? "the connection to the X server was lost: the program ends as on a logout"
                                 : "the connection to the X server was lost before the program's window showed: "
                                   "the start fails, and nothing is saved");
    // The same request a logout's hang-up makes, so that the same orderly end follows; a box
    // standing now is ended, since nobody can answer it on a display that has gone.
    request_termination(SIGHUP);
}

int on_connection_broken(::Display*) {
    // A helper copy's box has nothing to save: it ends without the program's exit handlers, which
    // belong to the program and may wait on threads that the copy does not have.
    if (is_forked_helper()) _exit(1);
    end_as_a_logout_does();
    return 0;  // the value is ignored
}

void go_on_after_break(::Display*, void*) {
    // Returning would go back into whatever Xlib was doing: a wait for an event (SDL's for a
    // window's map or unmap) then reads again, finds the broken connection, returns at once and
    // loops for ever. Xlib has let go of its connection's lock before calling this, and between the
    // guard and here lie only SDL's, Xlib's and xcb's C frames and the guarded call's, which hold
    // nothing to destroy. Outside a guarded call the call in progress simply fails.
    if (std::jmp_buf* const way_out = t_way_out) std::longjmp(*way_out, 1);
}

}  // namespace

void install_x_display_loss_watch() { XSetIOErrorHandler(on_connection_broken); }

void outlive_loss_of(_XDisplay* display) {
    if (display != nullptr) XSetIOErrorExitHandler(display, go_on_after_break, nullptr);
}

void note_x_display_lost() { end_as_a_logout_does(); }

void note_game_window_shown() { g_game_window_shown.store(true); }

bool x_display_lost() { return g_lost.load(); }

bool call_unless_x_display_lost(void (*call)(void*), void* context) {
    if (x_display_lost()) return false;
    std::jmp_buf way_out;
    std::jmp_buf* const outer = t_way_out;
    if (setjmp(way_out) == 0) {
        t_way_out = &way_out;
        call(context);
    }
    t_way_out = outer;
    return !x_display_lost();
}

}  // namespace platform::sdl
