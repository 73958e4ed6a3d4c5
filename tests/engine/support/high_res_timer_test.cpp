// The high-resolution stopwatch on a FakeClock: the time so far while running, the time between
// Start and Stop afterwards, and nothing from a Stop that has nothing to stop.
#include "engine/support/high_res_timer.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"

namespace {

TEST(HighResTimer, NewTimerReportsZero) {
    Lyra::HighResTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Stop();
    EXPECT_EQ(timer.GetDuration(), 0.0);
}

TEST(HighResTimer, RunningTimerReportsTheTimeSoFar) {
    platform::FakeClock clock(5000);
    platform::ScopedClock installed(clock);
    Lyra::HighResTimer timer;
    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetDuration(), 0.0);
    clock.advance_us(1500);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1.5);
    clock.advance_us(250);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1.75);
}

TEST(HighResTimer, StoppedTimerKeepsItsDurationAndASecondStopChangesNothing) {
    platform::FakeClock clock;
    platform::ScopedClock installed(clock);
    Lyra::HighResTimer timer;
    timer.Start();
    clock.advance_us(12345);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    clock.advance_ms(100);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 12.345);
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 12.345);

    timer.Start();  // a restart measures from now
    clock.advance_us(2000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 2.0);
}

TEST(HighResTimer, FrameTimerIsAnOrdinaryTimer) {
    platform::FakeClock clock;
    platform::ScopedClock installed(clock);
    Lyra::gFPSTimer.Start();
    clock.advance_ms(16);
    Lyra::gFPSTimer.Stop();
    EXPECT_DOUBLE_EQ(Lyra::gFPSTimer.GetDuration(), 16.0);
}

}  // namespace
