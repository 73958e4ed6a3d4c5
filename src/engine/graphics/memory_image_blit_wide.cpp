// The vector forms of the white blit onto an opaque memory image. Each vector of source pixels is
// sorted by its alphas: all see-through skips, all opaque is stored as it is (in a row of a glyph's
// width at 128 bits it is blended too), anything else is blended whole in 16-bit lanes (blue and red
// side by side, green alone), so no run table is read. The blend gives a see-through or opaque pixel
// of a mixed vector its rule's result without a mask. Glyphs and sprite rims are short mixed
// stretches, where a walk by runs spends more on finding its way than on blending.
#include "engine/graphics/memory_image_blit_wide.hpp"

#include <type_traits>

#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/vector_row_ends.hpp"

#if ZARVOK_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Lyra::memory_pixels {

namespace {

#if ZARVOK_BLIT_AVX2

// Rows narrower than this are glyph-like (see Row128).
constexpr int kShortRow = 32;

// Four pixels by WhiteOverOpaque. An opaque pixel is weighed at 256, which gives it back whole; a
// see-through one at 0, which gives the destination back whole, its alpha being 255 as the blend's. The
// products of one 16-bit lane stay below 65,281, so their sum never wraps. Blue's products are rounded
// one by one: the source's has its low byte cleared before adding, so the shift floors the other alone.
inline __m128i Blend4(__m128i src, __m128i dst) {
    const __m128i alpha = _mm_srli_epi32(src, 24);
    const __m128i alphaBoth = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    // 255 counts as 256 (the compare's -1 taken away adds one).
    const __m128i both = _mm_sub_epi16(alphaBoth, _mm_cmpeq_epi16(alphaBoth, _mm_set1_epi16(255)));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), both);
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i roundApart = _mm_set1_epi32(static_cast<int>(0xFFFFFF00u));
    const __m128i rb = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(dst, redBlue), keep),
                      _mm_and_si128(_mm_mullo_epi16(_mm_and_si128(src, redBlue), both), roundApart)),
        8);
    const __m128i g = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(dst, 8), keep),
                                                  _mm_mullo_epi16(_mm_srli_epi16(src, 8), both)),
                                    _mm_set1_epi32(0xFF00));
    return _mm_or_si128(_mm_or_si128(rb, g), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Whole vectors of four from `from`; returns where it stopped. Where opaque vectors are stored as
// they are (kSortOpaque), a vector is sorted twice; a short row, as a glyph's is, mixes its alphas
// too finely for the second sort to be foreseen, and costs less blended whole.
template <bool kSortOpaque>
[[gnu::always_inline]] inline int Row128(std::uint32_t* d, const std::uint32_t* s, int from, int width) {
    const __m128i zero = _mm_setzero_si128();
    int k = from;
    for (; k + 4 <= width; k += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i top = _mm_srai_epi32(src, 24);  // 0 see-through, -1 opaque
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(top, zero)) == 0xFFFF) continue;
        if constexpr (kSortOpaque) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(top, _mm_set1_epi32(-1))) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), src);
                continue;
            }
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), Blend4(src, dst));
    }
    return k;
}

// A short row whose last vector may be read and written past the row's end: every vector whole,
// the lanes past the end made see-through, which gives the destination's pixels back as they were.
[[gnu::always_inline]] inline void ShortRowWhole128(std::uint32_t* d, const std::uint32_t* s, int width) {
    const __m128i zero = _mm_setzero_si128();
    int k = 0;
    for (; k < width; k += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        if (k + 4 > width)
            src = _mm_and_si128(src, _mm_cmpgt_epi32(_mm_set1_epi32(width - k), _mm_setr_epi32(0, 1, 2, 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srai_epi32(src, 24), zero)) == 0xFFFF) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), Blend4(src, dst));
    }
}

// The one to three pixels from k to the row's end in one vector; the lanes past the row read as
// clear, which keeps them, and are not written.
[[gnu::always_inline]] inline void RowEnd128(std::uint32_t* d, const std::uint32_t* s, int k, int width) {
    const int count = width - k;
    if (count == 0) return;
    const __m128i src = vector_row_ends::LoadFew(s + k, count);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128())) == 0xFFFF) return;
    vector_row_ends::StoreFew(d + k, Blend4(src, vector_row_ends::LoadFew(d + k, count)), count);
}

// Blend4 eight pixels at a time.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i src, __m256i dst) {
    const __m256i alpha = _mm256_srli_epi32(src, 24);
    const __m256i alphaBoth = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    const __m256i both = _mm256_sub_epi16(alphaBoth, _mm256_cmpeq_epi16(alphaBoth, _mm256_set1_epi16(255)));
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), both);
    const __m256i redBlue = _mm256_set1_epi32(0x00FF00FF);
    const __m256i roundApart = _mm256_set1_epi32(static_cast<int>(0xFFFFFF00u));
    const __m256i rb = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dst, redBlue), keep),
                         _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(src, redBlue), both), roundApart)),
        8);
    const __m256i g = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), keep),
                                                        _mm256_mullo_epi16(_mm256_srli_epi16(src, 8), both)),
                                       _mm256_set1_epi32(0xFF00));
    return _mm256_or_si256(_mm256_or_si256(rb, g), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

__attribute__((target("avx2"))) void Rows256(std::uint32_t* dest, std::ptrdiff_t destStride,
                                             const std::uint32_t* source, std::ptrdiff_t sourceStride,
                                             int width, int height) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d = dest + row * destStride;
        const std::uint32_t* s = source + row * sourceStride;
        int k = 0;
        for (; k + 8 <= width; k += 8) {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
            if (_mm256_testz_si256(src, alphas)) continue;  // all see-through
            if (_mm256_testc_si256(src, alphas)) {          // all opaque
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), src);
                continue;
            }
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), Blend8(src, dst));
        }
        // The last one to seven pixels as the 128-bit form draws a glyph's row: a masked store of
        // eight lanes costs some processors more than the blend itself.
        if (k != width) RowEnd128(d, s, Row128<false>(d, s, k, width), width);
    }
}

#endif

}  // namespace

void WhiteOverOpaqueRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint32_t* source,
                         std::ptrdiff_t sourceStride, int width, int height, bool roomForWholeFours) {
    if (width <= 0 || height <= 0) return;
#if ZARVOK_BLIT_AVX2
    if (surface_pixels::BlendVectorWidth() >= surface_pixels::VectorWidth::k256) {
        Rows256(dest, destStride, source, sourceStride, width, height);
        return;
    }
    if (width < kShortRow && roomForWholeFours) {
        // A glyph's rows: their ends in whole vectors too, with no branch on how many are left.
        for (int row = 0; row < height; ++row) ShortRowWhole128(dest + row * destStride, source + row * sourceStride, width);
        return;
    }
    const auto rows = [&](auto sortOpaque) {
        for (int row = 0; row < height; ++row) {
            std::uint32_t* d = dest + row * destStride;
            const std::uint32_t* s = source + row * sourceStride;
            RowEnd128(d, s, Row128<decltype(sortOpaque)::value>(d, s, 0, width), width);
        }
    };
    if (width < kShortRow)
        rows(std::false_type{});
    else
        rows(std::true_type{});
#else
    (void)roomForWholeFours;
    for (int row = 0; row < height; ++row)
        for (int k = 0; k < width; ++k)
            dest[row * destStride + k] =
                WhiteOverOpaque(dest[row * destStride + k], source[row * sourceStride + k]);
#endif
}

}  // namespace Lyra::memory_pixels
