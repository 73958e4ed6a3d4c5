// A picture's words weighed for the colorizing blit in an opaque colour onto an opaque memory
// image (WeighForTint in memory_image_tint_wide.hpp), kept beside the picture and good for every
// colour: each draw of a glyph then takes the products of the destination and the colour only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Lyra {

struct TintWeighedPicture {
    static std::unique_ptr<TintWeighedPicture> FromWords(const std::uint32_t* words, int width, int height);

    // Row by row, as the words are: each word's blue and red products, and its green product with
    // the destination's weight.
    std::vector<std::uint32_t> blueReds, greenKeeps;
};

}  // namespace Lyra
