// The window system on a real display through SDL2: windows, the message pump that turns SDL's
// events into the classic message records, timers, mouse tracking, cursors and the clipboard.
// Code above the platform layer reaches it only through make_sdl_window_system().
#pragma once

#include <SDL.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/keyboard_translator.hpp"
#include "platform/sdl/x11_pointer_events.hpp"
#include "platform/window_system.hpp"

namespace platform::sdl {

class SdlWindowSystem final : public WindowSystem {
public:
    // Null (with the reason in *error) when SDL's video cannot start, e.g. without a display.
    static std::unique_ptr<SdlWindowSystem> open(std::string* error);
    ~SdlWindowSystem() override;
    SdlWindowSystem(const SdlWindowSystem&) = delete;
    SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

    // --- WindowSystem ---
    WindowId create_window(const WindowSpec& spec) override;
    void destroy_window(WindowId window) override;
    void show_window(WindowId window, ShowCommand command) override;
    WindowState window_state(WindowId window) const override;
    void set_title(WindowId window, const std::string& title) override;
    void set_icon(WindowId window, const ArgbPicture& icon) override;
    void move_window(WindowId window, int x, int y) override;
    Rect window_rect(WindowId window) const override;
    Rect client_rect_on_screen(WindowId window) const override;
    Rect outer_rect_for_client(const Rect& client, bool maximise_box) const override;
    bool set_full_screen(WindowId window, bool full_screen) override;
    void set_enabled(WindowId window, bool enabled) override;

    Rect work_area() const override;
    Point screen_size() const override;
    WindowId active_window() const override;
    void bring_to_front(WindowId window) override;
    void bring_to_front_for_start(WindowId window, const ActivationToken& token) override;
    ActivationToken start_activation_token() override;
    WindowId window_at(Point screen) const override;
    Point cursor_position() const override;
    Point cursor_position_in(WindowId window) const override;

    bool peek_message(Message& out) override;
    void wait_for_message(std::uint32_t timeout_ms) override;
    void post_message(const Message& message) override;
    void wake() override;
    void default_window_proc(const Message& message) override;
    void set_timer(WindowId window, std::uintptr_t id, std::uint32_t period_ms) override;
    void kill_timer(WindowId window, std::uintptr_t id) override;
    std::uint32_t register_window_message(const std::string& name) override;

    void set_capture(WindowId window) override;
    void release_capture() override;
    WindowId capture() const override;
    void show_cursor(bool shown) override;
    CursorId standard_cursor(StandardCursor shape) override;
    CursorId create_cursor(const ArgbPicture& picture, Point hot_spot) override;
    void destroy_cursor(CursorId cursor) override;
    void set_cursor(CursorId cursor) override;
    void track_mouse(WindowId window, std::uint32_t hover_ms) override;

    std::string clipboard_text() const override;
    bool set_clipboard_text(const std::string& text) override;

    std::string last_error() const override { return last_error_; }

    // --- for the display and the message boxes of this back end ---
    // The SDL window behind a window; null for unknown and invisible windows.
    SDL_Window* sdl_window(WindowId window) const;
    // The first main window that exists, or 0.
    WindowId main_window() const;
    bool is_full_screen(WindowId window) const;
    // The hook for the display's presentation: once the window shows a logical client area of
    // this size letterboxed into whatever size the window has, mouse positions are reported in
    // it. {0, 0}, the start, makes the window's own size the client area.
    void set_logical_client_size(WindowId window, Point size);

private:
    struct MouseTracking {
        bool hover_armed = false;
        bool leave_armed = false;
        std::uint32_t hover_ms = 0;
        std::uint32_t rest_since_ms = 0;
        Point rest_point;
    };
    struct LastSize {
        bool sent = false;
        std::uintptr_t kind = 0;
        int width = 0, height = 0;
    };
    struct WindowRecord {
        WindowKind kind = WindowKind::main;
        SDL_Window* sdl = nullptr;  // none for the invisible kind: it must never show or take input
        bool enabled = true;
        bool pointer_inside = false;
        // Since it was made, switched or moved, no motion event has said where the pointer is in
        // it: SDL's answer then is where its last event put the pointer, which a window moved or
        // resized under a still pointer (the window manager framing it, full screen) leaves behind.
        bool pointer_unsure = true;
        Point last_point;  // logical client point of the last mouse message
        Point logical_size;
        Rect windowed_client;  // where the client area was before full screen, to return there
        MouseTracking tracking;
        LastSize last_size;
        // The window came back (shown, restored, exposed or given the focus) and shows its picture
        // again once the X server shows the window; since when, on platform::clock().
        bool repaint_due = false;
        std::uint32_t repaint_due_since_ms = 0;
        // Full screen as the window manager keeps it (see keep_full_screen_agreed): seen in its
        // state while the window showed; and minimised full screen, so that its state may have
        // been dropped on the way, with how often full screen was asked for again since.
        bool full_screen_seen = false;
        bool full_screen_to_bring_back = false;
        // Asked to minimise, and not minimised yet: SDL takes a full-screen window out of full
        // screen first, which says nothing of what the window manager wants.
        bool minimise_asked = false;
        int full_screen_asked_again = 0;
        unsigned long full_screen_ask_serial = 0;  // the last such request's number; 0 for none
    };
    struct Timer {
        WindowId window = 0;
        std::uintptr_t id = 0;
        std::uint32_t period_ms = 0;
        std::uint32_t next_due_ms = 0;
    };
    struct Frame {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    explicit SdlWindowSystem(Uint32 wake_event_type);

    const WindowRecord* find(WindowId window) const;
    WindowRecord* find(WindowId window);
    // The record of the window an input event is for; null when it is unknown or disabled.
    WindowRecord* input_window(Uint32 sdl_window_id, WindowId& window);
    Frame frame_of(SDL_Window* window) const;
    static Rect client_rect_of(SDL_Window* window);
    Point window_size(const WindowRecord& record) const;
    Point client_point(const WindowRecord& record, int x, int y) const;
    // The record of an SDL window of ours; null for others.
    const WindowRecord* record_of(SDL_Window* window) const;
    // A window moved or resized under a still pointer puts the pointer elsewhere in its picture:
    // the window hears of it as a mouse move, as it would on the classic system.
    void on_window_placed(WindowId window, WindowRecord& record);
    // The X server's own events, as SDL hands them on.
    void on_x_event(const SDL_SysWMEvent& event);
    // Keeps SDL's full screen and the window manager's state of the window the same: what the
    // window manager dropped around a minimise is asked for again; what it took away from a window
    // it showed full screen, the window gives up too, as a switch to a window.
    // `change_serial` numbers a change of the window manager's state (0 for another event): a
    // change made after a request of ours is the window manager's answer to it.
    void keep_full_screen_agreed(WindowId window, WindowRecord& record, unsigned long change_serial = 0);
    // Whether the system really shows the window full screen after SDL was asked to; false, with
    // the reason in last_error_, when it refused.
    bool full_screen_granted(SDL_Window* window);
    // Back to the window's windowed place and size, with SDL's idea of its size the real one.
    void return_to_window(WindowRecord& record);

    // --- the pump (sdl_message_pump.cpp) ---
    void push(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
    void pump_sdl_events();
    // Whether SDL's own pump must run in this pass's pump of ours.
    bool sdl_pump_due();
    // Asks the server, once there is a main window and outside the pump's guard, for the number
    // the input extension's events carry, which the pointer places' watch reads them by.
    void learn_input_extension();
    bool message_pending() const;
    void signal_wake();
    std::optional<std::uint32_t> next_deadline_ms() const;
    bool take_due_timer(std::uint32_t now, Message& out);
    bool take_due_hover(std::uint32_t now, Message& out);
    void translate(const SDL_Event& event);
    void on_window_event(const SDL_WindowEvent& event);
    void on_mouse_motion(const SDL_MouseMotionEvent& event);
    void on_mouse_button(const SDL_MouseButtonEvent& event);
    void on_mouse_wheel(const SDL_MouseWheelEvent& event);
    void on_key(const SDL_KeyboardEvent& event);
    void on_text(const SDL_TextInputEvent& event);
    // Until the X server's first pointer event the messages carry where the pointer was when the
    // first window came, asked of the server.
    void note_pointer_place_before_events(SDL_Window* window);
    void send_size(WindowId window, WindowRecord& record, std::uintptr_t kind, int width, int height);
    // The picture of a window that came back is wanted again: drawn whole once the window can be seen.
    void want_repaint(WindowRecord& record);
    // Draws again, whole, the windows that came back and can be seen now, and has the program
    // present its frame to them (kPaint).
    void repaint_windows_back_on_screen();

    // --- cursors (sdl_desktop.cpp) ---
    void apply_cursor_visibility();
    void free_cursors();

    std::map<WindowId, WindowRecord> windows_;
    std::map<Uint32, WindowId> by_sdl_id_;
    WindowId next_window_id_ = 1;
    WindowId active_ = 0;
    // When the desktop's focus last went to a window not ours, in the X server's time: a request
    // for the focus older than that is one the window manager keeps from taking it.
    std::optional<std::uint32_t> focus_elsewhere_since_;
    WindowId capture_ = 0;

    std::vector<Timer> timers_;
    KeyboardTranslator keyboard_;
    Uint32 mouse_buttons_ = 0;

    mutable std::mutex queue_mutex_;  // post_message and wake come from any thread
    std::deque<Message> queue_;
    // Under queue_mutex_: where the pointer was on the screen at the latest mouse motion, which
    // every message made or posted since carries.
    Point pointer_place_;
    bool pointer_place_known_ = false;
    // On X11, where the pointer was at each of SDL's motion events; elsewhere SDL's motion says it.
    std::unique_ptr<X11PointerPlaces> pointer_places_;
    const Uint32 wake_event_type_;
    std::atomic<bool> wake_pending_{false};
    bool pumped_this_pass_ = false;
    // The last wait found the X server's connection quiet, and nothing has looked at it since.
    bool x_quiet_after_wait_ = false;
    // On platform::clock(): when the X server's connection last had something for SDL's pump, and
    // when that pump last ran.
    std::uint32_t last_x_input_ms_ = 0;
    std::uint32_t last_sdl_pump_ms_ = 0;
    // Readable after a wake, for the wait on the X server; -1 when none could be made (waits then
    // end by their timeout, which the 10 ms timer keeps short).
    int wake_fd_ = -1;

    std::map<CursorId, SDL_Cursor*> cursors_;
    std::map<StandardCursor, CursorId> standard_cursor_ids_;
    CursorId next_cursor_id_ = 1;
    bool cursor_shown_ = true;
    bool cursor_cleared_ = false;  // set_cursor(0): no cursor picture, as the classic system does

    mutable std::string last_error_;
};

}  // namespace platform::sdl
