// What every fuzz target shares: a private home for the process, so that readers which keep a
// damaged file aside or write a fresh one never touch the user's folders, and scratch files through
// which the input reaches a reader that takes a path, as the program's files reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zarvok_fuzz {

// Points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and TMPDIR into one fresh folder, removed at
// exit. Called once; later calls return the same folder.
const std::string& private_home();

// Writes the input to `name` inside the private home's scratch folder (replacing it) and returns
// its path. Names may hold sub-folders, which are made.
std::string write_scratch(const std::string& name, const std::uint8_t* data, std::size_t size);

// Splits the input at `separator` bytes into the scratch files `names`, in order: the first piece
// goes to the first name, and so on; names past the input's last piece are left unwritten.
template <std::size_t N>
void write_scratch_tree(const char* const (&names)[N], const std::uint8_t* data, std::size_t size,
                        std::uint8_t separator) {
    std::size_t start = 0;
    for (const char* name : names) {
        if (start > size) break;
        std::size_t end = start;
        while (end < size && data[end] != separator) ++end;
        write_scratch(name, data + start, end - start);
        start = end + 1;
    }
}

// Removes the scratch folder and everything in it, so one input never sees files another left.
void clear_scratch();

// A finding that sanitizers cannot see (a broken promise of the reader): reported and aborted, so
// libFuzzer keeps the input.
[[noreturn]] void fail(const std::string& what);

inline std::string as_text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace zarvok_fuzz
