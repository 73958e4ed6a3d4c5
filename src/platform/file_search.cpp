// The wildcard search over opendir/readdir, with entries sorted so that listings do not depend on
// the order a file system happens to keep.
#include "platform/file_search.hpp"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.hpp"

namespace platform {
namespace {

// The constructor does the whole search: it splits the pattern at its last slash, reads that
// folder once, keeps the names wildcard_match accepts and sorts them with comes_before. After
// that, found, entry and next only work with an index into the finished list, so later changes in
// the folder do not show. Matching and sorting both fold case through lower, which changes ASCII
// letters alone.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool match_from(std::string_view pattern, std::string_view name) {
    // Iterative matching with one remembered star: linear in practice, no recursion depth.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // The last star takes one character more and matching resumes behind it. With "*ab"
            // against "aab", 'b' fails on the second 'a', and the retry from that 'a' succeeds.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool comes_before(const FoundEntry& a, const FoundEntry& b) {
    auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    const std::size_t common = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < common; ++i)
        if (lower(a.name[i]) != lower(b.name[i])) return lower(a.name[i]) < lower(b.name[i]);
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    // Names equal but for case get here; comparing their bytes gives them a fixed order, "A"
    // before "a".
    return a.name < b.name;
}

}  // namespace

// With "*.*", "README" fails the first match for lack of a dot, then matches the remaining "*".
bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (match_from(pattern, name)) return true;
    // "name.*" also stands for "name" without any extension, as the classic search has it.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return match_from(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

FileSearch::FileSearch(std::string_view raw_pattern) {
    const std::string pattern = to_forward_slashes(raw_pattern);
    const std::size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : resolve_path(pattern.substr(0, slash));
    const std::string_view wildcard = slash == std::string::npos ? std::string_view(pattern)
                                                                  : std::string_view(pattern).substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty search, not an error.
    if (!dir) return;
    const int dir_fd = dirfd(dir);
    while (const dirent* raw = readdir(dir)) {
        const std::string_view name(raw->d_name);
        if (!wildcard_match(wildcard, name)) continue;
        FoundEntry entry;
        entry.name = std::string(name);
        struct stat info;
        // Flags of 0 follow symbolic links, so a link to a folder counts as a folder. When the
        // call fails, as on a dangling link, the entry is still listed with both flags false.
        if (fstatat(dir_fd, raw->d_name, &info, 0) == 0) {
            entry.is_folder = S_ISDIR(info.st_mode);
            entry.is_system = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
        }
        entry.is_hidden = name.size() > 1 && name[0] == '.' && name != "..";
        entry.is_read_only = faccessat(dir_fd, raw->d_name, W_OK, 0) != 0;
        entries_.push_back(std::move(entry));
    }
    closedir(dir);
    std::sort(entries_.begin(), entries_.end(), comes_before);
}

bool FileSearch::next() {
    // The index stops at the end, so further calls keep answering false.
    if (index_ < entries_.size()) ++index_;
    return found();
}

}  // namespace platform
