// The 512-bit form of the forward 32-bit white additive blend. Only the functions marked for
// AVX-512 use it, and they run only where BlendVectorWidth() allows them, so the library still
// runs on any x86-64.
#include <algorithm>
#include <cstdint>

#include "engine/graphics/dd_image_blit_wide.hpp"

#if ZARVOK_BLIT_AVX2
#include <immintrin.h>

#define ZARVOK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi2")))

namespace Lyra::surface_pixels {

// Each row skips its black runs by the run table and adds everything else sixteen pixels at a
// time, the vectors cut so that after a row's first all begin on a cache line of the destination.
// A vector may reach into a black run that follows: its black pixels are left out of the store, as
// the run walk leaves them (top byte and all), so every pixel is drawn by AddPixel's rule or left,
// as its own colour says. Bytes saturate at 255 as the fields do; the top byte is cleared.
ZARVOK_AVX512 void AddRowsAvx512(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                                 const std::uint8_t* runs, std::ptrdiff_t stride, int width, int height) {
    const __m512i colour = _mm512_set1_epi32(0x00FFFFFF);
    for (int row = 0; row < height; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dest) + row * pitchBytes);
        const std::uint32_t* n = words + row * stride;
        const std::uint8_t* r = runs + row * stride;
        int k = 0;
        while (k < width) {
            if ((n[k] & 0x00FFFFFFu) == 0) {
                // A run length of 0 would stall the walk; it counts as one pixel.
                k += std::clamp<int>(r[k], 1, width - k);
                continue;
            }
            const int lanes = std::min(16, width - k);
            if (lanes == 16) {
                const __m512i src = _mm512_loadu_si512(n + k);
                const __m512i sum = _mm512_and_si512(_mm512_adds_epu8(_mm512_loadu_si512(d + k), src), colour);
                const __mmask16 shown = _mm512_test_epi32_mask(src, colour);
                if (shown == 0xFFFF)
                    _mm512_storeu_si512(d + k, sum);
                else
                    _mm512_mask_storeu_epi32(d + k, shown, sum);
            } else {
                const auto inside = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, static_cast<unsigned>(lanes)));
                const __m512i src = _mm512_maskz_loadu_epi32(inside, n + k);
                const __m512i dst = _mm512_maskz_loadu_epi32(inside, d + k);
                const __mmask16 shown = _mm512_mask_test_epi32_mask(inside, src, colour);
                _mm512_mask_storeu_epi32(d + k, shown, _mm512_and_si512(_mm512_adds_epu8(dst, src), colour));
            }
            k += lanes;
        }
    }
}

}  // namespace Lyra::surface_pixels

#undef ZARVOK_AVX512
#endif
