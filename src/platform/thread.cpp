// Thread names through pthread_setname_np, priorities through per-thread nice values (setpriority
// on the thread id, which Linux schedules one by one).
#include "platform/thread.hpp"

#include <cerrno>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kMaxThreadNameBytes = 15;  // the kernel's 16 bytes less the terminator
constexpr int kPriorityStep = 5;

int read_nice_value() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}

// Read while static objects are made, on the main thread, before anyone changes a priority.
const int g_normal_nice = read_nice_value();

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool set_current_thread_name(std::string_view name) {
    std::size_t length = std::min(name.size(), kMaxThreadNameBytes);
    if (length < name.size()) {
        while (length > 0 && is_utf8_continuation(name[length])) --length;
    }
    const std::string cut(name.substr(0, length));
    return pthread_setname_np(pthread_self(), cut.c_str()) == 0;
}

bool set_current_thread_priority(ThreadPriority priority) {
    int nice = g_normal_nice;
    if (priority == ThreadPriority::below_normal) nice += kPriorityStep;
    if (priority == ThreadPriority::above_normal) nice -= kPriorityStep;
    // Failure is expected without the privilege to raise priorities; the thread keeps running as it was.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0;
}

int normal_thread_nice_value() { return g_normal_nice; }

}  // namespace platform
