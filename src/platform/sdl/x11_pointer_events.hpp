// Where the pointer was on the screen at each of SDL's mouse motion events, read from the X
// server's own events as SDL hands them on (SDL_SYSWMEVENT, which must be enabled). SDL's motion
// events give only a point in a window; a window that came or moved under a resting pointer
// changes that point, and the window's place, asked later, cannot turn it back into the place on
// the screen at the event's time.
#pragma once

#include <SDL.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/messages.hpp"

namespace platform::sdl {

class X11PointerPlaces {
public:
    // Watches SDL's events from now on, until it ends.
    X11PointerPlaces();
    ~X11PointerPlaces();
    X11PointerPlaces(const X11PointerPlaces&) = delete;
    X11PointerPlaces& operator=(const X11PointerPlaces&) = delete;

    // The place of the oldest motion event SDL queued that was not taken yet, in the order SDL
    // queued them; the latest place known when there is none.
    Point take_motion_place();
    // Where the pointer is before the X server's first pointer event says.
    void set_place_if_unknown(Point place);
    // Whether the input extension's opcode is known: its events are read only from then on.
    bool knows_input_extension() const;
    // The input extension's major opcode, asked of the server outside the watch (0: none). The
    // watch runs inside SDL's pump, which is guarded against the connection's loss, and under
    // SDL's lock and this object's: it asks the server nothing.
    void know_input_extension(int opcode);

private:
    static int SDLCALL watch(void* self, SDL_Event* event);
    void on_event(const SDL_Event& event);

    std::mutex mutex_;  // SDL calls the watch on whichever thread queues an event
    std::deque<Point> motion_places_;
    Point latest_;
    bool known_ = false;
    // The X server's core events come before the SDL events made from them, the input
    // extension's after: a core place waits for its motion, a motion for its extension's place.
    bool core_place_waiting_ = false;
    bool motion_waiting_ = false;
    // The input extension's major opcode; -1 before it is known, 0 for none.
    std::atomic<int> input_extension_{-1};
};

}  // namespace platform::sdl
