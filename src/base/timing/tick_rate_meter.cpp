// The tick-rate meter's windows.
#include "base/timing/tick_rate_meter.hpp"

namespace tolva {

// Measures each tick and sums the results up over two independent windows. tick() reads the time
// since the last restart() without resetting it, so the caller must call restart() after it. The
// rate changes only when its half-second window closes and stays 0 until then.
TickRateMeter::TickRateMeter()
    : half_second_(static_cast<std::uint64_t>(lyra::FrameTimer::ticks_per_second()) >> 1),
      two_seconds_(static_cast<std::uint64_t>(lyra::FrameTimer::ticks_per_second()) * 2) {
    tick_timer_.start(0);
    rate_window_.start(0);
    extremes_window_.start(0);
}

void TickRateMeter::tick() {
    const std::int64_t signed_length = tick_timer_.elapsed_ticks();
    const std::uint64_t length = signed_length > 0 ? static_cast<std::uint64_t>(signed_length) : 0;
    // The tick that ends the window becomes the first sample of the next one, as both shortest and
    // longest.
    if (extremes_window_.elapsed_ticks() > static_cast<std::int64_t>(two_seconds_)) {
        shortest_tick_ = length;
        longest_tick_ = length;
        extremes_window_.start(0);
    } else {
        if (length < shortest_tick_) shortest_tick_ = length;
        if (length > longest_tick_) longest_tick_ = length;
    }
    ++ticks_;
    if (rate_window_.elapsed_ticks() > static_cast<std::int64_t>(half_second_)) {
        // The real window length is used, not the nominal 500 ms: 30 ticks in 600 ms give a rate
        // of 50.
        const std::uint64_t window_ms = rate_window_.measure_ms();
        // More than half a second has passed, so the window is never 0 ms long.
        rate_ = static_cast<float>(static_cast<double>(ticks_) * 1000.0 / static_cast<double>(window_ms));
        ticks_ = 0;
        rate_window_.start(0);
    }
}

float TickRateMeter::longest_tick_seconds() const {
    return static_cast<float>(static_cast<double>(longest_tick_) /
                              static_cast<double>(lyra::FrameTimer::ticks_per_second()));
}

}  // namespace tolva
