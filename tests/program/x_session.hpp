// The test's own connection to the virtual X display, used as a player's hands and eyes on the
// real program: its window found by the program's process id, what the X server shows of it read
// back, and mouse and keyboard input injected through the X test extension, so the program gets
// it exactly as it gets a player's.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support/x_window_picture.hpp"

namespace program_test {

using test_support::Picture;

struct WindowPlace {
    unsigned long window = 0;
    int left = 0, top = 0, width = 0, height = 0;  // the client area on the screen
};

class XSession {
public:
    XSession();  // on $DISPLAY
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Why the session cannot drive a program (no display, no test extension); empty when it can.
    const std::string& unusable_reason() const { return unusable_; }

    // The mapped top-level window of the process, found by the process id it names (inside its
    // frame under a window manager that frames windows); nothing while it has none.
    std::optional<WindowPlace> window_of(pid_t pid);
    // A mapped top-level window of any process whose title is `title` (a message box, which the
    // program shows from a helper copy of itself); nothing while there is none.
    std::optional<WindowPlace> window_titled(const std::string& title);
    // The width and height of the X screen.
    std::pair<int, int> screen_size();
    // What the X server shows in the window; empty when the window has gone.
    Picture picture(const WindowPlace& place);
    // What the X server shows on the whole screen, whichever windows lie on top.
    Picture screen();
    // The width and height of the icon the window gives the desktop; 0 x 0 when it gives none.
    std::pair<int, int> icon_size(const WindowPlace& place);
    // Whether the window's desktop state names it full screen: as the window manager keeps that
    // state, or as the program set it on the window before showing it.
    bool full_screen_state(const WindowPlace& place);
    // Whether the window's desktop state marks it as wanting the player's attention (its task-bar
    // entry), as a window manager marks a window it refused the focus.
    bool wants_attention(const WindowPlace& place);
    // The start-up id the window names as the one it completes (_NET_STARTUP_ID); empty for none.
    std::string startup_id(const WindowPlace& place);

    // Where the pointer is on the screen.
    std::pair<int, int> pointer();
    void move_pointer_on_screen(int x, int y);
    // Whether a window manager has announced itself on the display.
    bool window_manager_runs();
    // Whether some client holds the root window's requests (a window manager, or one that is still
    // ending: its hold goes only with its connection).
    bool window_requests_held();
    // The window the X server sends keys to now (0 for none, 1 for the window under the pointer).
    unsigned long keyboard_focus();
    // Whether the window manager has the window minimised (its ICCCM state is iconic): a compositing
    // one (mutter) keeps such a window mapped and only stops drawing it.
    bool minimised(const WindowPlace& place);
    // The window the window manager names as the active one on the desktop; 0 for none.
    unsigned long active_window();

    // A left click at a point of the window's client area: the pointer moves there first.
    void click(const WindowPlace& place, int x, int y);
    void move_pointer(const WindowPlace& place, int x, int y);
    // The mouse wheel turned by a number of notches at a point of the window: toward the player
    // (scrolling down) when positive.
    void wheel(const WindowPlace& place, int x, int y, int notches);
    // Gives the window the keyboard, as a window manager does with a box that appears: without
    // one, the focus may rest on a window that has gone and keys go nowhere.
    void focus(const WindowPlace& place);
    // A key pressed and released, named as X names its keys ("Return", "Escape", "a").
    void key(const std::string& name);
    // Keys held down together in this order and let go in the reverse one ("Control_L", "Alt_L", "d").
    void chord(const std::vector<std::string>& names);
    // The request to minimise the window that a click on its minimise box makes, sent to the
    // window manager.
    void minimise(const WindowPlace& place);
    // The request to bring the window to the front, restored when minimised, that a pager or a
    // click on its task-bar button makes, sent to the window manager.
    void activate(const WindowPlace& place);
    // The request to maximise the window that a click on its maximise box or a double click on its
    // title bar makes, sent to the window manager as a pager sends it.
    void maximise(const WindowPlace& place);
    // The request to take the window out of full screen that the window manager's own menu or
    // keys make, sent to it as a pager sends it.
    void leave_full_screen(const WindowPlace& place);
    // Whether the window manager offers to maximise the window (its maximise box); nothing while
    // it has not yet said what it offers.
    std::optional<bool> offers_maximise(const WindowPlace& place);
    // Whether the window asks its frame for a maximise box (the maximise function of its Motif
    // window-manager hints); nothing when it sets no such hints.
    std::optional<bool> asks_for_maximise(const WindowPlace& place);
    // The close request a window manager sends when the player clicks the window's close box.
    void ask_to_close(const WindowPlace& place);
    // Letters and digits typed one key after the other.
    void type(const std::string& text);

private:
    // Whether the window's desktop state (_NET_WM_STATE) names the state.
    bool StateNames(const WindowPlace& place, const char* state);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string unusable_;
};

}  // namespace program_test
