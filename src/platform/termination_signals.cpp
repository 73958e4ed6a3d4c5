// The termination handlers: each stores its signal in a lock-free atomic and ends a standing box's
// helper copy, both safe in a handler; the main loop reads and clears the signal between its passes.
#include "platform/termination_signals.hpp"

#include <atomic>
#include <csignal>

#include "platform/forked_helpers.hpp"

namespace platform {

namespace {

std::atomic<int> pending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

extern "C" void note_termination(int signal_number) { request_termination(signal_number); }

}  // namespace

void request_termination(int signal_number) {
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
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigaction(signal_number, &action, nullptr) != 0) installed = false;
    }
    return installed;
}

int take_termination_request() { return pending_signal.exchange(0); }

bool is_termination_requested() { return pending_signal.load() != 0; }

}  // namespace platform
