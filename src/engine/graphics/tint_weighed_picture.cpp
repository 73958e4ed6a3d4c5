/*
 * Runs WeighForTint once over every word of a picture and splits the results into two parallel
 * arrays, where index i belongs to words[i].
 */
#include "engine/graphics/tint_weighed_picture.hpp"

#include <cstddef>

#include "engine/graphics/memory_image_tint_wide.hpp"

namespace Lyra {

std::unique_ptr<TintWeighedPicture> TintWeighedPicture::FromWords(const std::uint32_t* words, int width,
                                                                  int height) {
    auto picture = std::make_unique<TintWeighedPicture>();
    // A width or height of zero or less gives empty arrays, and words is then not read.
    const std::size_t pixels = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    picture->blueReds.resize(pixels);
    picture->greenKeeps.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const memory_pixels::TintWeighed weighed = memory_pixels::WeighForTint(words[i]);
        picture->blueReds[i] = weighed.blueRed;
        picture->greenKeeps[i] = weighed.greenKeep;
    }
    return picture;
}

}  // namespace Lyra
