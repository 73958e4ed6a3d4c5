// The high-resolution stopwatch over platform::clock().
#include "engine/support/high_res_timer.hpp"

#include "platform/clock.hpp"

namespace Lyra {

HighResTimer gFPSTimer;

void HighResTimer::Start() {
    mRunning = true;
    mStart = static_cast<std::int64_t>(platform::clock().counter());
}

void HighResTimer::Stop() {
    if (!mRunning) return;
    CalcDuration();
    mRunning = false;
}

double HighResTimer::GetDuration() {
    if (mRunning) CalcDuration();
    return mDuration;
}

void HighResTimer::CalcDuration() {
    platform::Clock& clock = platform::clock();
    const auto now = static_cast<std::int64_t>(clock.counter());
    const auto frequency = static_cast<double>(clock.counter_frequency());
    // A counter without a frequency measures nothing: keep the last duration rather than divide by 0.
    if (frequency <= 0) return;
    const std::int64_t elapsedTicksTimes1000 = (now - mStart) * 1000;
    mDuration = static_cast<double>(elapsedTicksTimes1000) / frequency;
}

}  // namespace Lyra
