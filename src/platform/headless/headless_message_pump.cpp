// The headless desktop's message pump: one FIFO of scripted and posted messages, timers turned into
// kTimer messages on platform::clock(), waits on that clock, and the desktop's default answers.
#include <algorithm>
#include <limits>

#include "platform/clock.hpp"
#include "platform/headless/headless_window_system.hpp"

namespace platform {
namespace {

// The longest wait the wrap-safe millisecond count can express: a deadline further off would look
// as if it had passed already.
constexpr std::uint32_t kLongestWaitMs = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

constexpr int kF4 = vk::kF1 + 3;  // Alt+F4 closes a window

// A plain range test on the message number, so it takes in every number between the two ends,
// button messages as well as moves.
bool moves_the_mouse(std::uint32_t msg) { return msg >= wm::kMouseMove && msg <= wm::kMiddleButtonDoubleClick; }

// Folds A to Z only and leaves other bytes alone, whatever the locale; registered message names
// are compared in this form.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Due timers are queued first, behind whatever already waits, so one call can both create a tick
// and hand it out when the queue was empty. False means that nothing was queued and no timer was
// due.
bool HeadlessWindowSystem::peek_message(Message& out) {
    // The clock is read before mutex_ is taken: the wait predicate below runs under the clock's
    // own lock and then takes mutex_, so the order is clock first, then mutex_.
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    now_ms_ = now;
    for (auto& [key, timer] : timers_) {
        // At most one tick per timer is outstanding. With a period of 100 and due at 1000, a peek
        // at 1350 queues one message, not four; once it is handed out at 1350, the next is due at
        // 1450.
        if (timer.is_pending || !ms_reached(now, timer.due_ms)) continue;
        timer.is_pending = true;
        post(timer.window, wm::kTimer, timer.id, 0);
    }
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    // This must come before the pointer is filled in, because a mouse message moves
    // cursor_position_ here and has to carry its own new place.
    note_handed_out(out);
    // Scripted mouse messages put the pointer where they say; every message carries its place.
    out.pointer = cursor_position_;
    return true;
}

// Returns without saying why. Ticks are not queued here: the caller's next peek_message turns a
// due timer into a message.
void HeadlessWindowSystem::wait_for_message(std::uint32_t timeout_ms) {
    Clock& clock = platform::clock();
    const std::uint32_t now = clock.now_ms();
    // An endless timeout such as 0xFFFFFFFF is cut to 2147483647 ms, roughly 24.8 days, and then
    // pulled in further by any timer that ends sooner.
    std::uint32_t deadline = now + std::min(timeout_ms, kLongestWaitMs);
    {
        std::lock_guard lock(mutex_);
        bool is_timer_due = false;
        for (const auto& [key, timer] : timers_) {
            if (timer.is_pending) continue;
            if (ms_reached(now, timer.due_ms)) is_timer_due = true;
            else if (const std::uint32_t end = timer_wait_end_ms(timer.due_ms, timer.period_ms);
                     ms_difference(end, deadline) < 0) {
                deadline = end;  // a little late, riding on another wake (WindowSystem::set_timer)
            }
        }
        if (!queue_.empty() || is_woken_ || is_timer_due || timeout_ms == 0) {
            // The flag is used up by the wait it ends, so a wake() made before the wait still
            // counts, but only once.
            is_woken_ = false;
            return;
        }
        // Reached only when the call goes on to the clock, so waits answered at once are not
        // counted.
        ++blocking_waits_;
    }
    // The clock asks this under its own lock; whoever changes the queue or the flag wakes its waiters.
    clock.wait_until_ms(deadline, [this] {
        std::lock_guard lock(mutex_);
        return !queue_.empty() || is_woken_;
    });
    std::lock_guard lock(mutex_);
    is_woken_ = false;
}

void HeadlessWindowSystem::post_message(const Message& message) {
    const std::uint32_t now = clock().now_ms();
    {
        std::lock_guard lock(mutex_);
        now_ms_ = now;
        // Only these four fields are taken over; post stamps the time itself, so a time set in the
        // given message is dropped.
        post(message.window, message.msg, message.wparam, message.lparam);
    }
    clock().wake_waiters();
}

void HeadlessWindowSystem::wake() {
    {
        std::lock_guard lock(mutex_);
        is_woken_ = true;
    }
    clock().wake_waiters();
}

// Works without holding mutex_, since the public methods it calls take it themselves.
void HeadlessWindowSystem::default_window_proc(const Message& message) {
    switch (message.msg) {
        case wm::kSysKeyDown:
            // The close is posted rather than carried out, so the window's own procedure sees
            // kClose first; the window is destroyed only if that message is passed on to here.
            if (message.wparam == static_cast<std::uintptr_t>(kF4)) post_message({message.window, wm::kClose});
            return;
        case wm::kClose: destroy_window(message.window); return;
        // With the low bits masked off, 0xF012 is compared as 0xF010. A command outside the four
        // cases is ignored.
        case wm::kSysCommand:
            // The low four bits of a system command are the desktop's own business.
            switch (message.wparam & ~std::uintptr_t{0xF}) {
                case kScClose: post_message({message.window, wm::kClose}); return;
                case kScMinimize: show_window(message.window, ShowCommand::minimise); return;
                case kScMaximize: show_window(message.window, ShowCommand::maximise); return;
                case kScRestore: show_window(message.window, ShowCommand::restore); return;
                default: return;
            }
        default: return;  // nothing else has a default answer on this desktop
    }
}

// Window 0 is accepted and makes a timer that belongs to no window; an unknown non-zero window is
// reported and gets none.
void HeadlessWindowSystem::set_timer(WindowId window, std::uintptr_t id, std::uint32_t period_ms) {
    const std::uint32_t now = clock().now_ms();
    std::lock_guard lock(mutex_);
    log("set_timer " + std::to_string(window) + " " + std::to_string(id) + " " + std::to_string(period_ms));
    if (window != 0 && !find_or_report(window, "set_timer")) return;
    // The upper bound keeps now + period within half the counter's range; beyond that the due time
    // would look already past.
    const std::uint32_t period = std::clamp(period_ms, kMinimumTimerPeriodMs, kLongestWaitMs);
    HeadlessTimer& timer = timers_[{window, id}];
    // Setting an existing timer again restarts its period but keeps is_pending, so a tick still in
    // the queue is not joined by a second one.
    timer = {window, id, period, now + period, timer.is_pending};
}

void HeadlessWindowSystem::kill_timer(WindowId window, std::uintptr_t id) {
    std::lock_guard lock(mutex_);
    log("kill_timer " + std::to_string(window) + " " + std::to_string(id));
    timers_.erase({window, id});
    // Ticks already queued go too, so none is handed out after the kill. Without this a stale tick
    // would still reach the window.
    std::erase_if(queue_, [&](const Message& m) { return m.msg == wm::kTimer && m.window == window && m.wparam == id; });
}

// Names that differ only in ASCII case share one id; 0 means failure.
std::uint32_t HeadlessWindowSystem::register_window_message(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (name.empty()) {
        last_error_ = "register_window_message: a message needs a name";
        return 0;
    }
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), ascii_lower);
    if (const auto found = registered_.find(folded); found != registered_.end()) return found->second;
    // The id is the base plus the number of names so far: the first name gets kFirstRegistered,
    // the second one more. This stays unique only as long as names are not removed from
    // registered_.
    const std::uint32_t id = wm::kFirstRegistered + static_cast<std::uint32_t>(registered_.size());
    if (id > 0xFFFF) {
        last_error_ = "register_window_message: no message ids are left for \"" + name + "\"";
        return 0;
    }
    registered_.emplace(std::move(folded), id);
    return id;
}

void HeadlessWindowSystem::script(std::vector<Message> messages) {
    {
        std::lock_guard lock(mutex_);
        // Scripted messages go in whole and keep their own time, unlike posted ones; the pointer
        // is still overwritten when they are handed out.
        queue_.insert(queue_.end(), messages.begin(), messages.end());
    }
    clock().wake_waiters();
}

std::size_t HeadlessWindowSystem::pending_messages() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::vector<HeadlessTimer> HeadlessWindowSystem::timers() const {
    std::lock_guard lock(mutex_);
    std::vector<HeadlessTimer> all;
    for (const auto& [key, timer] : timers_) all.push_back(timer);
    return all;
}

int HeadlessWindowSystem::blocking_waits() const {
    std::lock_guard lock(mutex_);
    return blocking_waits_;
}

// The caller holds mutex_ and has refreshed now_ms_, which becomes the message's time.
void HeadlessWindowSystem::post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    queue_.push_back({window, msg, wparam, lparam, now_ms_});
}

void HeadlessWindowSystem::note_handed_out(const Message& message) {
    if (message.msg == wm::kTimer) {
        const auto timer = timers_.find({message.window, message.wparam});
        if (timer != timers_.end()) {
            timer->second.is_pending = false;
            // The next period counts from the moment the tick is handed out, not from when it was
            // due, so a slow reader does not build up a backlog.
            timer->second.due_ms = now_ms_ + timer->second.period_ms;
        }
    } else if (moves_the_mouse(message.msg)) {
        if (const HeadlessWindow* record = find(message.window)) {
            // The message's coordinates are relative to the client area and signed. With the
            // client corner at (103, 122), a message at (10, -2) puts the pointer at (113, 120).
            // For an unknown window the pointer stays where it was.
            const Rect client = client_rect_of(*record);
            cursor_position_ = {client.left + low_word_signed(message.lparam),
                                client.top + high_word_signed(message.lparam)};
        }
    } else if ((message.msg == wm::kMouseHover || message.msg == wm::kMouseLeave) && tracked_.window == message.window) {
        tracked_ = {};  // one report ends the tracking, until the window asks again
    }
}

}  // namespace platform
