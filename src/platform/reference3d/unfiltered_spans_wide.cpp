// The eight-at-a-time unfiltered spans and their run-time choice. Only the functions marked for
// AVX2 use 256-bit instructions; everything else here stays baseline, so the library still runs
// on any x86-64.
#include "platform/reference3d/unfiltered_spans_wide.hpp"

#include <atomic>
#include <cstdint>

#include "platform/processor.hpp"

#if ZARVOK_UNFILTERED_AVX2
#include <immintrin.h>
#endif

namespace platform::reference3d {

#if ZARVOK_UNFILTERED_AVX2

namespace {

#define ZARVOK_AVX2 __attribute__((target("avx2")))

// div255 of x, given y = x + 128 for x up to 255 x 255, in one multiply: with y = 256 q + r,
// div255 takes (y + (y >> 8)) >> 8 = q + (q + r) / 256 and (y x 257) >> 16 is q + (256 (q + r) +
// r) / 65536, both rounded down; as q + r stays below 512 the two agree for every such y.
ZARVOK_AVX2 inline __m256i divided_by_255(__m256i y) { return _mm256_mulhi_epu16(y, _mm256_set1_epi16(257)); }

// Each pixel's alpha lane copied into its four channel lanes.
ZARVOK_AVX2 inline __m256i alpha_lanes(__m256i channels) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(channels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// blend<AlphaOver> of one register of source channels (16-bit lanes) over the target's: s x a +
// d x (255 - a) never passes 255 x 255, so no lane overflows.
ZARVOK_AVX2 inline __m256i over(__m256i s, __m256i d) {
    const __m256i alpha = alpha_lanes(s);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(s, alpha),
                                         _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)));
    return divided_by_255(_mm256_add_epi16(sum, _mm256_set1_epi16(128)));
}

// The modulate stage of shade_texels: channels times the colour's, divided by 255.
ZARVOK_AVX2 inline __m256i modulate(__m256i texels, __m256i colour) {
    return divided_by_255(_mm256_add_epi16(_mm256_mullo_epi16(texels, colour), _mm256_set1_epi16(128)));
}

ZARVOK_AVX2 inline __m256i alpha_bits() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }

// The channels of a group's texels (half of them, in 16-bit lanes) as the blend takes them.
template <bool Tinted>
ZARVOK_AVX2 inline __m256i source_channels(__m256i texels, __m256i colour) {
    if constexpr (Tinted) return modulate(texels, colour);
    return texels;
}

// Eight texels side by side over eight target pixels. Where the colour is opaque, all opaque
// gives the (modulated) texels as they stand, and all clear keeps the target's colour (its top byte
// set, as every draw sets it): both only spare the blend, which would give the same pixels. Longer
// stretches are not looked up in the texture's clear blocks: the group's own texels are tested in
// one instruction, and a clear group must still set the target's top bytes, so a look-up could
// spare only the texel loads (a wholly clear picture already goes over at about the speed of a
// copy of an opaque one).
template <bool Tinted>
ZARVOK_AVX2 int texels_over_eight(std::uint8_t* target, const std::uint32_t* texels, int count, __m128i colour_pair) {
    const __m256i colour = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i zero = _mm256_setzero_si256(), alpha = alpha_bits();
    const bool opaque_colour = !Tinted || _mm_extract_epi16(colour_pair, 3) == 255;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + 4 * static_cast<std::ptrdiff_t>(i));
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
        if (opaque_colour && _mm256_testc_si256(src, alpha)) {
            if constexpr (Tinted) {
                _mm256_storeu_si256(at, _mm256_packus_epi16(modulate(_mm256_unpacklo_epi8(src, zero), colour),
                                                            modulate(_mm256_unpackhi_epi8(src, zero), colour)));
            } else {
                _mm256_storeu_si256(at, src);
            }
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(at);
        if (_mm256_testz_si256(src, alpha)) {
            _mm256_storeu_si256(at, _mm256_or_si256(dst, alpha));
            continue;
        }
        const __m256i low = source_channels<Tinted>(_mm256_unpacklo_epi8(src, zero), colour);
        const __m256i high = source_channels<Tinted>(_mm256_unpackhi_epi8(src, zero), colour);
        const __m256i blended = _mm256_packus_epi16(over(low, _mm256_unpacklo_epi8(dst, zero)),
                                                    over(high, _mm256_unpackhi_epi8(dst, zero)));
        _mm256_storeu_si256(at, _mm256_or_si256(blended, alpha));
    }
    return i;
}

// One channel register of target pixels under one colour, given the colour's side of the blend,
// c x a + 128, and 255 - a.
ZARVOK_AVX2 inline __m256i under_colour(__m256i d, __m256i source, __m256i rest) {
    return divided_by_255(_mm256_add_epi16(_mm256_mullo_epi16(d, rest), source));
}

// One colour over the target: the source side of each channel's blend is the same for every
// pixel, so a channel costs one multiply, one add and the division.
ZARVOK_AVX2 int colour_over(std::uint8_t* target, int count, __m128i colour_pair) {
    const __m256i colour = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i a = alpha_lanes(colour);
    const __m256i source = _mm256_add_epi16(_mm256_mullo_epi16(colour, a), _mm256_set1_epi16(128));
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i zero = _mm256_setzero_si256(), alpha = alpha_bits();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + 4 * static_cast<std::ptrdiff_t>(i));
        const __m256i dst = _mm256_loadu_si256(at);
        const __m256i blended = _mm256_packus_epi16(under_colour(_mm256_unpacklo_epi8(dst, zero), source, rest),
                                                    under_colour(_mm256_unpackhi_epi8(dst, zero), source, rest));
        _mm256_storeu_si256(at, _mm256_or_si256(blended, alpha));
    }
    return i;
}

std::atomic<bool> gAllowed{true};

}  // namespace

bool unfiltered_eight_at_a_time() {
    return processor_has_avx2() && gAllowed.load(std::memory_order_relaxed);
}

bool allow_unfiltered_eight_at_a_time(bool allowed) { return gAllowed.exchange(allowed, std::memory_order_relaxed); }

int white_texels_over_eight(std::uint8_t* target, const std::uint32_t* texels, int count) {
    return texels_over_eight<false>(target, texels, count, _mm_set1_epi16(255));
}

int tinted_texels_over_eight(std::uint8_t* target, const std::uint32_t* texels, int count, __m128i colour) {
    return texels_over_eight<true>(target, texels, count, colour);
}

int colour_over_eight(std::uint8_t* target, int count, __m128i colour) { return colour_over(target, count, colour); }

#undef ZARVOK_AVX2

#endif

}  // namespace platform::reference3d
