// Listing the entries of one folder that match a wildcard pattern, as the game's data code asks
// for them: '*' and '?' in the last component, letter case ignored, "name.*" also matching a name
// without an extension, and entries in a stable order ("." and ".." first, then by name).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FoundEntry {
    std::string name;
    bool is_folder = false;
    bool is_hidden = false;     // a name that starts with '.' (other than "." and "..")
    bool is_read_only = false;  // this process may not write it
    bool is_system = false;     // neither a regular file nor a folder (device, socket, pipe)
};

// Whether a name matches a wildcard pattern ('*' any run, '?' one character, ASCII case ignored).
bool wildcard_match(std::string_view pattern, std::string_view name);

// One search over a folder, taken whole when it starts. The folder part of the pattern is
// resolved like any other path; a pattern without a folder searches the current folder.
class FileSearch {
public:
    explicit FileSearch(std::string_view pattern);

    // Whether the search stands on an entry.
    bool found() const { return index_ < entries_.size(); }
    const FoundEntry& entry() const { return entries_[index_]; }
    // Moves to the next entry; false when there is none.
    bool next();

private:
    std::vector<FoundEntry> entries_;
    std::size_t index_ = 0;
};

}  // namespace platform
