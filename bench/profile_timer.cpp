// links: zarvok_base
// The cost of one profile timer start and stop, nested under a running timer as at the real call
// sites, against reading the two tick sources alone.
#include <benchmark/benchmark.h>

#include "base/timing/profile_timer.hpp"
#include "base/timing/stopwatch.hpp"

namespace {

const char kOuter[] = "bench outer";
const char kInner[] = "bench inner";

void BM_ProfileTimerStartStop(benchmark::State& state) {
    tolva::ProfileTimer outer(kOuter);
    for (auto _ : state) {
        tolva::ProfileTimer inner(kInner);
        benchmark::DoNotOptimize(inner.node());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileTimerStartStop);

void BM_ProcessorTicks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tolva::TickStopwatch::now_ticks());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessorTicks);

void BM_PerformanceCounterTicks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tolva::lyra::FrameTimer::now_ticks());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PerformanceCounterTicks);

}  // namespace
