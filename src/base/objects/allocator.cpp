// The current allocator and the default one, which takes memory from the global operators.
#include "base/objects/allocator.hpp"

#include <atomic>
#include <new>

#include "base/errors/exception.hpp"

namespace tolva {
namespace {

// Null stands for the default allocator, so the current allocator designates it before any
// constructor has run.
std::atomic<Allocator*> g_current{nullptr};

class DefaultAllocator final : public Allocator {
public:
    DefaultAllocator() : Allocator(DefaultTag{}) {}
};

Allocator& default_allocator() {
    // Never destroyed: memory may still be given back while static objects are torn down.
    alignas(DefaultAllocator) static unsigned char storage[sizeof(DefaultAllocator)];
    static DefaultAllocator* instance = new (storage) DefaultAllocator;
    return *instance;
}

Allocator& current() {
    Allocator* installed = g_current.load();
    return installed ? *installed : default_allocator();
}

}  // namespace

Allocator::Allocator() : previous_(&current()) { g_current.store(this); }

// The default allocator is its own predecessor and never becomes current by construction.
Allocator::Allocator(DefaultTag) : previous_(this) {}

Allocator::~Allocator() {
    if (previous_ && previous_ != this) g_current.store(previous_ == &default_allocator() ? nullptr : previous_);
}

void* Allocator::allocate(std::size_t size) {
    void* block = current().allocate_block(size);
    if (!block) raise(RaisePoint("Allocator", 25, "tolva::Allocator::allocate"), Exception("Allocator: Memory allocation failed."));
    return block;
}

void Allocator::free(void* block) { current().release_block(block); }

void* Allocator::allocate_block(std::size_t size) { return ::operator new(size); }

void Allocator::release_block(void* block) { ::operator delete(block); }

}  // namespace tolva
