// Wrap-safe millisecond comparison, the fake clock driving waiters, and the clock override.
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Each row follows from now minus deadline read as signed 32 bits: 0x10 - 0xFFFFFFF0 is +0x20, so
// reached, while 0x7FFFFFFF - 0x80000000 is -1, so not yet.
TEST(Clock, MillisecondsCompareBySignedDifferenceAcrossTheWrap) {
    struct Case {
        std::uint32_t now, deadline;
        bool reached;
    } cases[] = {
        {100, 100, true},
        {99, 100, false},
        {0xFFFFFFF0u, 0x00000010u, false},  // the deadline lies past the wrap
        {0x00000010u, 0xFFFFFFF0u, true},   // now lies past the wrap
        {0x7FFFFFFFu, 0x80000000u, false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ms_reached(c.now, c.deadline), c.reached) << c.now << " " << c.deadline;
    // 0xFFFFFFFB lies five steps before the wrap and 5 lies five after it, hence 10.
    EXPECT_EQ(platform::ms_difference(5, 0xFFFFFFFBu), 10);
}

TEST(FakeClock, SleepingAdvancesItInsteadOfBlocking) {
    // Starts at 0xFFFFFFFB, so a ten millisecond sleep crosses the wrap and ends at 5.
    platform::FakeClock clock(0xFFFFFFFFu - 4);
    const std::uint64_t counter_before = clock.counter();
    clock.sleep_ms(10);
    EXPECT_EQ(clock.now_ms(), 5u);  // wrapped
    EXPECT_EQ(clock.counter() - counter_before, 10u * clock.counter_frequency() / 1000u);
    clock.advance_us(1500);
    // The 1500 microseconds add one whole millisecond; the remaining 500 do not show.
    EXPECT_EQ(clock.now_ms(), 6u);
}

TEST(FakeClock, AdvancingItDrivesAThreadThatWaitsForATimeout) {
    platform::FakeClock clock(1000);
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        // The condition is never true, so only the deadline at 6000 can end this wait, and it must
        // report false.
        const bool ready = clock.wait_until_ms(1000 + 5000, [] { return false; });
        result = ready ? 1 : 0;
    });
    while (clock.waiting_threads() == 0) std::this_thread::yield();
    // The waiter is already counted as waiting here, so this moves the time under it to 5999, one
    // short of its deadline.
    clock.advance_ms(4999);
    EXPECT_EQ(result.load(), -1) << "woke before its deadline";
    clock.advance_ms(1);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
}

TEST(FakeClock, ASignalEndsTheWaitBeforeTheTimeout) {
    platform::FakeClock clock;
    platform::Signal done(clock);
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = done.wait_ms(5000) ? 1 : 0; });
    while (clock.waiting_threads() == 0) std::this_thread::yield();
    done.set();
    waiter.join();
    EXPECT_EQ(result.load(), 1);
    // The time has not moved, so the signal alone ended the wait.
    EXPECT_EQ(clock.now_ms(), 0u);
}

TEST(SystemClock, ASignalSetEarlierIsSeenAtOnce) {
    platform::Signal done(platform::system_clock());
    done.set();
    EXPECT_TRUE(done.wait_ms(60000));
}

TEST(SystemClock, ATimeoutEndsTheWaitUnsignalled) {
    platform::Signal never(platform::system_clock());
    EXPECT_FALSE(never.wait_ms(1));
}

TEST(Clock, AnInstalledClockIsTheProcessClockForItsScope) {
    // Declared outside the inner scope so that it outlives its installation.
    platform::FakeClock fake(42);
    {
        platform::ScopedClock installed(fake);
        EXPECT_EQ(&platform::clock(), &fake);
        EXPECT_EQ(platform::clock().now_ms(), 42u);
    }
    EXPECT_EQ(&platform::clock(), &platform::system_clock());
}

}  // namespace
