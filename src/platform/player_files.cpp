// The process-wide answer to whether the player's files are still this copy's to write: a flag that
// only ever goes from yes to no, and the single-instance look that may turn it.
#include "platform/player_files.hpp"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

std::atomic<bool> g_given_up{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a crash's signal handler reads it");

// The look runs under the lock so that it is never cleared while it runs.
std::mutex& look_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<bool()>& look() {
    static std::function<bool()> current;
    return current;
}

}  // namespace

bool owns_player_files() {
    if (g_given_up.load()) return false;
    {
        std::lock_guard<std::mutex> held(look_mutex());
        if (look() && !look()()) return false;
    }
    return !g_given_up.load();
}

void give_up_player_files() { g_given_up.store(true); }

bool has_given_up_player_files() { return g_given_up.load(); }

void set_player_files_look(std::function<bool()> new_look) {
    std::lock_guard<std::mutex> held(look_mutex());
    look() = std::move(new_look);
}

}  // namespace platform
