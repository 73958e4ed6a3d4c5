// Frames timed as the game's loop meets them: after a wait for the next refresh (about 15 ms at
// 60 frames a second), in which the processor idles and other work takes the caches, so that a
// frame's pictures and targets come from memory again. Frames drawn back to back find them in the
// caches and cost a fraction of that. The wait is not timed; each frame's cost is the drawing
// thread's own processor time.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace bench_support {

inline constexpr std::chrono::microseconds kWaitForRefresh{15000};

inline double thread_cpu_us() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Runs `frame` once per iteration after the untimed wait; sets the counter "cpu_us" to the
// thread's processor time per frame.
template <typename Frame>
void time_frames_after_a_wait(benchmark::State& state, Frame&& frame) {
    double spent = 0.0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(kWaitForRefresh);
        state.ResumeTiming();
        const double start = thread_cpu_us();
        frame();
        spent += thread_cpu_us() - start;
        ++frames;
    }
    state.counters["cpu_us"] = frames > 0 ? spent / static_cast<double>(frames) : 0.0;
}

}  // namespace bench_support
