// The profiler's process-wide state. It is used on the main thread only and takes no lock.
#include "engine/support/profiler.hpp"

#include <map>
#include <vector>

#include "engine/support/strings.hpp"
#include "platform/clock.hpp"

namespace Lyra {

namespace {

struct NameLessNoCase {
    bool operator()(const char* a, const char* b) const {
        for (;; ++a, ++b) {
            const unsigned char ca = Lower(static_cast<unsigned char>(*a));
            const unsigned char cb = Lower(static_cast<unsigned char>(*b));
            if (ca != cb || ca == 0) return ca < cb;
        }
    }
    // ASCII only, so the order does not depend on the C library's locale.
    static unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
};

struct ProfilerState {
    bool mProfiling = false;
    std::uint64_t mStartTick = 0;
    std::uint64_t mEndTick = 0;
    std::uint64_t mOverheadTicks = 0;
    double mTotalMs = 0;
    std::vector<ProfileEvent> mPending;  // cleared, not freed, so a steady profile stops allocating
    std::map<const char*, ProfileStats, NameLessNoCase> mStats;
};

ProfilerState& State() {
    static ProfilerState state;
    return state;
}

std::uint64_t ReadTicks() { return platform::clock().counter(); }

void PostEvent(const char* name, bool isBegin) {
    ProfilerState& state = State();
    if (!state.mProfiling || !name) return;
    state.mPending.push_back({name, ReadTicks(), isBegin});
}

double TicksToMs(double ticks, std::int64_t ticksPerSecond) { return ticks * 1000.0 / static_cast<double>(ticksPerSecond); }

}  // namespace

std::int64_t MeasureCPUSpeed() {
    // The counter states its own rate, so there is nothing to time against another clock (and a
    // FakeClock would never let such a timing loop end).
    return static_cast<std::int64_t>(platform::clock().counter_frequency());
}

std::int64_t GetCPUSpeed() {
    // Asked each time rather than cached: tests swap clocks whose rates differ.
    const std::int64_t speed = MeasureCPUSpeed();
    return speed > 0 ? speed : 1;
}

bool IsProfiling() { return State().mProfiling; }

void StartProfiling(bool paused) {
    ProfilerState& state = State();
    state.mStats.clear();
    state.mPending.clear();
    state.mOverheadTicks = 0;
    if (!paused) state.mProfiling = true;
    state.mStartTick = ReadTicks();  // last, so the set-up above is not timed
}

void StopProfiling() {
    ProfilerState& state = State();
    // Converting a second time would turn the longest spans, already in ms, into nonsense.
    if (!state.mProfiling) return;
    state.mEndTick = ReadTicks();  // first, so the folding below is not timed
    ProcessProfileEvents();
    state.mProfiling = false;

    const std::int64_t speed = GetCPUSpeed();
    const std::uint64_t spent = state.mEndTick - state.mStartTick;
    const std::uint64_t measured = spent > state.mOverheadTicks ? spent - state.mOverheadTicks : 0;
    state.mTotalMs = TicksToMs(static_cast<double>(measured), speed);
    for (auto& [name, stats] : state.mStats) {
        stats.mTotalMs = TicksToMs(static_cast<double>(stats.mTotalTicks), speed);
        stats.mLongest = TicksToMs(stats.mLongest, speed);
    }
}

std::string GetProfileSummary() {
    const ProfilerState& state = State();
    std::string summary = FormatString("Total Time: %.2f\n", state.mTotalMs);
    for (const auto& [name, stats] : state.mStats) {
        // A profile too short to measure has no shares; 0 rather than a division by zero.
        const double share = state.mTotalMs > 0 ? stats.mTotalMs / state.mTotalMs * 100.0 : 0.0;
        const double average = stats.mCalls > 0 ? stats.mTotalMs / stats.mCalls : 0.0;
        summary += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name, stats.mCalls,
                                share, stats.mTotalMs, average, stats.mLongest);
    }
    return summary;
}

void ProfileBegin(const char* name) { PostEvent(name, true); }
void ProfileEnd(const char* name) { PostEvent(name, false); }

void ProcessProfileEvents() {
    ProfilerState& state = State();
    const std::uint64_t before = ReadTicks();
    for (const ProfileEvent& event : state.mPending) HandleProfileEvent(event);
    state.mPending.clear();
    state.mOverheadTicks += ReadTicks() - before;
}

void HandleProfileEvent(const ProfileEvent& event) {
    auto& stats = State().mStats;
    if (event.mIsBegin) {
        ProfileStats& entry = stats[event.mName];
        ++entry.mCalls;
        if (++entry.mDepth == 1) entry.mSpanStartTick = event.mTick;
        return;
    }
    const auto found = stats.find(event.mName);
    // An end without an open begin is ignored: counted, it would push the depth below 0 and
    // every later span of the name would be lost.
    if (found == stats.end() || found->second.mDepth <= 0) return;
    ProfileStats& entry = found->second;
    if (--entry.mDepth != 0) return;
    const std::uint64_t span = event.mTick - entry.mSpanStartTick;
    entry.mTotalTicks += span;
    if (static_cast<double>(span) > entry.mLongest) entry.mLongest = static_cast<double>(span);
}

}  // namespace Lyra
