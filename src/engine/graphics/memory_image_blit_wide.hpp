// The white blit of a 32-bit memory image onto an opaque one, whole rows in vectors: 256 bits where
// the processor has AVX2 (under the blitters' width cap), 128 bits elsewhere on x86-64, one pixel at
// a time on other processors. Every form gives the pixels of WhiteOverOpaque. Internal to the
// graphics library.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace Lyra::memory_pixels
