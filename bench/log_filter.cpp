// links: zarvok_base
// What a log entry costs. A filtered-out entry must be one comparison: no lock, no allocation,
// whatever is streamed into it; allocations are counted by replacing the global operator new.
// A passing entry into a file is measured beside it for the ratio.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "base/logging/log.hpp"

namespace {
std::atomic<long> g_allocations{0};
}

// The replacement pair allocates with malloc and frees with free; g++ cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// The game's start: every level closed, then the first request reads the (absent) settings file.
const tolva::LogChannel& closed_channel() {
    static tolva::LogChannel channel("bench.closed", tolva::kLogInfoBit, 0);
    static const bool started = [] {
        tolva::lower_log_limits(tolva::kLogAllBits, static_cast<int>(0x80000001));
        channel.entry(0);
        return true;
    }();
    (void)started;
    return channel;
}

void report_allocations(benchmark::State& state, long before) {
    state.counters["allocations_per_entry"] = benchmark::Counter(
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_FilteredOutEntry(benchmark::State& state) {
    const tolva::LogChannel& channel = closed_channel();
    const long before = g_allocations.load();
    for (auto _ : state) {
        tolva::LogEntry entry = channel.entry(1);
        benchmark::DoNotOptimize(entry);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_FilteredOutEntry);

void BM_FilteredOutEntryStreamedInto(benchmark::State& state) {
    const tolva::LogChannel& channel = closed_channel();
    const std::string text = "a message that is never formatted";
    const long before = g_allocations.load();
    int value = 0;
    for (auto _ : state) {
        channel.entry(1) << text << " " << ++value << tolva::log_endl;
    }
    report_allocations(state, before);
}
BENCHMARK(BM_FilteredOutEntryStreamedInto);

void BM_PassingEntryIntoAFile(benchmark::State& state) {
    closed_channel();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zarvok_bench_log_filter.log";
    tolva::LogStream stream(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc);
    tolva::LogChannel channel(&stream, tolva::kLogInfoBit, 0);
    // Passing entries need the gate open for this level.
    tolva::log_settings_table().gate().set_limit(tolva::kLogInfo, 10);
    tolva::log_settings_table().default_record().set_limit(tolva::kLogInfo, 10);
    const long before = g_allocations.load();
    int value = 0;
    for (auto _ : state) {
        channel.entry_for("bench.open", 1) << "a message that is written " << ++value << tolva::log_endl;
    }
    report_allocations(state, before);
    std::filesystem::remove(path);
}
BENCHMARK(BM_PassingEntryIntoAFile);

}  // namespace
