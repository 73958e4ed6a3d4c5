// What the X server shows of a window, read on a connection of the caller's own: the tests' proof
// of what is really on the screen, where a toolkit's own read-back only shows what it believes it
// drew. Xlib stays out of this header, whose names clash with the test framework's.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB (or 0xAARRGGBB where a picture keeps alpha), row by row
    std::uint32_t at(int x, int y) const { return rgb.at(static_cast<std::size_t>(y) * width + x); }
    bool empty() const { return rgb.empty(); }
};

// The window's whole client area on $DISPLAY; empty when the window or the display is not there.
Picture x_window_picture(unsigned long window);

}  // namespace test_support
