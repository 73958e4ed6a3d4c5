// A stopwatch in milliseconds on the platform clock's high-resolution counter, so a FakeClock
// drives it in tests. gFPSTimer times the frame-rate overlay.
#pragma once

#include <cstdint>

namespace Lyra {

class HighResTimer {
public:
    void Start();
    // Keeps the time from Start until now; does nothing when not running.
    void Stop();
    // The time so far while running, the time between Start and Stop once stopped, 0 when new.
    double GetDuration();
    void CalcDuration();

    bool IsRunning() const { return mRunning; }

private:
    std::int64_t mStart = 0;   // counter value at Start
    double mDuration = 0;      // ms
    bool mRunning = false;
};

extern HighResTimer gFPSTimer;

}  // namespace Lyra
