// A PNG picture whose every chunk is whole, its lengths and checksums right, but whose pixel data
// no inflater reads: it passes the start's check, which does not decode, and fails where the game
// decodes it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace program_test {

inline std::string UndecodablePicture(const std::string& png) {
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t{static_cast<std::uint8_t>(png[at])} << 24 |
               std::uint32_t{static_cast<std::uint8_t>(png[at + 1])} << 16 |
               std::uint32_t{static_cast<std::uint8_t>(png[at + 2])} << 8 |
               std::uint32_t{static_cast<std::uint8_t>(png[at + 3])};
    };
    const auto big_endian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    std::string out = png.substr(0, 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = u32(at);
        const std::string type = png.substr(at + 4, 4);
        std::string data = png.substr(at + 8, length);
        // A zlib header, then a block whose kind no inflater knows (the reserved type 3).
        if (type == "IDAT") data = std::string("\x78\x9C", 2) + std::string(data.size() - 2, '\xFF');
        const std::string named = type + data;
        const auto sum =
            crc32(0, reinterpret_cast<const Bytef*>(named.data()), static_cast<uInt>(named.size()));
        out += big_endian(length) + named + big_endian(static_cast<std::uint32_t>(sum));
        at += 12 + length;
    }
    return out;
}

}  // namespace program_test
