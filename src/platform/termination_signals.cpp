// The termination handlers: each stores its signal in a lock-free atomic, counts it and ends a
// standing box's helper copy, all safe in a handler; the main loop reads and clears the signal
// between its passes.
#include "platform/termination_signals.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>

#include "platform/forked_helpers.hpp"

namespace platform {

namespace {

std::atomic<int> pending_signal{0};
std::atomic<unsigned> request_count{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void note_termination(int signal_number) {
    // The interrupted code may be about to read errno: ending the box's helper may set it.
    const int interrupted_errno = errno;
    request_termination(signal_number);
    errno = interrupted_errno;
}

}  // namespace

void request_termination(int signal_number) {
    // Counted before it is noted: whoever sees the note sees the count too.
    request_count.fetch_add(1);
    pending_signal.store(signal_number);
    // A box drawn by a helper copy holds the program inside the call that shows it.
    end_forked_helper();
}

bool install_termination_signals() {
    struct sigaction action {};
    action.sa_handler = &note_termination;
    sigemptyset(&action.sa_mask);
    // Interrupted waits resume: the loop's own waits are short, and nothing else must fail for it.
    action.sa_flags = SA_RESTART;
    bool installed = true;
    for (const int signal_number : kTerminationSignals) {
        if (sigaction(signal_number, &action, nullptr) != 0) installed = false;
    }
    return installed;
}

int take_termination_request() { return pending_signal.exchange(0); }

bool is_termination_requested() { return pending_signal.load() != 0; }

unsigned termination_requests_so_far() { return request_count.load(); }

bool let_termination_signals_reach_this_thread(bool reach) {
    sigset_t termination, before;
    sigemptyset(&termination);
    for (const int signal_number : kTerminationSignals) sigaddset(&termination, signal_number);
    if (::pthread_sigmask(reach ? SIG_UNBLOCK : SIG_BLOCK, &termination, &before) != 0) return true;
    return sigismember(&before, SIGTERM) != 1;
}

}  // namespace platform
