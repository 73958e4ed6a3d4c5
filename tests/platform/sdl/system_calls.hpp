// How many times a thread called poll, read and recvmsg, the calls a wait and a look at the X
// server's connection are made of: each is a trip into the kernel.
#pragma once

namespace sdl_test {

// Counts the calling thread's calls from its making to its end; other threads' are not counted.
class CountedSystemCalls {
public:
    CountedSystemCalls();
    ~CountedSystemCalls();
    CountedSystemCalls(const CountedSystemCalls&) = delete;
    CountedSystemCalls& operator=(const CountedSystemCalls&) = delete;
    int count() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace sdl_test
