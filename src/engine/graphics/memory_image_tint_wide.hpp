// The colorizing blit of a 32-bit memory image, whole rows in vectors where the destination is
// opaque: 256 bits where the processor has AVX2 (under the blitters' width cap) and the rows are
// long, 128 bits for a glyph's short rows and elsewhere on x86-64, one pixel at a time on other
// processors and for see-through destination pixels. Every form gives the pixels of TintOver.
// Coloured text drawn into a memory image takes this road once per glyph. Internal to the graphics
// library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/over_blend.hpp"

namespace Lyra::memory_pixels {

// A colour of channels 0..255 whose red, green and blue are not all alike (white and greys have
// blends of their own).
struct Tint {
    std::uint32_t red, green, blue, alpha;
};

// The one-pixel rule: the source's alpha scaled by the colour's is the weight; nothing is drawn at
// weight 0. Blue rounds each product down on its own, green the sum of both, red the sum with the
// source's product kept in 1/256 steps.
inline std::uint32_t TintOver(std::uint32_t d, std::uint32_t s, const Tint& tint) {
    const std::uint32_t l = (s >> 24) * tint.alpha / 255;
    if (l == 0) return d;
    const OverBlend o = Over(d >> 24, l);
    return o.newA << 24 | (((((d & 0xFF) * o.iw) >> 8) + (((s & 0xFF) * o.w * tint.blue) >> 16)) & 0xFF) |
           (((((d & 0xFF00) * o.iw) >> 8) + (((s & 0xFF00) * o.w * tint.green) >> 16)) & 0xFF00) |
           (((((d & 0xFF0000) * o.iw) >> 8) + (((((s & 0xFF0000) * o.w) >> 8) * tint.red) >> 8)) & 0xFF0000);
}

// Draws width x height source pixels over the destination by TintOver; both images' rows are their
// stride in pixels apart. The source is words, or palette indices into 256 words. roomForWholeFours
// says that every row may be read in the source and written in the destination up to its width
// rounded up to a whole four (what is written there is what was there).
void TintRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint32_t* source,
              std::ptrdiff_t sourceStride, int width, int height, const Tint& tint, bool roomForWholeFours = false);
void TintPaletteRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint8_t* indices,
                     const std::uint32_t* palette, std::ptrdiff_t sourceStride, int width, int height,
                     const Tint& tint, bool roomForWholeFours = false);

}  // namespace Lyra::memory_pixels
