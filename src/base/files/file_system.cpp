// Existence, deletion, moves and folder creation over the platform's path resolution, and the
// fall-back opener with its ".prev" generation and unique names.
#include "base/files/file_system.hpp"

#include <filesystem>
#include <system_error>

#include "base/logging/log.hpp"
#include "platform/paths.hpp"
#include "platform/player_files.hpp"

namespace tolva {

namespace fs = std::filesystem;

bool file_exists(const char* path) { return path != nullptr && path[0] != '\0' && platform::path_exists(path); }

bool delete_file(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    if (!platform::owns_player_files()) return false;
    const std::string resolved = platform::resolve_path(path);
    std::error_code error;
    // Like the classic call, only files are deleted, never folders.
    if (!fs::is_regular_file(fs::symlink_status(resolved, error)) && !fs::is_symlink(fs::symlink_status(resolved, error)))
        return false;
    return fs::remove(resolved, error) && !error;
}

bool relocate_file(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return false;
    if (!platform::owns_player_files()) return false;
    create_directories(to);
    const std::string source = platform::resolve_path(from);
    const std::string target = platform::resolve_path(to);
    std::error_code error;
    // A move never replaces an existing file.
    if (!fs::exists(source, error) || fs::exists(fs::symlink_status(target, error))) return false;
    fs::rename(source, target, error);
    return !error;
}

bool move_file(const char* from, const char* to) { return relocate_file(from, to); }

bool create_directories(const char* path) {
    if (path == nullptr) return false;
    const std::string text(path);
    std::size_t pos = 0;
    std::string built;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        built = text.substr(0, 2);
        pos = 2;
    }
    // Only the folder part counts: the last component names the file.
    const std::size_t last_separator = text.find_last_of("\\/");
    if (last_separator == std::string::npos || last_separator < pos) return true;
    const std::string folders = text.substr(pos, last_separator + 1 - pos);
    std::size_t at = 0;
    const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    if (folders.size() > 2 && is_separator(folders[0]) && is_separator(folders[1])) {
        // A network path: the server part is taken as it stands.
        const std::size_t next = folders.find_first_of("\\/", 2);
        if (next == std::string::npos) return true;
        built += folders.substr(0, next);
        at = next + 1;
    } else if (is_separator(folders[0])) {
        built += '/';
        at = 1;
    }
    while (at < folders.size()) {
        std::size_t end = folders.find_first_of("\\/", at);
        if (end == std::string::npos) end = folders.size();
        const std::string component = folders.substr(at, end - at);
        at = end + 1;
        if (component.empty()) continue;
        if (!built.empty() && built.back() != '/') built += '/';
        built += component;
        if (component == "." || component == "..") continue;
        if (!file_exists(built.c_str())) {
            std::error_code error;
            if (!fs::create_directory(platform::resolve_path(built), error) || error) return false;
        }
    }
    return true;
}

FixedPath special_folder(int csidl) {
    FixedPath folder;
    if (csidl != kCsidlAppData) return folder;
    // The game's per-user folder is <XDG data folder>/Tolvarin/Zarvok/; callers add the game's own
    // folder to what this gives, as they did to the classic application data folder.
    std::string data = platform::user_data_folder();
    const std::string vendor(platform::kVendorFolder);
    if (data.size() >= vendor.size() && data.compare(data.size() - vendor.size(), vendor.size(), vendor) == 0)
        data.erase(data.size() - vendor.size());
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    folder.assign(data);
    return folder;
}

FixedPath user_app_data_folder() { return special_folder(kCsidlAppData); }

namespace {

bool ends_in_separator(const std::string& text) {
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

std::string base36(unsigned value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value != 0);
    return digits;
}

std::string absolute_text(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(platform::resolve_path(path), error);
    return error ? path : absolute.lexically_normal().string();
}

// One folder of the fall-back order. True when the file opened.
bool try_folder(AbstractFile& file, std::string folder, const std::string& base, const std::string& extension,
                int mode, std::string* opened_path) {
    if (!ends_in_separator(folder)) folder += '/';
    const std::string full = folder + base + extension;
    const bool writes = (mode & (open_mode::out | open_mode::trunc)) != 0;
    // Only a file about to be replaced is kept as the previous generation; one written on is not.
    const bool replaces = writes && (mode & open_mode::app) == 0;
    std::error_code status_error;
    const bool is_plain_file = fs::is_regular_file(platform::resolve_path(full), status_error);
    // Only a plain file is moved aside: a device or a folder under the name stays where it is.
    if (replaces && is_plain_file && !is_held_for_writing(full.c_str())) {
        // One previous generation survives; failures here are of no consequence.
        const std::string previous = folder + base + ".prev" + extension;
        delete_file(previous.c_str());
        std::error_code error;
        fs::rename(platform::resolve_path(full), platform::resolve_path(folder) + base + ".prev" + extension, error);
    }
    if (file.open(full.c_str(), mode)) {
        if (opened_path) *opened_path = absolute_text(full);
        return true;
    }
    if (!writes) return false;
    for (unsigned n = 1; n <= 101; ++n) {
        if (n > 1) log_info.write("can't create unique file, trying again").apply(log_endl);
        const std::string unique = folder + base + "_" + base36(n) + extension;
        if (file.open(unique.c_str(), mode)) {
            if (opened_path) *opened_path = absolute_text(unique);
            return true;
        }
    }
    return false;
}

}  // namespace

bool open_in_fallback_folders(AbstractFile& file, const char* path, int mode, std::string* opened_path) {
    if (file.is_open() || path == nullptr || path[0] == '\0') return false;
    const SplitPath parts = split_path(CharRange(std::string_view(path)));
    const std::string base = parts.name.str();
    const std::string extension = parts.extension.str();
    const bool reads = (mode & open_mode::in) != 0;

    if (!parts.folder.empty() || (path[0] == '/' || path[0] == '\\')) {
        // Built in one go rather than overwritten: at -O3, g++ 12 reports a false overlap
        // (-Wrestrict) when a literal is assigned over a string of unknown length.
        const std::string folder = parts.folder.empty() ? std::string("/") : parts.folder.str();
        if (try_folder(file, folder, base, extension, mode, opened_path)) return true;
        if (reads) return false;
    }
    const std::string program_folder = platform::program_folder();
    if (!program_folder.empty()) {
        if (try_folder(file, program_folder, base, extension, mode, opened_path)) return true;
        if (reads) return false;
    }
    const std::string user_folder = platform::user_data_folder();
    if (!user_folder.empty() && platform::create_folders(user_folder)) {
        if (try_folder(file, user_folder, base, extension, mode, opened_path)) return true;
    }
    FixedPath temp;
    if (temp_directory(temp) != 0) {
        if (try_folder(file, temp.str(), base, extension, mode, opened_path)) return true;
    }
    return try_folder(file, "./", base, extension, mode, opened_path);
}

}  // namespace tolva
