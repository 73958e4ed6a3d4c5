// The message pump: SDL's events become message records in our own queue, which other threads
// may post to; timers and mouse hover become messages when they fall due on platform::clock().
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/clock.hpp"
#include "platform/messages.hpp"
#include "platform/sdl/client_area_repaint.hpp"
#include "platform/sdl/mouse_translation.hpp"
#include "platform/sdl/sdl_window_system.hpp"
#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_window_check.hpp"
#include "platform/sdl/x11_window_state.hpp"

namespace platform::sdl {
namespace {

// The classic system's shortest timer period; shorter ones are raised to it.
constexpr std::uint32_t kMinimumTimerPeriodMs = 10;
// A mouse resting for the hover time may still wander this far (a 4-pixel square).
constexpr int kHoverSlop = 2;
// SDL finishes some of its work away from the X server's connection, where a look at it cannot
// see: an input method answers a key over its own bus, and the screen saver is held off by time.
// So SDL's pump runs in full in every pass this long after the connection last had something, and
// at least this often while it has nothing.
constexpr std::int32_t kSdlPumpSettleMs = 250;
// A window that came back is asked this often whether the X server shows it yet: a window manager
// maps its frame after the window itself, and what is drawn before that is lost. Past the limit
// the asking stops; the exposure that comes with the window's showing asks again.
constexpr std::int32_t kViewableLookMs = 20;
constexpr std::int32_t kViewableWaitMs = 10000;
// How often full screen that the window manager dropped around a minimise is asked for again
// after one restore: a manager that drops it again each time keeps the window as a window.
constexpr int kMostFullScreenAsks = 2;

}  // namespace

void SdlWindowSystem::push(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(Message{window, msg, wparam, lparam, now, pointer_place_});
}

bool SdlWindowSystem::message_pending() const {
    std::lock_guard lock(queue_mutex_);
    return !queue_.empty();
}

void SdlWindowSystem::post_message(const Message& message) {
    {
        std::lock_guard lock(queue_mutex_);
        queue_.push_back(message);
        queue_.back().time_ms = clock().now_ms();
        queue_.back().pointer = pointer_place_;
    }
    signal_wake();
}

void SdlWindowSystem::wake() { signal_wake(); }

void SdlWindowSystem::signal_wake() {
    // One wake event in SDL's queue is enough however many threads post. The flag is cleared when
    // the event is taken, before the queue is read, so a post after that pushes a new one.
    if (wake_pending_.exchange(true)) return;
    SDL_Event event{};
    event.type = wake_event_type_;
    if (SDL_PushEvent(&event) != 1) wake_pending_ = false;
    // Our own wait on the X server does not see SDL's queue.
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);  // full: a wake is due anyway
    }
}

void SdlWindowSystem::pump_sdl_events() {
    // A pump that finds nothing still reads the X server's connection four times; a look first
    // costs one poll.
    // A lost X server has nothing more to say, and its connection must not be read again.
    if (!x_display_lost() && sdl_pump_due()) {
        learn_input_extension();
        unless_x_display_lost([] { SDL_PumpEvents(); });
    }
    SDL_Event event;
    // SDL's queue also holds what it queued outside its pump: changes to a window it made itself,
    // wakes and devices from other threads.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) translate(event);
    repaint_windows_back_on_screen();
}

void SdlWindowSystem::want_repaint(WindowRecord& record) {
    if (!record.repaint_due) record.repaint_due_since_ms = clock().now_ms();
    record.repaint_due = true;
}

void SdlWindowSystem::repaint_windows_back_on_screen() {
    if (x_display_lost()) return;
    const std::uint32_t now = clock().now_ms();
    for (auto& [id, record] : windows_) {
        if (!record.repaint_due || !record.sdl) continue;
        // SDL reports a window back as soon as the window itself is mapped, before the window
        // manager has mapped the frame around it.
        if (!x11_viewable(record.sdl).value_or(true)) {
            if (ms_difference(now, record.repaint_due_since_ms) >= kViewableWaitMs) record.repaint_due = false;
            continue;
        }
        record.repaint_due = false;
        // The window's buffer holds the last frame whole: the X server gets all of it again at
        // once, and the program presents its frame, which may have changed meanwhile.
        repaint_client_area(record.sdl);
        push(id, wm::kPaint, 0, 0);
    }
}

void SdlWindowSystem::learn_input_extension() {
    if (!pointer_places_ || pointer_places_->knows_input_extension()) return;
    SDL_Window* const main = sdl_window(main_window());
    if (main == nullptr) return;  // none of the extension's events for the watch come before it
    pointer_places_->know_input_extension(x11_input_extension_opcode(main).value_or(0));
}

bool SdlWindowSystem::sdl_pump_due() {
    const std::uint32_t now = clock().now_ms();
    // The wait before the pass has just looked at the connection, if it was the last to.
    const bool seen_quiet = std::exchange(x_quiet_after_wait_, false);
    const std::optional<bool> waiting = x11_input_waiting(sdl_window(main_window()), seen_quiet);
    const bool input = !waiting || *waiting;  // no X11 window to look at: SDL's pump decides
    if (input) last_x_input_ms_ = now;
    const bool due = input || ms_difference(now, last_x_input_ms_) < kSdlPumpSettleMs ||
                     ms_difference(now, last_sdl_pump_ms_) >= kSdlPumpSettleMs;
    if (due) last_sdl_pump_ms_ = now;
    return due;
}

bool SdlWindowSystem::peek_message(Message& out) {
    // SDL is pumped once a pass, at its first question: what comes in the meantime ends the wait
    // after the pass, and the pass after takes it.
    if (!pumped_this_pass_) {
        pump_sdl_events();
        pumped_this_pass_ = true;
    }
    {
        std::lock_guard lock(queue_mutex_);
        if (!queue_.empty()) {
            out = queue_.front();
            queue_.pop_front();
            return true;
        }
    }
    // Like the classic system's, timer and hover messages are made only when nothing else waits,
    // so at most one of each is ever pending and a late timer does not pile up.
    const std::uint32_t now = clock().now_ms();
    if (take_due_timer(now, out) || take_due_hover(now, out)) return true;
    pumped_this_pass_ = false;  // the pass has taken everything: the next question begins another
    return false;
}

void SdlWindowSystem::wait_for_message(std::uint32_t timeout_ms) {
    pumped_this_pass_ = false;
    x_quiet_after_wait_ = false;
    SDL_Window* const watched = sdl_window(main_window());
    // What was asked goes to the server now, or its doing and its answers would wait too: the
    // pass's pump, which would have sent it, may not have run SDL's.
    x11_send_requests(watched);
    // What SDL queued since the pass's pump is for the next pass; the X server's connection is
    // looked at by the wait itself.
    if (message_pending() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    std::uint32_t wait_ms = timeout_ms;
    if (const std::optional<std::uint32_t> deadline = next_deadline_ms()) {
        const std::int32_t left = ms_difference(*deadline, clock().now_ms());
        if (left <= 0) return;
        wait_ms = std::min(wait_ms, static_cast<std::uint32_t>(left));
    }
    if (wait_ms == 0) return;
    const int wait_for_ms = static_cast<int>(std::min<std::uint32_t>(wait_ms, INT_MAX));
    if (x_display_lost()) {
        // Only the program's own posts can come now; SDL's wait would read the lost connection.
        pollfd wake{wake_fd_, POLLIN, 0};
        if (poll(&wake, wake_fd_ >= 0 ? 1 : 0, wait_for_ms) > 0) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t taken = read(wake_fd_, &wakes, sizeof wakes);
        }
        return;
    }
    // On X11 not SDL's wait, which sends a message to the newest window whenever an event ends
    // it: that window may be destroyed right after, and the message then meets no window.
    if (const std::optional<bool> input = x11_wait_for_event(watched, wake_fd_, wait_for_ms)) {
        x_quiet_after_wait_ = !*input;
        return;
    }
    // Peeks without taking: the event stays queued for the next peek_message.
    SDL_WaitEventTimeout(nullptr, wait_for_ms);
}

std::optional<std::uint32_t> SdlWindowSystem::next_deadline_ms() const {
    std::optional<std::uint32_t> earliest;
    const auto consider = [&](std::uint32_t due) {
        if (!earliest || ms_difference(due, *earliest) < 0) earliest = due;
    };
    // A timer not yet due waits for another wake, a little late (set_timer); one due ends the wait.
    const std::uint32_t now = clock().now_ms();
    for (const Timer& timer : timers_) {
        consider(ms_reached(now, timer.next_due_ms) ? timer.next_due_ms
                                                    : timer_wait_end_ms(timer.next_due_ms, timer.period_ms));
    }
    for (const auto& [id, record] : windows_) {
        if (record.tracking.hover_armed && record.pointer_inside) {
            consider(record.tracking.rest_since_ms + record.tracking.hover_ms);
        }
        if (record.repaint_due) consider(now + kViewableLookMs);
    }
    return earliest;
}

// --- timers ---

void SdlWindowSystem::set_timer(WindowId window, std::uintptr_t id, std::uint32_t period_ms) {
    const std::uint32_t period = std::max(period_ms, kMinimumTimerPeriodMs);
    const std::uint32_t due = clock().now_ms() + period;
    for (Timer& timer : timers_) {
        if (timer.window == window && timer.id == id) {
            timer.period_ms = period;
            timer.next_due_ms = due;
            return;
        }
    }
    timers_.push_back({window, id, period, due});
}

void SdlWindowSystem::kill_timer(WindowId window, std::uintptr_t id) {
    std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
}

bool SdlWindowSystem::take_due_timer(std::uint32_t now, Message& out) {
    Timer* due = nullptr;
    for (Timer& timer : timers_) {
        if (!ms_reached(now, timer.next_due_ms)) continue;
        if (!due || ms_difference(timer.next_due_ms, due->next_due_ms) < 0) due = &timer;
    }
    if (!due) return false;
    // The next period counts from now: a timer that fell behind fires once, not once per period missed.
    due->next_due_ms = now + due->period_ms;
    out = {due->window, wm::kTimer, due->id, 0, now};
    return true;
}

// --- mouse tracking ---

void SdlWindowSystem::track_mouse(WindowId window, std::uint32_t hover_ms) {
    WindowRecord* record = find(window);
    if (!record || !record->sdl) return;
    if (!record->pointer_inside) {
        // The classic system answers a request made while the mouse is elsewhere with a leave at once.
        record->tracking = {};
        push(window, wm::kMouseLeave, 0, 0);
        return;
    }
    record->tracking.hover_armed = true;
    record->tracking.leave_armed = true;
    record->tracking.hover_ms = hover_ms;
    record->tracking.rest_since_ms = clock().now_ms();
    record->tracking.rest_point = record->last_point;
}

bool SdlWindowSystem::take_due_hover(std::uint32_t now, Message& out) {
    for (auto& [id, record] : windows_) {
        MouseTracking& tracking = record.tracking;
        if (!tracking.hover_armed || !record.pointer_inside) continue;
        if (!ms_reached(now, tracking.rest_since_ms + tracking.hover_ms)) continue;
        tracking.hover_armed = false;  // one hover per request; leave tracking goes on
        out = {id, wm::kMouseHover, mouse_key_flags(mouse_buttons_, keyboard_.modifiers()),
               make_point_lparam(record.last_point.x, record.last_point.y), now};
        return true;
    }
    return false;
}

// --- SDL's events ---

SdlWindowSystem::WindowRecord* SdlWindowSystem::input_window(Uint32 sdl_window_id, WindowId& window) {
    // Keys pressed while no window of ours has SDL's focus go to the active window.
    const auto found = by_sdl_id_.find(sdl_window_id);
    window = found != by_sdl_id_.end() ? found->second : (sdl_window_id == 0 ? active_ : 0);
    WindowRecord* record = find(window);
    return record && record->sdl && record->enabled ? record : nullptr;
}

Point SdlWindowSystem::client_point(const WindowRecord& record, int x, int y) const {
    return to_logical({x, y}, window_size(record), record.logical_size);
}

void SdlWindowSystem::translate(const SDL_Event& event) {
    if (event.type == wake_event_type_) {
        wake_pending_ = false;
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT: on_window_event(event.window); break;
        case SDL_SYSWMEVENT: on_x_event(event.syswm); break;
        case SDL_MOUSEMOTION: on_mouse_motion(event.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: on_mouse_button(event.button); break;
        case SDL_MOUSEWHEEL: on_mouse_wheel(event.wheel); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: on_key(event.key); break;
        case SDL_TEXTINPUT: on_text(event.text); break;
        // SDL_QUIT follows the last window's close event, which already became kClose; the
        // remaining events (devices, clipboard, key maps) have no message of ours.
        default: break;
    }
}

void SdlWindowSystem::on_window_event(const SDL_WindowEvent& event) {
    const auto found = by_sdl_id_.find(event.windowID);
    if (found == by_sdl_id_.end()) return;
    const WindowId window = found->second;
    WindowRecord& record = windows_.at(window);
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED: want_repaint(record); break;
        case SDL_WINDOWEVENT_MOVED:
            push(window, wm::kMove, 0, make_point_lparam(event.data1, event.data2));
            on_window_placed(window, record);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const Uint32 flags = SDL_GetWindowFlags(record.sdl);
            const std::uintptr_t kind = (flags & SDL_WINDOW_MAXIMIZED) ? kSizeMaximized : kSizeRestored;
            send_size(window, record, kind, event.data1, event.data2);
            on_window_placed(window, record);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
            if (event.event == SDL_WINDOWEVENT_MINIMIZED) {
                record.repaint_due = false;  // it shows nothing until it comes back
            } else {
                want_repaint(record);
            }
            keep_full_screen_agreed(window, record);
            const std::uintptr_t kind = event.event == SDL_WINDOWEVENT_MINIMIZED   ? kSizeMinimized
                                        : event.event == SDL_WINDOWEVENT_MAXIMIZED ? kSizeMaximized
                                                                                   : kSizeRestored;
            const Point size = window_size(record);
            send_size(window, record, kind, size.x, size.y);
            break;
        }
        case SDL_WINDOWEVENT_SHOWN:
            want_repaint(record);
            keep_full_screen_agreed(window, record);
            // Shown again after minimised, without a restore event of SDL's own (see show_window).
            if (record.last_size.sent && record.last_size.kind == kSizeMinimized) {
                const Point size = window_size(record);
                send_size(window, record, kSizeRestored, size.x, size.y);
            }
            break;
        case SDL_WINDOWEVENT_ENTER: record.pointer_inside = true; break;
        case SDL_WINDOWEVENT_LEAVE:
            record.pointer_inside = false;
            if (record.tracking.leave_armed) push(window, wm::kMouseLeave, 0, 0);
            record.tracking = {};
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            want_repaint(record);
            active_ = window;
            if (record.kind == WindowKind::main) push(window, wm::kActivateApp, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (active_ == window) active_ = 0;
            if (record.kind == WindowKind::main) push(window, wm::kActivateApp, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE: push(window, wm::kClose, 0, 0); break;
        case SDL_WINDOWEVENT_HIDDEN: record.repaint_due = false; break;
        default: break;  // the rest: window_state() reads them from SDL
    }
}

void SdlWindowSystem::on_x_event(const SDL_SysWMEvent& event) {
    for (auto& [id, record] : windows_) {
        if (record.kind != WindowKind::main || !record.sdl) continue;
        const X11StateNews news = x11_state_news(event.msg, record.sdl);
        if (news.focus_went_elsewhere) focus_elsewhere_since_ = news.focus_went_elsewhere;
        if (news.window_state) keep_full_screen_agreed(id, record, news.serial);
        // The desktop's news is the same for every window of ours.
        if (news.focus_went_elsewhere || news.window_state) return;
    }
}

void SdlWindowSystem::keep_full_screen_agreed(WindowId window, WindowRecord& record, unsigned long change_serial) {
    if (record.kind != WindowKind::main || !record.sdl) return;
    const auto start_over = [&record](bool to_bring_back) {
        record.full_screen_to_bring_back = to_bring_back;
        record.full_screen_asked_again = 0;
        record.full_screen_ask_serial = 0;
    };
    const Uint32 flags = SDL_GetWindowFlags(record.sdl);
    const bool minimised = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (minimised) record.minimise_asked = false;
    if (!(flags & SDL_WINDOW_FULLSCREEN)) {
        record.full_screen_seen = false;
        start_over(false);
        return;
    }
    // Minimised, the window manager's state may lose full screen (kwin's does, as SDL tells it
    // the window is not full screen while minimised): a restore asks for it again.
    if (minimised) {
        start_over(true);
        return;
    }
    if (record.minimise_asked) return;
    const std::optional<bool> held = x11_full_screen_state(record.sdl);
    if (!held) return;
    if (*held) {
        record.full_screen_seen = true;
        // Back full screen with the keys: whatever the window manager drops from now on, it takes away.
        if (flags & SDL_WINDOW_INPUT_FOCUS) start_over(false);
        return;
    }
    if (record.full_screen_to_bring_back) {
        const bool asked = record.full_screen_ask_serial != 0;
        // What the window manager has not answered yet says nothing of the request.
        if (asked && (change_serial == 0 || change_serial < record.full_screen_ask_serial)) return;
        if (record.full_screen_asked_again < kMostFullScreenAsks) {
            ++record.full_screen_asked_again;
            record.full_screen_ask_serial = x11_ask_full_screen(record.sdl);
            return;
        }
    } else if (!record.full_screen_seen) {
        // Not yet granted since the window went full screen: the window manager has not answered.
        return;
    }
    // The window manager keeps the window out of full screen: the window follows.
    record.full_screen_seen = false;
    start_over(false);
    push(window, wm::kFullScreenTakenAway, 0, 0);
}

void SdlWindowSystem::on_window_placed(WindowId window, WindowRecord& record) {
    record.pointer_unsure = true;
    const std::optional<Point> inside = x11_pointer_in(record.sdl);
    const Point size = window_size(record);
    if (!inside || inside->x < 0 || inside->y < 0 || inside->x >= size.x || inside->y >= size.y) return;
    const Point point = client_point(record, inside->x, inside->y);
    if (point == record.last_point) return;
    record.last_point = point;
    push(window, wm::kMouseMove, mouse_key_flags(mouse_buttons_, keyboard_.modifiers()), make_point_lparam(point.x, point.y));
}

void SdlWindowSystem::send_size(WindowId window, WindowRecord& record, std::uintptr_t kind, int width, int height) {
    // SDL reports one change in several events (restored, then size changed); the classic
    // system sends one message per change.
    LastSize& last = record.last_size;
    if (last.sent && last.kind == kind && last.width == width && last.height == height) return;
    last = {true, kind, width, height};
    push(window, wm::kSize, kind, make_point_lparam(width, height));
}

void SdlWindowSystem::on_mouse_motion(const SDL_MouseMotionEvent& event) {
    std::optional<Point> place;
    if (pointer_places_) {
        // Every motion takes its place, so that the places stay paired with the motions SDL queued.
        place = pointer_places_->take_motion_place();
    } else if (SDL_Window* moved_in = SDL_GetWindowFromID(event.windowID)) {
        // Without the X server's own events, the motion's point in its window from the window's
        // place: that is where SDL's own motion puts the pointer on the screen.
        int left = 0, top = 0;
        SDL_GetWindowPosition(moved_in, &left, &top);
        place = Point{left + event.x, top + event.y};
    }
    if (place) {
        std::lock_guard lock(queue_mutex_);
        pointer_place_ = *place;
        pointer_place_known_ = true;
    }
    WindowId window = 0;
    WindowRecord* record = input_window(event.windowID, window);
    mouse_buttons_ = event.state;
    if (!record) return;
    record->pointer_unsure = false;
    const Point size = window_size(*record);
    // While the mouse is captured, SDL reports it outside the window too.
    record->pointer_inside = event.x >= 0 && event.y >= 0 && event.x < size.x && event.y < size.y;
    const Point point = client_point(*record, event.x, event.y);
    record->last_point = point;
    MouseTracking& tracking = record->tracking;
    if (tracking.hover_armed &&
        (std::abs(point.x - tracking.rest_point.x) > kHoverSlop || std::abs(point.y - tracking.rest_point.y) > kHoverSlop)) {
        tracking.rest_point = point;
        tracking.rest_since_ms = clock().now_ms();
    }
    push(window, wm::kMouseMove, mouse_key_flags(mouse_buttons_, keyboard_.modifiers()), make_point_lparam(point.x, point.y));
}

void SdlWindowSystem::on_mouse_button(const SDL_MouseButtonEvent& event) {
    const bool pressed = event.state == SDL_PRESSED;
    if (pressed) mouse_buttons_ |= button_mask(event.button);
    else mouse_buttons_ &= ~button_mask(event.button);
    WindowId window = 0;
    WindowRecord* record = input_window(event.windowID, window);
    const std::uint32_t msg = button_message(event.button, pressed, event.clicks);
    if (!record || msg == 0) return;
    const Point point = client_point(*record, event.x, event.y);
    record->last_point = point;
    push(window, msg, mouse_key_flags(mouse_buttons_, keyboard_.modifiers()), make_point_lparam(point.x, point.y));
}

void SdlWindowSystem::on_mouse_wheel(const SDL_MouseWheelEvent& event) {
    WindowId window = 0;
    WindowRecord* record = input_window(event.windowID, window);
    if (!record || event.y == 0) return;  // sideways scrolling has no message of ours
    // The classic wheel message carries the mouse position on the screen, not in the window.
    int left = 0, top = 0;
    SDL_GetWindowPosition(record->sdl, &left, &top);
    push(window, wm::kMouseWheel, wheel_wparam(event, mouse_key_flags(mouse_buttons_, keyboard_.modifiers())),
         make_point_lparam(left + event.mouseX, top + event.mouseY));
}

void SdlWindowSystem::note_pointer_place_before_events(SDL_Window* window) {
    {
        std::lock_guard lock(queue_mutex_);
        if (pointer_place_known_ || !pointer_places_) return;
    }
    const std::optional<Point> asked = x11_pointer_position(window);
    if (!asked) return;
    pointer_places_->set_place_if_unknown(*asked);
    std::lock_guard lock(queue_mutex_);
    pointer_place_ = *asked;
    pointer_place_known_ = true;
}

void SdlWindowSystem::on_key(const SDL_KeyboardEvent& event) {
    std::vector<MessageParts> parts;
    // Translated even for a disabled window, so the modifier state stays true.
    keyboard_.key(event, parts);
    WindowId window = 0;
    if (!input_window(event.windowID, window)) return;
    for (const MessageParts& part : parts) push(window, part.msg, part.wparam, part.lparam);
}

void SdlWindowSystem::on_text(const SDL_TextInputEvent& event) {
    WindowId window = 0;
    if (!input_window(event.windowID, window)) return;
    std::vector<MessageParts> parts;
    keyboard_.text(event.text, parts);
    for (const MessageParts& part : parts) push(window, part.msg, part.wparam, part.lparam);
}

}  // namespace platform::sdl
