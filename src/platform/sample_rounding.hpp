// Float samples on the 16-bit scale to 16-bit output, as lrintf after a clamp gives them: the
// library call cannot be inlined (it may set errno), and in the mixer's per-frame loops the call
// costs more than the work around it. The processor's own conversion rounds the same way, in the
// same rounding mode, and gives out of range values and NaN the same bits lrintf does.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>

namespace platform {

inline std::int16_t rounded_sample(float value) {
    const float clamped = std::clamp(value, -32768.0f, 32767.0f);
#if defined(__SSE2__)
    return static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(clamped)));
#else
    return static_cast<std::int16_t>(std::lrintf(clamped));
#endif
}

#if defined(__SSE2__)
// Four samples at once as rounded_sample gives each, as 32-bit lanes holding the 16-bit results.
inline __m128i rounded_lanes(__m128 values) {
    // In std::clamp's order, so that NaN passes through both as itself.
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(32767.0f), _mm_max_ps(_mm_set1_ps(-32768.0f), values));
    // The low 16 bits, sign-extended, as the cast from lrintf's result keeps them.
    return _mm_srai_epi32(_mm_slli_epi32(_mm_cvtps_epi32(clamped), 16), 16);
}
#endif

// Stereo frames each scaled by its own gain and rounded as above: out[2k + c] is
// rounded_sample(frames[2k + c] * gains[k]).
inline void round_scaled_frames(const float* frames, const float* gains, std::int16_t* out,
                                std::size_t count) {
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4) {
        const __m128 four_gains = _mm_loadu_ps(gains + k);
        const __m128i first =
            rounded_lanes(_mm_mul_ps(_mm_loadu_ps(frames + 2 * k), _mm_unpacklo_ps(four_gains, four_gains)));
        const __m128i second = rounded_lanes(
            _mm_mul_ps(_mm_loadu_ps(frames + 2 * k + 4), _mm_unpackhi_ps(four_gains, four_gains)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_packs_epi32(first, second));
    }
#endif
    for (; k < count; ++k) {
        out[2 * k] = rounded_sample(frames[2 * k] * gains[k]);
        out[2 * k + 1] = rounded_sample(frames[2 * k + 1] * gains[k]);
    }
}

}  // namespace platform
