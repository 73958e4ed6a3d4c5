// Real-file access for the engine over the platform layer's path resolution, and the wildcard
// listing that stands in for the classic find-first/find-next search.
#include "engine/support/file_search.hpp"

#include "platform/paths.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace Lyra {

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The cast to unsigned char comes first because tolower is undefined for negative values, which a
// plain char holds for non-ASCII bytes where char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The file clock's epoch is left to the library, so the time is moved to the system clock, which
// counts from 1970, before it is cut to whole seconds.
std::int64_t ToUnixSeconds(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// Fails only when the entry itself can't be found. The first query doesn't follow links, so a
// dangling link is still reported; the directory flag, size and time do follow them.
bool Describe(const fs::path& path, FoundFile& found) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status)) return false;
    found.mName = path.filename().string();
    found.mIsDirectory = fs::is_directory(fs::status(path, error));
    found.mSize = found.mIsDirectory ? 0 : fs::file_size(path, error);
    // A failed file_size returns the largest unsigned value, which must not reach callers as a
    // size.
    if (error) found.mSize = 0;
    const auto written = fs::last_write_time(path, error);
    found.mLastWriteSeconds = error ? 0 : ToUnixSeconds(written);
    return true;
}

}  // namespace

std::FILE* OpenFileResolved(const std::string& name, const char* mode) {
    if (name.empty() || !mode) return nullptr;
    return std::fopen(platform::resolve_path(name).c_str(), mode);
}

bool RealPathExists(const std::string& name) {
    return !name.empty() && platform::path_exists(name);
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // Taken literally, this pattern would demand a dot and miss names such as "README".
    if (pattern == "*.*") return true;
    // Iterative matching with one back-track point: linear in practice, never recursive.
    std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for an empty run. Its place and the current name position are
            // kept so that a later mismatch can come back and lengthen the run.
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // Gives the latest star one more character and retries what follows it. For "*ab" on
            // "aab", 'b' fails against the second 'a', starN goes from 0 to 1, and "ab" then
            // matches the rest.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<FoundFile> SearchFiles(const std::string& pattern) {
    std::vector<FoundFile> found;
    std::size_t split = pattern.size();
    while (split > 0 && !IsSeparator(pattern[split - 1])) --split;
    const std::string folder = pattern.substr(0, split);
    const std::string namePattern = pattern.substr(split);
    if (namePattern.empty()) return found;

    if (namePattern.find_first_of("*?") == std::string::npos) {
        FoundFile one;
        if (Describe(fs::path(platform::resolve_path(pattern)), one)) found.push_back(one);
        return found;
    }

    const std::string folderPath = folder.empty() ? "." : platform::resolve_path(folder);
    std::error_code error;
    fs::directory_iterator it(folderPath, error);
    if (error) return found;
    // Stepping with an error code: a folder that changes under the walk ends it, never throws.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        FoundFile one;
        if (WildcardMatch(namePattern, path.filename().string()) && Describe(path, one)) {
            found.push_back(std::move(one));
        }
    }
    // Directory iteration has no specified order, so sorting is what makes the result repeatable.
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.mName < b.mName; });
    return found;
}

}  // namespace Lyra
