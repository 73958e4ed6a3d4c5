// What the targets of the game's own save files share: reading back the bytes a writer left on
// disk, so a target can check that a file the program wrote loads again and saves the same.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "support/fuzz_support.hpp"

namespace zarvok_fuzz {

// Where a writer is to put a file inside the scratch folder; nothing is made there.
inline std::string scratch_path(const std::string& name) {
    return (std::filesystem::path(private_home()) / "scratch" / name).string();
}

// The whole file; a writer that reported success must have left one.
inline std::string saved_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("the program reported a save but left no file at " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The progress readers keep a file they could read only in part beside it as ".bak"; for a file the
// program has just written that is a finding.
inline bool kept_as_damaged(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path + ".bak", ignored);
}

// A damaged file is kept whole beside itself before anything can overwrite it: nothing is lost.
inline void check_damaged_copy(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (kept_as_damaged(path) && saved_bytes(path + ".bak") != as_text(data, size))
        fail("the copy of a damaged file kept as " + path + ".bak is not the file");
}

}  // namespace zarvok_fuzz
