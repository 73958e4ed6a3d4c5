// The stand-in window manager: its hints on the root window and its thread answering requests.
#include "test_support/fake_window_manager.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <thread>

#include "x_event_loop.hpp"

namespace test_support {

struct FakeWindowManager::Impl {
    explicit Impl(Answer answer) : answer(answer), display(XOpenDisplay(nullptr)) {
        if (display == nullptr) return;
        root = DefaultRootWindow(display);
        check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(display, root, supporting, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
        XChangeProperty(display, check, supporting, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
        state = XInternAtom(display, "_NET_WM_STATE", False);
        full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        change_state = XInternAtom(display, "WM_CHANGE_STATE", False);
        const Atom supported[] = {state, full_screen};
        XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(supported), 2);
        // Requests come as client messages sent to the root window for its substructure.
        XSelectInput(display, root, SubstructureNotifyMask);
        XSync(display, False);
        thread = std::thread([this] { serve(); });
    }
    ~Impl() {
        if (display == nullptr) return;
        stop = true;
        thread.join();
        XDeleteProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
        XDeleteProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False));
        XDestroyWindow(display, check);
        XCloseDisplay(display);
    }

    void serve() {
        serve_x_events(display, stop, [this](const XEvent& event) { answer_event(event); });
    }

    void answer_event(const XEvent& event) {
        const bool asks_full_screen =
            event.type == ClientMessage && event.xclient.message_type == state &&
            event.xclient.data.l[0] == 1 && static_cast<Atom>(event.xclient.data.l[1]) == full_screen;
        // A minimise request, which a manager carries out by unmapping the window; mapping
        // it again (as a restore does) brings it back.
        const bool asks_iconic = event.type == ClientMessage && event.xclient.message_type == change_state &&
                                 event.xclient.data.l[0] == IconicState;
        // A window newly shown on the desktop takes the keyboard, as under a player's
        // manager; when it goes, the keyboard follows the pointer again.
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            XSetInputFocus(display, event.xmap.window, RevertToPointerRoot, CurrentTime);
            XSync(display, False);
        }
        if (asks_iconic) {
            XUnmapWindow(display, event.xclient.window);
            XSync(display, False);
        }
        if (asks_full_screen && answer == Answer::grant) {
            const Screen* screen = DefaultScreenOfDisplay(display);
            XMoveResizeWindow(display, event.xclient.window, 0, 0,
                              static_cast<unsigned>(screen->width),
                              static_cast<unsigned>(screen->height));
            // The window's state says so, as a manager keeps it for the desktop to read.
            XChangeProperty(display, event.xclient.window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&full_screen), 1);
            XSync(display, False);
        }
    }

    Answer answer;
    ::Display* display;
    ::Window root = 0;
    ::Window check = 0;
    Atom state = None;
    Atom full_screen = None;
    Atom change_state = None;
    std::atomic<bool> stop{false};
    std::thread thread;
};

FakeWindowManager::FakeWindowManager(Answer answer) : impl_(std::make_unique<Impl>(answer)) {}
FakeWindowManager::~FakeWindowManager() = default;
bool FakeWindowManager::running() const {
    return impl_->display != nullptr;
}

}  // namespace test_support
