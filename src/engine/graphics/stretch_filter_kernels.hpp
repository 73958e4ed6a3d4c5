// The enlarging road's three loops in each form: one pixel at a time (every processor), 128-bit
// (SSE2, part of every x86-64 processor) and 256-bit (AVX2, chosen at run time). Every form gives the
// pixels of the one-pixel form. Internal to the filtered stretch.
//
// A filtered row holds four 16-bit lanes per destination column (blue, green, red, alpha), each
// the column's two premultiplied source pixels weighted by weights that add up to 257, so a
// channel of 255 fills 16 bits exactly. Each column's two source pixels are read as one pair of
// neighbouring words from its first column (a pair clamped onto one pixel gives it the whole weight
// and its neighbour none); `pairWeights` holds per column its first weight in four lanes, then its
// second in four.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/stretch_filter.hpp"

namespace Lyra::stretch_filter::kernels {

// ---- one pixel at a time ----

inline void FilterColumn(const std::uint32_t* source, std::uint32_t column, const std::uint16_t* pairWeights,
                         std::uint16_t* out) {
    const std::uint32_t p = source[column], q = source[column + 1];
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<std::uint16_t>(((p >> (8 * c)) & 0xFF) * pairWeights[c] +
                                            ((q >> (8 * c)) & 0xFF) * pairWeights[4 + c]);
}

// The level of one lane: the two rows mixed in 257ths of a level, then rounded to the level. The
// row multipliers are the rows' weights in 65536ths (see DrawEnlarged).
inline std::uint32_t LaneLevel(std::uint32_t upper, std::uint32_t lower, std::uint32_t m0, std::uint32_t m1) {
    const std::uint32_t v = std::min<std::uint32_t>(((upper * m0) >> 16) + ((lower * m1) >> 16), 65535);
    return (std::min<std::uint32_t>(v + 128, 65535) * 255) >> 16;
}

inline void ComposeOne(std::uint32_t& pixel, const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t m0,
                       std::uint32_t m1) {
    const std::uint32_t a = LaneLevel(upper[3], lower[3], m0, m1);
    auto level = [&](int c) { return std::min(LaneLevel(upper[c], lower[c], m0, m1), a); };
    ComposePremultiplied(pixel, level(0), level(1), level(2), a);
}

// Pixels [from, to) by ComposeOne: the vector forms' road for destinations that are not opaque.
// Kept out of their loops, which would otherwise give up registers to it.
[[gnu::noinline]] inline void ComposeEach(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t m0,
                        std::uint32_t m1, int from, int to) {
    for (int k = from; k < to; ++k) ComposeOne(out[k], upper + 4 * k, lower + 4 * k, m0, m1);
}

// One pixel by ComposeOne; a destination whose top byte is no alpha is made opaque first.
inline void ComposeOneOnto(std::uint32_t& pixel, const std::uint16_t* upper, const std::uint16_t* lower,
                           std::uint32_t m0, std::uint32_t m1, bool opaque) {
    if (opaque) pixel |= 0xFF000000u;
    ComposeOne(pixel, upper, lower, m0, m1);
}

// ---- the vector forms: each does what it can from the start and returns how far it got ----

#if ZARVOK_BLIT_AVX2
int FilterAcrossSse2(const std::uint32_t* source, const std::uint32_t* columns, const std::uint16_t* pairWeights,
                     std::uint16_t* out, int count);
int ComposeRowSse2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
                   std::uint16_t m1, int count, bool opaque);
std::size_t PremultiplyRowSse2(const std::uint32_t* in, std::uint32_t* out, std::size_t count);
// ComposeRow's forms for columns whose every lane of alpha is full in both rows.
int ComposeSolidSse2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
                     std::uint16_t m1, int count, bool opaque);
int ComposeSolidAvx2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
                     std::uint16_t m1, int count, bool opaque);

int FilterAcrossAvx2(const std::uint32_t* source, const std::uint32_t* columns, const std::uint16_t* pairWeights,
                     std::uint16_t* out, int count);
int ComposeRowAvx2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
                   std::uint16_t m1, int count, bool opaque);
std::size_t PremultiplyRowAvx2(const std::uint32_t* in, std::uint32_t* out, std::size_t count);
#endif

}  // namespace Lyra::stretch_filter::kernels
