// A later start's activation of the running copy on X11, in the desktop's own terms: the start
// takes what the window manager will grant a focus request by (its start-up notification id, or a
// time of the X server's own taken as it starts), and the running copy asks for the focus with it.
#pragma once

#include <SDL.h>

#include "platform/activation_token.hpp"

namespace platform::sdl {

// What this start hands the running copy: the start-up id it was started with, taken out of the
// environment (a program this one starts must not end the start's notification as its own), and
// the time of the user action behind it: the id's own, or else one the X server gives now, over a
// connection of this call's own. Empty where there is neither (no id, no display to ask).
ActivationToken x11_start_activation_token();

// Whether the window manager takes the request for the focus `token` makes for the window, and
// restores and raises the window when it grants it: one runs that lists activation requests among
// what it supports, and the token has a time.
bool x11_window_manager_activates(SDL_Window* window, const ActivationToken& token);

// Brings the window to the front with the keyboard for a start that asked with `token`: an id is
// named on the window as the start-up it completes (a window manager that knows the launch from it
// activates the window by its time) and the notification of that start-up is ended; with a time,
// the window manager is asked for the activation as an application asks for it, with that time; with
// none running, the window is raised and given the keyboard itself. False when nothing of that was
// done for want of a time or of an X11 window: the caller asks in its own way then.
// With `ask` false the start-up is completed alone (the id named, its notification ended), for a
// request the caller knows the window manager would refuse: some (xfwm4) raise the window they
// refuse the focus, over the window that keeps the keys.
bool x11_bring_to_front_for_start(SDL_Window* window, const ActivationToken& token, bool ask = true);

}  // namespace platform::sdl
