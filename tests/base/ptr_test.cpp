// The reference-counted pointer: counts that move together, reset rules, and deletion exactly once.
#include "base/objects/ptr.hpp"

#include <gtest/gtest.h>

namespace {

// Counts its own destruction through a pointer to the test's integer, which has to outlive the
// object. A count of 1 proves deletion, and a second deletion would show as 2.
struct Tracked {
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    virtual ~Tracked() { ++*deaths_; }
    int* deaths_;
};

// Adds nothing but a derived type, so that a pointer can be converted to the base.
struct TrackedChild : Tracked {
    using Tracked::Tracked;
};

TEST(Ptr, CopiesRaiseBothCountsAndTheLastReleaseDeletesOnce) {
    int deaths = 0;
    {
        tolva::Ptr<Tracked> a(new Tracked(&deaths));
        EXPECT_EQ(a.use_count(), 1);
        EXPECT_EQ(a.weak_count(), 1);
        tolva::Ptr<Tracked> b = a;
        EXPECT_EQ(a.use_count(), 2);
        // The weak count rises and falls with the use count, so one pointer holds one of each.
        EXPECT_EQ(a.weak_count(), 2);
        b.reset();
        EXPECT_FALSE(b);
        EXPECT_EQ(a.use_count(), 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Ptr, ResetWithTheHeldObjectChangesNothing) {
    int deaths = 0;
    tolva::Ptr<Tracked> a(new Tracked(&deaths));
    tolva::PtrRefs* counter = a.refs();
    // A second record that owns no object and starts with one use, held by the test itself.
    auto* other_counter = new tolva::PtrRefsImpl<Tracked*, tolva::CheckedDeleter<Tracked>>(nullptr, 1, 1);
    // The object is the one already held, so the call returns without taking the new record or
    // touching either count. Releasing first would delete the object while it is still wanted.
    a.reset(a.get(), other_counter);
    EXPECT_EQ(a.refs(), counter);
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(other_counter->use_count, 1);
    other_counter->release();  // holds no object; frees only the record
    EXPECT_EQ(deaths, 0);
}

TEST(Ptr, ResetWithNullLeavesThePointerEmptyAndIgnoresTheCounter) {
    int deaths = 0;
    tolva::Ptr<Tracked> a(new Tracked(&deaths));
    a.reset(nullptr, nullptr);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.refs(), nullptr);
    EXPECT_EQ(deaths, 1);
}

TEST(Ptr, ResetWithAGivenCounterAddsOneToBothCounts) {
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    // The counts start at 0 because each reset adds its own one. Two pointers make 2, and when
    // both are gone the object is deleted once.
    auto* counter = new tolva::PtrRefsImpl<Tracked*, tolva::CheckedDeleter<Tracked>>(object, 0, 0);
    {
        tolva::Ptr<Tracked> a;
        a.reset(object, counter);
        tolva::Ptr<Tracked> b;
        b.reset(object, counter);
        EXPECT_EQ(counter->use_count, 2);
        EXPECT_EQ(counter->weak_count, 2);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Ptr, BasePointerDeletesThroughTheDerivedCounter) {
    int deaths = 0;
    {
        tolva::Ptr<TrackedChild> child(new TrackedChild(&deaths));
        tolva::Ptr<Tracked> base = child;
        // Conversion to the base shares the existing record instead of making a new one, so the
        // deleter chosen for TrackedChild stays in charge after child lets go.
        EXPECT_EQ(base.refs(), child.refs());
        EXPECT_EQ(child.use_count(), 2);
        child.reset();
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

}  // namespace
