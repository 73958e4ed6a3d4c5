// Making archives that the archive file system reads: a list of real files, each under the name it
// will be found by, written (scrambled) into one archive file that replaces its target atomically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lyra {

struct PakMember {
    std::string mName;        // the name inside the archive: relative, '\' between folders
    std::string mSourcePath;  // the real file whose bytes it holds
    std::uint64_t mFileTime = 0;  // FILETIME units (100 ns since 1601-01-01 UTC)
};

// Every file under folder (recursively), named by its path relative to the folder with '\'
// separators, stamped with its last-write time, in byte order of the names. False with a reason
// in *error when the folder cannot be listed.
bool CollectPakMembers(const std::string& folder, std::vector<PakMember>& members,
                       std::string* error = nullptr);

// Writes the archive. Refuses (false, reason in *error, target untouched) names that are empty,
// longer than 255 bytes, hold "." or ".." components or empty ones, names that differ only in
// letter case, missing or changing source files, and archives too large to be read back.
bool WritePakArchive(const std::string& archivePath, const std::vector<PakMember>& members,
                     std::string* error = nullptr);

}  // namespace Lyra
