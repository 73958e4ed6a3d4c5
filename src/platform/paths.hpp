// Files and folders as the game sees them: '\' and '/' are both separators, data names are looked up
// without regard to letter case, and the per-user, all-users, configuration and cache folders live
// under the XDG base folders.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder under every XDG base folder that holds this game's files.
inline constexpr std::string_view kVendorFolder = "Tolvarin/Zarvok/";

// The path with every '\' turned into '/'.
std::string to_forward_slashes(std::string_view path);

// The path as it names a file here: separators made '/', then, when the path is not found as
// written, each component looked up case-insensitively (ASCII letters) in its folder. Components
// that match nothing are kept as written, so a file about to be created lands in the folder that
// does exist. Among several case-insensitive matches an exact one wins, otherwise the first in
// byte order, so the choice never depends on the order of the folder listing.
std::string resolve_path(std::string_view path);

// Whether the resolved path names an existing file or folder.
bool path_exists(std::string_view path);
bool is_folder(std::string_view path);
// Whether this process may make and replace files in the resolved folder (an installed program's
// folder is one the player may only read).
bool can_write_folder(std::string_view path);
// Why the resolved path cannot be opened for reading, in a few words for a message: kNotFound,
// "a folder, not a file" or "cannot be read (<the system's reason>)"; empty when it can be.
inline constexpr std::string_view kNotFound = "not found";
std::string why_unreadable(std::string_view path);

// The running executable's full path from /proc/self/exe, and its folder with a trailing '/'.
// Both are empty when the link cannot be read.
std::string program_path();
std::string program_folder();

// The game's folders, each with a trailing '/'. The XDG variables are used when they hold an
// absolute path; otherwise their defaults under $HOME (~/.local/share, ~/.config, ~/.cache).
std::string user_data_folder();    // $XDG_DATA_HOME/Tolvarin/Zarvok/
std::string all_users_folder();    // $XDG_DATA_HOME/Tolvarin/Zarvok/all-users/
std::string user_config_folder();  // $XDG_CONFIG_HOME/Tolvarin/Zarvok/
std::string cache_folder();        // $XDG_CACHE_HOME/Tolvarin/Zarvok/

// Makes the folder and every missing folder above it. True when the folder exists afterwards;
// otherwise false with a readable reason in *error (when given).
bool create_folders(std::string_view path, std::string* error = nullptr);

}  // namespace platform
