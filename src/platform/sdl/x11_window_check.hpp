// What the X server itself says about a window, where SDL only repeats what it asked for: the
// window's real place and size, and whether a window manager runs that offers full screen. On
// X11 SDL counts a full-screen request as done once it is sent, though only a window manager can
// carry it out; these answers let the window system see a refusal.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/window_system.hpp"

namespace platform::sdl {

// The window's client area in root coordinates as the X server has it; nothing when the window
// is not an X11 one (SDL's own word then stands).
std::optional<Rect> x11_client_rect(SDL_Window* window);

// Whether a window manager runs on the window's screen that lists full-screen windows among what
// it supports (the desktop's window-manager hints); nothing when the window is not an X11 one.
std::optional<bool> x11_full_screen_offered(SDL_Window* window);

}  // namespace platform::sdl
