// The white blit of a 32-bit memory image onto an opaque one, whole rows in vectors: 256 bits where
// the processor has AVX2 (under the blitters' width cap), 128 bits elsewhere on x86-64, one pixel at
// a time on other processors. It reads the picture's words, or on x86-64 their weighed form (see
// WeighForWhite), made once for a picture drawn many times. Every form gives the pixels of
// WhiteOverOpaque. Internal to the graphics library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/dd_image_blit_wide.hpp"

namespace Lyra::memory_pixels {

// The one-pixel rule: a see-through source pixel leaves the destination whole, an opaque one
// replaces it, and a partial one is weighed in with 8-bit weights over an opaque result. Red and
// green round the sum of both products down, blue each product on its own.
inline std::uint32_t WhiteOverOpaque(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    return 0xFF000000u | (((((d & 0xFF00FF) * (256 - a)) >> 8) + (((s & 0xFF00FF) * a) >> 8)) & 0xFF00FF) |
           (((((d & 0xFF00) * (256 - a)) >> 8) + (((s & 0xFF00) * a) >> 8)) & 0xFF00);
}

// Draws width x height source pixels over the destination by WhiteOverOpaque; both images' rows are
// their stride in pixels apart. roomForWholeFours says that every row may be read in the source and
// written in the destination up to its width rounded up to a whole four (what is written there is
// what was there).
void WhiteOverOpaqueRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint32_t* source,
                         std::ptrdiff_t sourceStride, int width, int height, bool roomForWholeFours = false);

// A source word weighed for WhiteOverOpaque ahead of its draws, so that a draw multiplies the
// destination alone: each channel times the pixel's weight (its alpha, 256 for an opaque pixel) is
// split into a whole part, the product over 256 rounded down, and a rest below 256.
// - weighted: the three whole parts in their channels' places, alpha 255 (an opaque pixel's word);
// - rest: red's rest in byte 2, green's in byte 0, and 255 - alpha in bytes 1 and 3.
// Red and green are then their whole part plus (d x (256 - alpha) + rest) >> 8, the rounded-down
// sum of both products; blue its whole part plus d x (256 - alpha) >> 8, each product rounded down.
// An opaque pixel's 256 - alpha is 1 where the rule weighs its destination at 0: d x 1 >> 8 is 0
// all the same.
struct WhiteWeighed {
    std::uint32_t weighted, rest;
};

inline WhiteWeighed WeighForWhite(std::uint32_t s) {
    const std::uint32_t a = s >> 24, weight = a == 255 ? 256 : a;
    const std::uint32_t red = (s >> 16 & 0xFF) * weight, green = (s >> 8 & 0xFF) * weight, blue = (s & 0xFF) * weight;
    const std::uint32_t keepByte = 255 - a;
    return {0xFF000000u | (red >> 8) << 16 | (green >> 8) << 8 | blue >> 8,
            (green & 0xFF) | keepByte << 8 | (red & 0xFF) << 16 | keepByte << 24};
}

#if ZARVOK_BLIT_AVX2
// Whether drawing rows of this width from the weighed form is quicker than from the words, at the
// width the kernels are held to.
bool WeighedRowsPay(int width);
// WhiteOverOpaqueRows from a picture's weighed words, `weighted` and `rests` (WeighForWhite), whose
// rows are sourceStride apart, with the same room past each row: the same pixels.
void WhiteOverOpaqueWeighedRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint32_t* weighted,
                                const std::uint32_t* rests, std::ptrdiff_t sourceStride, int width, int height,
                                bool roomForWholeFours = false);
#endif

}  // namespace Lyra::memory_pixels
