// The X server's answers about a window, asked over SDL's own connection to it, and the message
// pump's look at that connection and its wait on it.
#include "platform/sdl/x11_window_check.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// For the display's output buffer: whether requests wait in it unsent, which Xlib's public calls
// answer only by flushing (and reading the connection).
#include <X11/Xlibint.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_sdl_window.hpp"
#include "platform/sdl/x11_window_manager.hpp"

namespace platform::sdl {
namespace {

// The pointer's place on the screen. XQueryPointer is false only when the pointer is on another
// screen of the display, where root_x and root_y still say where.
Point pointer_on_screen(::Display* display) {
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x, &window_y, &buttons);
    return Point{root_x, root_y};
}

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

std::optional<bool> x11_viewable(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    QuietXErrors quiet(x11->display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x11->display, x11->window, &attributes) == 0) return false;
    return attributes.map_state == IsViewable;
}

std::optional<bool> x11_full_screen_offered(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    QuietXErrors quiet(x11->display);
    const ::Window root = DefaultRootWindow(x11->display);
    if (!x11_window_manager_runs(x11->display)) return false;
    const Atom full_screen = XInternAtom(x11->display, "_NET_WM_STATE_FULLSCREEN", True);
    if (full_screen == None) return false;
    for (const unsigned long atom : x11_property_values(x11->display, root, "_NET_SUPPORTED", XA_ATOM)) {
        if (atom == full_screen) return true;
    }
    return false;
}

std::optional<Point> x11_pointer_position(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    return pointer_on_screen(x11->display);
}

std::optional<Point> x11_pointer_in(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    // One round trip: the window is SDL's own and alive, so no error needs waiting for.
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(x11->display, x11->window, &root, &child, &root_x, &root_y, &window_x, &window_y, &buttons))
        return std::nullopt;
    return Point{window_x, window_y};
}

X11PointerKeeper::X11PointerKeeper(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return;
    display_ = x11->display;
    place_ = pointer_on_screen(x11->display);
}

X11PointerKeeper::~X11PointerKeeper() {
    if (display_ == nullptr || x_display_lost()) return;
    auto* display = static_cast<::Display*>(display_);
    if (pointer_on_screen(display) == place_) return;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, place_.x, place_.y);
    XFlush(display);
}

std::optional<bool> x11_input_waiting(SDL_Window* window, bool seen_quiet) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    // Events Xlib read while it waited for an answer are no longer on the connection.
    if (XEventsQueued(x11->display, QueuedAlready) > 0) return true;
    if (seen_quiet) return false;
    pollfd connection{ConnectionNumber(x11->display), POLLIN, 0};
    const int ready = poll(&connection, 1, 0);
    if (ready > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0) note_x_display_lost();
    return ready != 0;  // a failure too: the pump lets Xlib meet it
}

void x11_send_requests(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (x11 && x11->display->bufptr != x11->display->buffer) XFlush(x11->display);
}

std::optional<bool> x11_wait_for_event(SDL_Window* window, int wake_fd, int timeout_ms) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    ::Display* display = x11->display;
    // Events that Xlib has read already while it waited for an answer: the connection holds no
    // more of them, and polling it would not see them.
    if (XEventsQueued(display, QueuedAlready) > 0) return true;
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int ready = poll(watched, wake_fd >= 0 ? 2 : 1, timeout_ms);
    if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
        std::uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t taken = read(wake_fd, &wakes, sizeof wakes);
    }
    // The server hung up: what it sent before is no use to a program that can draw nothing more.
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR)) != 0) note_x_display_lost();
    // An interruption only ends the wait early, having seen nothing of the connection.
    return ready < 0 || watched[0].revents != 0;
}

void x11_let_keyboard_fall_to_the_pointer(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return;
    QuietXErrors quiet(x11->display);
    ::Window focus = None;
    int revert_to = RevertToNone;
    XGetInputFocus(x11->display, &focus, &revert_to);
    // A window manager chose otherwise, or the window does not hold the keyboard: theirs to keep.
    if (focus != x11->window || revert_to != RevertToNone) return;
    // The same window keeps the keyboard, so no focus events come of it.
    XSetInputFocus(x11->display, x11->window, RevertToPointerRoot, CurrentTime);
}

void x11_outlive_connection_loss(SDL_Window* window) {
    if (const std::optional<X11Window> x11 = x11_window_of(window)) outlive_loss_of(x11->display);
}

std::optional<int> x11_input_extension_opcode(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    return x11_input_extension_opcode_on(x11->display);
}

int x11_input_extension_opcode_on(::Display* display) {
    int opcode = 0, first_event = 0, first_error = 0;
    const bool present = XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error);
    // A connection lost during the round trip gets no reply: whatever Xlib hands back then (a
    // server killed in the call has given a wrong number) is no answer.
    return present && !x_display_lost() ? opcode : 0;
}

void x11_look_for_hang_up(SDL_Window* window) {
    if (x_display_lost()) return;
    if (const std::optional<X11Window> x11 = x11_window_of(window)) {
        pollfd connection{ConnectionNumber(x11->display), POLLIN, 0};
        if (poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0) note_x_display_lost();
        return;
    }
    // Before the program has a window SDL's connection cannot be had: a new one says whether the
    // server is still there.
    if (::Display* fresh = XOpenDisplay(nullptr)) {
        outlive_loss_of(fresh);
        XCloseDisplay(fresh);
        return;
    }
    note_x_display_lost();
}

}  // namespace platform::sdl
