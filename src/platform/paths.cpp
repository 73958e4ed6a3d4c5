// Path resolution and the game's folders over POSIX and the XDG base-folder variables.
#include "platform/paths.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Only the 26 ASCII capitals change. Every other byte, including those of UTF-8 letters, passes
// through, so the result does not depend on the locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Equal lengths are what keep b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// lstat looks at the entry itself, so a symbolic link counts even when its target is gone. Any
// failure, a refused permission included, reads as not there.
bool exists_as_written(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The parts are views into `path`, so its characters must outlive them. Empty parts are dropped:
// "/a//b/" gives "a" and "b", and the caller has to remember the leading and trailing slash.
std::vector<std::string_view> split_components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The entry of `folder` whose name equals `name` ignoring case; empty when none does.
std::string find_ignoring_case(const std::string& folder, std::string_view name) {
    // An empty folder is how a relative path starts, and it means the current folder.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be listed gives the same answer as one without a match.
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (!equal_ignoring_case(candidate, name)) continue;
        // Keeps the smallest name in byte order: of "Readme" and "README" the latter stays, as 'E'
        // (0x45) sorts before 'e' (0x65).
        if (best.empty() || candidate < best) best = candidate;
    }
    closedir(dir);
    return best;
}

std::string join(const std::string& folder, std::string_view name) {
    // A slash added here would turn a relative path into one from the root.
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

std::string home_folder() {
    const char* home = std::getenv("HOME");
    // A HOME that is set but empty counts as unset.
    if (home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

std::string with_trailing_slash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string xdg_base(const char* variable, const char* fallback_under_home) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative values: they would move with the current folder.
    if (value && value[0] == '/') return with_trailing_slash(value);
    return with_trailing_slash(home_folder() + "/" + fallback_under_home);
}

}  // namespace

std::string to_forward_slashes(std::string_view path) {
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string resolve_path(std::string_view raw) {
    std::string path = to_forward_slashes(raw);
    // One lookup settles a path that is spelled right, without walking its folders.
    if (path.empty() || exists_as_written(path)) return path;

    const bool absolute = path.front() == '/';
    const bool trailing_slash = path.back() == '/';
    std::string current = absolute ? "/" : "";
    const std::vector<std::string_view> parts = split_components(path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        std::string candidate = join(current, part);
        // An exact name is taken before the folder is listed, which is how it wins over other
        // spellings. "." and ".." are steps rather than names to match.
        if (part == "." || part == ".." || exists_as_written(candidate)) {
            current = std::move(candidate);
            continue;
        }
        const std::string match = find_ignoring_case(current, part);
        if (match.empty()) {
            // Nothing further can exist: keep the rest as written.
            for (std::size_t j = i; j < parts.size(); ++j) current = join(current, parts[j]);
            break;
        }
        // With only "data/maps" on disk, "Data\Maps" becomes "Data/Maps"; "Data" matches "data",
        // then "data/Maps" is missing and "Maps" matches "maps" inside "data".
        current = join(current, match);
    }
    // Splitting dropped the final slash, so it is put back.
    if (trailing_slash) current = with_trailing_slash(current);
    return current;
}

bool path_exists(std::string_view path) {
    struct stat info;
    // Unlike the lstat during resolving, stat follows links, so a link to nothing resolves but
    // does not exist.
    return stat(resolve_path(path).c_str(), &info) == 0;
}

bool is_folder(std::string_view path) {
    struct stat info;
    return stat(resolve_path(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool can_write_folder(std::string_view path) {
    // The effective user is the one whose rights the writes will meet.
    return faccessat(AT_FDCWD, resolve_path(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0 && is_folder(path);
}

std::string why_unreadable(std::string_view path) {
    const std::string resolved = resolve_path(path);
    // A folder opens for reading here, and only reading from it fails.
    struct stat info;
    if (stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "a folder, not a file";
    // Without O_NONBLOCK a pipe of that name would hold the question until someone writes to it.
    const int file = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file >= 0) {
        close(file);
        return {};
    }
    // Copied at once, because later calls may overwrite errno. ENOTDIR means that something above
    // the name is a file, so nothing can exist there.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return std::string(kNotFound);
    return std::string("cannot be read (") + std::strerror(error) + ")";
}

std::string program_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts silently and adds no terminator, so a length equal to the buffer's may be
        // a cut link. Only a shorter one, at most 4095 bytes in the first round, is known to be
        // whole.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);  // the link was cut: read it again with more room
    }
}

std::string program_folder() {
    const std::string path = program_path();
    const std::size_t slash = path.rfind('/');
    // The slash itself is kept: "/opt/game/run" gives "/opt/game/". An empty program path has no
    // slash and gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// xdg_base and kVendorFolder both end in '/', so these names are joined by plain concatenation.
std::string user_data_folder() { return xdg_base("XDG_DATA_HOME", ".local/share") + std::string(kVendorFolder); }
std::string all_users_folder() { return user_data_folder() + "all-users/"; }
std::string user_config_folder() { return xdg_base("XDG_CONFIG_HOME", ".config") + std::string(kVendorFolder); }
std::string cache_folder() { return xdg_base("XDG_CACHE_HOME", ".cache") + std::string(kVendorFolder); }

bool create_folders(std::string_view raw, std::string* error) {
    // Resolving first reuses folders that exist in another letter case instead of making a second
    // one beside them.
    const std::string path = resolve_path(raw);
    if (path.empty()) {
        if (error) *error = "cannot create a folder with an empty name";
        return false;
    }
    std::string current = path.front() == '/' ? "/" : "";
    for (const std::string_view part : split_components(path)) {
        current = join(current, part);
        // EEXIST also comes back for a plain file. In the middle of the path the next mkdir then
        // fails with ENOTDIR; at its end the stat below notices.
        if (mkdir(current.c_str(), 0777) == 0 || errno == EEXIST) continue;
        if (error) *error = "cannot create folder \"" + current + "\": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (error) *error = "\"" + path + "\" exists and is not a folder";
        return false;
    }
    return true;
}

}  // namespace platform
