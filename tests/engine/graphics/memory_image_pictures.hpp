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

}  // namespace memory_image_pictures
