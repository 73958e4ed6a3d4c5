// How often the application's fixed-step tick runs: the rate of the last half-second window and
// the longest tick of the last two-second window, over the frame timers.
#pragma once

#include <cstdint>

#include "base/timing/stopwatch.hpp"

namespace tolva {

class TickRateMeter {
public:
    TickRateMeter();

    // Called once per tick, before restart().
    void tick();
    // Measures the next tick from now.
    void restart() { tick_timer_.start(0); }

    float rate() const { return rate_; }
    float longest_tick_seconds() const;

private:
    lyra::FrameTimer tick_timer_;
    float rate_ = 0;
    std::uint64_t ticks_ = 0;
    std::uint64_t shortest_tick_ = 10000000000000ull;  // above any tick
    std::uint64_t longest_tick_ = 0;
    std::uint64_t half_second_;
    std::uint64_t two_seconds_;
    lyra::FrameTimer rate_window_;
    lyra::FrameTimer extremes_window_;
};

}  // namespace tolva
