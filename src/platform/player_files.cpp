// The process-wide answer to whether the player's files are this copy's to write.
#include "platform/player_files.hpp"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_owns{true};

}  // namespace

bool owns_player_files() { return g_owns.load(); }

void set_owns_player_files(bool owns) { g_owns.store(owns); }

}  // namespace platform
