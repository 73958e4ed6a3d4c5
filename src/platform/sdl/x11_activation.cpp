// The start's token, taken from its environment and from the X server, and the running copy's
// request for the focus with it: the desktop's window-manager hints and the start-up notification
// protocol over SDL's own connection.
#include "platform/sdl/x11_activation.hpp"

#include <X11/Xatom.h>
#include <poll.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/x11_sdl_window.hpp"
#include "platform/sdl/x11_window_manager.hpp"

namespace platform::sdl {
namespace {

// How long the start waits for the X server to tell it the time: a server that answers nothing in
// this is stuck, and the start goes on without a time rather than hang.
constexpr int kServerTimeWaitMs = 1000;
constexpr int kServerTimePollMs = 50;

// The source of a request for the focus that an application makes for itself (a pager's is 2).
constexpr long kFromAnApplication = 1;

// The start-up notification protocol carries its text in client messages of 20 bytes each.
constexpr std::size_t kStartupMessageBytes = 20;

// A window of the connection's own that nothing shows and no window manager takes up: what the
// X server's time is read by, and what start-up messages are sent from.
::Window unseen_window(::Display* display, long event_mask) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = event_mask;
    return XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
}

// The X server's time now: the time of the property change on a window of this connection's own
// (an append of nothing, which changes nothing but is still told). 0 when the server does not tell
// within the wait.
std::uint32_t server_time_now(::Display* display) {
    const ::Window window = unseen_window(display, PropertyChangeMask);
    static const unsigned char kNothing = 0;
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &kNothing, 0);
    XFlush(display);
    std::uint32_t time = 0;
    for (int waited = 0; waited <= kServerTimeWaitMs; waited += kServerTimePollMs) {
        XEvent event{};
        if (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
            time = static_cast<std::uint32_t>(event.xproperty.time);
            break;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, kServerTimePollMs);
    }
    XDestroyWindow(display, window);
    return time;
}

void ask_window_manager(::Display* display, ::Window window, const char* request, long source, long time) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, request, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = source;
    event.xclient.data.l[1] = time;
    // The window of ours that is active now: none, or the request would not be needed.
    event.xclient.data.l[2] = 0;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// "remove: ID=<id>" to whoever shows the start-up's progress (a launcher's busy pointer, a task
// bar's entry), in the protocol's pieces: the first in a _NET_STARTUP_INFO_BEGIN message, the rest
// in _NET_STARTUP_INFO ones, the text ending in a nul, each from the same window of the sender's.
void end_startup_notification(::Display* display, const std::string& id) {
    // The id holds nothing the message would have to quote (is_carried_startup_id).
    const std::string text = "remove: ID=" + id;
    const std::size_t length = text.size() + 1;  // its nul
    const ::Window sender = unseen_window(display, NoEventMask);
    const Atom first = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    for (std::size_t at = 0; at < length; at += kStartupMessageBytes) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = sender;
        event.xclient.message_type = at == 0 ? first : more;
        event.xclient.format = 8;
        for (std::size_t i = 0; i < kStartupMessageBytes && at + i < text.size(); ++i) {
            event.xclient.data.b[i] = text[at + i];
        }
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, sender);
}

}  // namespace

ActivationToken x11_start_activation_token() {
    ActivationToken token;
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
        if (is_carried_startup_id(id)) token.startup_id = id;
        unsetenv("DESKTOP_STARTUP_ID");
    }
    // The launcher's time is the player's click or key that started this: a time taken later
    // would outrank whatever the player did since.
    token.user_time = startup_id_time(token.startup_id);
    if (token.user_time != 0) return token;
    const char* display_name = std::getenv("DISPLAY");
    if (display_name == nullptr || *display_name == '\0') return token;
    if (::Display* display = XOpenDisplay(nullptr)) {
        token.user_time = server_time_now(display);
        XCloseDisplay(display);
    }
    return token;
}

bool x11_window_manager_activates(SDL_Window* window, const ActivationToken& token) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11 || token.user_time == 0) return false;
    const QuietXErrors quiet(x11->display);
    if (!x11_window_manager_runs(x11->display)) return false;
    // One that does not say it takes activation requests leaves a minimised window where it is.
    const Atom activation = XInternAtom(x11->display, "_NET_ACTIVE_WINDOW", False);
    for (const unsigned long atom :
         x11_property_values(x11->display, DefaultRootWindow(x11->display), "_NET_SUPPORTED", XA_ATOM)) {
        if (atom == activation) return true;
    }
    return false;
}

bool x11_bring_to_front_for_start(SDL_Window* window, const ActivationToken& token, bool ask) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11 || token.empty()) return false;
    ::Display* const display = x11->display;
    const QuietXErrors quiet(display);
    if (!token.startup_id.empty()) {
        XChangeProperty(display, x11->window, XInternAtom(display, "_NET_STARTUP_ID", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(token.startup_id.data()),
                        static_cast<int>(token.startup_id.size()));
    }
    const bool has_time = token.user_time != 0;
    const bool is_managed = x11_window_manager_runs(display);
    if (is_managed) {
        // The window manager raises the window it activates, and restores it when minimised.
        if (has_time && ask) {
            ask_window_manager(display, x11->window, "_NET_ACTIVE_WINDOW", kFromAnApplication, token.user_time);
        }
    } else if (ask) {
        // Nobody else stacks windows or hands out the keyboard: the window does it itself. The
        // server gives no keyboard by a time older than its last hand-over, so the start's time
        // does what a player's click would.
        XRaiseWindow(display, x11->window);
        XSetInputFocus(display, x11->window, RevertToPointerRoot, has_time ? token.user_time : CurrentTime);
    }
    if (!token.startup_id.empty()) end_startup_notification(display, token.startup_id);
    XFlush(display);
    return has_time || !is_managed;
}

}  // namespace platform::sdl
