// Literal byte tables for the golden-file tests: little-endian words, counted strings and runs of
// zeros written out piece by piece, so a table reads like the file it stands for.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tolva::orx::core::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline Bytes zeros(std::size_t count) { return Bytes(count, 0); }
inline Bytes cat(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}
inline std::string as_string(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline Bytes as_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace tolva::orx::core::testing
