// What the memory image tests share: filling a picture from literal words and reading its words back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/color.hpp"
#include "engine/graphics/memory_image.hpp"

namespace memory_image_pictures {

inline const Lyra::Color kWhite(255, 255, 255, 255);

inline void Fill(Lyra::MemoryImage& image, int width, int height, const std::vector<std::uint32_t>& words) {
    image.SetBits(words.data(), width, height, true);
}

inline std::vector<std::uint32_t> Pixels(Lyra::MemoryImage& image) {
    const std::uint32_t* bits = image.GetBits();
    return std::vector<std::uint32_t>(bits, bits + image.PixelCount());
}

// Every source alpha over the extreme channel values, 256 pixels a row: row r pairs a destination
// channel value with a source one, the same in all three channels; column a is the source's alpha.
// The destination is opaque.
struct EveryAlpha {
    static constexpr int kWidth = 256;
    int rows = 0;
    std::vector<std::uint32_t> source, before;
};

inline EveryAlpha EveryAlphaOverExtremeChannels() {
    const std::uint32_t pairs[][2] = {{255, 255}, {255, 0}, {0, 255}, {1, 254}, {128, 127}, {254, 1}};
    EveryAlpha table;
    for (const auto& pair : pairs) {
        for (std::uint32_t a = 0; a < 256; ++a) {
            table.source.push_back(a << 24 | pair[1] * 0x010101u);
            table.before.push_back(0xFF000000u | pair[0] * 0x010101u);
        }
        ++table.rows;
    }
    return table;
}

}  // namespace memory_image_pictures
