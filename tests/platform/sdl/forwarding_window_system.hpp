// A window system that hands every call to another one; a test derives from it to change the
// few calls it watches or steers.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/window_system.hpp"

namespace sdl_test {

// Wraps one window system and passes each call on with its arguments unchanged, giving back what
// the inner system answers. The wrapper keeps no state of its own beyond that inner object, so
// windows, timers, cursors and the message queue stay the inner system's affair. A derived class
// overrides the calls it cares about and inherits the rest. Control runs one way, from wrapper to
// inner: when the inner system calls one of its own methods, it is the inner version that runs,
// and an override in the derived class does not see it.
class ForwardingWindowSystem : public platform::WindowSystem {
public:
    // Takes ownership of the inner system, which must not be null, since the methods below use it
    // unchecked. A test that still needs the inner object itself has to keep a raw pointer before
    // moving it in here.
    explicit ForwardingWindowSystem(std::unique_ptr<platform::WindowSystem> inner) : inner_(std::move(inner)) {}

    // The inner system fills the caller's message directly. FastForwardWindows builds on the
    // result: true goes straight back, while false first moves its fake clock on by 1 ms.
    bool peek_message(platform::Message& out) override { return inner_->peek_message(out); }
    // This version waits as the inner one does, in real time. FastForwardWindows passes 0 on
    // instead and jumps its clock by the larger of the timeout and 40 ms: 5 gives 40, 100 gives
    // 100, and 0 leaves the clock alone.
    void wait_for_message(std::uint32_t timeout_ms) override { inner_->wait_for_message(timeout_ms); }
    // The id comes back untranslated, so a derived class may use it both with its own methods and
    // directly on the inner system.
    platform::WindowId create_window(const platform::WindowSpec& spec) override { return inner_->create_window(spec); }
    void destroy_window(platform::WindowId window) override { inner_->destroy_window(window); }
    void show_window(platform::WindowId window, platform::ShowCommand command) override {
        inner_->show_window(window, command);
    }
    platform::WindowState window_state(platform::WindowId window) const override {
        return inner_->window_state(window);
    }
    void set_title(platform::WindowId window, const std::string& title) override { inner_->set_title(window, title); }
    void set_icon(platform::WindowId window, const platform::ArgbPicture& icon) override {
        inner_->set_icon(window, icon);
    }
    void move_window(platform::WindowId window, int x, int y) override { inner_->move_window(window, x, y); }
    platform::Rect window_rect(platform::WindowId window) const override { return inner_->window_rect(window); }
    platform::Rect client_rect_on_screen(platform::WindowId window) const override {
        return inner_->client_rect_on_screen(window);
    }
    platform::Rect outer_rect_for_client(const platform::Rect& client, bool maximise_box) const override {
        return inner_->outer_rect_for_client(client, maximise_box);
    }
    bool set_full_screen(platform::WindowId window, bool full_screen) override {
        return inner_->set_full_screen(window, full_screen);
    }
    void set_enabled(platform::WindowId window, bool enabled) override { inner_->set_enabled(window, enabled); }
    platform::Rect work_area() const override { return inner_->work_area(); }
    platform::Point screen_size() const override { return inner_->screen_size(); }
    platform::WindowId active_window() const override { return inner_->active_window(); }
    void bring_to_front(platform::WindowId window) override { inner_->bring_to_front(window); }
    void bring_to_front_for_start(platform::WindowId window, const platform::ActivationToken& token) override {
        inner_->bring_to_front_for_start(window, token);
    }
    platform::ActivationToken start_activation_token() override { return inner_->start_activation_token(); }
    platform::WindowId window_at(platform::Point screen) const override { return inner_->window_at(screen); }
    platform::Point cursor_position() const override { return inner_->cursor_position(); }
    platform::Point cursor_position_in(platform::WindowId window) const override {
        return inner_->cursor_position_in(window);
    }
    void post_message(const platform::Message& message) override { inner_->post_message(message); }
    void wake() override { inner_->wake(); }
    // Whatever the inner system does in answer happens on itself; an override of destroy_window,
    // say, is not told of it.
    void default_window_proc(const platform::Message& message) override { inner_->default_window_proc(message); }
    void set_timer(platform::WindowId window, std::uintptr_t id, std::uint32_t period_ms) override {
        inner_->set_timer(window, id, period_ms);
    }
    void kill_timer(platform::WindowId window, std::uintptr_t id) override { inner_->kill_timer(window, id); }
    std::uint32_t register_window_message(const std::string& name) override {
        return inner_->register_window_message(name);
    }
    void set_capture(platform::WindowId window) override { inner_->set_capture(window); }
    void release_capture() override { inner_->release_capture(); }
    platform::WindowId capture() const override { return inner_->capture(); }
    void show_cursor(bool shown) override { inner_->show_cursor(shown); }
    platform::CursorId standard_cursor(platform::StandardCursor shape) override {
        return inner_->standard_cursor(shape);
    }
    platform::CursorId create_cursor(const platform::ArgbPicture& picture, platform::Point hot_spot) override {
        return inner_->create_cursor(picture, hot_spot);
    }
    void destroy_cursor(platform::CursorId cursor) override { inner_->destroy_cursor(cursor); }
    void set_cursor(platform::CursorId cursor) override { inner_->set_cursor(cursor); }
    void track_mouse(platform::WindowId window, std::uint32_t hover_ms) override {
        inner_->track_mouse(window, hover_ms);
    }
    std::string clipboard_text() const override { return inner_->clipboard_text(); }
    bool set_clipboard_text(const std::string& text) override { return inner_->set_clipboard_text(text); }
    // Tells of the inner system's errors alone, so a derived class that makes a call fail by
    // itself has to override this too if the text matters.
    std::string last_error() const override { return inner_->last_error(); }

protected:
    // Protected so that an override can still reach the real call, before or after its own work.
    std::unique_ptr<platform::WindowSystem> inner_;
};

}  // namespace sdl_test
