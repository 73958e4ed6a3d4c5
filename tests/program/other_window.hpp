// Another program's window beside the game, as a player's terminal is: a plain window of one colour
// on an X connection of its own, placed where it asks, which records the keys the X server sends it
// and, as a desktop toolkit's window does, tells the window manager the time of each.
// Xlib stays out of this header, whose names clash with the test framework's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace program_test {

class OtherWindow {
public:
    // The client area's place on the screen and its colour (0xRRGGBB); shown at once.
    OtherWindow(int left, int top, int width, int height, std::uint32_t rgb);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    // Why there is no such window; empty when it shows.
    const std::string& failure() const { return failure_; }
    unsigned long id() const;
    std::uint32_t colour() const { return colour_; }
    // The keys the window has been sent since it was made, as X names them ("space", "k").
    std::vector<std::string> keys();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint32_t colour_ = 0;
    std::string failure_;
};

}  // namespace program_test
