// A player's hands at the keyboard, on a connection of their own to the X server, for a test that
// plays in another thread while the test's own thread waits in a box: keys pressed through the X
// test extension (they go wherever the X server sends keys), the keyboard given to a window as
// another client may, and the box's window looked for by its title. Xlib's header stays in the
// .cpp, whose names clash with the test framework's.
#pragma once

#include <string>

struct _XDisplay;  // Xlib's Display

namespace sdl_test {

class XPlayerHands {
public:
    // Opened on the thread that will show the box, before it shows it: the box's helper copy is
    // forked then, and must not find a lock of Xlib's taken by another thread.
    XPlayerHands();
    ~XPlayerHands();
    XPlayerHands(const XPlayerHands&) = delete;
    XPlayerHands& operator=(const XPlayerHands&) = delete;

    bool usable() const { return display_ != nullptr && return_ != 0; }

    // The mapped top-level window titled `title`; 0 when none shows within `limit_ms`.
    unsigned long wait_for_window_titled(const std::string& title, int limit_ms);
    // The mapped top-level window titled `title`; 0 while there is none.
    unsigned long window_titled(const std::string& title);
    void give_keyboard_to(unsigned long window);
    // Return, or a letter key, pressed and released.
    void press_return();
    void press_letter(char letter);

private:
    void press(unsigned int code);

    _XDisplay* display_ = nullptr;
    unsigned int return_ = 0;
    unsigned int letters_[26] = {};
};

}  // namespace sdl_test
