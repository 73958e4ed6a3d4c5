// The profiler's per-thread trees: nodes by name address, nesting, top-level timers, counts.
#include "base/timing/profile_timer.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Two equal texts at different addresses: separate arrays, not literals the compiler may merge.
const char kFirstSite[] = "work";
const char kSecondSite[] = "work";
const char kOuter[] = "outer";
const char kOther[] = "other";
const char kInner[] = "inner";
const char kTop[] = "top";

// The only place that times kInner. The timer stops when it goes out of scope at the closing
// brace, so each call books one finished run under whatever timer is running on the calling
// thread.
void run_inner() { tolva::ProfileTimer timer(kInner); }

TEST(ProfileTimer, EqualTextsAtTwoAddressesAreTwoNodes) {
    // The body runs on a new thread because each thread has its own tree: the counts below start
    // from zero, whatever other tests timed on the main thread.
    std::thread worker([] {
        { tolva::ProfileTimer a(kFirstSite); }
        { tolva::ProfileTimer b(kSecondSite); }
        { tolva::ProfileTimer a(kFirstSite); }
        const tolva::ProfileNode& root = tolva::this_thread_profile().root;
        ASSERT_NE(root.child(kFirstSite), nullptr);
        ASSERT_NE(root.child(kSecondSite), nullptr);
        EXPECT_NE(root.child(kFirstSite), root.child(kSecondSite));
        // The first and third scopes share one address, so they meet in one node with count 2,
        // though the second site ran in between.
        EXPECT_EQ(root.child(kFirstSite)->count, 2);
        EXPECT_EQ(root.child(kSecondSite)->count, 1);
    });
    worker.join();
}

TEST(ProfileTimer, OneSiteUnderTwoParentsGetsANodeUnderEach) {
    std::thread worker([] {
        {
            tolva::ProfileTimer outer(kOuter);
            run_inner();
            run_inner();
        }
        {
            tolva::ProfileTimer other(kOther);
            run_inner();
        }
        const tolva::ProfileNode& root = tolva::this_thread_profile().root;
        ASSERT_NE(root.child(kOuter), nullptr);
        ASSERT_NE(root.child(kOther), nullptr);
        ASSERT_NE(root.child(kOuter)->child(kInner), nullptr);
        EXPECT_EQ(root.child(kOuter)->child(kInner)->count, 2);
        EXPECT_EQ(root.child(kOther)->child(kInner)->count, 1);
        // Both parents were running when run_inner was called, so nothing was booked for kInner
        // directly under the root.
        EXPECT_EQ(root.child(kInner), nullptr);
        EXPECT_EQ(tolva::this_thread_profile().current, nullptr) << "every timer stopped";
    });
    worker.join();
}

TEST(ProfileTimer, ATopLevelTimerIsBookedUnderTheThreadRoot) {
    std::thread worker([] {
        {
            tolva::ProfileTimer outer(kOuter);
            // The third argument makes the timer top-level; the second is the mark, left off here.
            // It starts while outer is still running, which is what would otherwise make it a
            // child of outer.
            tolva::ProfileTimer top(kTop, false, true);
            run_inner();  // nested in the top-level timer, not in outer
        }
        const tolva::ProfileNode& root = tolva::this_thread_profile().root;
        ASSERT_NE(root.child(kTop), nullptr);
        EXPECT_EQ(root.child(kOuter)->child(kTop), nullptr);
        EXPECT_NE(root.child(kTop)->child(kInner), nullptr);
    });
    worker.join();
}

TEST(ProfileTimer, StoppingTwiceBooksOnceAndTotalsGrow) {
    std::thread worker([] {
        tolva::ProfileTimer timer(kOuter);
        // The volatile sink keeps the compiler from dropping the loop, so measurable time passes
        // and the total can be expected above zero.
        volatile unsigned sink = 0;
        for (unsigned i = 0; i < 100000; ++i) sink = sink + i;
        timer.stop();
        const std::uint64_t total = timer.node()->total;
        timer.stop();
        EXPECT_GT(total, 0u);
        EXPECT_EQ(timer.node()->total, total);
        EXPECT_EQ(timer.node()->count, 1);
        EXPECT_EQ(timer.node()->current, nullptr);
    });
    worker.join();
}

TEST(ProfileTimer, AMarkedTimerMarksTheRunningTimersAbove) {
    std::thread worker([] {
        {
            tolva::ProfileTimer outer(kOuter);
            tolva::ProfileTimer marked(kInner, true);
        }
        const tolva::ProfileNode& root = tolva::this_thread_profile().root;
        // The mark itself stays on the node that asked for it; the parent running above only
        // learns that it contains one.
        EXPECT_TRUE(root.child(kOuter)->contains_marked);
        EXPECT_TRUE(root.child(kOuter)->child(kInner)->marked);
        EXPECT_FALSE(root.child(kOuter)->marked);
    });
    worker.join();
}

TEST(ProfileTimer, EachThreadHasItsOwnTreeInTheProcessList) {
    const tolva::ProfileThreadRoot* seen_root = nullptr;
    std::thread worker([&] {
        tolva::ProfileTimer timer(kOther);
        seen_root = &tolva::this_thread_profile();
    });
    worker.join();
    bool listed = false;
    // The worker has ended by now, so its root must stay in the process list after its thread is
    // gone. The saved pointer is only compared by address.
    tolva::for_each_thread_profile([&](const tolva::ProfileThreadRoot& root) { listed |= &root == seen_root; });
    EXPECT_TRUE(listed);
    EXPECT_NE(&tolva::this_thread_profile(), seen_root);
}

}  // namespace
