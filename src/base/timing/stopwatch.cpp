// The two tick sources of the stopwatches.
#include "base/timing/stopwatch.hpp"

#include "base/timing/cpu_info.hpp"
#include "platform/clock.hpp"

namespace tolva {

// Supplies the stopwatch template with tick counts and their frequency. The processor source asks
// cpu_info() on each call whether the time-stamp counter can be used, and otherwise forwards to
// the performance counter.
std::int64_t PerformanceCounterSource::now() { return static_cast<std::int64_t>(platform::clock().counter()); }

std::int64_t PerformanceCounterSource::frequency() {
    const auto frequency = static_cast<std::int64_t>(platform::clock().counter_frequency());
    // measure_ms() divides by this value, so it must never be 0.
    return frequency > 0 ? frequency : 1000;
}

std::int64_t ProcessorTickSource::now() {
    if (cpu_info().has(CpuInfo::kTimeStampCounter)) return static_cast<std::int64_t>(read_time_stamp_counter());
    return PerformanceCounterSource::now();
}

std::int64_t ProcessorTickSource::frequency() {
    const CpuInfo& info = cpu_info();
    if (info.has(CpuInfo::kTimeStampCounter) && info.time_stamp_frequency() > 0) return info.time_stamp_frequency();
    return PerformanceCounterSource::frequency();
}

}  // namespace tolva
