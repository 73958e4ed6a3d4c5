// The headless window system: a simulated desktop with no display behind it. It plays a scripted list
// of messages, runs timers on platform::clock() and records everything asked of it, so tests can drive
// every input path of the engine and read back what the engine did to its windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.hpp"

namespace platform {

// The frame the simulated desktop draws round a windowed main window: a border on the left, the right
// and the bottom, and the border plus a caption bar on top.
inline constexpr int kHeadlessBorderPx = 3;
inline constexpr int kHeadlessCaptionPx = 24;

// Timers never run faster than this, as on a real desktop.
inline constexpr std::uint32_t kMinimumTimerPeriodMs = 10;

// Ids of the standard cursors are 1 + the shape's place in StandardCursor; created cursors take ids
// from here up, so a test can tell the two apart.
inline constexpr CursorId kFirstCreatedCursor = 0x100;

// Operations a test can make fail, for the engine's error paths.
struct HeadlessFaults {
    bool create_window = false;       // create_window returns 0
    bool set_full_screen = false;     // set_full_screen refuses
    bool create_cursor = false;       // create_cursor returns 0
    bool set_clipboard_text = false;  // set_clipboard_text returns false
    // A window manager that keeps windows from taking the focus from the one the player works in:
    // bring_to_front_for_start changes nothing, and show_window brings a window up without the
    // keyboard (switch_active_window, the player's own choice, still gives it).
    bool keeps_the_focus_away = false;
};

// One window as the simulated desktop keeps it.
struct HeadlessWindow {
    WindowSpec spec;  // as created
    WindowState state = WindowState::hidden;
    WindowState state_before_hiding = WindowState::normal;  // what ShowCommand::show brings back
    std::string title;
    ArgbPicture icon;
    bool enabled = true;
    bool full_screen = false;
    Rect normal_rect;  // the outer rectangle in the normal, windowed state
};

struct HeadlessTimer {
    WindowId window = 0;
    std::uintptr_t id = 0;
    std::uint32_t period_ms = 0;
    std::uint32_t due_ms = 0;     // when it next turns into a kTimer message
    bool is_pending = false;      // a kTimer message of it waits in the queue
};

struct HeadlessCursor {
    ArgbPicture picture;
    Point hot_spot;
};

struct TrackedMouse {
    WindowId window = 0;  // 0: no tracking asked for
    std::uint32_t hover_ms = 0;
};

// The message queue is one FIFO: script() and post_message() both append to it, and peek_message()
// hands out its front. Scripted messages keep the time_ms they were given; posted ones, and the ones
// the desktop makes itself, are stamped with platform::clock() when they enter the queue. A timer that
// is due joins the back of the queue at the peek that finds it due, so messages already queued come
// first; it has at most one kTimer message pending, and its next period counts from the peek that
// hands that message out, so missed periods are coalesced, not caught up.
//
// What the desktop posts by itself (see show_window and friends below):
//   show_window   kSize (kSizeRestored / kSizeMinimized / kSizeMaximized, client width | height << 16,
//                 0 for minimised) when the window enters that state; kActivateApp 0 before it when
//                 the app loses its active window, kActivateApp 1 after it when the app gains one.
//   destroy_window  kActivateApp 0 when it was the active window, then kDestroy.
//   move_window   kMove with the new client top-left, unless maximised or full screen.
//   set_enabled   kEnable when the flag changes.
//   set_full_screen  kSize with the new client size when a shown window changes.
// All of them go to the window concerned; creating a window posts nothing.
//
// Handing out a mouse message (kMouseMove .. kMiddleButtonDoubleClick) of a known window moves the
// simulated cursor to its point, as the real mouse would have moved; kMouseHover and kMouseLeave end
// the window's mouse tracking.
//
// Every method locks one mutex, so post_message and wake work from any thread. The clock is never
// called under that lock: the clock's waiters ask the queue under the clock's own lock.
class HeadlessWindowSystem final : public WindowSystem {
public:
    HeadlessWindowSystem();

    // --- windows ---
    // Windows start hidden. A windowed main window's outer rectangle starts at (spec.x, spec.y) and
    // holds a client area of spec.width x spec.height inside the headless frame; a full-screen one
    // covers the screen; an invisible one is 0 x 0 at (spec.x, spec.y).
    WindowId create_window(const WindowSpec& spec) override;
    void destroy_window(WindowId window) override;
    // hide: hidden. show: back to the shown state it had before hiding (normal at first).
    // show_normal, restore: normal. minimise: minimised. maximise: maximised, covering the work area.
    // A main window that ends normal or maximised becomes the active one and comes to the front; one
    // that is hidden or minimised stops being active.
    void show_window(WindowId window, ShowCommand command) override;
    WindowState window_state(WindowId window) const override;
    void set_title(WindowId window, const std::string& title) override;
    void set_icon(WindowId window, const ArgbPicture& icon) override;
    void move_window(WindowId window, int x, int y) override;
    // A minimised window keeps the rectangles of its normal state.
    Rect window_rect(WindowId window) const override;
    Rect client_rect_on_screen(WindowId window) const override;
    // The headless frame: kHeadlessBorderPx on the left, right and bottom, kHeadlessBorderPx +
    // kHeadlessCaptionPx on top, whether or not the window has a maximise box.
    Rect outer_rect_for_client(const Rect& client, bool maximise_box) const override;
    bool set_full_screen(WindowId window, bool full_screen) override;
    void set_enabled(WindowId window, bool enabled) override;

    // --- the desktop ---
    Rect work_area() const override;
    Point screen_size() const override;
    WindowId active_window() const override;
    void bring_to_front(WindowId window) override;
    // As bring_to_front, unless the focus is kept away (HeadlessFaults); logged with the token.
    void bring_to_front_for_start(WindowId window, const ActivationToken& token) override;
    // Empty: no display to take a time from.
    ActivationToken start_activation_token() override { return {}; }
    // The front-most main window, normal or maximised, whose client area holds the point.
    WindowId window_at(Point screen) const override;
    Point cursor_position() const override;
    Point cursor_position_in(WindowId window) const override;

    // --- the message pump ---
    bool peek_message(Message& out) override;
    // Ends when a message is queued, a timer falls due, wake() is called or the timeout passes. A
    // wake() that came while nobody waited ends the next wait at once. Timeouts longer than the
    // clock can tell apart (2^31 - 1 ms) are cut to that.
    void wait_for_message(std::uint32_t timeout_ms) override;
    void post_message(const Message& message) override;
    void wake() override;
    void default_window_proc(const Message& message) override;
    // Setting a timer again replaces it; killing it also drops its pending kTimer message.
    void set_timer(WindowId window, std::uintptr_t id, std::uint32_t period_ms) override;
    void kill_timer(WindowId window, std::uintptr_t id) override;
    // Names match without regard to ASCII letter case, as a real desktop's do. 0 for an empty name or
    // when the range is used up.
    std::uint32_t register_window_message(const std::string& name) override;

    // --- mouse and cursor ---
    void set_capture(WindowId window) override;
    void release_capture() override;
    WindowId capture() const override;
    void show_cursor(bool shown) override;
    CursorId standard_cursor(StandardCursor shape) override;
    CursorId create_cursor(const ArgbPicture& picture, Point hot_spot) override;
    void destroy_cursor(CursorId cursor) override;
    void set_cursor(CursorId cursor) override;
    void track_mouse(WindowId window, std::uint32_t hover_ms) override;

    // --- clipboard ---
    std::string clipboard_text() const override;
    bool set_clipboard_text(const std::string& text) override;

    std::string last_error() const override;

    // --- driving the simulated desktop (tests) ---
    void script(std::vector<Message> messages);
    // Also makes the work area the whole screen; narrow it afterwards with set_work_area.
    void set_screen_size(Point size);
    void set_work_area(const Rect& area);
    void set_cursor_position(Point screen);
    // The user activates one of the windows, or (0) another program; kActivateApp follows as the
    // change implies.
    void switch_active_window(WindowId window);
    void inject_faults(const HeadlessFaults& faults);

    // --- reading it back (tests) ---
    // Every call that asked something of the desktop, oldest first, as "name arguments" lines such as
    // "show_window 1 maximise" or "set_timer 1 7 10"; also those default_window_proc makes. Queries
    // and the pump are not listed.
    std::vector<std::string> calls() const;
    void clear_calls();
    std::size_t pending_messages() const;
    std::optional<HeadlessWindow> window(WindowId window) const;
    std::vector<WindowId> windows_front_to_back() const;
    std::vector<HeadlessTimer> timers() const;
    bool is_cursor_shown() const;
    CursorId current_cursor() const;
    std::optional<HeadlessCursor> created_cursor(CursorId cursor) const;
    std::size_t created_cursor_count() const;
    TrackedMouse tracked_mouse() const;
    // How many wait_for_message calls actually waited on the clock.
    int blocking_waits() const;

private:
    using TimerKey = std::pair<WindowId, std::uintptr_t>;

    // All of these expect mutex_ to be held.
    HeadlessWindow* find(WindowId window);
    const HeadlessWindow* find(WindowId window) const;
    HeadlessWindow* find_or_report(WindowId window, const char* operation);
    Rect outer_rect_of(const HeadlessWindow& window) const;
    Rect client_rect_of(const HeadlessWindow& window) const;
    void post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
    void post_size(WindowId window, const HeadlessWindow& record);
    void activate(WindowId window);
    void deactivate();
    void raise(WindowId window);
    void destroy(WindowId window);
    void show(WindowId window, HeadlessWindow& record, ShowCommand command);
    void note_handed_out(const Message& message);
    void log(std::string call);

    mutable std::mutex mutex_;
    std::uint32_t now_ms_ = 0;  // the clock as read before the lock, for what the call posts

    std::deque<Message> queue_;
    std::map<TimerKey, HeadlessTimer> timers_;
    bool is_woken_ = false;
    int blocking_waits_ = 0;

    std::map<WindowId, HeadlessWindow> windows_;
    std::vector<WindowId> z_order_;  // front first
    WindowId next_window_ = 1;
    WindowId active_ = 0;
    WindowId capture_ = 0;
    Point screen_{1024, 768};
    Rect work_area_{0, 0, 1024, 768};
    Point cursor_position_;

    bool is_cursor_shown_ = true;
    CursorId current_cursor_ = 0;
    std::map<CursorId, HeadlessCursor> created_cursors_;
    CursorId next_cursor_ = kFirstCreatedCursor;
    TrackedMouse tracked_;

    std::map<std::string, std::uint32_t> registered_;  // by the name folded to lower case
    std::string clipboard_;
    HeadlessFaults faults_;
    std::vector<std::string> calls_;
    std::string last_error_;
};

}  // namespace platform
