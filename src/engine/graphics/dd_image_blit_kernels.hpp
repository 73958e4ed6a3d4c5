// The innermost runs of the surface blitters, kept apart so that the hot ones can work on several
// pixels at once (SSE2 where the compiler targets it) while giving exactly the pixels of the
// one-pixel forms, which also finish every run's tail. Internal to the graphics library.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/graphics/dd_image_formats.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lyra::surface_pixels::kernels {

// Pixels to handle one by one before d reaches a 16-byte boundary: runs start anywhere, and over a
// long run vector accesses that straddle cache lines cost more than the few single pixels; a short
// run is not worth them.
template <typename Pixel>
inline int LeadIn(const Pixel* d, int count) {
    if (count < 32) return 0;
    const auto misaligned = static_cast<int>((reinterpret_cast<std::uintptr_t>(d) & 15) / sizeof(Pixel));
    const int lead = misaligned == 0 ? 0 : static_cast<int>(16 / sizeof(Pixel)) - misaligned;
    return lead < count ? lead : count;
}

// An opaque run: the NativeAlpha words as they stand (16-bit layouts keep the low half).
template <typename Pixel>
inline void CopyNative(Pixel* d, const std::uint32_t* n, int count) {
    int j = 0;
#if defined(__SSE2__)
    // Runs are mostly short: a plain vector loop, where a library copy's start-up would dominate.
    // Copying a pixel twice is harmless, so the first and last four are stored whole wherever
    // they fall and the stores between start on a 16-byte boundary: no one-by-one lead-in or tail,
    // whose varying lengths cost more than the pixels.
    if constexpr (sizeof(Pixel) == 4) {
        if (count >= 4) {
            const auto copy4 = [d, n](int at) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + at)));
            };
            copy4(0);
            j = static_cast<int>(4 - ((reinterpret_cast<std::uintptr_t>(d) & 15) >> 2));
            for (; j + 4 < count; j += 4) copy4(j);
            copy4(count - 4);
            return;
        }
    } else {
        // 16-bit layouts: eight words' low halves packed into one store (each half sign-extended
        // first, so that the signed pack keeps its bits), overlapping at the ends as above.
        if (count >= 8) {
            const auto copy8 = [d, n](int at) {
                const auto low = [](__m128i w) { return _mm_srai_epi32(_mm_slli_epi32(w, 16), 16); };
                const __m128i a = low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n + at)));
                const __m128i b = low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n + at + 4)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_packs_epi32(a, b));
            };
            copy8(0);
            j = static_cast<int>(8 - ((reinterpret_cast<std::uintptr_t>(d) & 15) >> 1));
            for (; j + 8 < count; j += 8) copy8(j);
            copy8(count - 8);
            return;
        }
    }
#endif
    for (; j < count; ++j) d[j] = static_cast<Pixel>(n[j]);
}

// A span of whole pixels between surfaces of one layout. Spans are mostly a few dozen pixels, where
// the call into the library's copy would cost as much as the bytes: those are moved here, the first
// and last pieces stored whole wherever they fall so that no length needs a tail loop, and the
// stores between them on 16-byte boundaries, so that none straddles a cache line.
inline void CopyBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    constexpr std::size_t kInline = 256;
    if (n > kInline) {
        std::memcpy(d, s, n);
        return;
    }
    const auto move = [d, s](std::size_t at, auto piece) {
        decltype(piece) v;
        std::memcpy(&v, s + at, sizeof v);
        std::memcpy(d + at, &v, sizeof v);
    };
#if defined(__SSE2__)
    if (n >= 16) {
        const auto move16 = [d, s](std::size_t at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
        };
        move16(0);
        for (std::size_t at = 16 - (reinterpret_cast<std::uintptr_t>(d) & 15); at + 16 < n; at += 16) move16(at);
        move16(n - 16);
        return;
    }
#endif
    if (n >= 8) {
        move(0, std::uint64_t{});
        move(n - 8, std::uint64_t{});
    } else if (n >= 4) {
        move(0, std::uint32_t{});
        move(n - 4, std::uint32_t{});
    } else if (n >= 2) {
        move(0, std::uint16_t{});
        move(n - 2, std::uint16_t{});
    } else if (n == 1) {
        *d = *s;
    }
}

// A partial pixel over d: d scaled by 256 - a, plus the premultiplied source. The 16-bit layouts
// scale the spread form with a 5-bit weight.
template <typename F>
inline typename F::Pixel BlendPixel(std::uint32_t d, std::uint32_t n) {
    const std::uint32_t keep = 256 - (n >> 24);
    if constexpr (F::kSixteen) {
        return static_cast<typename F::Pixel>(Fold<F>(((Spread<F>(d) * (keep >> 3)) >> 5) & F::kSpread) + n);
    } else {
        return (((d & 0xFF00FFu) * keep) >> 8 & 0xFF00FFu) + n + (((d & 0xFF00u) * keep) >> 8 & 0xFF00u);
    }
}

template <typename F>
inline void BlendPartial(typename F::Pixel* d, const std::uint32_t* n, int count) {
    int j = 0;
#if defined(__SSE2__)
    if constexpr (!F::kSixteen) {
        // Four pixels at a time in 16-bit lanes: each channel times (256 - a) >> 8 is exactly the
        // masked 32-bit form above, and the alpha lane is cleared before the source is added.
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        const __m128i k256 = _mm_set1_epi16(256);
        for (const int lead = LeadIn(d, count); j < lead; ++j) d[j] = BlendPixel<F>(d[j], n[j]);
        for (; j + 4 <= count; j += 4) {
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            // Each pixel's alpha spread over its four 16-bit lanes.
            __m128i alpha = _mm_srli_epi32(src, 24);
            alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
            const __m128i alphaLo = _mm_shuffle_epi32(alpha, _MM_SHUFFLE(1, 1, 0, 0));
            const __m128i alphaHi = _mm_shuffle_epi32(alpha, _MM_SHUFFLE(3, 3, 2, 2));
            const __m128i keepLo = _mm_sub_epi16(k256, alphaLo);
            const __m128i keepHi = _mm_sub_epi16(k256, alphaHi);
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keepLo), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), keepHi), 8);
            const __m128i scaled = _mm_and_si128(_mm_packus_epi16(lo, hi), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_add_epi32(scaled, src));
        }
    }
#endif
    for (; j < count; ++j) d[j] = BlendPixel<F>(d[j], n[j]);
}

// A stretch of the 32-bit layout that may hold pixels of any alpha, blended four at a time and
// exactly as the run loops would draw each one: an opaque pixel's blend is its word (d x 1 >> 8 is
// 0 in every channel), and a see-through one keeps d whole, its top byte too. Runs of partial
// pixels are mostly short, so rounding them up to whole vectors beats finishing them one by one.
// Red and blue are scaled in the low bytes of 16-bit lanes and green in the high ones, as the
// scalar form masks them; the top byte is scaled by 256 for a see-through pixel (kept) and by 0
// otherwise (cleared for the source's alpha), and a see-through pixel adds nothing. Returns the
// pixels drawn: a whole number of vectors, none when count is below four.
#if defined(__SSE2__)
inline int BlendAnyVectors(std::uint32_t* d, const std::uint32_t* n, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi32(256);
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i highBytes = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        const __m128i alpha = _mm_srli_epi32(src, 24);
        const __m128i keep = _mm_sub_epi32(k256, alpha);  // 256 only for a see-through pixel
        const __m128i keepBoth = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
        const __m128i keepTop = _mm_or_si128(keep, _mm_slli_epi32(_mm_and_si128(keep, k256), 16));
        const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(dst, redBlue), keepBoth), 8);
        const __m128i gx = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(dst, 8), keepTop), highBytes);
        const __m128i add = _mm_andnot_si128(_mm_cmpeq_epi32(alpha, zero), src);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_add_epi32(_mm_or_si128(rb, gx), add));
    }
    return j;
}
#endif

#if defined(__SSE2__)
// BlendAnyVectors for the 16-bit layouts, eight pixels a vector: each field of d times
// (256 - a) >> 3 over 32, plus the low half of the source word, as BlendPixel spreads and folds
// them; a see-through pixel keeps d. Whole vectors only; returns the pixels drawn.
template <typename F>
inline int BlendAnyVectors16(std::uint16_t* d, const std::uint32_t* n, int count) {
    static_assert(F::kSixteen);
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    // The low half of each source word, sign-extended so that the signed pack keeps its bits.
    const auto low = [](__m128i w) { return _mm_srai_epi32(_mm_slli_epi32(w, 16), 16); };
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
        const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j + 4));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(n0, 24), _mm_srli_epi32(n1, 24));
        const __m128i keep = _mm_srli_epi16(_mm_sub_epi16(k256, alpha), 3);
        __m128i kept = zero;
        for (int ch = 0; ch < 3; ++ch) {
            // A field of up to 6 bits times at most 32 stays inside its 16-bit lane.
            const __m128i field = _mm_srl_epi16(_mm_and_si128(dst, _mm_set1_epi16(static_cast<short>(F::kMask[ch]))),
                                                _mm_cvtsi32_si128(F::kShift[ch]));
            const __m128i scaled = _mm_srli_epi16(_mm_mullo_epi16(field, keep), 5);
            kept = _mm_or_si128(kept, _mm_sll_epi16(scaled, _mm_cvtsi32_si128(F::kShift[ch])));
        }
        const __m128i blended = _mm_add_epi16(kept, _mm_packs_epi32(low(n0), low(n1)));
        const __m128i seeThrough = _mm_cmpeq_epi16(alpha, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                         _mm_or_si128(_mm_and_si128(seeThrough, dst), _mm_andnot_si128(seeThrough, blended)));
    }
    return j;
}
#endif

// Additive, white: each field of d plus the source's, saturated at the field's maximum.
template <typename F>
inline typename F::Pixel AddPixel(std::uint32_t d, std::uint32_t n) {
    std::uint32_t out = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t sum = ((d & F::kMask[ch]) + (n & F::kMask[ch])) >> F::kShift[ch];
        out |= (sum < FieldMax<F>(ch) ? sum : FieldMax<F>(ch)) << F::kShift[ch];
    }
    return static_cast<typename F::Pixel>(out);
}

template <typename F>
inline void AddSaturated(typename F::Pixel* d, const std::uint32_t* n, int count) {
    int j = 0;
#if defined(__SSE2__)
    if constexpr (!F::kSixteen) {
        // Bytes saturate at 255 exactly as the 8-bit fields do; the top byte is cleared after.
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        for (const int lead = LeadIn(d, count); j < lead; ++j) d[j] = AddPixel<F>(d[j], n[j]);
        // Large pictures outgrow the caches and this loop waits on memory: two vectors a step, the
        // loads before the stores, and the lines a few steps ahead asked for early.
        for (; j + 8 <= count; j += 8) {
            _mm_prefetch(reinterpret_cast<const char*>(n + j) + 512, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(d + j) + 512, _MM_HINT_T0);
            const __m128i src0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
            const __m128i src1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j + 4));
            const __m128i dst0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            const __m128i dst1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                             _mm_and_si128(_mm_adds_epu8(dst0, src0), colour));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4),
                             _mm_and_si128(_mm_adds_epu8(dst1, src1), colour));
        }
        for (; j + 4 <= count; j += 4) {
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                             _mm_and_si128(_mm_adds_epu8(dst, src), colour));
        }
    }
#endif
    for (; j < count; ++j) d[j] = AddPixel<F>(d[j], n[j]);
}

#if defined(__SSE2__)
// The additive twin of BlendAnyVectors: a pixel whose colour is black keeps d whole, top byte and
// all, as the run loops that skip it leave it; the others are AddPixel's sums. Whole vectors only;
// returns the pixels drawn.
inline int AddAnyVectors(std::uint32_t* d, const std::uint32_t* n, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        const __m128i sum = _mm_and_si128(_mm_adds_epu8(dst, src), colour);
        const __m128i black = _mm_cmpeq_epi32(_mm_and_si128(src, colour), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                         _mm_or_si128(_mm_and_si128(black, dst), _mm_andnot_si128(black, sum)));
    }
    return j;
}
#endif

}  // namespace Lyra::surface_pixels::kernels
