// What the X server itself shows of a window, read on a connection of the test's own: the proof
// that a frame fits the real window, where SDL's read-back only shows what SDL believes it drew.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sdl_test {

struct ServerPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
    std::uint32_t at(int x, int y) const { return rgb.at(static_cast<std::size_t>(y) * width + x); }
};

// Empty when the window is not an X11 one or the server cannot be asked.
ServerPixels server_pixels(SDL_Window* window);

}  // namespace sdl_test
