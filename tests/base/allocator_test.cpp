// The allocator: the global operators by default, scoped routing, and the failure exception.
#include "base/objects/allocator.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/errors/exception.hpp"

namespace {

// Checks that the static allocate and free calls reach whichever allocator object is in scope, and
// the global operators when there is none. Counting overrides tally the calls and forward them to
// the base class, so blocks are still really obtained and returned. Constructing such an object is
// enough to route calls to it, and its destruction hands routing back, so scopes and declaration
// order carry each test.
class CountingAllocator : public tolva::Allocator {
public:
    int allocations = 0;
    int releases = 0;

protected:
    void* allocate_block(std::size_t size) override {
        ++allocations;
        return Allocator::allocate_block(size);
    }
    void release_block(void* block) override {
        ++releases;
        Allocator::release_block(block);
    }
};

class FailingAllocator : public tolva::Allocator {
protected:
    // Null is how this hook reports failure; turning it into the exception is left to the caller.
    void* allocate_block(std::size_t) override { return nullptr; }
};

TEST(Allocator, WithoutAnAllocatorObjectTheGlobalOperatorsServe) {
    void* block = tolva::Allocator::allocate(64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 64);  // the sanitizer checks that 64 bytes are really there
    tolva::Allocator::free(block);
}

TEST(Allocator, AnAllocatorRoutesExactlyTheCallsMadeInItsScope) {
    CountingAllocator outer;
    // Freed only after inner is gone, so outer ends with one call of each kind although two more
    // pairs ran in between.
    void* before = tolva::Allocator::allocate(8);
    {
        CountingAllocator inner;
        void* a = tolva::Allocator::allocate(16);
        void* b = tolva::Allocator::allocate(32);
        tolva::Allocator::free(a);
        tolva::Allocator::free(b);
        EXPECT_EQ(inner.allocations, 2);
        EXPECT_EQ(inner.releases, 2);
    }
    tolva::Allocator::free(before);
    EXPECT_EQ(outer.allocations, 1);
    EXPECT_EQ(outer.releases, 1);
}

TEST(Allocator, TheDefaultComesBackWhenTheLastAllocatorGoes) {
    // Holds the count beyond the scope, as scoped is destroyed before the check.
    int counted = 0;
    {
        CountingAllocator scoped;
        tolva::Allocator::free(tolva::Allocator::allocate(4));
        counted = scoped.allocations;
    }
    EXPECT_EQ(counted, 1);
    CountingAllocator after;  // a new allocator sees no leftover state
    EXPECT_EQ(after.allocations, 0);
    tolva::Allocator::free(tolva::Allocator::allocate(4));
    EXPECT_EQ(after.allocations, 1);
}

TEST(Allocator, AFailedAllocationThrowsTheLibraryException) {
    FailingAllocator failing;
    try {
        tolva::Allocator::allocate(100);
        FAIL() << "no exception";
    } catch (const tolva::Exception& error) {
        EXPECT_STREQ(error.what(), "Allocator: Memory allocation failed.");
    }
}

}  // namespace
