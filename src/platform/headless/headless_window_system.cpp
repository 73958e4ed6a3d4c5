// The headless desktop's windows, cursor, clipboard and test controls; the message pump and timers
// are in headless_message_pump.cpp.
#include "platform/headless/headless_window_system.hpp"

#include <algorithm>

#include "platform/clock.hpp"

namespace platform {
namespace {

// Gives the spelling used in the call log; "?" stands for a value outside the enumeration.
const char* command_name(ShowCommand command) {
    switch (command) {
        case ShowCommand::hide: return "hide";
        case ShowCommand::show: return "show";
        case ShowCommand::show_normal: return "show_normal";
        case ShowCommand::minimise: return "minimise";
        case ShowCommand::maximise: return "maximise";
        case ShowCommand::restore: return "restore";
    }
    return "?";
}

// Hidden and minimised windows are both off screen; only windows that pass this test can be hit by
// window_at or made active.
bool is_shown_on_screen(const HeadlessWindow& window) {
    return window.state == WindowState::normal || window.state == WindowState::maximised;
}

// Left and top belong to the rectangle, right and bottom do not: a rectangle from 0 to 640 holds x
// = 639 but not 640, so two that touch never both hold a point.
bool holds(const Rect& rect, Point point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The reverse of outer_rect_for_client: a border on all four sides and the caption at the top
// only. The two must change together.
Rect inside_frame(const Rect& outer) {
    return {outer.left + kHeadlessBorderPx, outer.top + kHeadlessBorderPx + kHeadlessCaptionPx,
            outer.right - kHeadlessBorderPx, outer.bottom - kHeadlessBorderPx};
}

}  // namespace

HeadlessWindowSystem::HeadlessWindowSystem() = default;

// --- windows ---

WindowId HeadlessWindowSystem::create_window(const WindowSpec& spec) {
    std::lock_guard lock(mutex_);
    // Both failures return before next_window_ moves, so a failed creation uses up no id.
    if (faults_.create_window) {
        last_error_ = "cannot create the window \"" + spec.title + "\": creation made to fail for a test";
        log("create_window failed");
        return 0;
    }
    // Zero is allowed; only negative sizes are refused.
    if (spec.width < 0 || spec.height < 0) {
        last_error_ = "cannot create the window \"" + spec.title + "\": its client area is " +
                      std::to_string(spec.width) + " x " + std::to_string(spec.height);
        log("create_window failed");
        return 0;
    }
    // Ids come from a running counter, so the id of a destroyed window is not handed to the next
    // one created.
    const WindowId id = next_window_++;
    HeadlessWindow record;
    record.spec = spec;
    record.title = spec.title;
    record.full_screen = spec.kind == WindowKind::main && spec.full_screen;
    if (spec.kind == WindowKind::main) {
        const Rect client{spec.x, spec.y, spec.x + spec.width, spec.y + spec.height};
        // Only the size of the framed rectangle is used. A 640 x 480 client at (50, 60) gives an
        // outer corner at exactly (50, 60), with the width 640 plus two borders and the height 480
        // plus two borders and the caption.
        const Rect framed = outer_rect_for_client(client, spec.maximise_box);
        // spec.x and spec.y place the outer corner, so move the framed rectangle back onto it.
        record.normal_rect = {spec.x, spec.y, spec.x + framed.width(), spec.y + framed.height()};
    } else {
        // A helper window has an empty rectangle at its position, whatever size was asked for.
        record.normal_rect = {spec.x, spec.y, spec.x, spec.y};
    }
    windows_.emplace(id, std::move(record));
    // The new window goes to the front of the order, but nothing is posted or activated until
    // show_window.
    z_order_.insert(z_order_.begin(), id);
    log("create_window " + std::to_string(id));
    return id;
}

void HeadlessWindowSystem::destroy_window(WindowId window) {
    // Read before mutex_ is taken, as in each method here that may post: the clock calls back into
    // this class under its own lock, so its lock must come first. The value then stamps the
    // messages posted below.
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    log("destroy_window " + std::to_string(window));
    if (find_or_report(window, "destroy_window")) destroy(window);
}

void HeadlessWindowSystem::show_window(WindowId window, ShowCommand command) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    log("show_window " + std::to_string(window) + " " + command_name(command));
    if (HeadlessWindow* record = find_or_report(window, "show_window")) show(window, *record, command);
}

// An unknown or destroyed window reads as hidden, and last_error_ is left alone.
WindowState HeadlessWindowSystem::window_state(WindowId window) const {
    std::lock_guard lock(mutex_);
    const HeadlessWindow* record = find(window);
    return record ? record->state : WindowState::hidden;
}

void HeadlessWindowSystem::set_title(WindowId window, const std::string& title) {
    std::lock_guard lock(mutex_);
    log("set_title " + std::to_string(window) + " " + title);
    if (HeadlessWindow* record = find_or_report(window, "set_title")) record->title = title;
}

void HeadlessWindowSystem::set_icon(WindowId window, const ArgbPicture& icon) {
    std::lock_guard lock(mutex_);
    log("set_icon " + std::to_string(window) + " " + std::to_string(icon.width) + "x" + std::to_string(icon.height));
    if (HeadlessWindow* record = find_or_report(window, "set_icon")) record->icon = icon;
}

// Moves the restored rectangle even while the window is maximised or full screen; its visible
// place is then unchanged and no message is sent.
void HeadlessWindowSystem::move_window(WindowId window, int x, int y) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    log("move_window " + std::to_string(window) + " " + std::to_string(x) + "," + std::to_string(y));
    HeadlessWindow* record = find_or_report(window, "move_window");
    if (!record) return;
    Rect& rect = record->normal_rect;
    // rect is a reference to the stored rectangle, but the right-hand side is built in full before
    // the assignment, so width() and height() still give the old size.
    rect = {x, y, x + rect.width(), y + rect.height()};
    if (record->state == WindowState::maximised || record->full_screen) return;  // moved when restored
    const Rect client = client_rect_of(*record);
    // The message carries the client corner, not the outer one passed in: x plus the border, and y
    // plus the border and the caption.
    post(window, wm::kMove, 0, make_point_lparam(client.left, client.top));
}

Rect HeadlessWindowSystem::window_rect(WindowId window) const {
    std::lock_guard lock(mutex_);
    const HeadlessWindow* record = find(window);
    return record ? outer_rect_of(*record) : Rect{};
}

Rect HeadlessWindowSystem::client_rect_on_screen(WindowId window) const {
    std::lock_guard lock(mutex_);
    const HeadlessWindow* record = find(window);
    return record ? client_rect_of(*record) : Rect{};
}

// The frame is equally thick with or without a maximise box, so the second argument plays no part.
Rect HeadlessWindowSystem::outer_rect_for_client(const Rect& client, bool) const {
    return {client.left - kHeadlessBorderPx, client.top - kHeadlessBorderPx - kHeadlessCaptionPx,
            client.right + kHeadlessBorderPx, client.bottom + kHeadlessBorderPx};
}

bool HeadlessWindowSystem::set_full_screen(WindowId window, bool full_screen) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    log("set_full_screen " + std::to_string(window) + (full_screen ? " on" : " off"));
    HeadlessWindow* record = find_or_report(window, "set_full_screen");
    if (!record) return false;
    // Tested before the check for an unchanged mode, so an injected refusal also fails a request
    // for the mode the window is already in.
    if (faults_.set_full_screen) {
        last_error_ = "the switch to " + std::string(full_screen ? "full screen" : "a window") +
                      " was refused for a test";
        return false;
    }
    if (record->spec.kind != WindowKind::main) {
        last_error_ = "set_full_screen: window " + std::to_string(window) + " is an invisible helper window";
        return false;
    }
    // Asking for the present mode succeeds without a message.
    if (record->full_screen == full_screen) return true;
    const Rect before = client_rect_of(*record);
    record->full_screen = full_screen;
    const Rect after = client_rect_of(*record);
    // A size message is posted only when a window on screen really changes its client size, such
    // as 640 x 480 growing to a 1024 x 768 screen. A hidden or minimised window gets its size from
    // show_window when it comes back.
    if (is_shown_on_screen(*record) && (before.width() != after.width() || before.height() != after.height())) {
        post_size(window, *record);
    }
    return true;
}

void HeadlessWindowSystem::set_enabled(WindowId window, bool enabled) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    log("set_enabled " + std::to_string(window) + (enabled ? " on" : " off"));
    HeadlessWindow* record = find_or_report(window, "set_enabled");
    // Setting the same state again posts nothing, so each kEnable stands for a real change.
    if (!record || record->enabled == enabled) return;
    record->enabled = enabled;
    post(window, wm::kEnable, enabled ? 1 : 0, 0);
}

// --- the desktop ---

Rect HeadlessWindowSystem::work_area() const {
    std::lock_guard lock(mutex_);
    return work_area_;
}

Point HeadlessWindowSystem::screen_size() const {
    std::lock_guard lock(mutex_);
    return screen_;
}

WindowId HeadlessWindowSystem::active_window() const {
    std::lock_guard lock(mutex_);
    return active_;
}

// Raises a window of any kind or state, but activates only a main window that is on screen; a
// minimised one stays minimised.
void HeadlessWindowSystem::bring_to_front(WindowId window) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    log("bring_to_front " + std::to_string(window));
    const HeadlessWindow* record = find_or_report(window, "bring_to_front");
    if (!record) return;
    raise(window);
    if (record->spec.kind == WindowKind::main && is_shown_on_screen(*record)) activate(window);
}

// The lock is held only for the log entry and the fault check, because the three methods called
// afterwards take it themselves.
void HeadlessWindowSystem::bring_to_front_for_start(WindowId window, const ActivationToken& token) {
    {
        std::lock_guard lock(mutex_);
        log("bring_to_front_for_start " + std::to_string(window) + " id=" + token.startup_id +
            " time=" + std::to_string(token.user_time));
        // The request is still in the log, but the window's state, its place in the order and the
        // active window all stay as they were.
        if (faults_.keeps_the_focus_away) return;
    }
    // Granted, a minimised window comes back from its task-bar entry, and only then.
    if (window_state(window) == WindowState::minimised) show_window(window, ShowCommand::restore);
    // After a restore the window may already be active; activate then posts no second
    // kActivateApp.
    bring_to_front(window);
}

// Walks from front to back and tests client areas only, so a point on a window's border or caption
// falls through to a window behind it, or gives 0.
WindowId HeadlessWindowSystem::window_at(Point screen) const {
    std::lock_guard lock(mutex_);
    for (WindowId id : z_order_) {
        // at() throws for an id without a record, so z_order_ and windows_ have to gain and lose
        // windows together, under one lock.
        const HeadlessWindow& record = windows_.at(id);
        if (record.spec.kind == WindowKind::main && is_shown_on_screen(record) && holds(client_rect_of(record), screen)) {
            return id;
        }
    }
    return 0;
}

Point HeadlessWindowSystem::cursor_position() const {
    std::lock_guard lock(mutex_);
    return cursor_position_;
}

// --- mouse and cursor ---

void HeadlessWindowSystem::set_capture(WindowId window) {
    std::lock_guard lock(mutex_);
    log("set_capture " + std::to_string(window));
    // An unknown window is reported and leaves the earlier capture in place.
    if (find_or_report(window, "set_capture")) capture_ = window;
}

void HeadlessWindowSystem::release_capture() {
    std::lock_guard lock(mutex_);
    log("release_capture");
    capture_ = 0;
}

WindowId HeadlessWindowSystem::capture() const {
    std::lock_guard lock(mutex_);
    return capture_;
}

void HeadlessWindowSystem::show_cursor(bool shown) {
    std::lock_guard lock(mutex_);
    log(shown ? "show_cursor on" : "show_cursor off");
    is_cursor_shown_ = shown;
}

// The added 1 turns an enumerator of value 0 into id 1, which keeps 0 free as the failure result
// of create_cursor.
CursorId HeadlessWindowSystem::standard_cursor(StandardCursor shape) {
    return static_cast<CursorId>(shape) + 1;
}

CursorId HeadlessWindowSystem::create_cursor(const ArgbPicture& picture, Point hot_spot) {
    std::lock_guard lock(mutex_);
    // A 32 x 32 picture needs exactly 1024 pixels. The signs are tested first, so a negative size
    // is never converted to an unsigned one, and the product is worked out in size_t rather than
    // int.
    const bool is_whole_picture = picture.width > 0 && picture.height > 0 &&
                                  picture.pixels.size() == static_cast<std::size_t>(picture.width) *
                                                               static_cast<std::size_t>(picture.height);
    if (faults_.create_cursor || !is_whole_picture) {
        // When both reasons apply, the injected fault is the one reported.
        last_error_ = faults_.create_cursor ? "cannot create a cursor: made to fail for a test"
                                            : "cannot create a cursor from a " + std::to_string(picture.width) +
                                                  " x " + std::to_string(picture.height) + " picture of " +
                                                  std::to_string(picture.pixels.size()) + " pixels";
        log("create_cursor failed");
        return 0;
    }
    const CursorId id = next_cursor_++;
    created_cursors_.emplace(id, HeadlessCursor{picture, hot_spot});
    log("create_cursor " + std::to_string(id));
    return id;
}

void HeadlessWindowSystem::destroy_cursor(CursorId cursor) {
    std::lock_guard lock(mutex_);
    log("destroy_cursor " + std::to_string(cursor));
    // Any id below the first created one is passed over without an error.
    if (cursor < kFirstCreatedCursor) return;  // the standard cursors belong to the desktop
    // Only the stored picture goes; current_cursor_ keeps the id even when it was the one in use.
    if (created_cursors_.erase(cursor) == 0) last_error_ = "destroy_cursor: no cursor " + std::to_string(cursor);
}

void HeadlessWindowSystem::set_cursor(CursorId cursor) {
    std::lock_guard lock(mutex_);
    log("set_cursor " + std::to_string(cursor));
    // The id is recorded as given, without checking that such a cursor exists.
    current_cursor_ = cursor;
}

void HeadlessWindowSystem::track_mouse(WindowId window, std::uint32_t hover_ms) {
    std::lock_guard lock(mutex_);
    log("track_mouse " + std::to_string(window) + " " + std::to_string(hover_ms));
    // There is one tracking slot, so a request for another window replaces the first. It is
    // cleared when a hover or leave message for that window is handed out, or when the window is
    // destroyed.
    if (find_or_report(window, "track_mouse")) tracked_ = {window, hover_ms};
}

// --- clipboard ---

std::string HeadlessWindowSystem::clipboard_text() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

bool HeadlessWindowSystem::set_clipboard_text(const std::string& text) {
    std::lock_guard lock(mutex_);
    log("set_clipboard_text");
    // A refused call keeps the text that was there before.
    if (faults_.set_clipboard_text) {
        last_error_ = "cannot set the clipboard: made to fail for a test";
        return false;
    }
    clipboard_ = text;
    return true;
}

std::string HeadlessWindowSystem::last_error() const {
    std::lock_guard lock(mutex_);
    return last_error_;
}

// --- driving the simulated desktop ---

void HeadlessWindowSystem::set_screen_size(Point size) {
    std::lock_guard lock(mutex_);
    screen_ = size;
    // The work area becomes the whole screen, so a smaller one has to be set after the screen
    // size, not before. Maximised and full-screen windows follow at once, since their rectangles
    // are worked out on request, but no size message is posted.
    work_area_ = {0, 0, size.x, size.y};
}

void HeadlessWindowSystem::set_work_area(const Rect& area) {
    std::lock_guard lock(mutex_);
    work_area_ = area;
}

Point HeadlessWindowSystem::cursor_position_in(WindowId window) const {
    // The headless desktop shows no window scaled: client coordinates are the screen's, moved.
    const Rect client = client_rect_on_screen(window);
    const Point screen = cursor_position();
    // With the client corner at (103, 122) and the pointer at (110, 130) the result is (7, 8);
    // left of or above the client area it is negative.
    return {screen.x - client.left, screen.y - client.top};
}

// Moves the pointer without queuing a mouse message; a scripted mouse message does both.
void HeadlessWindowSystem::set_cursor_position(Point screen) {
    std::lock_guard lock(mutex_);
    cursor_position_ = screen;
}

// Plays the user's part in changing windows, so the fault that keeps the focus away is not
// consulted. Window 0 means that none of these windows is active any more.
void HeadlessWindowSystem::switch_active_window(WindowId window) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    if (window == 0) {
        deactivate();
        return;
    }
    const HeadlessWindow* record = find_or_report(window, "switch_active_window");
    // A helper, hidden or minimised window is passed over without an error.
    if (record && record->spec.kind == WindowKind::main && is_shown_on_screen(*record)) {
        raise(window);
        activate(window);
    }
}

void HeadlessWindowSystem::inject_faults(const HeadlessFaults& faults) {
    std::lock_guard lock(mutex_);
    // Replaces the whole set, so a fault not set in the new one is off again.
    faults_ = faults;
}

// --- reading it back ---

std::vector<std::string> HeadlessWindowSystem::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void HeadlessWindowSystem::clear_calls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// Hands out a copy taken under the lock, so later changes to the window do not show in it.
std::optional<HeadlessWindow> HeadlessWindowSystem::window(WindowId window) const {
    std::lock_guard lock(mutex_);
    const HeadlessWindow* record = find(window);
    if (!record) return std::nullopt;
    return *record;
}

// Lists hidden, minimised and helper windows too, since the order holds every window not yet
// destroyed.
std::vector<WindowId> HeadlessWindowSystem::windows_front_to_back() const {
    std::lock_guard lock(mutex_);
    return z_order_;
}

bool HeadlessWindowSystem::is_cursor_shown() const {
    std::lock_guard lock(mutex_);
    return is_cursor_shown_;
}

CursorId HeadlessWindowSystem::current_cursor() const {
    std::lock_guard lock(mutex_);
    return current_cursor_;
}

std::optional<HeadlessCursor> HeadlessWindowSystem::created_cursor(CursorId cursor) const {
    std::lock_guard lock(mutex_);
    const auto found = created_cursors_.find(cursor);
    if (found == created_cursors_.end()) return std::nullopt;
    return found->second;
}

std::size_t HeadlessWindowSystem::created_cursor_count() const {
    std::lock_guard lock(mutex_);
    return created_cursors_.size();
}

TrackedMouse HeadlessWindowSystem::tracked_mouse() const {
    std::lock_guard lock(mutex_);
    return tracked_;
}

// --- inside, under the lock ---

HeadlessWindow* HeadlessWindowSystem::find(WindowId window) {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

const HeadlessWindow* HeadlessWindowSystem::find(WindowId window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

// Writes last_error_ only when the window is missing; a success does not clear an older message.
HeadlessWindow* HeadlessWindowSystem::find_or_report(WindowId window, const char* operation) {
    HeadlessWindow* record = find(window);
    if (!record) last_error_ = std::string(operation) + ": no window " + std::to_string(window);
    return record;
}

// Full screen wins over maximised, and a hidden or minimised window reports its restored
// rectangle. Because normal_rect is never overwritten by those modes, leaving them needs no saved
// copy.
Rect HeadlessWindowSystem::outer_rect_of(const HeadlessWindow& window) const {
    if (window.spec.kind != WindowKind::main) return window.normal_rect;
    if (window.full_screen) return {0, 0, screen_.x, screen_.y};
    if (window.state == WindowState::maximised) return work_area_;
    return window.normal_rect;
}

Rect HeadlessWindowSystem::client_rect_of(const HeadlessWindow& window) const {
    // Helper and full-screen windows have no frame, so the client area is the whole rectangle.
    if (window.spec.kind != WindowKind::main || window.full_screen) return outer_rect_of(window);
    return inside_frame(outer_rect_of(window));
}

// Reads the state from the record, so the caller must have stored the new one first. A minimised
// window is reported with size 0.
void HeadlessWindowSystem::post_size(WindowId window, const HeadlessWindow& record) {
    std::uintptr_t kind = kSizeRestored;
    std::intptr_t size = 0;
    if (record.state == WindowState::minimised) {
        kind = kSizeMinimized;
    } else {
        if (record.state == WindowState::maximised) kind = kSizeMaximized;
        const Rect client = client_rect_of(record);
        size = make_point_lparam(client.width(), client.height());
    }
    post(window, wm::kSize, kind, size);
}

void HeadlessWindowSystem::activate(WindowId window) {
    const bool was_app_active = active_ != 0;
    active_ = window;
    // The message is about the application, not the window: it is sent only when no window was
    // active before, so switching from one window to another posts nothing.
    if (!was_app_active) post(window, wm::kActivateApp, 1, 0);
}

void HeadlessWindowSystem::deactivate() {
    if (active_ == 0) return;
    // The id is kept because the message goes to the window that has just lost its place, after
    // active_ is already 0.
    const WindowId was_active = active_;
    active_ = 0;
    post(was_active, wm::kActivateApp, 0, 0);
}

// Takes the id out before putting it in front, so it stays in the list once. It would also add an
// id that was not there, so callers first make sure that the window exists.
void HeadlessWindowSystem::raise(WindowId window) {
    z_order_.erase(std::remove(z_order_.begin(), z_order_.end(), window), z_order_.end());
    z_order_.insert(z_order_.begin(), window);
}

void HeadlessWindowSystem::destroy(WindowId window) {
    // Done first, so the window's kActivateApp is queued ahead of its kDestroy.
    if (active_ == window) deactivate();
    if (capture_ == window) capture_ = 0;
    if (tracked_.window == window) tracked_ = {};
    for (auto timer = timers_.begin(); timer != timers_.end();) {
        // Timers are keyed by window and id, so first.first is the window. erase returns the next
        // entry, which keeps the loop valid while it removes.
        timer = timer->first.first == window ? timers_.erase(timer) : std::next(timer);
    }
    // Only timer ticks are dropped; other messages already queued for the window are still handed
    // out, before its kDestroy.
    std::erase_if(queue_, [window](const Message& m) { return m.msg == wm::kTimer && m.window == window; });
    windows_.erase(window);
    z_order_.erase(std::remove(z_order_.begin(), z_order_.end(), window), z_order_.end());
    // Posted when the record is already gone, so whoever handles kDestroy finds the window unknown
    // to this desktop.
    post(window, wm::kDestroy, 0, 0);
}

void HeadlessWindowSystem::show(WindowId window, HeadlessWindow& record, ShowCommand command) {
    const WindowState before = record.state;
    WindowState after = before;
    switch (command) {
        case ShowCommand::hide: after = WindowState::hidden; break;
        case ShowCommand::show:
            // Showing brings a hidden window back as it was, for example maximised; on a minimised
            // window this command changes nothing.
            if (before == WindowState::hidden) after = record.state_before_hiding;
            break;
        case ShowCommand::show_normal:
        case ShowCommand::restore: after = WindowState::normal; break;
        case ShowCommand::minimise: after = WindowState::minimised; break;
        case ShowCommand::maximise: after = WindowState::maximised; break;
    }
    // Hiding a window that is already hidden must not store "hidden" as the state to return to, or
    // a later show would leave it hidden.
    if (after == WindowState::hidden && before != WindowState::hidden) record.state_before_hiding = before;
    record.state = after;

    const bool takes_input = record.spec.kind == WindowKind::main;
    const bool ends_on_screen = is_shown_on_screen(record);
    // Tested after the new state is stored and before the size is posted, so a window being
    // minimised gets kActivateApp first and kSize second.
    if (active_ == window && !ends_on_screen) deactivate();
    // Hiding posts no size, and neither does a command that leaves the state as it was.
    if (after != before && after != WindowState::hidden) post_size(window, record);
    if (takes_input && ends_on_screen) {
        raise(window);
        // With the fault set the window still comes to the front of the order, but the active
        // window does not change.
        if (!faults_.keeps_the_focus_away) activate(window);
    }
}

void HeadlessWindowSystem::log(std::string call) { calls_.push_back(std::move(call)); }

}  // namespace platform
