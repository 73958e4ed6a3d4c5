// Windows, their message pump, the mouse cursor and the clipboard: what the engine's application
// object asks of the desktop. Two back ends serve it: the SDL2 one (platform/sdl) on a real display,
// and the headless one (platform/headless), which plays a scripted list of messages and records what
// was asked of it, so every input path of the engine runs in tests.
//
// Only the thread that made the window system calls it, except post_message and wake, which any
// thread may call (the cursor and loading threads, the single-instance listener).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/activation_token.hpp"
#include "platform/messages.hpp"

namespace platform {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How late a timer may come while the thread sleeps for nothing else (WindowSystem::set_timer):
// one period, and never more than this.
inline constexpr std::uint32_t kTimerLatenessMs = 20;

// When a wait ends for a timer due at due_ms, unless something else ends it first.
inline std::uint32_t timer_wait_end_ms(std::uint32_t due_ms, std::uint32_t period_ms) {
    return due_ms + (period_ms < kTimerLatenessMs ? period_ms : kTimerLatenessMs);
}

// 32-bit pixels 0xAARRGGBB, row by row, no padding: icons and cursor pictures.
struct ArgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

enum class WindowKind {
    main,       // the game's window: shown, takes input
    invisible,  // a hidden helper window of size 0 x 0 that the music binds to; never takes input
};

struct WindowSpec {
    WindowKind kind = WindowKind::main;
    std::string title;     // UTF-8
    int x = 0, y = 0;      // outer top-left on the screen (windowed)
    int width = 0;         // client size in pixels
    int height = 0;
    bool full_screen = false;
    bool maximise_box = false;
    bool topmost = false;
};

enum class ShowCommand { hide, show, show_normal, minimise, maximise, restore };
enum class WindowState { hidden, normal, minimised, maximised };

// The system's own cursor shapes.
enum class StandardCursor { arrow, hand, ibeam, no, size_all, size_nesw, size_ns, size_nwse, size_we, wait };

using CursorId = std::uint32_t;  // 0 is "no cursor"

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // --- windows ---
    // 0 when the window cannot be made; last_error() then says why.
    virtual WindowId create_window(const WindowSpec& spec) = 0;
    // Posts kDestroy for the window, then forgets it.
    virtual void destroy_window(WindowId window) = 0;
    virtual void show_window(WindowId window, ShowCommand command) = 0;
    virtual WindowState window_state(WindowId window) const = 0;
    virtual void set_title(WindowId window, const std::string& title) = 0;
    virtual void set_icon(WindowId window, const ArgbPicture& icon) = 0;
    virtual void move_window(WindowId window, int x, int y) = 0;
    // Outer rectangle and client rectangle, both in screen coordinates.
    virtual Rect window_rect(WindowId window) const = 0;
    virtual Rect client_rect_on_screen(WindowId window) const = 0;
    // The outer size of a window whose client area has the given size, with the frame a windowed
    // main window gets (caption and border).
    virtual Rect outer_rect_for_client(const Rect& client, bool maximise_box) const = 0;
    // Switches an existing window between windowed and full screen; false when refused.
    virtual bool set_full_screen(WindowId window, bool full_screen) = 0;
    virtual void set_enabled(WindowId window, bool enabled) = 0;

    // --- the desktop ---
    virtual Rect work_area() const = 0;       // the desktop less panels and docks
    virtual Point screen_size() const = 0;    // the display's resolution
    virtual WindowId active_window() const = 0;
    virtual void bring_to_front(WindowId window) = 0;
    // Brings the window to the front with the keyboard for a later start that asked for it and
    // handed over `token` (empty from a start that handed nothing): a window manager that keeps
    // windows from taking the focus grants the request by it, or refuses it as it sees fit.
    virtual void bring_to_front_for_start(WindowId window, const ActivationToken& token) = 0;
    // For this process, started while another copy runs: what it hands that copy for the window
    // manager to grant it the keyboard (activation_token.hpp). Empty without a display.
    virtual ActivationToken start_activation_token() = 0;
    // The window whose client area holds the screen point, or 0.
    virtual WindowId window_at(Point screen) const = 0;
    virtual Point cursor_position() const = 0;  // screen coordinates
    // The pointer in the coordinates the window's mouse messages use: where the system shows the
    // window's picture scaled (a full screen larger than the picture), in the picture's pixels.
    virtual Point cursor_position_in(WindowId window) const = 0;

    // --- the message pump ---
    // Takes the next message off the queue without blocking; false when there is none. Timers
    // that are due are turned into kTimer messages here.
    virtual bool peek_message(Message& out) = 0;
    // Blocks until a message may be pending, wake() is called, or timeout_ms passes (on
    // platform::clock()). Returns at once when a message is already pending or a timer is due; a
    // timer falling due during the wait ends it only at timer_wait_end_ms (see set_timer).
    virtual void wait_for_message(std::uint32_t timeout_ms) = 0;
    // Appends a message to the queue; any thread.
    virtual void post_message(const Message& message) = 0;
    // Ends a wait_for_message early; any thread.
    virtual void wake() = 0;
    // The system's answer to a message the window procedure did not handle: kSysKeyDown with F4
    // posts kClose, kClose destroys the window, kSysCommand minimises, restores or closes.
    virtual void default_window_proc(const Message& message) = 0;
    // A kTimer message with the id every period_ms for the window, until killed. A timer is the
    // least urgent of messages: while the thread sleeps for nothing else it comes up to one
    // period late (kTimerLatenessMs at most), so that it rides on the wakes the thread makes
    // anyway: a 10 ms timer beside 60 frames a second comes with each frame instead of waking the
    // thread a hundred more times a second.
    virtual void set_timer(WindowId window, std::uintptr_t id, std::uint32_t period_ms) = 0;
    virtual void kill_timer(WindowId window, std::uintptr_t id) = 0;
    // A message id unique to the name within the process (kFirstRegistered and up); the same name
    // gives the same id.
    virtual std::uint32_t register_window_message(const std::string& name) = 0;

    // --- mouse and cursor ---
    virtual void set_capture(WindowId window) = 0;
    virtual void release_capture() = 0;
    virtual WindowId capture() const = 0;
    virtual void show_cursor(bool shown) = 0;
    virtual CursorId standard_cursor(StandardCursor shape) = 0;
    // A cursor from a picture with its hot spot; 0 when it cannot be made.
    virtual CursorId create_cursor(const ArgbPicture& picture, Point hot_spot) = 0;
    virtual void destroy_cursor(CursorId cursor) = 0;
    virtual void set_cursor(CursorId cursor) = 0;
    // kMouseHover after the mouse rests hover_ms in the window, and kMouseLeave when it leaves.
    virtual void track_mouse(WindowId window, std::uint32_t hover_ms) = 0;

    // --- clipboard (UTF-8) ---
    virtual std::string clipboard_text() const = 0;
    virtual bool set_clipboard_text(const std::string& text) = 0;

    virtual std::string last_error() const = 0;
};

class MessageBoxBackend;

// The SDL2 back end when a display can be opened (null otherwise, with the reason in *error).
std::unique_ptr<WindowSystem> make_sdl_window_system(std::string* error);
// Where the SDL back end writes what goes wrong without ending anything (an X error about a
// window that has just gone, say): one line at a time, from whichever thread met it, so the log
// must take lines from any thread. Standard error until set; null sets that back.
using WindowSystemLog = void (*)(const std::string& line);
void set_window_system_log(WindowSystemLog log);
// Message boxes on the display through SDL, parented to the main window of `windows` when that is
// the SDL back end (null: no parent). The window system must outlive the boxes; code above the
// platform layer installs them with set_message_box_backend().
std::unique_ptr<MessageBoxBackend> make_sdl_message_boxes(const WindowSystem* windows);

}  // namespace platform
