// Stopwatches and the tick-rate meter on a fake clock, and the processor information.
#include "base/timing/stopwatch.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "base/timing/cpu_info.hpp"
#include "base/timing/tick_rate_meter.hpp"
#include "platform/clock.hpp"

namespace {

using tolva::lyra::FrameTimer;

class OnFakeClock : public ::testing::Test {
protected:
    platform::FakeClock clock{1000};
    platform::ScopedClock installed{clock};
};

TEST_F(OnFakeClock, FrameTimerMeasuresStopsAndResumes) {
    FrameTimer timer;
    timer.start(0);
    clock.advance_ms(250);
    EXPECT_EQ(timer.measure_ms(), 250u);
    timer.stop();
    clock.advance_ms(1000);
    EXPECT_TRUE(timer.is_stopped());
    EXPECT_EQ(timer.get_ms(), 250u) << "a stopped timer keeps its time";
    timer.resume();
    clock.advance_us(1999);
    EXPECT_EQ(timer.measure_ms(), 251u) << "whole milliseconds, rounded down";
    EXPECT_EQ(FrameTimer::ticks_per_second(), 1000000);
}

TEST_F(OnFakeClock, StartOffsetsAndResetSetTheElapsedTime) {
    FrameTimer timer;
    timer.start(-300000);  // started 300 ms ago
    EXPECT_EQ(timer.elapsed_ticks(), 300000);
    timer.reset(40000);
    EXPECT_EQ(timer.elapsed_ticks(), 40000);
    timer.reset(FrameTimer::now_ticks() + 5);  // not below now: the start is 0
    EXPECT_EQ(timer.elapsed_ticks(), FrameTimer::now_ticks());
}

TEST_F(OnFakeClock, MillisecondsDoNotOverflowForLongRuns) {
    FrameTimer timer;
    timer.start(0);
    clock.advance_us(40ull * 24 * 3600 * 1000000);  // 40 days
    EXPECT_EQ(timer.measure_ms(), 40ull * 24 * 3600 * 1000);
}

TEST_F(OnFakeClock, TickRateIsZeroUntilTheFirstHalfSecondEnds) {
    tolva::TickRateMeter meter;
    for (int i = 0; i < 50; ++i) {
        clock.advance_ms(10);
        meter.tick();
        meter.restart();
    }
    EXPECT_EQ(meter.rate(), 0.0f) << "500 ms is not more than half a second";
    clock.advance_ms(10);
    meter.tick();
    EXPECT_FLOAT_EQ(meter.rate(), 100.0f);  // 51 ticks in 510 ms
}

TEST_F(OnFakeClock, ALongTickIsSeenAtOnceAndForgottenAfterTwoSeconds) {
    tolva::TickRateMeter meter;
    clock.advance_ms(200);
    meter.tick();
    meter.restart();
    EXPECT_FLOAT_EQ(meter.longest_tick_seconds(), 0.2f);
    for (int i = 0; i < 180; ++i) {  // up to 2.0 s, which is not more than two seconds
        clock.advance_ms(10);
        meter.tick();
        meter.restart();
    }
    EXPECT_FLOAT_EQ(meter.longest_tick_seconds(), 0.2f) << "still inside the two-second window";
    clock.advance_ms(10);
    meter.tick();  // 2.01 s: a new window starts from this tick
    meter.restart();
    EXPECT_FLOAT_EQ(meter.longest_tick_seconds(), 0.01f);
}

TEST(CpuInfo, VendorTextsMapToTheirNumbers) {
    struct Case {
        const char* text;
        int number;
    } cases[] = {{"GenuineIntel", 0}, {"AuthenticAMD", 1}, {"AMD ISBETTER", 1}, {"CyrixInstead", 2},
                 {"CentaurHauls", 3}, {"UMC UMC UMC ", 4}, {"NexGenDriven", 5}, {"RiseRiseRise", 6},
                 {"GenuineTMx86", 7}, {"HygonGenuine", -1}};
    for (const Case& c : cases) EXPECT_EQ(tolva::CpuInfo::vendor_from_text(c.text), c.number) << c.text;
}

#if defined(__x86_64__)
TEST(CpuInfo, DetectsAModernProcessor) {
    // On the calling thread: processor 0 may lie outside the processors this test may use.
    const tolva::CpuInfo info(-1, tolva::CpuInfo::kBuildTable | tolva::CpuInfo::kMeasureFrequency);
    EXPECT_EQ(info.family(), 4);
    ASSERT_TRUE(info.has_cpuid_table());
    const std::uint32_t* zero = info.leaf(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_GE(zero[0], 1u) << "leaf 1 is there";
    EXPECT_NE(info.leaf(1), nullptr);
    EXPECT_EQ(info.leaf(zero[0] + 1), nullptr);
    // Every x86-64 processor has an FPU, a time-stamp counter and SSE.
    EXPECT_TRUE(info.has(tolva::CpuInfo::kFpu));
    EXPECT_TRUE(info.has(tolva::CpuInfo::kTimeStampCounter));
    EXPECT_TRUE(info.has(tolva::CpuInfo::kSseRuns));
    EXPECT_GT(info.time_stamp_frequency(), 0);
}

TEST(CpuInfo, DetectionWithoutOptionsBuildsNoTable) {
    const tolva::CpuInfo info(-1, 0);
    EXPECT_EQ(info.family(), 4);
    EXPECT_FALSE(info.has_cpuid_table());
    EXPECT_EQ(info.flags(), 0);
    EXPECT_EQ(info.vendor(), info.vendor_hint());
    EXPECT_EQ(info.time_stamp_frequency(), 0);
}
#endif

TEST(CpuInfo, ABindingThatFailsDetectsNothing) {
    // Processor 31 exists on few machines; where it does, detection simply runs there.
    const tolva::CpuInfo info(31, tolva::CpuInfo::kBuildTable);
    if (info.family() == -1) {
        EXPECT_FALSE(info.has_cpuid_table());
        EXPECT_EQ(info.flags(), 0);
    }
}

}  // namespace
