// The window manager's state of a window (_NET_WM_STATE) and of the desktop's focus, read and asked
// for over SDL's own connection. SDL counts a window full screen by what it asked for; a window
// manager may drop that state (around a minimise and restore) or take it away (from its own menu),
// and only its state says which window holds the keys since when.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace platform::sdl {

// Whether the window manager's state of the window holds full screen; nothing when no window
// manager runs or the window is not an X11 one.
std::optional<bool> x11_full_screen_state(SDL_Window* window);

// Asks the window manager to put the window full screen again, as an application asks. Says the
// number of the request on the connection: a change of the window's state told with that number or
// a later one comes after the window manager had the request (0 when nothing was asked).
unsigned long x11_ask_full_screen(SDL_Window* window);

// Asks the window manager to mark the window as wanting attention (its task-bar entry).
void x11_ask_for_attention(SDL_Window* window);

// Makes SDL's connection hear of changes to the desktop's properties (the active window among
// them), on top of what SDL listens for there. Nothing happens when the window is not an X11 one.
void x11_listen_to_the_desktop(SDL_Window* window);

// What an X event handed on by SDL says of interest here.
struct X11StateNews {
    // The window manager's state of this window changed, told with this request number.
    bool window_state = false;
    unsigned long serial = 0;
    // The desktop's active window changed, at this server time, to a window that is not this one.
    std::optional<std::uint32_t> focus_went_elsewhere;
};
X11StateNews x11_state_news(const SDL_SysWMmsg* message, SDL_Window* window);

// The time of the player's last input in the desktop's active window as that window tells the
// window manager (_NET_WM_USER_TIME, on the window its toolkit names for it); nothing when the
// active window is this one, when there is none, or when it tells no time.
std::optional<std::uint32_t> x11_active_window_user_time(SDL_Window* window);

// Whether X server time `a` is earlier than `b`: the times wrap round every 49 days.
constexpr bool x11_time_before(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b) < 0;
}

}  // namespace platform::sdl
