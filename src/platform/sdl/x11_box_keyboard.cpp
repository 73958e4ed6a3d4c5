// The box's keyboard: a watch on a connection of its own, in a thread of its own since the thread
// that shows the box waits inside SDL until the box goes, and the game's windows set right on SDL's
// connection once it has gone.
#include "platform/sdl/x11_box_keyboard.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_window_manager.hpp"

namespace platform::sdl {
namespace {

// The title a window gives the desktop, in the desktop's own property (UTF-8) or the older one.
std::string title_of(::Display* display, ::Window window) {
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        const Atom property = XInternAtom(display, name, True);
        if (property == None) continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType,
                                              &type, &format, &count, &remaining, &data);
        std::string title;
        const bool found = status == Success && data != nullptr && format == 8;
        if (found) title.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr) XFree(data);
        if (found) return title;
    }
    return {};
}

Bool is_key_press(::Display*, XEvent* event, XPointer) {
    return event->type == KeyPress ? True : False;
}

}  // namespace

struct X11BoxKeyboard::Watch {
    // SDL's connection and the game's window; null when the box has no X11 window behind it.
    ::Display* game_display = nullptr;
    ::Window game_window = None;
    ::Window focus_before = None;
    int revert_before = RevertToNone;

    // The watch's own connection: SDL's may not be used from another thread while the box's
    // thread waits in SDL, and its events are SDL's to read.
    ::Display* display = nullptr;
    ::Window root = None;
    std::string title;
    int stop_fd = -1;
    std::thread thread;
    std::atomic<::Window> box{None};  // the box's window, once the watch gave it the keyboard
    // The box's helper copy is forked only once the watch waits: a copy forked while the new thread
    // still starts (and holds a lock of the allocator's, under a sanitizer) would wait for ever.
    std::mutex mutex;
    std::condition_variable waits;
    bool is_waiting = false;

    bool is_the_box(::Window window) const {
        ::Window transient_for = None;
        if (game_window != None && XGetTransientForHint(display, window, &transient_for) != 0 &&
            transient_for == game_window)
            return true;
        return title_of(display, window) == title;
    }

    // SDL places a box it gives a parent by the parent's place counted twice, off the middle by
    // as much as the game's window lies from the screen's corner. Where no window manager places
    // it, the box is put back over the middle of the game's window, a third of the way down as SDL
    // means it, and inside the screen.
    void centre_on_game_window(::Window box_window) const {
        if (game_window == None) return;
        XWindowAttributes game{}, shown{}, screen{};
        if (XGetWindowAttributes(display, game_window, &game) == 0 ||
            XGetWindowAttributes(display, box_window, &shown) == 0 ||
            XGetWindowAttributes(display, root, &screen) == 0)
            return;
        int game_left = 0, game_top = 0;
        ::Window child = None;
        if (XTranslateCoordinates(display, game_window, root, 0, 0, &game_left, &game_top, &child) == 0) return;
        const int left = std::clamp(game_left + (game.width - shown.width) / 2, 0,
                                    std::max(screen.width - shown.width, 0));
        const int top = std::clamp(game_top + (game.height - shown.height) / 3, 0,
                                   std::max(screen.height - shown.height, 0));
        XMoveWindow(display, box_window, left, top);
    }

    // Closes the watch's connection as it ends: Xlib keeps a broken connection locked to the thread
    // that met the break, and another thread's close would wait for it for ever.
    void run() {
        watch_until_stopped();
        XCloseDisplay(display);
    }

    void watch_until_stopped() {
        const int connection = ConnectionNumber(display);
        for (;;) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                // A window manager maps a framed window inside its frame, and the window manager then
                // hands the keyboard on itself: only a window mapped on the root window by its own
                // client is one nobody gives it to.
                if (event.type != MapNotify || event.xmap.event != root || event.xmap.override_redirect)
                    continue;
                if (!is_the_box(event.xmap.window) || x11_window_manager_runs(display)) continue;
                // The box takes the keys wherever the pointer is, as a window manager's box does; when
                // it goes, they fall to the window under the pointer until the game's window takes
                // them back.
                centre_on_game_window(event.xmap.window);
                XSetInputFocus(display, event.xmap.window, RevertToPointerRoot, CurrentTime);
                XFlush(display);
                box.store(event.xmap.window);
            }
            pollfd watched[2] = {{connection, POLLIN, 0}, {stop_fd, POLLIN, 0}};
            if (!is_waiting) {
                const std::lock_guard lock(mutex);
                is_waiting = true;
                waits.notify_one();
            }
            if (poll(watched, 2, -1) < 0 && errno != EINTR) return;
            if (watched[1].revents != 0) return;
            // A server that has gone is met on the program's own connection.
            if ((watched[0].revents & (POLLHUP | POLLERR)) != 0) return;
        }
    }

    // Key presses for the game that wait on SDL's connection came while the box stood: the player
    // typed them at the box. Their releases stay, so that SDL sees no key held that is not.
    void drop_key_presses() const {
        XSync(game_display, False);
        XEvent event;
        while (XCheckIfEvent(game_display, &event, is_key_press, nullptr) == True) {
        }
    }

    void give_the_keyboard_back() const {
        if (focus_before != game_window || x11_window_manager_runs(game_display)) return;
        ::Window now = None;
        int revert_to = RevertToNone;
        XGetInputFocus(game_display, &now, &revert_to);
        // The box's window may still be there, its helper copy's connection not yet closed by the
        // server; a window that someone else gave the keyboard to keeps it.
        const bool is_left_to_nobody =
            now == None || now == PointerRoot || now == DefaultRootWindow(game_display);
        if (now == game_window || (!is_left_to_nobody && now != box.load())) return;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(game_display, game_window, &attributes) == 0 ||
            attributes.map_state != IsViewable)
            return;
        XSetInputFocus(game_display, game_window, revert_before, CurrentTime);
        XFlush(game_display);
    }
};

X11BoxKeyboard::X11BoxKeyboard(SDL_Window* parent, const std::string& title) {
    if (x_display_lost()) return;
    auto watch = std::make_unique<Watch>();
    watch->title = title;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (parent != nullptr && SDL_GetWindowWMInfo(parent, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
        watch->game_display = info.info.x11.display;
        watch->game_window = info.info.x11.window;
        XGetInputFocus(watch->game_display, &watch->focus_before, &watch->revert_before);
    } else if (parent != nullptr) {
        return;  // not X11: SDL's box there is no helper copy's
    }
    // The same server as the box's, which SDL opens from the environment as well.
    watch->display =
        XOpenDisplay(watch->game_display != nullptr ? DisplayString(watch->game_display) : nullptr);
    if (watch->display != nullptr) {
        outlive_loss_of(watch->display);
        watch->root = DefaultRootWindow(watch->display);
        watch->stop_fd = eventfd(0, EFD_CLOEXEC);
    }
    if (watch->stop_fd >= 0) {
        // Listening before the box is forked, so that its window cannot show unseen.
        XSelectInput(watch->display, watch->root, SubstructureNotifyMask);
        XSync(watch->display, False);
        watch->thread = std::thread([w = watch.get()] { w->run(); });
        std::unique_lock lock(watch->mutex);
        watch->waits.wait(lock, [&] { return watch->is_waiting; });
    }
    watch_ = std::move(watch);
}

X11BoxKeyboard::~X11BoxKeyboard() {
    if (!watch_) return;
    if (watch_->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(watch_->stop_fd, &one, sizeof one);
        watch_->thread.join();
    } else if (watch_->display != nullptr) {
        XCloseDisplay(watch_->display);
    }
    if (watch_->stop_fd >= 0) close(watch_->stop_fd);
    if (watch_->game_display == nullptr || x_display_lost()) return;
    // Dropped before the game's window takes the keyboard back, so that nothing typed after it
    // goes with them.
    watch_->drop_key_presses();
    watch_->give_the_keyboard_back();
}

}  // namespace platform::sdl
