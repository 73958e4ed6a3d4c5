// The configuration files' locations and their start-up and exit sequence.
#include "lyra/config_files.hpp"

#include "lyra/app_paths.hpp"
#include "lyra/raise.hpp"
#include "platform/paths.hpp"

namespace tolva::lyra {
namespace {

std::string executable_base_name() {
    std::string path = platform::program_path();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > 0) path.erase(dot);
    return path;
}

void create_folders_of(const std::string& file_path) {
    const std::string resolved = platform::resolve_path(file_path);
    const std::size_t slash = resolved.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    std::string error;
    if (!platform::create_folders(resolved.substr(0, slash), &error)) log_error_(error);
}

// Whether the file's folder may be written; a folder that is not there yet is judged by the
// nearest one above it that is, where it would be made.
bool can_write_folder_of(const std::string& file_path) {
    std::string folder = platform::resolve_path(file_path);
    for (std::size_t slash = folder.rfind('/'); slash != std::string::npos && slash > 0; slash = folder.rfind('/')) {
        folder.erase(slash);
        if (platform::path_exists(folder)) return platform::can_write_folder(folder);
    }
    return true;
}

}  // namespace

ConfigFilePaths config_file_paths(const std::string& app_name) {
    std::string name = app_name.empty() ? executable_base_name() : app_name;
    if (name.empty()) name = "config";
    const std::string program = program_folder().str();
    ConfigFilePaths paths;
    paths.app_file = program.empty() ? "_tolva.cfg.xml" : program + "config/" + name + ".cfg.xml";
    paths.fallback_user_file = program.empty() ? "_tolva_user.cfg.xml" : program + "config/" + name + "_user.cfg.xml";
    paths.user_file = platform::user_config_folder() + name + "_user.cfg.xml";
    return paths;
}

void load_configuration(const ConfigFilePaths& paths, UserFileAtStart user_file, ConfigStore& app, ConfigStore& user) {
    if (!app.load(paths.app_file)) log_error_("Cannot load application configuration file");
    // Keys the file lacks are written back with their defaults, where the program's folder may be
    // written; an installed game's folder is the player's to read only, and there the defaults
    // apply from memory at each start, which loses nothing.
    if (app.read_all_values() && can_write_folder_of(paths.app_file)) {
        create_folders_of(paths.app_file);
        app.save(paths.app_file);
    }
    // A first start has no user file yet; only one that is there and cannot be read is an error.
    if (!user.load(paths.user_file)) {
        const std::string reason = user.last_error();
        const bool there = platform::path_exists(paths.user_file);
        if (!user.load(paths.fallback_user_file) && (there || platform::path_exists(paths.fallback_user_file))) {
            log_error_("Cannot load user configuration file: " + (there ? reason : user.last_error()));
        }
    }
    user.read_all_values();
    if (user_file == UserFileAtStart::keep) return;
    create_folders_of(paths.user_file);
    user.save(paths.user_file);
}

bool save_user_configuration(const ConfigFilePaths& paths, const ConfigStore& user) {
    create_folders_of(paths.user_file);
    return user.save(paths.user_file);
}

}  // namespace tolva::lyra
