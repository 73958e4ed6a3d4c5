// The innermost runs of the surface blitters, kept apart so that the hot ones can work on several
// pixels at once (SSE2 where the compiler targets it) while giving exactly the pixels of the
// one-pixel forms, which also finish every run's tail. Internal to the graphics library.
#pragma once

#include <cstdint>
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
inline __m128i BlendAny4(__m128i src, __m128i dst) {
    const __m128i k256 = _mm_set1_epi32(256);
    const __m128i alpha = _mm_srli_epi32(src, 24);
    const __m128i keep = _mm_sub_epi32(k256, alpha);  // 256 only for a see-through pixel
    const __m128i keepBoth = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    // The top byte's weight is the keep's 256 bit alone: 256 for a see-through pixel, else 0.
    const __m128i keepTop = _mm_and_si128(keepBoth, _mm_set1_epi32(0x0100FFFF));
    const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(dst, _mm_set1_epi32(0x00FF00FF)), keepBoth), 8);
    const __m128i gx = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(dst, 8), keepTop),
                                     _mm_set1_epi32(static_cast<int>(0xFF00FF00u)));
    const __m128i add = _mm_andnot_si128(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()), src);
    return _mm_add_epi32(_mm_or_si128(rb, gx), add);
}

inline int BlendAnyVectors(std::uint32_t* d, const std::uint32_t* n, int count) {
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), BlendAny4(src, dst));
    }
    return j;
}
#endif

#if defined(__SSE2__)
// Eight NativeAlpha words as the 16-bit loops read them, one 16-bit lane a pixel: the alphas, and
// the low halves (each sign-extended first, so that the signed pack keeps its bits).
struct Native8 {
    __m128i alpha;
    __m128i low;
};

inline Native8 LoadNative8(const std::uint32_t* n) {
    const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n));
    const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + 4));
    const auto low = [](__m128i w) { return _mm_srai_epi32(_mm_slli_epi32(w, 16), 16); };
    return {_mm_packs_epi32(_mm_srli_epi32(n0, 24), _mm_srli_epi32(n1, 24)), _mm_packs_epi32(low(n0), low(n1))};
}

// BlendAnyVectors for the 16-bit layouts, eight pixels a vector: each field of d times
// (256 - a) >> 3 over 32, plus the low half of the source word, as BlendPixel spreads and folds
// them; a see-through pixel keeps d. Whole vectors only; returns the pixels drawn.
template <typename F>
inline int BlendAnyVectors16(std::uint16_t* d, const std::uint32_t* n, int count) {
    static_assert(F::kSixteen);
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const Native8 source = LoadNative8(n + j);
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        const __m128i alpha = source.alpha;
        const __m128i keep = _mm_srli_epi16(_mm_sub_epi16(k256, alpha), 3);
        __m128i kept = zero;
        for (int ch = 0; ch < 3; ++ch) {
            // A field of up to 6 bits times at most 32 stays inside its 16-bit lane.
            const __m128i field = _mm_srl_epi16(_mm_and_si128(dst, _mm_set1_epi16(static_cast<short>(F::kMask[ch]))),
                                                _mm_cvtsi32_si128(F::kShift[ch]));
            const __m128i scaled = _mm_srli_epi16(_mm_mullo_epi16(field, keep), 5);
            kept = _mm_or_si128(kept, _mm_sll_epi16(scaled, _mm_cvtsi32_si128(F::kShift[ch])));
        }
        const __m128i blended = _mm_add_epi16(kept, source.low);
        const __m128i seeThrough = _mm_cmpeq_epi16(alpha, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                         _mm_or_si128(_mm_and_si128(seeThrough, dst), _mm_andnot_si128(seeThrough, blended)));
    }
    return j;
}
#endif

// ---- colorizing ----

// A colour's weights for the colorizing blend: each channel times the colour's alpha over 255.
// A grey colour (three equal weights) is scaled on the 16-bit layouts by one multiply of the
// spread form with 5-bit weights, as the loops always have; on 32 bits its pixels are those of the
// per-channel form.
struct TintWeights {
    std::uint32_t k[3];     // red, green, blue
    std::uint32_t alpha;    // the colour's alpha
    bool grey;
};

inline TintWeights MakeTintWeights(int red, int green, int blue, int alpha) {
    const auto clamp = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    TintWeights tint;
    tint.alpha = clamp(alpha);
    tint.k[0] = clamp(red) * tint.alpha / 255;
    tint.k[1] = clamp(green) * tint.alpha / 255;
    tint.k[2] = clamp(blue) * tint.alpha / 255;
    tint.grey = tint.k[0] == tint.k[1] && tint.k[1] == tint.k[2];
    return tint;
}

// An opaque pixel under an opaque colour: the word scaled by the weights.
template <typename F, bool kGrey>
inline std::uint32_t TintOpaque(std::uint32_t n, const TintWeights& tint) {
    if constexpr (kGrey && F::kSixteen) {
        return Fold<F>(((Spread<F>(n & 0xFFFF) * (tint.k[0] >> 3)) >> 5) & F::kSpread);
    } else if constexpr (kGrey) {
        return ((((n & 0xFF00FFu) * tint.k[0]) >> 8) & 0xFF00FFu) | ((((n & 0xFF00u) * tint.k[0]) >> 8) & 0xFF00u);
    } else {
        std::uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out += (((n & F::kMask[ch]) * tint.k[ch]) >> 8) & F::kMask[ch];
        return out;
    }
}

// Any other shown pixel: d scaled by 256 less the pixel's alpha times the colour's, plus the word
// scaled by the weights.
template <typename F, bool kGrey>
inline std::uint32_t TintBlend(std::uint32_t d, std::uint32_t n, std::uint32_t scaledAlpha, const TintWeights& tint) {
    const std::uint32_t keep = 256 - scaledAlpha;
    if constexpr (kGrey && F::kSixteen) {
        return Fold<F>(((Spread<F>(d) * (keep >> 3) + Spread<F>(n & 0xFFFF) * (tint.k[0] >> 3)) >> 5) & F::kSpread);
    } else if constexpr (kGrey) {
        return ((((d & 0xFF00FFu) * keep + (n & 0xFF00FFu) * tint.k[0]) >> 8) & 0xFF00FFu) |
               ((((d & 0xFF00u) * keep + (n & 0xFF00u) * tint.k[0]) >> 8) & 0xFF00u);
    } else {
        std::uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t m = F::kMask[ch];
            out += (((d & m) * keep + (n & m) * tint.k[ch]) >> 8) & m;
        }
        return out;
    }
}

// The colorizing rule for one NativeAlpha word over d: a see-through pixel keeps d whole.
template <typename F, bool kGrey>
inline typename F::Pixel TintPixel(std::uint32_t d, std::uint32_t n, const TintWeights& tint) {
    const std::uint32_t a = n >> 24;
    if (a == 0) return static_cast<typename F::Pixel>(d);
    if (a == 255 && tint.alpha == 255) return static_cast<typename F::Pixel>(TintOpaque<F, kGrey>(n, tint));
    return static_cast<typename F::Pixel>(TintBlend<F, kGrey>(d, n, a * tint.alpha / 255, tint));
}

#if defined(__SSE2__)
// The colorizing rule on whole vectors of pixels of any alpha, exactly as TintPixel draws each.
// Every channel's sum d x keep + n x weight is taken in a 16-bit lane: NativeAlpha words are
// premultiplied (no channel above the alpha), so the sums of the 32-bit layout stay below 65536
// and the grey form's 5-bit fields never carry into their neighbours in the spread word, and the
// per-field sums give the very bits of the loops' packed ones. The pixel's alpha times the
// colour's over 255 is the high half of its product with 0x8081, shifted by 7 (exact below
// 65536). An opaque pixel under an opaque colour keeps nothing of d (keep 0); a see-through one
// keeps d whole.
struct TintVectors {
    __m128i weights[3];  // red, green, blue, 16-bit lanes (5-bit weights for the grey 16-bit form)
    __m128i weightsRedBlue;  // 32 bits: blue in the low lane, red in the high one
    __m128i weightGreen;     // 32 bits: green in the low lane
    __m128i alpha;           // the colour's alpha, 16-bit lanes
    __m128i opaqueAlpha;     // 255 when opaque pixels take TintOpaque, else a value no alpha has
};

template <typename F>
inline TintVectors MakeTintVectors(const TintWeights& tint) {
    const bool five = F::kSixteen && tint.grey;
    TintVectors v;
    for (int ch = 0; ch < 3; ++ch) v.weights[ch] = _mm_set1_epi16(static_cast<short>(five ? tint.k[ch] >> 3 : tint.k[ch]));
    v.weightsRedBlue = _mm_set1_epi32(static_cast<int>(tint.k[2] | tint.k[0] << 16));
    v.weightGreen = _mm_set1_epi32(static_cast<int>(tint.k[1]));
    v.alpha = _mm_set1_epi16(static_cast<short>(tint.alpha));
    v.opaqueAlpha = _mm_set1_epi16(static_cast<short>(tint.alpha == 255 ? 255 : 0x1FF));
    return v;
}

// 256 less the alpha times the colour's, 0 for an opaque pixel under an opaque colour: per 16-bit
// lane of alpha16.
inline __m128i TintKeep(__m128i alpha16, const TintVectors& v) {
    const __m128i scaled =
        _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(alpha16, v.alpha), _mm_set1_epi16(static_cast<short>(0x8081))), 7);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), scaled);
    return _mm_andnot_si128(_mm_cmpeq_epi16(alpha16, v.opaqueAlpha), keep);
}

// Four 32-bit pixels: red and blue in the low bytes of 16-bit lanes, green (beside the top byte,
// whose weight is 0 and which is masked off) in the high byte of the low lane. Under an opaque
// colour (kOpaqueTint) the keep is 256 less the alpha, and 0 for an opaque pixel, with no division.
template <bool kOpaqueTint = false>
inline __m128i Tint4(__m128i src, __m128i dst, const TintVectors& v) {
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i alpha = _mm_srli_epi32(src, 24);
    const __m128i alpha16 = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    __m128i keep;
    if constexpr (kOpaqueTint)
        keep = _mm_add_epi16(_mm_sub_epi16(_mm_set1_epi16(256), alpha16), _mm_cmpeq_epi16(alpha16, _mm_set1_epi16(255)));
    else
        keep = TintKeep(alpha16, v);
    const __m128i rb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(dst, redBlue), keep),
                                                    _mm_mullo_epi16(_mm_and_si128(src, redBlue), v.weightsRedBlue)),
                                      8);
    const __m128i g = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(dst, 8), keep),
                                                  _mm_mullo_epi16(_mm_srli_epi16(src, 8), v.weightGreen)),
                                    _mm_set1_epi32(0x0000FF00));
    const __m128i seeThrough = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(seeThrough, dst), _mm_andnot_si128(seeThrough, _mm_or_si128(rb, g)));
}

// The 16-bit layouts, eight pixels a vector, field by field; kFive is the grey form (5-bit keep
// and weights, sums over 32).
template <typename F, bool kFive>
inline __m128i Tint8x16(const Native8& source, __m128i dst, const TintVectors& v) {
    static_assert(F::kSixteen);
    __m128i keep = TintKeep(source.alpha, v);
    if constexpr (kFive) keep = _mm_srli_epi16(keep, 3);
    __m128i out = _mm_setzero_si128();
    for (int ch = 0; ch < 3; ++ch) {
        const __m128i shift = _mm_cvtsi32_si128(F::kShift[ch]);
        const __m128i field = _mm_set1_epi16(static_cast<short>(FieldMax<F>(ch)));
        const __m128i fromD = _mm_and_si128(_mm_srl_epi16(dst, shift), field);
        const __m128i fromN = _mm_and_si128(_mm_srl_epi16(source.low, shift), field);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(fromD, keep), _mm_mullo_epi16(fromN, v.weights[ch]));
        const __m128i scaled = _mm_and_si128(kFive ? _mm_srli_epi16(sum, 5) : _mm_srli_epi16(sum, 8), field);
        out = _mm_or_si128(out, _mm_sll_epi16(scaled, shift));
    }
    const __m128i seeThrough = _mm_cmpeq_epi16(source.alpha, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(seeThrough, dst), _mm_andnot_si128(seeThrough, out));
}

// Whole vectors only; returns the pixels drawn.
template <typename F, bool kFive>
inline int TintAnyVectors16(std::uint16_t* d, const std::uint32_t* n, int count, const TintVectors& v) {
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), Tint8x16<F, kFive>(LoadNative8(n + j), dst, v));
    }
    return j;
}

// The last pixels of a 16-bit row of `width` (at least one vector), from `drawn` on: the row's
// last vector, its lanes before `drawn` made see-through so that they keep what they now hold, so
// nothing past the row is read or written.
template <typename F, bool kFive>
inline void TintRowEnd(typename F::Pixel* d, const std::uint32_t* n, int width, int drawn, const TintVectors& v) {
    static_assert(F::kSixteen);
    const int back = width - 8;
    Native8 source = LoadNative8(n + back);
    source.alpha = _mm_and_si128(source.alpha, _mm_cmpgt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                                               _mm_set1_epi16(static_cast<short>(drawn - back - 1))));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + back));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + back), Tint8x16<F, kFive>(source, dst, v));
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

#if defined(__SSE2__)
// AddPixel over 32-bit pixels whose source colour is not black, `count` a whole number of fours:
// bytes saturate at 255 exactly as the 8-bit fields do; the top byte is cleared after.
inline void AddColourVectors(std::uint32_t* d, const std::uint32_t* n, int count) {
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int j = 0;
    // Large pictures outgrow the caches and this loop waits on memory: a cache line of the
    // destination a step, the loads before the stores, and the lines a few steps ahead asked for
    // early, once each.
    for (; j + 16 <= count; j += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(n + j) + 512, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(d + j) + 512, _MM_HINT_T0);
        __m128i src[4], dst[4];
        for (int v = 0; v < 4; ++v) {
            src[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j + 4 * v));
            dst[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j + 4 * v));
        }
        for (int v = 0; v < 4; ++v)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4 * v),
                             _mm_and_si128(_mm_adds_epu8(dst[v], src[v]), colour));
    }
    for (; j < count; j += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + j));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_and_si128(_mm_adds_epu8(dst, src), colour));
    }
}
#endif

template <typename F>
inline void AddSaturated(typename F::Pixel* d, const std::uint32_t* n, int count) {
    int j = 0;
#if defined(__SSE2__)
    if constexpr (!F::kSixteen) {
        for (const int lead = LeadIn(d, count); j < lead; ++j) d[j] = AddPixel<F>(d[j], n[j]);
        const int whole = (count - j) & ~3;
        AddColourVectors(d + j, n + j, whole);
        j += whole;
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
