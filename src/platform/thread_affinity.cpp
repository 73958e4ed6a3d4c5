// Processor binding through pthread attributes, so the thread never runs anywhere else.
#include "platform/thread_affinity.hpp"

#include <pthread.h>
#include <sched.h>

namespace platform {
namespace {

// An exception that leaves the work finds no handler on this thread and ends the program.
void* run_work(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

// The processor is set in the attributes before the thread exists, so not even its first
// instructions run elsewhere. The work is lent by address, which holds because the thread is
// joined before this call returns.
bool run_on_processor(int processor, const std::function<void()>& work) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<unsigned>(processor) % 32u, &set);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool ran = false;
    pthread_t thread;
    if (pthread_attr_setaffinity_np(&attributes, sizeof set, &set) == 0 &&
        pthread_create(&thread, &attributes, &run_work, const_cast<std::function<void()>*>(&work)) == 0) {
        ran = pthread_join(thread, nullptr) == 0;
    }
    pthread_attr_destroy(&attributes);
    return ran;
}

}  // namespace platform
