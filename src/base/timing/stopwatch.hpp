// Stopwatches over 64-bit tick counters: the frame timer over the performance counter (the
// injectable platform clock's high-resolution counter) and the profiler's stopwatch over the
// processor's time-stamp counter, when the processor has a usable one.
#pragma once

#include <cstdint>

namespace tolva {

// The performance-counter source: the process clock's counter and its frequency.
struct PerformanceCounterSource {
    static std::int64_t now();
    static std::int64_t frequency();
};

// The processor source: the time-stamp counter when tolva::cpu_info() reports a usable one,
// otherwise the performance counter.
struct ProcessorTickSource {
    static std::int64_t now();
    static std::int64_t frequency();
};

template <class Source>
class BasicStopwatch {
public:
    // start = now + offset, running.
    void start(std::int64_t offset_ticks = 0) {
        start_ = Source::now() + offset_ticks;
        stopped_ = false;
    }
    // Makes `elapsed_ticks` the time measured so far; the stopped flag stays as it is.
    void reset(std::int64_t elapsed_ticks) {
        const std::int64_t now = Source::now();
        start_ = elapsed_ticks < now ? now - elapsed_ticks : 0;
        stored_ = elapsed_ticks;
    }
    std::int64_t elapsed_ticks() const { return Source::now() - start_; }

    void stop() {
        if (stopped_) return;
        stored_ = Source::now() - start_;
        stopped_ = true;
    }
    void resume() {
        if (!stopped_) return;
        start_ = Source::now() - stored_;
        stopped_ = false;
    }
    bool is_stopped() const { return stopped_; }

    static std::int64_t now_ticks() { return Source::now(); }
    static std::int64_t ticks_per_second() { return Source::frequency(); }

    // Milliseconds measured: the stored ticks while stopped, now - start while running.
    std::uint64_t measure_ms() const {
        const std::int64_t signed_ticks = stopped_ ? stored_ : Source::now() - start_;
        const std::uint64_t ticks = signed_ticks > 0 ? static_cast<std::uint64_t>(signed_ticks) : 0;
        const auto frequency = static_cast<std::uint64_t>(Source::frequency());
        // Split so that ticks * 1000 cannot overflow; the result equals the plain integer division.
        return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
    }
    std::uint64_t get_ms() const { return measure_ms(); }

private:
    std::int64_t start_ = 0;
    std::int64_t stored_ = 0;
    bool stopped_ = false;
};

using TickStopwatch = BasicStopwatch<ProcessorTickSource>;

namespace lyra {
using FrameTimer = BasicStopwatch<PerformanceCounterSource>;
}  // namespace lyra

}  // namespace tolva
