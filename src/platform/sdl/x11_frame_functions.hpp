// What the window manager's frame offers on the game's window, asked through the Motif hints that
// window managers read for it: a window that cannot be maximised asks for no maximise box, so the
// frame need show no button that does nothing. SDL writes the property as it makes a window (for
// its border alone): this is written after it, over SDL's own connection.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// The Motif hints' values for the game's window: the frame's functions and decorations, as the
// X server holds them in the window's "_MOTIF_WM_HINTS" property.
struct FrameFunctions {
    unsigned long flags = 0;
    unsigned long functions = 0;
    unsigned long decorations = 0;
};

// Close, minimise and move always. Maximise and its box only where `maximise` (the player's
// settings allow it, and a maximise switches to full screen), and with it the resize: window
// managers (openbox among them) offer no maximise on a window they may not resize. Without it
// the window keeps its one size, which the size hints hold too.
FrameFunctions frame_functions(bool maximise);

// Writes them on the window; nothing happens when the window is not an X11 one.
void x11_ask_frame_functions(SDL_Window* window, bool maximise);

}  // namespace platform::sdl
