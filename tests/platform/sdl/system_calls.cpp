// Stands in for the C library's poll, read and recvmsg for the whole test program, counting the
// calls of a thread that asked for a count and passing each on. Xlib's connection reads with
// recvmsg; the window system waits with poll and takes its wake-ups with read.
#include "system_calls.hpp"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

thread_local int* t_count = nullptr;

void count_one() {
    if (t_count != nullptr) ++*t_count;
}

template <typename Function>
Function next_of(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout_ms) {
    static const auto next = next_of<int (*)(pollfd*, nfds_t, int)>("poll");
    count_one();
    return next(fds, count, timeout_ms);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    static const auto next = next_of<ssize_t (*)(int, void*, size_t)>("read");
    count_one();
    return next(fd, buffer, size);
}

extern "C" ssize_t recvmsg(int fd, msghdr* message, int flags) {
    static const auto next = next_of<ssize_t (*)(int, msghdr*, int)>("recvmsg");
    count_one();
    return next(fd, message, flags);
}

namespace sdl_test {

CountedSystemCalls::CountedSystemCalls() { t_count = &count_; }

CountedSystemCalls::~CountedSystemCalls() { t_count = nullptr; }

}  // namespace sdl_test
