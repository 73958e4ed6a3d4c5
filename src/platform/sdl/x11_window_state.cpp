// The window manager's state of a window and the desktop's active window, over SDL's connection.
#include "platform/sdl/x11_window_state.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

#include "platform/sdl/x11_sdl_window.hpp"
#include "platform/sdl/x11_window_manager.hpp"

namespace platform::sdl {
namespace {

constexpr long kRemoveState = 0;
constexpr long kAddState = 1;
// The source of a request that an application makes for itself.
constexpr long kFromAnApplication = 1;

unsigned long ask_state(SDL_Window* window, const char* state, long change = kAddState) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return 0;
    ::Display* const display = x11->display;
    const QuietXErrors quiet(display);
    if (!x11_window_manager_runs(display)) return 0;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11->window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = change;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, state, False));
    event.xclient.data.l[3] = kFromAnApplication;
    const unsigned long serial = NextRequest(display);
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    return serial;
}

::Window active_window_on(::Display* display) {
    const std::vector<unsigned long> active =
        x11_property_values(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? None : active.front();
}

}  // namespace

std::optional<bool> x11_full_screen_state(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    const QuietXErrors quiet(x11->display);
    if (!x11_window_manager_runs(x11->display)) return std::nullopt;
    const Atom full_screen = XInternAtom(x11->display, "_NET_WM_STATE_FULLSCREEN", False);
    for (const unsigned long atom : x11_property_values(x11->display, x11->window, "_NET_WM_STATE", XA_ATOM)) {
        if (atom == full_screen) return true;
    }
    return false;
}

unsigned long x11_ask_full_screen(SDL_Window* window) {
    if (const std::optional<X11Window> x11 = x11_window_of(window)) {
        // A window of one size is one a window manager (kwin) will not put full screen. SDL lifts
        // the size's bounds as it asks for full screen, and sets them again as it takes the window
        // out of full screen for a minimise.
        const QuietXErrors quiet(x11->display);
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(x11->display, x11->window, &hints, &supplied) != 0 &&
            (hints.flags & (PMinSize | PMaxSize)) != 0) {
            hints.flags &= ~(PMinSize | PMaxSize);
            XSetWMNormalHints(x11->display, x11->window, &hints);
        }
    }
    // kwin keeps the window full screen in its own mind while the state on the window, which SDL
    // wrote as it minimised the window, says otherwise, and takes a request to add full screen for
    // one that changes nothing: out and back in, it writes its state anew.
    ask_state(window, "_NET_WM_STATE_FULLSCREEN", kRemoveState);
    return ask_state(window, "_NET_WM_STATE_FULLSCREEN");
}

void x11_ask_for_attention(SDL_Window* window) { ask_state(window, "_NET_WM_STATE_DEMANDS_ATTENTION"); }

void x11_listen_to_the_desktop(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return;
    const QuietXErrors quiet(x11->display);
    const ::Window root = DefaultRootWindow(x11->display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x11->display, root, &attributes) == 0) return;
    // One event mask per client and window: what SDL selected on the root stays selected.
    XSelectInput(x11->display, root, attributes.your_event_mask | PropertyChangeMask);
}

X11StateNews x11_state_news(const SDL_SysWMmsg* message, SDL_Window* window) {
    X11StateNews news;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return news;
    const XEvent& event = message->msg.x11.event;
    if (event.type != PropertyNotify) return news;
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return news;
    ::Display* const display = x11->display;
    const XPropertyEvent& change = event.xproperty;
    if (change.window == x11->window) {
        news.window_state = change.atom == XInternAtom(display, "_NET_WM_STATE", False);
        news.serial = change.serial;
        return news;
    }
    if (change.window != DefaultRootWindow(display) ||
        change.atom != XInternAtom(display, "_NET_ACTIVE_WINDOW", False)) {
        return news;
    }
    const QuietXErrors quiet(display);
    const ::Window active = active_window_on(display);
    if (active != None && active != x11->window) news.focus_went_elsewhere = static_cast<std::uint32_t>(change.time);
    return news;
}

std::optional<std::uint32_t> x11_active_window_user_time(SDL_Window* window) {
    const std::optional<X11Window> x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    ::Display* const display = x11->display;
    const QuietXErrors quiet(display);
    const ::Window active = active_window_on(display);
    if (active == None || active == x11->window) return std::nullopt;
    // A toolkit may keep the time on a window of its own that it names on the active one.
    const std::vector<unsigned long> named = x11_property_values(display, active, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
    const ::Window holder = named.empty() || named.front() == None ? active : named.front();
    const std::vector<unsigned long> time = x11_property_values(display, holder, "_NET_WM_USER_TIME", XA_CARDINAL);
    if (time.empty()) return std::nullopt;
    return static_cast<std::uint32_t>(time.front());
}

}  // namespace platform::sdl
