// SDL's mouse events as the parts of the classic mouse messages: which message a button press or
// release is, the kMk flags of the buttons and keys held, wheel notches as deltas, and the mapping
// from window pixels to the logical client area through the presentation rectangle.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/window_system.hpp"

namespace platform::sdl {

// The message of a button press or release, 0 for buttons without one. SDL counts clicks in a
// row; the classic system sends every second press of a run as a double click.
std::uint32_t button_message(Uint8 button, bool pressed, int clicks);
// SDL's mask bit for a button (SDL_BUTTON(button)), 0 for none.
Uint32 button_mask(Uint8 button);
// kMk flags from SDL's button mask and modifier keys.
std::uintptr_t mouse_key_flags(Uint32 buttons, Uint16 modifiers);
// kMouseWheel's wparam: the flags in the low word, ±kWheelDelta a notch (positive away from
// the user) in the high word.
std::uintptr_t wheel_wparam(const SDL_MouseWheelEvent& event, std::uintptr_t key_flags);

// Where a logical client area of logical_size is shown in a window of window_size: scaled as large
// as it fits with its proportions kept, and centred (bars left and right, or above and below).
// With no logical size the whole window is the client area.
Rect presentation_rect(Point window_size, Point logical_size);
// A point in window pixels as a point of the logical client area; points outside the
// presentation rectangle map outside the area (negative, or past its size).
Point to_logical(Point window_point, Point window_size, Point logical_size);

}  // namespace platform::sdl
