// The system clock over CLOCK_MONOTONIC, the fake clock, and the process-wide clock choice.
#include "platform/clock.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <time.h>

namespace platform {
namespace {

// Whole seconds and nanoseconds are joined in 64 bits: 2 s and 5 ns give 2000000005.
// CLOCK_MONOTONIC does not jump when the date is set, so readings never run backwards.
std::uint64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

const std::uint64_t g_start_ns = monotonic_ns();
// Null means that no clock is installed, and clock() then answers with system_clock(). The pointer
// owns nothing: whoever installs a clock keeps it alive.
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

std::uint32_t SystemClock::now_ms() {
    // Truncation to 32 bits is the point: callers compare readings by signed difference.
    return static_cast<std::uint32_t>((monotonic_ns() - g_start_ns) / 1000000u);
}

std::uint64_t SystemClock::counter() { return monotonic_ns(); }
std::uint64_t SystemClock::counter_frequency() { return 1000000000u; }

void SystemClock::sleep_ms(std::uint32_t duration_ms) {
    timespec remaining{static_cast<time_t>(duration_ms / 1000), static_cast<long>(duration_ms % 1000) * 1000000L};
    // A signal ends nanosleep early with EINTR and leaves the unslept rest in remaining, so the
    // next round sleeps only that rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

bool SystemClock::wait_until_ms(std::uint32_t deadline_ms, const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (ready()) return true;
        // The signed difference holds across the wrap: deadline 5 at reading 0xFFFFFFFB leaves 10
        // ms.
        const std::int32_t left = ms_difference(deadline_ms, now_ms());
        if (left <= 0) return ready();
        changed_.wait_for(lock, std::chrono::milliseconds(left));
    }
}

void SystemClock::wake_waiters() {
    // The lock closes the gap between a waiter's ready() and its wait: without it a notification
    // could fall in between and be lost until the deadline.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

FakeClock::FakeClock(std::uint32_t start_ms) : now_us_(static_cast<std::uint64_t>(start_ms) * 1000u) {}

void FakeClock::advance_ms(std::uint32_t duration_ms) { advance_us(static_cast<std::uint64_t>(duration_ms) * 1000u); }

void FakeClock::advance_us(std::uint64_t duration_us) {
    std::lock_guard lock(mutex_);
    now_us_ += duration_us;
    changed_.notify_all();
}

int FakeClock::waiting_threads() {
    std::lock_guard lock(mutex_);
    return waiting_;
}

std::uint32_t FakeClock::now_ms() {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint32_t>(now_us_ / 1000u);
}

std::uint64_t FakeClock::counter() {
    std::lock_guard lock(mutex_);
    return now_us_;
}

bool FakeClock::wait_until_ms(std::uint32_t deadline_ms, const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();  // a test may be waiting for this thread to be waiting
    changed_.wait(lock, [&] {
        // The time is read from now_us_ directly, since now_ms() would lock mutex_ again while
        // this thread holds it. For the same reason ready() must not call this clock.
        return ready() || ms_reached(static_cast<std::uint32_t>(now_us_ / 1000u), deadline_ms);
    });
    --waiting_;
    return ready();
}

void FakeClock::wake_waiters() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

Clock& clock() {
    Clock* installed = g_clock.load();
    return installed ? *installed : system_clock();
}

// The exchange remembers what was installed before, so nested objects must end in reverse order
// for the outer clock to come back.
ScopedClock::ScopedClock(Clock& clock) : previous_(g_clock.exchange(&clock)) {}
ScopedClock::~ScopedClock() { g_clock.store(previous_); }

void Signal::set() {
    // The flag is set before the wake-up, so a waiter that wakes and asks again finds it true.
    set_.store(true);
    clock_.wake_waiters();
}

bool Signal::is_set() const { return set_.load(); }

bool Signal::wait_ms(std::uint32_t timeout_ms) {
    // The sum may wrap, which the signed comparison allows for as long as timeout_ms stays below
    // 2^31.
    const std::uint32_t deadline = clock_.now_ms() + timeout_ms;
    return clock_.wait_until_ms(deadline, [this] { return set_.load(); });
}

}  // namespace platform
