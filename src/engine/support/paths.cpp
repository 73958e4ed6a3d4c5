// The engine's path and folder helpers. Path texts are handled as the engine always handled them
// (either separator, no case change); only the calls that touch the disk go to the platform layer.
#include "engine/support/paths.hpp"

#include "engine/support/file_search.hpp"
#include "platform/paths.hpp"

#include <filesystem>
#include <system_error>

namespace Lyra {

namespace {

namespace fs = std::filesystem;

std::string gAppDataFolder;
std::string gAppDataSubFolder;
std::string gUserAppDataFolder;    // cache, filled once found
std::string gCommonAppDataFolder;  // cache, filled once found

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// Only the colon in second place is tested; the character before it may be anything.
bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

}  // namespace

bool IsWindows9x() { return false; }

bool IsWindowsVistaOrLater() { return true; }

// An empty path stays empty: adding a separator would turn relative output paths into paths from
// the root.
void SetAppDataFolder(const std::string& path) {
    gAppDataFolder = path;
    if (!path.empty() && !IsSeparator(path.back())) gAppDataFolder += '/';
}

std::string GetAppDataFolder() { return gAppDataFolder; }

void SetDataFolder(const std::string& subFolder) { gAppDataSubFolder = subFolder; }

// The platform layer decides where the application's own folders live; the sub-folder only has to
// be named first, as the callers expect.
std::string GetUserAppDataFolder() {
    // An empty answer isn't kept, so the next call asks again. Once a folder is found, later calls
    // to SetDataFolder no longer change the result.
    if (gUserAppDataFolder.empty() && !gAppDataSubFolder.empty()) {
        gUserAppDataFolder = platform::user_data_folder();
    }
    return gUserAppDataFolder;
}

std::string GetCommonAppDataFolder() {
    if (gCommonAppDataFolder.empty() && !gAppDataSubFolder.empty()) {
        gCommonAppDataFolder = platform::all_users_folder();
    }
    return gCommonAppDataFolder;
}

std::string GetCurrentDir() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::string() : current.string();
}

// The dot is looked for only after the folder has been cut off, so dots in folder names don't
// matter. "a.b/pack.tar.gz" gives "pack.tar" without its extension, and ".cfg" gives an empty
// name.
std::string GetFileName(const std::string& path, bool withoutExtension) {
    const std::size_t separator = LastSeparator(path);
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (withoutExtension) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name;
}

// For "/x" without the slash the result is empty, the same as for a path with no separator.
std::string GetFileDir(const std::string& path, bool withSlash) {
    const std::size_t separator = LastSeparator(path);
    if (separator == std::string::npos) return {};
    return path.substr(0, withSlash ? separator + 1 : separator);
}

// Removes one separator at most, so "/" becomes empty.
std::string RemoveTrailingSlash(const std::string& path) {
    if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash) {
    if (path.empty() || IsSeparator(path.back())) return path;
    return path + (backslash ? '\\' : '/');
}

// Consumes leading components of path while adjusting dir. With "../gfx/a.png" and base
// "/game/data", ".." cuts dir to "/game/", "gfx" is appended and ends the loop, and "a.png"
// follows, giving "/game/gfx/a.png". Only components followed by a separator are interpreted, so a
// final ".." is appended as text.
std::string ResolvePath(const std::string& path, const std::string& base) {
    if (HasDrive(path)) return path;
    // One backslash in either input makes the whole result use backslashes.
    const char separator =
        (path.find('\\') != std::string::npos || base.find('\\') != std::string::npos) ? '\\' : '/';
    std::string dir = base;
    std::string drive;
    // The drive is set aside so that ".." can't remove it, and put back in front at the end.
    if (HasDrive(dir)) {
        drive = dir.substr(0, 2);
        dir.erase(0, 2);
    }
    if (!dir.empty() && !IsSeparator(dir.back())) dir += separator;

    std::string rest = path;
    // Once ".." has used up a relative base, the rest is kept as written: "../../x" on "data"
    // gives "../x".
    while (!dir.empty()) {
        const std::size_t next = rest.find_first_of("\\/");
        if (next == std::string::npos) break;
        const std::string component = rest.substr(0, next);
        rest.erase(0, next + 1);
        if (component == "..") {
            std::size_t start = dir.size() - 1;  // dir ends in a separator here
            while (start > 0 && !IsSeparator(dir[start - 1])) --start;
            // A base that already ends in ".." has no named folder to drop, so another ".." is
            // added: "../x" on ".." gives "../../x".
            if (dir.substr(start, dir.size() - 1 - start) == "..") {
                dir += "..";
                dir += separator;
            } else {
                dir.erase(start);
            }
            continue;
        }
        // A leading separator means the root, so the base folders are dropped but its drive stays:
        // "\x" on "C:\game" gives "C:\x".
        if (component.empty()) {
            dir.assign(1, separator);
            break;
        }
        if (component == ".") continue;
        dir += component;
        dir += separator;
        break;
    }

    std::string result = drive + dir + rest;
    for (char& c : result) {
        if (IsSeparator(c)) c = separator;
    }
    return result;
}

std::string GetFullPath(const std::string& path) { return ResolvePath(path, GetCurrentDir()); }

// create_directory makes one level only, so parents come first: "a/b/c" creates "a", "a/b", then
// "a/b/c". A separator at position 0 is skipped because nothing stands before it.
void MakeDirectories(const std::string& path) {
    std::error_code ignored;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i]) && i > 0) {
            fs::create_directory(platform::resolve_path(path.substr(0, i)), ignored);
        }
    }
    if (!path.empty()) fs::create_directory(platform::resolve_path(path), ignored);
}

bool DeleteTree(const std::string& path) {
    // Refuses the empty path and one-character paths such as "/" and ".".
    if (path.size() < 2) return false;
    const std::string dir = AddTrailingSlash(path, false);
    std::error_code error;
    fs::directory_iterator it(platform::resolve_path(dir), error);
    if (error) return false;

    bool allDeleted = true;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        // symlink_status: a link to a folder is removed as a link, its target left alone.
        if (fs::is_directory(it->symlink_status(statusError))) {
            // The deletion stands left of && so that it still runs after an earlier failure;
            // swapped, the first failure would skip the remaining entries.
            allDeleted = DeleteTree(dir + name) && allDeleted;
        } else {
            std::error_code removeError;
            allDeleted = fs::remove(it->path(), removeError) && allDeleted;
        }
    }
    // An error while stepping ends the walk early, so entries may remain.
    if (error) allDeleted = false;
    std::error_code removeError;
    // The folder goes last, since remove fails on a folder that isn't empty.
    allDeleted = fs::remove(platform::resolve_path(path), removeError) && allDeleted;
    return allDeleted;
}

// A path that ends in a separator has an empty last part for SearchFiles, so it counts as not
// existing.
bool FileExists(const std::string& path) { return !SearchFiles(path).empty(); }

// With wildcards the date is that of the first match in name order. A found entry whose time can't
// be read also gives 0.
std::int64_t GetFileDate(const std::string& path) {
    const std::vector<FoundFile> found = SearchFiles(path);
    return found.empty() ? 0 : found.front().mLastWriteSeconds;
}

}  // namespace Lyra
