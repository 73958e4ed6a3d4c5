// The critical section: the holder may enter again, other threads wait until every entry is
// left, ScopedLock leaves on every way out, and guarded counting loses nothing.
#include "engine/support/critical_section.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The attempt needs a thread of its own, because the holder may always enter again and would learn
// nothing by asking itself. launch::async forces that thread; a deferred task would run inside
// get() on the caller's thread.
bool OtherThreadCanEnter(Lyra::CriticalSection& section) {
    return std::async(std::launch::async, [&section] {
               // TryEnter reports a held section at once. A waiting entry would hang here, as the
               // caller holds the section while it waits for the result.
               if (!section.TryEnter()) return false;
               // A successful probe has to leave again on the same thread, or it would change what
               // the test goes on to check.
               section.Leave();
               return true;
           }).get();
}

TEST(CriticalSection, HolderEntersAgainAndOthersWaitUntilTheLastLeave) {
    Lyra::CriticalSection section;
    EXPECT_TRUE(OtherThreadCanEnter(section));
    {
        Lyra::ScopedLock outer(section);
        {
            Lyra::ScopedLock inner(section);  // would deadlock if the section were not recursive
            // This is the holder's third entry, and it needs its own Leave before the two scoped
            // locks undo theirs.
            EXPECT_TRUE(section.TryEnter());
            section.Leave();
            EXPECT_FALSE(OtherThreadCanEnter(section));
        }
        // One of the two scoped entries is gone, yet the outer one must still keep others out.
        EXPECT_FALSE(OtherThreadCanEnter(section));
    }
    EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(CriticalSection, ScopedLockLeavesWhenAnExceptionPasses) {
    Lyra::CriticalSection section;
    try {
        Lyra::ScopedLock lock(section);
        throw std::runtime_error("leaving the block");
    } catch (const std::runtime_error&) {
    }
    // By now unwinding has destroyed the lock, so another thread finds the section free.
    EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(CriticalSection, GuardedCountingFromManyThreadsLosesNothing) {
    constexpr int kThreads = 4;
    constexpr int kAddsEach = 5000;
    Lyra::CriticalSection section;
    long long count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kAddsEach; ++i) {
                Lyra::ScopedLock lock(section);
                // Reading, yielding and storing are separate steps so that, without the lock,
                // threads would very likely overwrite each other's additions.
                const long long seen = count;
                std::this_thread::yield();
                count = seen + 1;
            }
        });
    }
    // The joins also make it valid to read the count without the lock.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(count, static_cast<long long>(kThreads) * kAddsEach);
}

}  // namespace
