// What the vector-form tests share: pictures of random runs of each alpha class, and a scoped cap on
// the blitters' vector width so each form can be drawn and compared with the one-pixel rule.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/graphics/dd_image_blit_wide.hpp"

namespace random_pictures {

// Restores the width cap the test found.
class WidthCap {
public:
    explicit WidthCap(Lyra::surface_pixels::VectorWidth cap) : former_(Lyra::surface_pixels::CapBlendVectorWidth(cap)) {}
    ~WidthCap() { Lyra::surface_pixels::CapBlendVectorWidth(former_); }
    WidthCap(const WidthCap&) = delete;
    WidthCap& operator=(const WidthCap&) = delete;

private:
    Lyra::surface_pixels::VectorWidth former_;
};

// Rows of runs of one class each (see-through, opaque, partial), 1 to 40 pixels long, partial
// alphas anywhere in 1 .. 254.
inline std::vector<std::uint32_t> RandomPicture(std::mt19937& random, int width, int height) {
    std::vector<std::uint32_t> words;
    std::uniform_int_distribution<int> runLength(1, 40), kind(0, 2), partial(1, 254);
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const int cls = kind(random);
            for (int n = runLength(random); n > 0 && x < width; --n, ++x) {
                const std::uint32_t alpha = cls == 0   ? 0u
                                            : cls == 1 ? 255u
                                                       : static_cast<std::uint32_t>(partial(random));
                words.push_back(alpha << 24 | colour(random));
            }
        }
    }
    return words;
}

}  // namespace random_pictures
