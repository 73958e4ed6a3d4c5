// Small pictures for the surface tests: a surface's pixels written and read as rows of letters
// through a palette of native values, and the padding bytes of padded rows guarded by a sentinel.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/display_surface.hpp"

namespace surface_test {

using Picture = std::vector<std::string>;
using Palette = std::map<char, std::uint32_t>;

inline constexpr std::uint8_t kPaddingSentinel = 0xAB;

inline void put(platform::Surface& surface, int x, int y, std::uint32_t value) {
    std::uint8_t* at = surface.row(y) + x * surface.format().bytes_per_pixel;
    if (surface.format().bytes_per_pixel == 2) {
        const auto narrow = static_cast<std::uint16_t>(value);
        std::memcpy(at, &narrow, 2);
    } else {
        std::memcpy(at, &value, 4);
    }
}

// Writes the picture (one letter a pixel) and the sentinel into every padding byte.
inline void paint(platform::Surface& surface, const Picture& picture, const Palette& palette) {
    const int row_bytes = surface.width() * surface.format().bytes_per_pixel;
    for (int y = 0; y < surface.height(); ++y) {
        std::memset(surface.row(y) + row_bytes, kPaddingSentinel, static_cast<std::size_t>(surface.pitch_bytes() - row_bytes));
        for (int x = 0; x < surface.width(); ++x) put(surface, x, y, palette.at(picture.at(y).at(x)));
    }
}

// The surface as letters; '?' for a value the palette lacks.
inline Picture picture_of(const platform::Surface& surface, const Palette& palette) {
    Picture picture;
    for (int y = 0; y < surface.height(); ++y) {
        std::string row;
        for (int x = 0; x < surface.width(); ++x) {
            char letter = '?';
            for (const auto& [name, value] : palette) {
                if (value == surface.pixel(x, y)) letter = name;
            }
            row += letter;
        }
        picture.push_back(row);
    }
    return picture;
}

inline bool padding_untouched(const platform::Surface& surface) {
    const int row_bytes = surface.width() * surface.format().bytes_per_pixel;
    for (int y = 0; y < surface.height(); ++y) {
        for (int i = row_bytes; i < surface.pitch_bytes(); ++i) {
            if (surface.row(y)[i] != kPaddingSentinel) return false;
        }
    }
    return true;
}

inline std::unique_ptr<platform::Surface> make_surface(int width, int height, platform::PixelLayout layout, int padding_bytes) {
    const int bytes = layout == platform::PixelLayout::rgb565 || layout == platform::PixelLayout::rgb555 ? 2 : 4;
    std::string error;
    auto surface = platform::Surface::create({width, height, layout, width * bytes + padding_bytes}, &error);
    EXPECT_TRUE(surface) << error;
    return surface;
}

}  // namespace surface_test
