// The colorizing blit of a 32-bit memory image, whole rows in vectors where the destination is
// opaque: 256 bits where the processor has AVX2 (under the blitters' width cap) and the rows are
// long, 128 bits for a glyph's short rows and elsewhere on x86-64, one pixel at a time on other
// processors and for see-through destination pixels. A glyph's rows in an opaque colour are drawn
// from the words' weighed form (see WeighForTint) where the picture keeps one. Every form gives the
// pixels of TintOver. Coloured text drawn into a memory image takes this road once per glyph.
// Internal to the graphics library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/dd_image_blit_wide.hpp"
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

// A source word weighed for TintOver in an opaque colour over an opaque pixel, ahead of its draws
// and the same for every colour: the weight is then the word's alpha, so the products of each
// channel with it, taken in 16-bit halves where the draw would take them, are the colour's alone to
// scale. A draw multiplies the destination and the colour only.
// - blueRed: blue times alpha in the low half, red times alpha in the high half;
// - greenKeep: green times alpha in the low half, the destination's weight 256 - alpha in the high.
struct TintWeighed {
    std::uint32_t blueRed, greenKeep;
};

inline TintWeighed WeighForTint(std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    return {(s & 0xFF) * a | ((s >> 16) & 0xFF) * a << 16, ((s >> 8) & 0xFF) * a | (256 - a) << 16};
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

#if ZARVOK_BLIT_AVX2
// A picture's words and their weighed forms (WeighForTint), row by row alike.
struct TintWeighedSource {
    const std::uint32_t* words;
    const std::uint32_t* blueReds;
    const std::uint32_t* greenKeeps;
};

// Whether TintWeighedRows draws rows of this width in this colour: an opaque colour's rows short
// enough to be a glyph's.
bool TintWeighedRowsPay(int width, const Tint& tint);
// TintRows from the weighed form where TintWeighedRowsPay, with room past each row for a whole
// four: the same pixels.
void TintWeighedRows(std::uint32_t* dest, std::ptrdiff_t destStride, const TintWeighedSource& source,
                     std::ptrdiff_t sourceStride, int width, int height, const Tint& tint);
#endif

}  // namespace Lyra::memory_pixels
