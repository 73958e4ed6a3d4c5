// The stand-in that loses map requests: the root window's substructure redirected to it, and its
// thread answering what comes.
#include "test_support/map_request_window_manager.hpp"

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

#include "x_event_loop.hpp"

namespace test_support {
namespace {

// Only one client may hold a screen's requests: another's try fails with an access error.
std::atomic<bool> g_refused{false};
int note_refusal(::Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) g_refused = true;
    return 0;
}

}  // namespace

struct MapRequestWindowManager::Impl {
    explicit Impl(int lost) : lost(lost), display(XOpenDisplay(nullptr)) {
        if (display == nullptr) return;
        // A test may end the X server under it: its calls then do nothing, where Xlib's own last
        // step on the broken connection would end the test's process.
        XSetIOErrorExitHandler(display, [](::Display*, void*) {}, nullptr);
        g_refused = false;
        const XErrorHandler previous = XSetErrorHandler(note_refusal);
        XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
        XSync(display, False);
        XSetErrorHandler(previous);
        if (g_refused) {
            XCloseDisplay(display);
            display = nullptr;
            return;
        }
        // Closed by its own thread: Xlib keeps a broken connection locked to the thread that met
        // the break, and another thread's close would wait for it for ever.
        thread = std::thread([this] {
            serve();
            XCloseDisplay(display);
        });
    }
    ~Impl() {
        if (display == nullptr) return;
        stop = true;
        thread.join();
    }

    void serve() {
        serve_x_events(display, stop, [this](const XEvent& event) {
            if (event.type == MapRequest) {
                const int seen = ++requests_seen;
                if (lost != kEveryRequest && seen > lost) XMapWindow(display, event.xmaprequest.window);
            } else if (event.type == ConfigureRequest) {
                const XConfigureRequestEvent& asked = event.xconfigurerequest;
                XWindowChanges changes{};
                changes.x = asked.x;
                changes.y = asked.y;
                changes.width = asked.width;
                changes.height = asked.height;
                changes.border_width = asked.border_width;
                changes.sibling = asked.above;
                changes.stack_mode = asked.detail;
                XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
            }
            XSync(display, False);
        });
    }

    int lost;
    ::Display* display;
    std::atomic<int> requests_seen{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

MapRequestWindowManager::MapRequestWindowManager(int lost_map_requests)
    : impl_(std::make_unique<Impl>(lost_map_requests)) {}
MapRequestWindowManager::~MapRequestWindowManager() = default;
bool MapRequestWindowManager::running() const { return impl_->display != nullptr; }
int MapRequestWindowManager::map_requests_seen() const { return impl_->requests_seen.load(); }

}  // namespace test_support
