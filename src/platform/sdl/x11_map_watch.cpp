// The map watch: its thread asks the X server again for the window's map and answers a request to
// end the program, on a connection of its own, since SDL's is held by the main thread's wait.
#include "platform/sdl/x11_map_watch.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_error_log.hpp"
#include "platform/termination_signals.hpp"

namespace platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;

// A window manager maps a window within milliseconds of the request; one that has not within a
// second has lost it. Later asks come further apart, so that a manager busy for long is not
// flooded with requests.
constexpr std::chrono::milliseconds kFirstAsk{1000};
constexpr std::chrono::milliseconds kLongestBetweenAsks{8000};
// How soon a request to end the program reaches SDL's wait.
constexpr int kLookEveryMs = 50;

// The window whose wait the watch ended. SDL goes on as with a mapped window (it gives the window
// the keyboard where no window manager announced itself), and the server refuses what a window
// that is not viewable cannot take: the program is ending, and those errors say nothing of use.
std::atomic<::Window> g_woken_window{None};
XErrorHandler g_handler_before_the_show = nullptr;

int quiet_about_the_woken_window(::Display* display, XErrorEvent* error) {
    if (error->resourceid == g_woken_window.load()) return 0;
    return g_handler_before_the_show != nullptr ? g_handler_before_the_show(display, error) : 0;
}

}  // namespace

struct X11MapWatch::Watch {
    ::Display* game_display = nullptr;  // SDL's connection
    ::Window window = None;
    ::Display* display = nullptr;  // the watch's own
    int stop_fd = -1;
    std::thread thread;
    std::atomic<bool> woke{false};

    bool is_unmapped() const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsUnmapped;
    }

    // The notice SDL's wait looks for, sent to the clients that listen for the window's structure:
    // SDL is one of them, and only its wait takes a map notice the server did not make.
    void send_map_notice() {
        XEvent notice{};
        notice.xmap.type = MapNotify;
        notice.xmap.display = display;
        notice.xmap.event = window;
        notice.xmap.window = window;
        notice.xmap.override_redirect = False;
        XSendEvent(display, window, False, StructureNotifyMask, &notice);
        XFlush(display);
    }

    // Closes the watch's connection as it ends: Xlib keeps a broken connection locked to the thread
    // that met the break, and another thread's close would wait for it for ever.
    void run() {
        watch_until_stopped();
        XCloseDisplay(display);
    }

    void watch_until_stopped() {
        auto between_asks = kFirstAsk;
        auto next_ask = Clock::now() + between_asks;
        for (;;) {
            pollfd stop{stop_fd, POLLIN, 0};
            const int ready = poll(&stop, 1, kLookEveryMs);
            if (ready > 0 || (ready < 0 && errno != EINTR)) return;
            // A lost server is met on either connection; the start then fails as it would have.
            if (x_display_lost()) return;
            if (woke.load()) continue;
            // A request that came before the watch began waits untaken too: the main loop takes
            // requests, and it has not begun.
            if (is_termination_requested()) {
                g_woken_window.store(window);
                send_map_notice();
                woke.store(true);
                continue;
            }
            if (Clock::now() < next_ask) continue;
            if (is_unmapped()) {
                if (between_asks == kFirstAsk) {
                    write_window_system_line("the window manager has not shown the window within a second of "
                                             "the request: asking it again");
                }
                XMapRaised(display, window);
                XFlush(display);
            }
            between_asks = std::min(between_asks * 2, kLongestBetweenAsks);
            next_ask = Clock::now() + between_asks;
        }
    }
};

X11MapWatch::X11MapWatch(SDL_Window* window) {
    if (window == nullptr || x_display_lost()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    auto watch = std::make_unique<Watch>();
    watch->game_display = info.info.x11.display;
    watch->window = info.info.x11.window;
    watch->display = XOpenDisplay(DisplayString(watch->game_display));
    if (watch->display == nullptr) return;
    outlive_loss_of(watch->display);
    watch->stop_fd = eventfd(0, EFD_CLOEXEC);
    if (watch->stop_fd < 0) {
        XCloseDisplay(watch->display);
        return;
    }
    g_handler_before_the_show = XSetErrorHandler(quiet_about_the_woken_window);
    watch->thread = std::thread([w = watch.get()] { w->run(); });
    watch_ = std::move(watch);
}

X11MapWatch::~X11MapWatch() {
    if (!watch_) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(watch_->stop_fd, &one, sizeof one);
    watch_->thread.join();
    close(watch_->stop_fd);
    // The answers to what SDL asked of the woken window are in before the errors are heard again.
    if (woke_the_wait() && !x_display_lost()) XSync(watch_->game_display, False);
    XSetErrorHandler(g_handler_before_the_show);
    g_woken_window.store(None);
}

bool X11MapWatch::woke_the_wait() const { return watch_ && watch_->woke.load(); }

}  // namespace platform::sdl
