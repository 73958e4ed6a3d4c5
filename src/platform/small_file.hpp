// Reading a small file whole from a name the user controls: only a regular file, read up to a
// bound, and never waiting on whatever else the name may stand for (a pipe, a device, a folder).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct SmallFile {
    enum class Outcome { read, missing, not_regular, not_read };
    Outcome outcome = Outcome::read;
    std::string bytes;    // the whole file, when read
    std::string problem;  // when not read, what follows the file's name in a message: "is a folder",
                          // "is not a regular file", "is larger than 4 KiB", "cannot be opened: <reason>"
                          // or "cannot be read: <reason>"
};

// Reads `path` whole when it names a regular file of at most max_bytes. A missing file (or a file
// in place of a folder on the way) is Outcome::missing, with no problem: for most callers that is
// no fault. A folder, a pipe or a device is Outcome::not_regular.
SmallFile read_small_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace platform
