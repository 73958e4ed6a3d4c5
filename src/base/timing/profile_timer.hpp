// Scoped profiling timers: each thread keeps a tree of named measurements (total ticks, starts and
// the profiler's own overhead) that stays in memory for inspection. Names are compared by address,
// so every call site's literal is an entry of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "base/timing/stopwatch.hpp"

namespace tolva {

class ProfileTimer;

struct ProfileNode {
    // std::less gives pointers a total order, which the plain '<' does not promise.
    std::map<const char*, std::unique_ptr<ProfileNode>, std::less<const char*>> children;
    std::uint64_t total = 0;     // ticks measured between start and stop
    std::uint64_t overhead = 0;  // ticks the profiler spent on this node
    int count = 0;               // starts
    ProfileTimer* current = nullptr;
    bool marked = false;
    bool contains_marked = false;

    // The child under the name, or null.
    const ProfileNode* child(const char* name) const;
};

struct ProfileThreadRoot {
    ProfileTimer* current = nullptr;
    ProfileNode root;
};

class ProfileTimer {
public:
    explicit ProfileTimer(const char* name, bool mark = false, bool top_level = false);
    ~ProfileTimer();
    ProfileTimer(const ProfileTimer&) = delete;
    ProfileTimer& operator=(const ProfileTimer&) = delete;

    void stop();

    const ProfileNode* node() const { return node_; }

private:
    void start();

    ProfileNode* node_ = nullptr;
    ProfileTimer* parent_ = nullptr;
    TickStopwatch stopwatch_;
    const char* name_;
    bool started_ = false;
    bool mark_;
    bool top_level_;
    ProfileThreadRoot* thread_root_ = nullptr;
};

// The calling thread's tree (made on first use).
const ProfileThreadRoot& this_thread_profile();
// Visits every thread's tree in the order of the threads' first timers (under the profiler lock).
void for_each_thread_profile(const std::function<void(const ProfileThreadRoot&)>& visit);
// The profiler's own cost per timer, measured at the first start of the process.
std::uint64_t profile_timer_overhead();

}  // namespace tolva
