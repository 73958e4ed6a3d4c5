// A watch over SDL's wait for a window it shows to be mapped. SDL reads its connection until the
// map's notice comes, with no end to the wait; under a window manager the map is only a request,
// which a manager that is still starting may lose, and then the window never comes and the start
// hangs, deaf to a logout's or a kill's request to end. While the watch lives, a thread of its own
// on a connection of its own asks again for a window that is still unmapped (after 1 s, then 2, 4
// and every 8 s), and on a request to end the program sends SDL's wait the notice it waits for, so
// that the start goes on to the program's orderly end.
#pragma once

#include <SDL.h>

#include <memory>

namespace platform::sdl {

class X11MapWatch {
public:
    // Starts watching the window, which SDL is about to show; nothing happens for a window that is
    // not an X11 one, or when no second connection can be made.
    explicit X11MapWatch(SDL_Window* window);
    // Stops the watch. Call once SDL's show has returned.
    ~X11MapWatch();
    X11MapWatch(const X11MapWatch&) = delete;
    X11MapWatch& operator=(const X11MapWatch&) = delete;

    // Whether the watch ended SDL's wait with a notice of its own, the window still unmapped: SDL
    // then takes it as shown, and whatever it asks of the window next may fail.
    bool woke_the_wait() const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace platform::sdl
