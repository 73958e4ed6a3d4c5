// The X window behind an SDL window, so a test can ask the X server itself about it or do to it
// what another client would. SDL's window
// manager header brings Xlib in, whose names clash with the test framework's: it stays in the .cpp.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace sdl_test {

// 0 when the window is not an X11 one.
unsigned long x_window_of(SDL_Window* window);

// The icon the X server holds for the window (the desktop's icon property: width, height, then
// one 0xAARRGGBB value per pixel); empty when there is none or the window is not an X11 one.
std::vector<unsigned long> x_window_icon(SDL_Window* window);

// The Motif window-manager hints the X server holds for the window (flags, functions, decorations,
// input mode, status); empty when there are none or the window is not an X11 one.
std::vector<unsigned long> x_window_motif_hints(SDL_Window* window);

// The smallest and largest size the window asks the window manager for (its normal size hints),
// each absent when not asked.
struct XSizeLimits {
    std::optional<SDL_Point> minimum;
    std::optional<SDL_Point> maximum;
};
XSizeLimits x_window_size_limits(SDL_Window* window);

// Whether the X server shows the window now (mapped, with its parents).
bool x_window_viewable(SDL_Window* window);

// A message sent over SDL's own connection to a window of that connection that has just been
// destroyed, which the X server answers with an error; returns the gone window's id once the
// answer is in. 0 when the window is not an X11 one.
unsigned long x_send_to_a_gone_window(SDL_Window* window);
// The same over any connection.
unsigned long x_send_to_a_gone_window(_XDisplay* display);

// The pointer put at a point of the screen by another client of the X server, as a hand on the
// mouse would, without a click.
void x_move_pointer_elsewhere(int x, int y);

// Where the X server sends keys now, asked over a connection of another client: a window's id, or
// kKeysToNobody or kKeysToThePointersWindow.
constexpr unsigned long kKeysToNobody = 0;            // Xlib's None
constexpr unsigned long kKeysToThePointersWindow = 1;  // Xlib's PointerRoot
unsigned long x_keyboard_focus();
// The keys given to the window under the pointer by another client, as a player's click elsewhere
// on a desktop without a window manager gives them.
void x_give_keys_to_the_pointers_window();
// The start-up notification id the window names (its _NET_STARTUP_ID); "" for none.
std::string x_window_startup_id(SDL_Window* window);

// Asks, over SDL's own connection, that the window move to a point of its parent, and leaves the
// request in Xlib's buffer unsent, as a call of SDL's that does not flush would.
void x_move_window_unsent(SDL_Window* window, int x, int y);

// Where the X server has the window in its parent now, asked over a connection of another client;
// {-1, -1} when the window is not an X11 one.
SDL_Point x_window_place_elsewhere(SDL_Window* window);

// What a window manager's frame is to a window before the manager maps the frame: a window of
// another client's, not mapped, that the window is moved into at its top left, so that the X server
// shows the window (still mapped itself) only once show() maps the frame. The window goes back to
// the root as the frame ends.
class XStandInFrame {
public:
    explicit XStandInFrame(SDL_Window* window);
    ~XStandInFrame();
    XStandInFrame(const XStandInFrame&) = delete;
    XStandInFrame& operator=(const XStandInFrame&) = delete;
    // Whether the frame holds the window; false when there is no display or the window is not an X11 one.
    bool holds() const { return frame_ != 0; }
    void show();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long frame_ = 0;
};

// Counts the client messages that reach SDL's windows sent by some client (none of the X server's
// own events), from its making to its end.
class SentMessages {
public:
    SentMessages();
    ~SentMessages();
    SentMessages(const SentMessages&) = delete;
    SentMessages& operator=(const SentMessages&) = delete;
    int count() const { return count_; }

private:
    static int SDLCALL watch(void* self, SDL_Event* event);
    int count_ = 0;
    Uint8 state_before_ = 0;
};

}  // namespace sdl_test
