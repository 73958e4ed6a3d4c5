// A replaceable source of raw memory: allocate() and free() go to the current allocator, and an
// allocator object is the current one for as long as it lives, so a scope can route them
// elsewhere. The object streams take the memory of their stored blocks from here.
#pragma once

#include <cstddef>

namespace tolva {

class Allocator {
public:
    // Becomes the current allocator; the one it replaces comes back when this one is destroyed.
    // Allocators therefore nest like scopes and must be destroyed in reverse order.
    Allocator();
    virtual ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // Memory from the current allocator; never null: a failure throws tolva::Exception
    // ("Allocator: Memory allocation failed.") through the raise point.
    static void* allocate(std::size_t size);
    // Gives memory back to the current allocator, which must be the one that gave it.
    static void free(void* block);

protected:
    struct DefaultTag {};
    explicit Allocator(DefaultTag);

    // Memory or null. The base takes it from the global operator new.
    virtual void* allocate_block(std::size_t size);
    virtual void release_block(void* block);

private:
    Allocator* previous_;
};

}  // namespace tolva
