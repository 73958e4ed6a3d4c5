// The helper copies' watch: a fork handler that ties each copy forked within a scope to the
// program's life, and a page shared with those copies through which the program finds and ends one.
#include "platform/forked_helpers.hpp"

#include <atomic>
#include <csignal>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/termination_signals.hpp"

namespace platform {
namespace {

// Lives in memory shared with the helper copies, which write into it after the fork.
struct SharedWatch {
    std::atomic<pid_t> helper{0};
    std::atomic<bool> is_ending{false};  // a termination came while the scope stands
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the watch is read in signal handlers and across processes");

std::atomic<SharedWatch*> g_watch{nullptr};
std::atomic<int> g_scopes{0};
std::atomic<pid_t> g_program{0};
std::atomic<bool> g_is_helper{false};

// In the child of every fork of the process; only one forked within a scope is a helper.
extern "C" void on_forked_child() {
    if (g_scopes.load() == 0) return;
    g_scopes.store(0);  // what the helper forks in turn is its own affair
    g_is_helper.store(true);
    // Ended by the kernel when the program ends; a program already gone before this line is seen
    // through the parent's id.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != g_program.load()) _exit(1);
    // The program's termination handlers would only note a signal in this copy, which never looks.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal_number, &default_action, nullptr);
    // Nor may they wait, kept out as the lock's holder keeps them from the thread that forked this.
    let_termination_signals_reach_this_thread(true);
    SharedWatch* watch = g_watch.load();
    if (watch == nullptr) return;
    watch->helper.store(::getpid());
    // A termination between the scope's start and the line above found no helper to end.
    if (watch->is_ending.load()) _exit(1);
}

void install_watch() {
    void* page = ::mmap(nullptr, sizeof(SharedWatch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) g_watch.store(new (page) SharedWatch);
    ::pthread_atfork(nullptr, nullptr, &on_forked_child);
}

}  // namespace

ForkedHelperScope::ForkedHelperScope() {
    static std::once_flag installed;
    std::call_once(installed, &install_watch);
    g_program.store(::getpid());
    if (SharedWatch* watch = g_watch.load()) {
        watch->helper.store(0);
        watch->is_ending.store(false);
    }
    g_scopes.fetch_add(1);
}

ForkedHelperScope::~ForkedHelperScope() {
    g_scopes.fetch_sub(1);
    // The library has waited for its helper by now; its id must not be used again.
    if (SharedWatch* watch = g_watch.load()) watch->helper.store(0);
}

bool is_forked_helper() { return g_is_helper.load(); }

void end_forked_helper() {
    SharedWatch* watch = g_watch.load();
    if (watch == nullptr) return;
    watch->is_ending.store(true);
    const pid_t helper = watch->helper.exchange(0);
    if (helper > 0) ::kill(helper, SIGKILL);
}

}  // namespace platform
