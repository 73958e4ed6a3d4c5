// The keyboard while a box of the program stands, on X11. SDL draws the box in a helper copy of the
// program over a connection of its own and gives it no keyboard: without a window manager the
// game's window keeps it (SDL gave it so when it showed the window), the box takes no key, and
// what the player types at the box waits on SDL's connection for the game until the box goes.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace platform::sdl {

// Lives for as long as the box is shown. Made before the box: it watches for the box's window
// (transient for `parent`, or titled `title`) and, when it shows where no window manager runs,
// puts it over the middle of `parent` and gives it the keyboard. Ended after the box: drops the key presses that reached the game's windows
// meanwhile, and gives the keyboard back to `parent` where it held it before the box and no window
// manager is there to. Nothing happens on a display that was lost or is not an X11 one; `parent`
// may be null (a box before the game's window), and then only the watch is kept.
class X11BoxKeyboard {
public:
    X11BoxKeyboard(SDL_Window* parent, const std::string& title);
    ~X11BoxKeyboard();
    X11BoxKeyboard(const X11BoxKeyboard&) = delete;
    X11BoxKeyboard& operator=(const X11BoxKeyboard&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace platform::sdl
