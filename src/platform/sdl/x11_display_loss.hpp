// The X server's connection lost (the server ended, or a logout took it down): once the game's
// window has shown, the program ends as a logout's signal ends it, with the settings and the game in
// progress saved and exit code 0; before, the start fails. It makes no further call on the dead
// connection. A helper copy drawing a box ends at once.
#pragma once

#include <type_traits>

// Xlib's connection, named without Xlib's header, whose macros would reach every includer.
struct _XDisplay;

namespace platform::sdl {

// Makes ours Xlib's handler of a broken connection, for every connection of the process. Xlib's
// own prints a line and ends the process through exit(), which saves nothing.
void install_x_display_loss_watch();

// Lets the program go on after the connection broke: Xlib's last step on a broken connection, which
// ends the process unless told otherwise for that connection, leaves the guarded call the thread is
// in (below) or else returns, and the connection's calls do nothing from then on.
void outlive_loss_of(_XDisplay* display);

// Takes the connection as lost without Xlib having met it: a look at it saw the server hang up.
void note_x_display_lost();

// The game's window has shown, on a connection made to outlive a loss: from now on a loss ends the
// program as a logout does, and the line on the terminal says so; before, it says the start fails.
void note_game_window_shown();

// Whether the connection to the X server was lost; nothing may be asked of it then.
bool x_display_lost();

// Runs call(context) unless the connection is lost, with a way out for a loss in the middle of it:
// SDL waits for a window's map and unmap by reading the connection until the event comes, which a
// broken connection never sends, so Xlib's last step on the break jumps back here and the call
// ends. False when the connection is lost, before the call or during it.
// The jump passes over every frame between here and Xlib's last step without ending it, so only
// these may lie there: the call's own, which holds nothing to destroy (a lambda that captures
// pointers and plain values), and the C frames of SDL, Xlib and xcb, which hold no lock while they
// wait on the server (Xlib lets its connection's go before the last step). Never a frame of ours
// that holds a lock or an object with a destructor: SDL calls its event watches inside its pump,
// under its own watchers' lock, so a watch (X11PointerPlaces) asks the server nothing.
bool call_unless_x_display_lost(void (*call)(void*), void* context);

template <typename Call>
bool unless_x_display_lost(Call&& call) {
    return call_unless_x_display_lost(
        [](void* context) { (*static_cast<std::remove_reference_t<Call>*>(context))(); }, &call);
}

}  // namespace platform::sdl
