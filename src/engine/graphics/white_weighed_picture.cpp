/*
 * Runs WeighForWhite once per word and keeps its two results at the word's own index in two
 * arrays.
 */
#include "engine/graphics/white_weighed_picture.hpp"

#include <cstddef>

#include "engine/graphics/memory_image_blit_wide.hpp"

namespace Lyra {

std::unique_ptr<WhiteWeighedPicture> WhiteWeighedPicture::FromWords(const std::uint32_t* words, int width, int height) {
    auto picture = std::make_unique<WhiteWeighedPicture>();
    // Widening comes before the product: 50000 by 50000 would overflow int. A non-positive side
    // gives 0 pixels.
    const std::size_t pixels = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    picture->weighted.resize(pixels);
    picture->rests.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const memory_pixels::WhiteWeighed weighed = memory_pixels::WeighForWhite(words[i]);
        picture->weighted[i] = weighed.weighted;
        picture->rests[i] = weighed.rest;
    }
    return picture;
}

}  // namespace Lyra
