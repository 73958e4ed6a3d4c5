// The developer profiler behind a debug key: it keeps, per name, the calls and the time of begin
// and end events, and sums a profile up as the text of the "Perf Results" box. Events are only
// queued while profiling; the map work is done in bulk at stop and its cost left out of the total.
// Ticks come from the platform clock's counter, so a FakeClock drives it in tests.
#pragma once

#include <cstdint>
#include <string>

namespace Lyra {

struct ProfileEvent {
    const char* mName;  // must outlive the profile and its summary
    std::uint64_t mTick;
    bool mIsBegin;
};

struct ProfileStats {
    std::uint64_t mSpanStartTick = 0;  // of the open outermost span
    std::uint64_t mTotalTicks = 0;
    double mTotalMs = 0;  // filled by StopProfiling
    double mLongest = 0;  // ticks while profiling, ms after StopProfiling
    int mDepth = 0;
    int mCalls = 0;
};

// Ticks per second of the profiler's counter; never below 1.
std::int64_t GetCPUSpeed();
std::int64_t MeasureCPUSpeed();

bool IsProfiling();
// Empties the statistics and starts a profile; a paused start clears without starting.
void StartProfiling(bool paused);
// Ends the profile and turns its ticks into milliseconds; nothing when no profile runs.
void StopProfiling();
// "Total Time: %.2f\n", then one line per name in case-insensitive order of the names.
std::string GetProfileSummary();

// Queue a begin or end event of a name while profiling (ignored otherwise). Names are compared
// without regard to letter case; nested spans of one name time only the outermost.
void ProfileBegin(const char* name);
void ProfileEnd(const char* name);

void ProcessProfileEvents();
void HandleProfileEvent(const ProfileEvent& event);

}  // namespace Lyra
