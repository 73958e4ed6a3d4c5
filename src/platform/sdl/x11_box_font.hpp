// The font SDL draws its message boxes with on X11, opened on a connection of its own so that a
// box's text can be measured, and broken to fit the screen, before SDL lays the box out: SDL sizes
// a box to its widest line and never wraps.
#pragma once

#include <memory>
#include <string_view>

namespace platform::sdl {

class X11BoxFont {
public:
    X11BoxFont();
    ~X11BoxFont();
    X11BoxFont(const X11BoxFont&) = delete;
    X11BoxFont& operator=(const X11BoxFont&) = delete;

    // False without a display or without the font; the measures are then generous estimates.
    bool is_open() const;
    int width(std::string_view text) const;
    // The distance from one line of a box to the next.
    int line_height() const;
    // The size of the X screen the font is on; 0 x 0 without a display.
    int screen_width() const;
    int screen_height() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
