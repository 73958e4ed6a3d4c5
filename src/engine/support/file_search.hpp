// Real files for the engine: opening a file by a name written with either separator and any letter
// case, and listing the entries of a folder that match a wildcard pattern, as the archive file
// system and the file helpers need them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Lyra {

struct FoundFile {
    std::string mName;  // as it is on disk, without its folder
    bool mIsDirectory = false;
    std::uint64_t mSize = 0;
    std::int64_t mLastWriteSeconds = 0;  // since 1970-01-01 UTC
};

// fopen of the name as the platform resolves it; null on failure.
std::FILE* OpenFileResolved(const std::string& name, const char* mode);
bool RealPathExists(const std::string& name);

// Whether name matches pattern ('*' any run, '?' any one character), ignoring ASCII letter case;
// "*.*" matches every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The entries of the pattern's folder whose names match its last part, in byte order of their
// names; a last part without wildcards finds that one entry. "." and ".." are never reported.
std::vector<FoundFile> SearchFiles(const std::string& pattern);

}  // namespace Lyra
