// The span walk of the steps that shade four pixels at a time: whole groups of four go to
// step.SpanOfFour with pixel i's channels in lane i, the rest (everything without SSE2) to
// step(pixel, channels) one pixel at a time. The channels wrap as the one-pixel walk's do, and c
// is left as it was found.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lyra::raster_frame {

template <class Step, class Pixel>
void WalkSpanByFours(const Step& step, Pixel* pixel, std::int64_t count, const std::uint32_t* c,
                     const std::uint32_t* dc) {
    std::uint32_t at[4] = {c[0], c[1], c[2], c[3]};
#if defined(__SSE2__)
    if (count >= 4) {
        __m128i channels[4];
        __m128i step4[4];
        for (int k = 0; k < 4; ++k) {
            channels[k] = _mm_setr_epi32(static_cast<int>(at[k]), static_cast<int>(at[k] + dc[k]),
                                         static_cast<int>(at[k] + 2 * dc[k]), static_cast<int>(at[k] + 3 * dc[k]));
            step4[k] = _mm_set1_epi32(static_cast<int>(4 * dc[k]));
        }
        for (; count >= 4; count -= 4, pixel += 4) {
            step.SpanOfFour(pixel, channels);
            for (int k = 0; k < 4; ++k) channels[k] = _mm_add_epi32(channels[k], step4[k]);
        }
        for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(channels[k]));
    }
#endif
    for (; count > 0; --count, ++pixel) {
        step(pixel, at);
        for (int k = 0; k < 4; ++k) at[k] += dc[k];
    }
}

}  // namespace Lyra::raster_frame
