// The event loop of the stand-in window managers: each on a connection of its own, in a thread of
// its own, looking for events every few milliseconds until told to stop.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace test_support {

// Hands each event that comes on the connection to `handle` until `stop` is set.
template <typename Handle>
void serve_x_events(::Display* display, const std::atomic<bool>& stop, Handle handle) {
    while (!stop) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace test_support
