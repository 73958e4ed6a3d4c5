// Where the application and user configuration files live, and the start-up and exit steps that
// load them, write missing defaults and save them again.
#pragma once

#include <string>

#include "lyra/config_store.hpp"

namespace tolva::lyra {

struct ConfigFilePaths {
    // The program folder, "config/", the application name, ".cfg.xml" (tunables shipped with
    // the program); "_tolva.cfg.xml" in the current folder when the program folder is unknown.
    std::string app_file;
    // The user configuration folder, the application name, "_user.cfg.xml".
    std::string user_file;
    // The user file's name in the program's config folder, read when the user has none yet.
    std::string fallback_user_file;
};

// The locations for an application name; an empty name means the executable's base name, or
// "config" when that is unknown too.
ConfigFilePaths config_file_paths(const std::string& app_name);

// Whether the start-up writes the user file back with its defaults (a run of the player's own), or
// leaves it as it is (a playback, which writes none of the player's files).
enum class UserFileAtStart { write, keep };

// Start-up: loads the application file and writes it back only when defaults had to be added;
// loads the user file (or the fallback), adds its defaults and, when asked to, saves it.
void load_configuration(const ConfigFilePaths& paths, UserFileAtStart user_file = UserFileAtStart::write,
                        ConfigStore& app = app_config(), ConfigStore& user = user_config());

// When a run begins and at exit: saves the user store (its folder made first), so settings the
// player changed survive. True when it was written.
bool save_user_configuration(const ConfigFilePaths& paths, const ConfigStore& user = user_config());

}  // namespace tolva::lyra
