// A picture's words weighed for the white blit onto an opaque memory image (WeighForWhite in
// memory_image_blit_wide.hpp), kept beside the picture: each draw then multiplies the destination
// alone, which halves the products of a glyph or a sprite drawn many times.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Lyra {

struct WhiteWeighedPicture {
    static std::unique_ptr<WhiteWeighedPicture> FromWords(const std::uint32_t* words, int width, int height);

    // Row by row, as the words are: each word's weighed word and its rest.
    std::vector<std::uint32_t> weighted, rests;
};

}  // namespace Lyra
