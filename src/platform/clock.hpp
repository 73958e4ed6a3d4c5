// Time for the game and the engine: a 32-bit millisecond count that may wrap (compare it only by
// signed difference), a high-resolution counter, sleeping and waiting. Everything goes through an
// injectable Clock, so tests run on a FakeClock that only moves when they move it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

// Wrap-safe millisecond arithmetic: the 32-bit count wraps after about 49.7 days, so only the
// signed difference of two readings means anything.
inline std::int32_t ms_difference(std::uint32_t later, std::uint32_t earlier) {
    return static_cast<std::int32_t>(later - earlier);
}
inline bool ms_reached(std::uint32_t now, std::uint32_t deadline) { return ms_difference(now, deadline) >= 0; }

class Clock {
public:
    virtual ~Clock() = default;

    virtual std::uint32_t now_ms() = 0;
    virtual std::uint64_t counter() = 0;
    virtual std::uint64_t counter_frequency() = 0;  // counter ticks per second

    virtual void sleep_ms(std::uint32_t duration_ms) = 0;

    // Blocks until ready() answers true or the clock reaches deadline_ms, and returns ready().
    // ready() is asked under the clock's lock: whoever changes what it reads calls wake_waiters().
    virtual bool wait_until_ms(std::uint32_t deadline_ms, const std::function<bool()>& ready) = 0;
    virtual void wake_waiters() = 0;
};

// The monotonic system clock; its millisecond count starts near 0 when the process starts.
class SystemClock final : public Clock {
public:
    std::uint32_t now_ms() override;
    std::uint64_t counter() override;
    std::uint64_t counter_frequency() override;
    void sleep_ms(std::uint32_t duration_ms) override;
    bool wait_until_ms(std::uint32_t deadline_ms, const std::function<bool()>& ready) override;
    void wake_waiters() override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

// A clock that moves only when told to. Sleeping on it advances it instead of blocking, and
// advancing it wakes every thread that waits on it, so timeouts can be driven step by step.
// Its counter runs in microseconds.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint32_t start_ms = 0);

    void advance_ms(std::uint32_t duration_ms);
    void advance_us(std::uint64_t duration_us);
    // How many threads are blocked in wait_until_ms now: lets a test advance only once the
    // waiter it drives is actually waiting.
    int waiting_threads();

    std::uint32_t now_ms() override;
    std::uint64_t counter() override;
    std::uint64_t counter_frequency() override { return 1000000; }
    void sleep_ms(std::uint32_t duration_ms) override { advance_ms(duration_ms); }
    bool wait_until_ms(std::uint32_t deadline_ms, const std::function<bool()>& ready) override;
    void wake_waiters() override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t now_us_;
    int waiting_ = 0;
};

// The clock the process uses: the system clock unless a test installed another.
Clock& clock();
Clock& system_clock();

// Installs a clock for the life of this object and puts the previous one back afterwards.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// A one-shot flag that a thread can wait for with a timeout measured on a clock.
class Signal {
public:
    explicit Signal(Clock& clock = platform::clock()) : clock_(clock) {}
    void set();
    bool is_set() const;
    // True when the signal was set before timeout_ms passed on the clock.
    bool wait_ms(std::uint32_t timeout_ms);

private:
    Clock& clock_;
    std::atomic<bool> set_{false};
};

}  // namespace platform
