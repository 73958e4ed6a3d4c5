// The profiler on a FakeClock, read through its "Perf Results" text: the total alone, spans per
// name without regard to case, nesting, ignored ends and the order of the lines.
#include "engine/support/profiler.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"

namespace {

// Drives the profiler by hand-moved time and compares the whole summary text, so a wrong count,
// share, average or rounding shows up. The profiler is reached through free functions and not
// through an object of the fixture, so the tests that read a summary begin with StartProfiling,
// which drops what an earlier test recorded. From there a test opens and closes spans, advances
// the clock between them, stops, and reads the summary.
class Profiler : public ::testing::Test {
protected:
    platform::FakeClock mClock;
    // Declared after mClock because it takes a reference to it: members are built in this order
    // and destroyed in reverse, so the clock outlives its installation.
    platform::ScopedClock mInstalled{mClock};
};

TEST_F(Profiler, EmptyProfileGivesOnlyTheTotalTime) {
    Lyra::StartProfiling(false);
    EXPECT_TRUE(Lyra::IsProfiling());
    // 12346 us is 12.346 ms, and the summary rounds it to two decimals: 12.35.
    mClock.advance_us(12346);
    Lyra::StopProfiling();
    EXPECT_FALSE(Lyra::IsProfiling());
    EXPECT_EQ(Lyra::GetProfileSummary(), "Total Time: 12.35\n");
}

// The inner 1 ms lies within the outer span, so the time is 5 ms and not 6, while both begins
// count as calls: 5 / 2 = 2.50 average and 5 of 10 ms = 50%. The line keeps the spelling of the
// first begin.
TEST_F(Profiler, NamesDifferingInCaseShareOneEntryAndNestedSpansCountOnce) {
    Lyra::StartProfiling(false);
    Lyra::ProfileBegin("Draw");
    mClock.advance_ms(1);
    Lyra::ProfileBegin("draw");
    mClock.advance_ms(1);
    Lyra::ProfileEnd("DRAW");
    mClock.advance_ms(3);
    Lyra::ProfileEnd("Draw");  // the outer span: 5 ms
    Lyra::ProfileEnd("Never");  // no begin: ignored
    mClock.advance_ms(5);
    Lyra::StopProfiling();
    EXPECT_EQ(Lyra::GetProfileSummary(),
              "Total Time: 10.00\n"
              "Draw (2 calls, %50.00 time): 5.00 (2.50 avg, 5.00 longest)\n");
}

// The spans of 1, 3 and 2 ms give 6 of 10 ms, or 60%, and 6 / 3 = 2.00 average.
TEST_F(Profiler, SpansAddUpAndTheLongestIsKept) {
    Lyra::StartProfiling(false);
    Lyra::ProfileBegin("update");
    mClock.advance_ms(1);
    Lyra::ProfileEnd("update");
    Lyra::ProfileBegin("update");
    mClock.advance_ms(3);
    Lyra::ProfileEnd("update");
    // An extra end must not spoil the spans after it.
    Lyra::ProfileEnd("update");
    Lyra::ProfileBegin("update");
    mClock.advance_ms(2);
    Lyra::ProfileEnd("update");
    mClock.advance_ms(4);
    Lyra::StopProfiling();
    EXPECT_EQ(Lyra::GetProfileSummary(),
              "Total Time: 10.00\n"
              "update (3 calls, %60.00 time): 6.00 (2.00 avg, 3.00 longest)\n");
}

// A plain byte comparison would put "Beta" first, since capitals sort before small letters in
// ASCII.
TEST_F(Profiler, LinesFollowTheNamesIgnoringCase) {
    Lyra::StartProfiling(false);
    for (const char* name : {"gamma", "Beta", "alpha"}) {
        Lyra::ProfileBegin(name);
        mClock.advance_ms(1);
        Lyra::ProfileEnd(name);
    }
    mClock.advance_ms(1);
    Lyra::StopProfiling();
    EXPECT_EQ(Lyra::GetProfileSummary(),
              "Total Time: 4.00\n"
              "alpha (1 calls, %25.00 time): 1.00 (1.00 avg, 1.00 longest)\n"
              "Beta (1 calls, %25.00 time): 1.00 (1.00 avg, 1.00 longest)\n"
              "gamma (1 calls, %25.00 time): 1.00 (1.00 avg, 1.00 longest)\n");
}

TEST_F(Profiler, StartingAgainForgetsTheLastProfileAndStoppingTwiceChangesNothing) {
    Lyra::StartProfiling(false);
    Lyra::ProfileBegin("old");
    mClock.advance_ms(2);
    Lyra::ProfileEnd("old");
    Lyra::StopProfiling();
    const std::string once = Lyra::GetProfileSummary();
    // If the second stop took the time again, the total would grow from 2.00 to 9.00.
    mClock.advance_ms(7);
    Lyra::StopProfiling();
    EXPECT_EQ(Lyra::GetProfileSummary(), once);
    EXPECT_EQ(once, "Total Time: 2.00\nold (1 calls, %100.00 time): 2.00 (2.00 avg, 2.00 longest)\n");

    Lyra::StartProfiling(false);
    mClock.advance_ms(1);
    Lyra::StopProfiling();
    EXPECT_EQ(Lyra::GetProfileSummary(), "Total Time: 1.00\n");
}

TEST_F(Profiler, EventsOutsideAProfileAreIgnored) {
    Lyra::StartProfiling(true);  // paused: cleared but not recording
    EXPECT_FALSE(Lyra::IsProfiling());
    Lyra::ProfileBegin("early");
    Lyra::ProfileEnd("early");
    Lyra::StartProfiling(false);
    mClock.advance_ms(3);
    Lyra::StopProfiling();
    Lyra::ProfileBegin("late");
    Lyra::ProfileEnd("late");
    EXPECT_EQ(Lyra::GetProfileSummary(), "Total Time: 3.00\n");
}

// With a total of zero the share would be 0 / 0; it must print as 0.00, and the call is still
// counted.
TEST_F(Profiler, ProfileTooShortToMeasureShowsNoShares) {
    Lyra::StartProfiling(false);
    Lyra::ProfileBegin("instant");
    Lyra::ProfileEnd("instant");
    Lyra::StopProfiling();
    EXPECT_EQ(Lyra::GetProfileSummary(),
              "Total Time: 0.00\ninstant (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n");
}

TEST_F(Profiler, SpeedIsTheCounterRate) {
    EXPECT_EQ(Lyra::GetCPUSpeed(), 1000000);
}

}  // namespace
