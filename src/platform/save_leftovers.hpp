// What an atomic save leaves when its process is killed between making its temporary file and
// putting it in place: ".<file>.tmp-<process>-<n>" beside the file (atomic_file.hpp makes these
// names). The real file is whole; the temporary is of no use to anyone once its process is gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// The process that made a temporary file of this name, when the name is one the atomic writer makes.
std::optional<pid_t> interrupted_save_process(std::string_view file_name);

// The folders of the player's files that the lock's holder alone writes: the per-user data folder
// (the all-users folder lies inside it), the configuration folder and the cache folder.
std::vector<std::string> player_folders();

// Removes, from each folder and the folders below it, the atomic writer's temporary files whose
// process no longer runs, and returns their paths. Only for the holder of the single-instance lock:
// no other copy of the game writes those folders then.
std::vector<std::string> remove_interrupted_saves(const std::vector<std::string>& folders);

}  // namespace platform
