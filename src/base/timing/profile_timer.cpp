// Profile timers: per-thread roots found through thread-local storage, one process-wide list of
// roots under the profiler lock, and the one-time measurement of the profiler's own cost.
#include "base/timing/profile_timer.hpp"

#include <atomic>
#include <list>
#include <mutex>

namespace tolva {
namespace {

// Keeps a tree of timing nodes for each thread and books the running timer's ticks into its node.
// Starting a timer finds the thread's root, hangs a node under the enclosing timer's node and
// becomes the thread's current timer; stopping adds the elapsed ticks and makes the enclosing
// timer current again. The lock guards the list of roots, which is touched when a thread first
// appears and when all trees are visited. The list owns the roots, so a tree outlives its thread.
struct Profiler {
    std::mutex lock;
    std::list<std::unique_ptr<ProfileThreadRoot>> roots;
};

Profiler& profiler() {
    // Never destroyed: timers of static objects and of threads still running may stop after exit
    // has begun.
    static Profiler* instance = new Profiler;
    return *instance;
}

thread_local ProfileThreadRoot* t_root = nullptr;
std::atomic<bool> g_overhead_measured{false};
std::atomic<std::uint64_t> g_overhead{0};

ProfileThreadRoot& thread_root() {
    if (t_root) return *t_root;  // only this thread ever sets its own slot
    Profiler& p = profiler();
    std::lock_guard guard(p.lock);
    if (!t_root) {
        p.roots.push_back(std::make_unique<ProfileThreadRoot>());
        t_root = p.roots.back().get();
    }
    return *t_root;
}

ProfileNode& child_of(ProfileNode& node, const char* name) {
    // operator[] inserts a null pointer for a new name, which the next line fills.
    std::unique_ptr<ProfileNode>& slot = node.children[name];
    if (!slot) slot = std::make_unique<ProfileNode>();
    return *slot;
}

std::uint64_t ticks_between(std::int64_t from, std::int64_t to) {
    return to > from ? static_cast<std::uint64_t>(to - from) : 0;
}

}  // namespace

const ProfileNode* ProfileNode::child(const char* name) const {
    const auto found = children.find(name);
    return found == children.end() ? nullptr : found->second.get();
}

ProfileTimer::ProfileTimer(const char* name, bool mark, bool top_level)
    : name_(name), mark_(mark), top_level_(top_level) {
    start();
}

ProfileTimer::~ProfileTimer() { stop(); }

void ProfileTimer::start() {
    const std::int64_t begin = TickStopwatch::now_ticks();
    thread_root_ = &thread_root();
    if (started_) return;
    parent_ = thread_root_->current;
    thread_root_->current = this;

    // A top-level timer hangs its node at the thread's root, but parent_ still names the enclosing
    // timer so that stop() can restore it.
    ProfileNode& parent_node = (parent_ == nullptr || top_level_) ? thread_root_->root : *parent_->node_;
    node_ = &child_of(parent_node, name_);
    node_->current = this;
    if (mark_) {
        node_->marked = true;
        for (ProfileTimer* above = parent_; above; above = above->parent_) above->node_->contains_marked = true;
    }

    // exchange lets exactly one timer in the process measure. The flag is already set when the
    // loop below starts its own timers, so they do not enter this block again.
    if (!g_overhead_measured.exchange(true)) {
        static const char* const kMeasureName = "one_profile_time_measure";
        const std::int64_t loop_begin = TickStopwatch::now_ticks();
        for (int i = 0; i < 100; ++i) ProfileTimer measure(kMeasureName);
        const std::uint64_t loop = ticks_between(loop_begin, TickStopwatch::now_ticks());
        const ProfileNode* measured = node_->child(kMeasureName);
        const std::uint64_t booked = measured ? measured->overhead : 0;
        // Only the cost the timers did not book themselves is kept: a loop of 5000 ticks with 3000
        // booked gives 20 per timer.
        g_overhead.store(loop > booked ? (loop - booked) / 100 : 0);
    }

    ++node_->count;
    started_ = true;
    node_->overhead += ticks_between(begin, TickStopwatch::now_ticks()) + g_overhead.load();
    // Comes last so that the setup above counts as overhead and not as measured time.
    stopwatch_.reset(0);
}

void ProfileTimer::stop() {
    const std::int64_t begin = TickStopwatch::now_ticks();
    if (started_) {
        const std::int64_t elapsed = stopwatch_.elapsed_ticks();
        node_->total += elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
        node_->current = nullptr;
        // Timers of one thread must stop in the reverse order of their starts, or current would
        // name the wrong timer.
        thread_root_->current = parent_;
        started_ = false;
    }
    // The destructor after an explicit stop() skips the block above and books only this call's
    // cost.
    if (node_) node_->overhead += ticks_between(begin, TickStopwatch::now_ticks());
}

const ProfileThreadRoot& this_thread_profile() { return thread_root(); }

void for_each_thread_profile(const std::function<void(const ProfileThreadRoot&)>& visit) {
    Profiler& p = profiler();
    std::lock_guard guard(p.lock);
    // The lock is held during visit, so it must not start a timer on a thread that has no root
    // yet: thread_root() would lock the same mutex again.
    for (const auto& root : p.roots) visit(*root);
}

std::uint64_t profile_timer_overhead() { return g_overhead.load(); }

}  // namespace tolva
