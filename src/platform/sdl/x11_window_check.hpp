// What the X server itself says about a window, where SDL only repeats what it asked for: the
// window's real place and size, and whether a window manager runs that offers full screen. On
// X11 SDL counts a full-screen request as done once it is sent, though only a window manager can
// carry it out; these answers let the window system see a refusal. Also the pointer's place, a
// look whether the server has sent anything and a wait for its next event, all on SDL's own
// connection, where SDL's answers fall short or cost more; and where the keyboard goes once a
// window that holds it goes, which SDL leaves to nobody without a window manager.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/window_system.hpp"

// Xlib's connection, named without Xlib's header, whose macros would reach every includer.
struct _XDisplay;

namespace platform::sdl {

// The window's client area in root coordinates as the X server has it; nothing when the window
// is not an X11 one (SDL's own word then stands).
std::optional<Rect> x11_client_rect(SDL_Window* window);

// Whether the window can be seen on the screen as the X server has it now: mapped, and every
// window it lies in too (a window manager's frame among them). What is drawn into a window that
// cannot be seen is lost. Nothing when the window is not an X11 one.
std::optional<bool> x11_viewable(SDL_Window* window);

// Whether a window manager runs on the window's screen that lists full-screen windows among what
// it supports (the desktop's window-manager hints); nothing when the window is not an X11 one.
std::optional<bool> x11_full_screen_offered(SDL_Window* window);

// Where the pointer is on the screen now, asked of the X server: SDL's desktop-wide answer comes
// from a cache that only some of the server's events refresh (a plain move may leave it at the
// last click). Nothing when the window is not an X11 one.
std::optional<Point> x11_pointer_position(SDL_Window* window);

// Where the pointer is in the window now, asked of the X server: SDL's answer is where its last
// event put it, which a window moved or resized under a still pointer leaves behind. Nothing when
// the window is not an X11 one or the pointer is on another screen.
std::optional<Point> x11_pointer_in(SDL_Window* window);

// Keeps the pointer where it is on the screen while it lives: SDL puts the pointer back at its
// old place in a window that leaves full screen (or is destroyed in it), reckoned in the window
// where the window manager has just framed it, which moves the pointer by the frame's offset. The
// keeper moves it back, if it moved, when it ends. Nothing happens for a window that is not an X11 one.
class X11PointerKeeper {
public:
    explicit X11PointerKeeper(SDL_Window* window);
    ~X11PointerKeeper();
    X11PointerKeeper(const X11PointerKeeper&) = delete;
    X11PointerKeeper& operator=(const X11PointerKeeper&) = delete;

private:
    void* display_ = nullptr;  // SDL's connection, which outlives the window; null when not X11
    Point place_;
};

// Whether SDL's connection to the window's X server has anything for SDL's pump: events Xlib has
// read already, or bytes waiting on the connection. At most one poll, where a pump that finds
// nothing reads the connection four times; none when `seen_quiet`, the caller's wait having just
// found the connection quiet. Nothing when the window is not an X11 one.
std::optional<bool> x11_input_waiting(SDL_Window* window, bool seen_quiet);

// Sends the requests that Xlib holds unsent on SDL's connection to the window's X server, as SDL
// does not flush after every call. Xlib's own flush also reads the connection, twice: it is made
// only when something is unsent. Nothing happens when the window is not an X11 one.
void x11_send_requests(SDL_Window* window);

// Waits until SDL's connection to the window's X server has an event to read, `wake_fd` can be
// read (what it counts is then taken), or timeout_ms pass; what was asked must have been sent.
// Says whether the connection may have something as the wait ends (false only when the wait saw
// it quiet); nothing, at once, when the window is not an X11 one. SDL's own wait sends itself a
// wake-up message to one of its windows over a second connection, each time an event ends the
// wait; a window destroyed on the first connection right after may be gone by the time the server
// takes that message, and the server answers with an error. This wait sends no message.
std::optional<bool> x11_wait_for_event(SDL_Window* window, int wake_fd, int timeout_ms);

// Lets the keyboard fall to the window under the pointer when the window loses it by going (hidden,
// minimised or destroyed), as the X server's own default does. Without a window manager SDL gives a
// window it shows the keyboard such that it goes to nobody then: a box shown after the game's window
// hid would take no key. Nothing happens unless the window holds the keyboard so, or when it is not
// an X11 one.
void x11_let_keyboard_fall_to_the_pointer(SDL_Window* window);

// Lets the program outlive the loss of SDL's connection to the window's X server instead of being
// ended by Xlib (see x11_display_loss.hpp). Nothing happens when the window is not an X11 one.
void x11_outlive_connection_loss(SDL_Window* window);

// The major opcode of the X input extension on SDL's connection to the window's X server: 0 where
// the server has none or the connection is lost meanwhile; nothing when the window is not an X11
// one. A round trip, made outside any guarded call (x11_display_loss.hpp): SDL's event watches,
// which read the extension's events, run inside the guarded pump and under SDL's lock, where a
// request that meets a lost connection would jump over that lock.
std::optional<int> x11_input_extension_opcode(SDL_Window* window);
// The same asked on a connection of Xlib's: 0 where the server has none or the connection is lost
// before the answer comes.
int x11_input_extension_opcode_on(_XDisplay* display);

// Takes SDL's connection to the window's X server as lost when the server has hung up on it, as a
// call that waited on another process (a box's helper copy) cannot have seen: one poll, no Xlib
// call. Without a window (null), when a new connection to the display cannot be made.
void x11_look_for_hang_up(SDL_Window* window);

}  // namespace platform::sdl
