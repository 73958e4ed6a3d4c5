// The X window behind an SDL window, so a test can ask the X server itself about it. SDL's window
// manager header brings Xlib in, whose names clash with the test framework's: it stays in the .cpp.
#pragma once

#include <SDL.h>

#include <vector>

namespace sdl_test {

// 0 when the window is not an X11 one.
unsigned long x_window_of(SDL_Window* window);

// The icon the X server holds for the window (the desktop's icon property: width, height, then
// one 0xAARRGGBB value per pixel); empty when there is none or the window is not an X11 one.
std::vector<unsigned long> x_window_icon(SDL_Window* window);

}  // namespace sdl_test
