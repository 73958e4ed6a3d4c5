// The vector forms of the colorizing blit into a memory image. Over an opaque pixel the rule's
// weights are the scaled alpha l and 256 - l, so no division is left: l = sa * A / 255 is taken
// exactly as (x + 1 + (x >> 8)) >> 8 of x = sa * A, and every channel is worked in 16-bit lanes
// (blue and red side by side, green alone), the colour's products taken by the high half of a
// 16-bit multiply. A vector with a see-through destination pixel is drawn by the one-pixel rule,
// whose weights depend on that pixel's alpha.
#include "engine/graphics/memory_image_tint_wide.hpp"

#include <algorithm>
#include <type_traits>

#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/vector_row_ends.hpp"

#if ZARVOK_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Lyra::memory_pixels {

namespace {

struct WordRow {
    const std::uint32_t* words;
    std::uint32_t At(int k) const { return words[k]; }
};

struct PaletteRow {
    const std::uint8_t* indices;
    const std::uint32_t* palette;
    std::uint32_t At(int k) const { return palette[indices[k]]; }
};

template <typename Row>
void OnePixelRow(std::uint32_t* d, const Row& s, int from, int width, const Tint& tint) {
    for (int k = from; k < width; ++k) d[k] = TintOver(d[k], s.At(k), tint);
}

#if ZARVOK_BLIT_AVX2

// The colour as 16-bit lane multipliers: the alpha beside each pixel's alpha, blue as it is (its
// product taken in 1/65536 steps), red and green by 256 (theirs in 1/256 steps). An opaque colour
// (kOpaque), as text mostly is, weighs each pixel by its own alpha.
template <bool kOpaque>
struct TintLanes {
    static constexpr bool kOpaqueColour = kOpaque;
    std::uint32_t alpha, blueRed, green;
};

template <bool kOpaque>
TintLanes<kOpaque> LanesOf(const Tint& tint) {
    return {tint.alpha, tint.blue | tint.red << 24, tint.green << 8};
}

// Each pixel's weight l in the low half of its 32-bit lane.
template <typename Lanes>
inline __m128i Weight4(__m128i src, const Lanes& lanes) {
    const __m128i a = _mm_srli_epi32(src, 24);
    if constexpr (Lanes::kOpaqueColour) return a;
    const __m128i x = _mm_mullo_epi16(a, _mm_set1_epi32(static_cast<int>(lanes.alpha)));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi32(1)), _mm_srli_epi16(x, 8)), 8);
}

// Four pixels over opaque ones by TintOver from their products with the weight l: blue's and red's
// (the 16-bit halves of blueRed), green's (the low half of green), and the destination's weight
// 256 - l in both halves of keep. The sums of one lane stay below 65,281, so nothing wraps; blue's
// product is lifted by 256 to join its lane's sum, which then rounds it down on its own. At weight 0
// the destination's weight is 256, which gives it back whole, as the rule leaves it.
template <typename Lanes>
inline __m128i TintProducts4(__m128i blueRed, __m128i green, __m128i keep, __m128i dst, const Lanes& lanes) {
    const __m128i rbColour = _mm_mulhi_epu16(blueRed, _mm_set1_epi32(static_cast<int>(lanes.blueRed)));
    const __m128i rb =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(dst, _mm_set1_epi32(0x00FF00FF)), keep),
                                     _mm_mullo_epi16(rbColour, _mm_set1_epi32(0x00010100))),
                       8);
    // The colour's green has nothing in the high half, so green's may hold anything there.
    const __m128i gColour = _mm_mulhi_epu16(green, _mm_set1_epi32(static_cast<int>(lanes.green)));
    const __m128i g = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(dst, 8), keep), gColour),
                                    _mm_set1_epi32(0xFF00));
    return _mm_or_si128(_mm_or_si128(rb, g), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Four pixels over opaque ones by TintOver, the products taken here.
template <typename Lanes>
inline __m128i Tint4(__m128i src, __m128i dst, const Lanes& lanes) {
    const __m128i l = Weight4(src, lanes);
    const __m128i weight = _mm_or_si128(l, _mm_slli_epi32(l, 16));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), weight);
    return TintProducts4(_mm_mullo_epi16(_mm_and_si128(src, _mm_set1_epi32(0x00FF00FF)), weight),
                         _mm_mullo_epi16(_mm_srli_epi16(src, 8), weight), keep, dst, lanes);
}

inline __m128i Load4(const WordRow& row, int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.words + k));
}

inline __m128i Load4(const PaletteRow& row, int k) {
    const std::uint8_t* i = row.indices + k;
    return _mm_setr_epi32(static_cast<int>(row.palette[i[0]]), static_cast<int>(row.palette[i[1]]),
                          static_cast<int>(row.palette[i[2]]), static_cast<int>(row.palette[i[3]]));
}

inline bool AllClear(__m128i src) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128())) == 0xFFFF;
}

inline bool AllOpaque(__m128i dst) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srai_epi32(dst, 24), _mm_set1_epi32(-1))) == 0xFFFF;
}

using vector_row_ends::LoadFew;
using vector_row_ends::StoreFew;

inline __m128i LoadFew(const WordRow& row, int k, int count) {
    return LoadFew(row.words + k, count);
}

inline __m128i LoadFew(const PaletteRow& row, int k, int count) {
    const std::uint8_t* i = row.indices + k;
    return _mm_setr_epi32(static_cast<int>(row.palette[i[0]]),
                          count >= 2 ? static_cast<int>(row.palette[i[1]]) : 0,
                          count == 3 ? static_cast<int>(row.palette[i[2]]) : 0, 0);
}

// The one to three pixels from k to the row's end in one vector. The lanes past the row read as
// clear over opaque, which leaves them as they were, and are not written.
template <typename Row, typename Lanes>
[[gnu::always_inline]] inline void RowEnd128(std::uint32_t* d, const Row& s, int k, int width,
                                             const Tint& tint, const Lanes& lanes) {
    const int count = width - k;
    if (count == 0) return;
    const __m128i src = LoadFew(s, k, count);
    if (AllClear(src)) return;
    const __m128i past = _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(count - 1));
    const __m128i dst = LoadFew(d + k, count);
    if (!AllOpaque(_mm_or_si128(dst, past))) {
        OnePixelRow(d, s, k, width, tint);
        return;
    }
    StoreFew(d + k, Tint4(src, dst, lanes), count);
}

// Rows narrower than this are glyph-like (see Vectors128). They are drawn in 128 bits at any
// width cap: at eight pixels a vector a glyph's row is one vector and a tail, which was measured
// slower than the same pixels four at a time.
constexpr int kShortRow = 32;

// Whole vectors of four from `from`; returns where it stopped. A vector of see-through source
// pixels is skipped (kSkipClear) or blended, which gives the opaque destination back whole: a
// glyph's short rows mix their alphas too finely for the skip to be foreseen.
template <bool kSkipClear, typename Row, typename Lanes>
[[gnu::always_inline]] inline int Vectors128(std::uint32_t* d, const Row& s, int from, int width,
                                             const Tint& tint, const Lanes& lanes) {
    int k = from;
    for (; k + 4 <= width; k += 4) {
        const __m128i src = Load4(s, k);
        if (kSkipClear && AllClear(src)) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        if (!AllOpaque(dst)) {
            OnePixelRow(d, s, k, k + 4, tint);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), Tint4(src, dst, lanes));
    }
    return k;
}

template <typename RowAt, typename Lanes>
void Rows128(std::uint32_t* dest, std::ptrdiff_t destStride, RowAt rowAt, int width, int height,
             const Tint& tint, const Lanes& lanes) {
    const auto rows = [&](auto skipClear) {
        for (int row = 0; row < height; ++row) {
            std::uint32_t* d = dest + row * destStride;
            const auto s = rowAt(row);
            RowEnd128(d, s, Vectors128<decltype(skipClear)::value>(d, s, 0, width, tint, lanes), width, tint,
                      lanes);
        }
    };
    if (width < kShortRow)
        rows(std::false_type{});
    else
        rows(std::true_type{});
}

// Short rows whose last vector may be read and written past the row's end: every vector whole, as
// Vectors128 draws a glyph's row, the source's lanes past the end made see-through by a mask made
// once for all the rows. A vector over four opaque destination pixels is blended whole, which gives
// those past the end back as they were; any other is drawn pixel by pixel within the row.
template <typename RowAt, typename Lanes>
void ShortRowsWhole128(std::uint32_t* dest, std::ptrdiff_t destStride, RowAt rowAt, int width, int height,
                       const Tint& tint, const Lanes& lanes) {
    const int last = (width - 1) & ~3;
    const __m128i inRow = _mm_cmpgt_epi32(_mm_set1_epi32(width - last), _mm_setr_epi32(0, 1, 2, 3));
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d = dest + row * destStride;
        const auto s = rowAt(row);
        for (int k = 0; k <= last; k += 4) {
            const __m128i src = k == last ? _mm_and_si128(Load4(s, k), inRow) : Load4(s, k);
            // A row's last pixels are mostly a glyph's see-through margin.
            if (k == last && AllClear(src)) continue;
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
            if (!AllOpaque(dst)) {
                OnePixelRow(d, s, k, std::min(k + 4, width), tint);
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), Tint4(src, dst, lanes));
        }
    }
}

// Short rows from the weighed form, as ShortRowsWhole128 draws them from the words: every vector
// whole, a vector over a destination pixel that is not opaque drawn pixel by pixel from the words.
// The last vector's lanes past the row are drawn too and given back as they were.
template <typename Lanes>
void ShortWeighedRows128(std::uint32_t* dest, std::ptrdiff_t destStride, const TintWeighedSource& source,
                         std::ptrdiff_t sourceStride, int width, int height, const Tint& tint,
                         const Lanes& lanes) {
    const int last = (width - 1) & ~3;
    const __m128i pastRow = _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(width - last - 1));
    // Held in locals: the stores could otherwise be taken to write over the source's pointers.
    const std::uint32_t* words = source.words;
    const std::uint32_t* blueReds = source.blueReds;
    const std::uint32_t* greenKeeps = source.greenKeeps;
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d = dest + row * destStride;
        for (int k = 0; k <= last; k += 4) {
            const __m128i greenKeep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(greenKeeps + k));
            // A row's last pixels are mostly a glyph's see-through margin: weight 256 each.
            if (k == last &&
                _mm_movemask_epi8(_mm_or_si128(
                    _mm_cmpeq_epi32(_mm_srli_epi32(greenKeep, 16), _mm_set1_epi32(256)), pastRow)) == 0xFFFF)
                continue;
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
            if (!AllOpaque(dst)) {
                OnePixelRow(d, WordRow{words}, k, std::min(k + 4, width), tint);
                continue;
            }
            const __m128i keep = _mm_shufflehi_epi16(_mm_shufflelo_epi16(greenKeep, 0xF5), 0xF5);
            const __m128i blueRed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blueReds + k));
            __m128i drawn = TintProducts4(blueRed, greenKeep, keep, dst, lanes);
            if (k == last)
                drawn = _mm_or_si128(_mm_andnot_si128(pastRow, drawn), _mm_and_si128(pastRow, dst));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), drawn);
        }
        words += sourceStride;
        blueReds += sourceStride;
        greenKeeps += sourceStride;
    }
}

// Weight4 and Tint4 eight pixels at a time.
template <typename Lanes>
__attribute__((target("avx2"))) inline __m256i Weight8(__m256i src, const Lanes& lanes) {
    const __m256i a = _mm256_srli_epi32(src, 24);
    if constexpr (Lanes::kOpaqueColour) return a;
    const __m256i x = _mm256_mullo_epi16(a, _mm256_set1_epi32(static_cast<int>(lanes.alpha)));
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi32(1)), _mm256_srli_epi16(x, 8)), 8);
}

template <typename Lanes>
__attribute__((target("avx2"))) inline __m256i Tint8(__m256i src, __m256i dst, const Lanes& lanes) {
    const __m256i redBlue = _mm256_set1_epi32(0x00FF00FF);
    const __m256i l = Weight8(src, lanes);
    const __m256i weight = _mm256_or_si256(l, _mm256_slli_epi32(l, 16));
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), weight);
    const __m256i rbColour = _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_and_si256(src, redBlue), weight),
                                                _mm256_set1_epi32(static_cast<int>(lanes.blueRed)));
    const __m256i rb =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dst, redBlue), keep),
                                           _mm256_mullo_epi16(rbColour, _mm256_set1_epi32(0x00010100))),
                          8);
    const __m256i gColour = _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_srli_epi16(src, 8), weight),
                                               _mm256_set1_epi32(static_cast<int>(lanes.green)));
    const __m256i g =
        _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), keep), gColour),
                         _mm256_set1_epi32(0xFF00));
    return _mm256_or_si256(_mm256_or_si256(rb, g), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

__attribute__((target("avx2"))) inline __m256i Load8(const WordRow& row, int k) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.words + k));
}

__attribute__((target("avx2"))) inline __m256i Load8(const PaletteRow& row, int k) {
    const __m256i indices =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.indices + k)));
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row.palette), indices, 4);
}

template <typename RowAt, typename Lanes>
__attribute__((target("avx2"))) void Rows256(std::uint32_t* dest, std::ptrdiff_t destStride, RowAt rowAt,
                                             int width, int height, const Tint& tint, const Lanes& lanes) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const int whole = width & ~7;
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d = dest + row * destStride;
        const auto s = rowAt(row);
        for (int k = 0; k < whole; k += 8) {
            const __m256i src = Load8(s, k);
            if (_mm256_testz_si256(src, alphas)) continue;  // all see-through
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
            if (!_mm256_testc_si256(dst, alphas)) {  // a see-through destination pixel
                OnePixelRow(d, s, k, k + 8, tint);
                continue;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), Tint8(src, dst, lanes));
        }
        // The last one to seven pixels as the 128-bit form draws them: a masked store of eight
        // lanes costs some processors more than the blend itself.
        if (whole != width)
            RowEnd128(d, s, Vectors128<false>(d, s, whole, width, tint, lanes), width, tint, lanes);
    }
}

#endif

template <typename RowAt>
void EachRow(std::uint32_t* dest, std::ptrdiff_t destStride, int width, int height, const Tint& tint,
             bool roomForWholeFours, RowAt rowAt) {
    if (width <= 0 || height <= 0) return;
#if ZARVOK_BLIT_AVX2
    const bool wide = surface_pixels::BlendVectorWidth() >= surface_pixels::VectorWidth::k256;
    const auto draw = [&](const auto& lanes) {
        if (width < kShortRow && roomForWholeFours)
            ShortRowsWhole128(dest, destStride, rowAt, width, height, tint, lanes);
        else if (wide && width >= kShortRow)
            Rows256(dest, destStride, rowAt, width, height, tint, lanes);
        else
            Rows128(dest, destStride, rowAt, width, height, tint, lanes);
    };
    if (tint.alpha == 255)
        draw(LanesOf<true>(tint));
    else
        draw(LanesOf<false>(tint));
#else
    (void)roomForWholeFours;
    for (int row = 0; row < height; ++row) OnePixelRow(dest + row * destStride, rowAt(row), 0, width, tint);
#endif
}

}  // namespace

void TintRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint32_t* source,
              std::ptrdiff_t sourceStride, int width, int height, const Tint& tint, bool roomForWholeFours) {
    EachRow(dest, destStride, width, height, tint, roomForWholeFours,
            [&](int row) { return WordRow{source + row * sourceStride}; });
}

#if ZARVOK_BLIT_AVX2
bool TintWeighedRowsPay(int width, const Tint& tint) {
    return tint.alpha == 255 && width < kShortRow;
}

void TintWeighedRows(std::uint32_t* dest, std::ptrdiff_t destStride, const TintWeighedSource& source,
                     std::ptrdiff_t sourceStride, int width, int height, const Tint& tint) {
    if (width <= 0 || height <= 0) return;
    ShortWeighedRows128(dest, destStride, source, sourceStride, width, height, tint, LanesOf<true>(tint));
}
#endif

void TintPaletteRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint8_t* indices,
                     const std::uint32_t* palette, std::ptrdiff_t sourceStride, int width, int height,
                     const Tint& tint, bool roomForWholeFours) {
    EachRow(dest, destStride, width, height, tint, roomForWholeFours, [&](int row) {
        return PaletteRow{indices + row * sourceStride, palette};
    });
}

}  // namespace Lyra::memory_pixels
