// The vector forms of the white blit onto an opaque memory image. Each vector of source pixels is
// sorted by its alphas: all see-through skips, all opaque is stored as it is (in a row of a glyph's
// width at 128 bits it is blended too), anything else is blended whole in 16-bit lanes (blue and red
// side by side, green alone), so no run table is read. The blend gives a see-through or opaque pixel
// of a mixed vector its rule's result without a mask. Glyphs and sprite rims are short mixed
// stretches, where a walk by runs spends more on finding its way than on blending.
// The rows read the picture's words, or their weighed form, whose blend multiplies the destination
// alone: two products a vector where the words take four.
#include "engine/graphics/memory_image_blit_wide.hpp"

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

// In 256-bit vectors the weighed form pays from two whole vectors a row: in a narrower one the
// ends of its rows cost more in two words a pixel than the blend saves.
constexpr int kWeighedWideRow = 16;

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

// Four weighed pixels (WeighForWhite) by WhiteOverOpaque: the destination's channels times
// 256 - alpha, red's and green's rests added before the shift and blue's product rounded down on
// its own, then the whole parts added, which never carry out of their bytes. A lane's product and
// rest stay below 65,536.
inline __m128i BlendWeighed4(__m128i weighted, __m128i rest, __m128i dst) {
    const __m128i keep = _mm_add_epi16(_mm_srli_epi16(rest, 8), _mm_set1_epi16(1));
    const __m128i rb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(dst, _mm_set1_epi32(0x00FF00FF)), keep),
                                                    _mm_and_si128(rest, _mm_set1_epi32(0x00FF0000))),
                                      8);
    const __m128i g = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(dst, 8), keep),
                                                  _mm_and_si128(rest, _mm_set1_epi32(0xFF))),
                                    _mm_set1_epi32(0xFF00));
    return _mm_add_epi32(_mm_or_si128(rb, g), weighted);
}

// Whether every alpha byte of a vector is 0, or 255: two vectors OR-ed or AND-ed together are
// sorted by one test.
inline bool AlphasAllZero(__m128i v) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) & 0x8888) == 0x8888;
}
inline bool AlphasAllFull(__m128i v) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
}

inline __m128i Load(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The lanes of a vector at k that lie before the row's end (width).
inline __m128i InRow(int k, int width) {
    return _mm_cmpgt_epi32(_mm_set1_epi32(width - k), _mm_setr_epi32(0, 1, 2, 3));
}

// The source as the rows read it: its words, four pixels a vector sorted by their alphas.
struct Words {
    const std::uint32_t* s;
    using Four = __m128i;
    void Advance(std::ptrdiff_t stride) { s += stride; }
    Four At(int k) const { return Load(s + k); }
    // The one to three pixels from k in the low lanes, the others see-through.
    Four Few(int k, int count) const { return vector_row_ends::LoadFew(s + k, count); }
    // Makes the lanes past a row's end see-through, the same lanes in every row.
    struct Cutter {
        __m128i inRow;
        explicit Cutter(__m128i lanes) : inRow(lanes) {}
        Four operator()(Four f) const { return _mm_and_si128(f, inRow); }
    };
    static bool SeeThrough(Four a) { return AlphasAllZero(a); }
    static bool SeeThrough(Four a, Four b) { return AlphasAllZero(_mm_or_si128(a, b)); }
    static bool Opaque(Four a, Four b) { return AlphasAllFull(_mm_and_si128(a, b)); }
    static __m128i OpaqueWords(Four a) { return a; }
    static __m128i Blend(Four f, __m128i dst) { return Blend4(f, dst); }
};

// The source as its weighed form, sorted by 255 - alpha in the rest's top byte.
struct Weighed {
    const std::uint32_t* weighted;
    const std::uint32_t* rests;
    struct Four {
        __m128i weighted, rest;
    };
    void Advance(std::ptrdiff_t stride) { weighted += stride, rests += stride; }
    Four At(int k) const { return {Load(weighted + k), Load(rests + k)}; }
    Four Few(int k, int count) const {
        const __m128i past = _mm_andnot_si128(InRow(0, count), _mm_set1_epi32(static_cast<int>(0xFF00FF00u)));
        return {vector_row_ends::LoadFew(weighted + k, count),
                _mm_or_si128(vector_row_ends::LoadFew(rests + k, count), past)};
    }
    // A see-through pixel weighs the destination at 256 and adds nothing to it.
    struct Cutter {
        __m128i inRow, pastWeighted, pastRest;
        explicit Cutter(__m128i lanes)
            : inRow(lanes),
              pastWeighted(_mm_andnot_si128(lanes, _mm_set1_epi32(static_cast<int>(0xFF000000u)))),
              pastRest(_mm_andnot_si128(lanes, _mm_set1_epi32(static_cast<int>(0xFF00FF00u)))) {}
        Four operator()(Four f) const {
            return {_mm_or_si128(_mm_and_si128(f.weighted, inRow), pastWeighted),
                    _mm_or_si128(_mm_and_si128(f.rest, inRow), pastRest)};
        }
    };
    static bool SeeThrough(Four a) { return AlphasAllFull(a.rest); }
    static bool SeeThrough(Four a, Four b) { return AlphasAllFull(_mm_and_si128(a.rest, b.rest)); }
    static bool Opaque(Four a, Four b) { return AlphasAllZero(_mm_or_si128(a.rest, b.rest)); }
    static __m128i OpaqueWords(Four a) { return a.weighted; }
    static __m128i Blend(Four f, __m128i dst) { return BlendWeighed4(f.weighted, f.rest, dst); }
};

// Whole vectors from `from`, eight pixels sorted at once (as the 256-bit form sorts its eight) and
// then the last four; returns where it stopped. Where opaque vectors are stored as they are
// (kSortOpaque), the eight are sorted twice; a short row, as a glyph's is, mixes its alphas too
// finely for the second sort to be foreseen, and costs less blended whole. Sorting eight at once
// halves the branches of a glyph's rim, where which way each goes cannot be foreseen.
template <bool kSortOpaque, typename Source>
[[gnu::always_inline]] inline int Row128(std::uint32_t* d, const Source& s, int from, int width) {
    int k = from;
    for (; k + 8 <= width; k += 8) {
        const auto src0 = s.At(k), src1 = s.At(k + 4);
        if (Source::SeeThrough(src0, src1)) continue;
        if constexpr (kSortOpaque) {
            if (Source::Opaque(src0, src1)) {
                Store(d + k, Source::OpaqueWords(src0));
                Store(d + k + 4, Source::OpaqueWords(src1));
                continue;
            }
        }
        const __m128i dst0 = Load(d + k), dst1 = Load(d + k + 4);
        Store(d + k, Source::Blend(src0, dst0));
        Store(d + k + 4, Source::Blend(src1, dst1));
    }
    if (k + 4 <= width) {
        const auto src = s.At(k);
        if (!Source::SeeThrough(src)) Store(d + k, Source::Blend(src, Load(d + k)));
        k += 4;
    }
    return k;
}

// Short rows whose last vector may be read and written past the row's end: every vector whole,
// eight pixels sorted at once, the lanes past the end made see-through, which gives the
// destination's pixels back as they were. The rows are alike in width, so which lanes are cut is
// worked out once.
template <typename Source>
[[gnu::always_inline]] inline void ShortRowsWhole128(std::uint32_t* dest, std::ptrdiff_t destStride, Source s,
                                                     std::ptrdiff_t sourceStride, int width, int height) {
    const int last = (width - 1) & ~3;
    const typename Source::Cutter cut(InRow(last, width));
    const auto at = [&](int k) { return k == last ? cut(s.At(k)) : s.At(k); };
    for (int y = 0; y < height; ++y, dest += destStride, s.Advance(sourceStride)) {
        int k = 0;
        for (; k + 4 < width; k += 8) {
            const auto src0 = s.At(k), src1 = at(k + 4);
            if (Source::SeeThrough(src0, src1)) continue;
            const __m128i dst0 = Load(dest + k), dst1 = Load(dest + k + 4);
            Store(dest + k, Source::Blend(src0, dst0));
            Store(dest + k + 4, Source::Blend(src1, dst1));
        }
        if (k < width) {
            const auto src = at(k);
            if (!Source::SeeThrough(src)) Store(dest + k, Source::Blend(src, Load(dest + k)));
        }
    }
}

// The one to three pixels from k to the row's end in one vector; the lanes past the row read as
// see-through, which keeps them, and are not written.
template <typename Source>
[[gnu::always_inline]] inline void RowEnd128(std::uint32_t* d, const Source& s, int k, int width) {
    const int count = width - k;
    if (count == 0) return;
    const auto src = s.Few(k, count);
    if (Source::SeeThrough(src)) return;
    vector_row_ends::StoreFew(d + k, Source::Blend(src, vector_row_ends::LoadFew(d + k, count)), count);
}

// The 128-bit rows: a glyph's narrow ones with room past them in whole vectors, with no branch on
// how many pixels are left, and the others vector by vector to their last one to three pixels.
template <typename Source>
[[gnu::always_inline]] inline void Rows128(std::uint32_t* dest, std::ptrdiff_t destStride, Source s,
                                           std::ptrdiff_t sourceStride, int width, int height, bool roomForWholeFours) {
    const auto rows = [&](auto row) {
        for (int y = 0; y < height; ++y, dest += destStride, s.Advance(sourceStride)) row(dest);
    };
    if (width < kShortRow && roomForWholeFours)
        ShortRowsWhole128(dest, destStride, s, sourceStride, width, height);
    else if (width < kShortRow)
        rows([&](std::uint32_t* d) { RowEnd128(d, s, Row128<false>(d, s, 0, width), width); });
    else
        rows([&](std::uint32_t* d) { RowEnd128(d, s, Row128<true>(d, s, 0, width), width); });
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

// BlendWeighed4 eight pixels at a time.
__attribute__((target("avx2"))) inline __m256i BlendWeighed8(__m256i weighted, __m256i rest, __m256i dst) {
    const __m256i keep = _mm256_add_epi16(_mm256_srli_epi16(rest, 8), _mm256_set1_epi16(1));
    const __m256i rb = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dst, _mm256_set1_epi32(0x00FF00FF)), keep),
                         _mm256_and_si256(rest, _mm256_set1_epi32(0x00FF0000))),
        8);
    const __m256i g = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), keep),
                                                        _mm256_and_si256(rest, _mm256_set1_epi32(0xFF))),
                                       _mm256_set1_epi32(0xFF00));
    return _mm256_add_epi32(_mm256_or_si256(rb, g), weighted);
}

// Eight pixels of each source, for Rows256.
struct Words8 {
    __attribute__((target("avx2"))) static void Draw(std::uint32_t* d, const Words& s, int k) {
        const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.s + k));
        if (_mm256_testz_si256(src, alphas)) return;  // all see-through
        if (_mm256_testc_si256(src, alphas)) {        // all opaque
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), src);
            return;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), Blend8(src, dst));
    }
};
struct Weighed8 {
    __attribute__((target("avx2"))) static void Draw(std::uint32_t* d, const Weighed& s, int k) {
        const __m256i tops = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        const __m256i rest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.rests + k));
        if (_mm256_testc_si256(rest, tops)) return;  // all see-through
        const __m256i weighted = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.weighted + k));
        if (_mm256_testz_si256(rest, tops)) {  // all opaque
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), weighted);
            return;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), BlendWeighed8(weighted, rest, dst));
    }
};

template <typename Eight, typename Source>
__attribute__((target("avx2"))) void Rows256(std::uint32_t* dest, std::ptrdiff_t destStride, Source s,
                                             std::ptrdiff_t sourceStride, int width, int height) {
    for (int row = 0; row < height; ++row, dest += destStride, s.Advance(sourceStride)) {
        int k = 0;
        for (; k + 8 <= width; k += 8) Eight::Draw(dest, s, k);
        // The last one to seven pixels as the 128-bit form draws a glyph's row: a masked store of
        // eight lanes costs some processors more than the blend itself.
        if (k != width) RowEnd128(dest, s, Row128<false>(dest, s, k, width), width);
    }
}

#endif

}  // namespace

void WhiteOverOpaqueRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint32_t* source,
                         std::ptrdiff_t sourceStride, int width, int height, bool roomForWholeFours) {
    if (width <= 0 || height <= 0) return;
#if ZARVOK_BLIT_AVX2
    if (surface_pixels::BlendVectorWidth() >= surface_pixels::VectorWidth::k256)
        Rows256<Words8>(dest, destStride, Words{source}, sourceStride, width, height);
    else
        Rows128(dest, destStride, Words{source}, sourceStride, width, height, roomForWholeFours);
#else
    (void)roomForWholeFours;
    for (int row = 0; row < height; ++row)
        for (int k = 0; k < width; ++k)
            dest[row * destStride + k] =
                WhiteOverOpaque(dest[row * destStride + k], source[row * sourceStride + k]);
#endif
}

#if ZARVOK_BLIT_AVX2
bool WeighedRowsPay(int width) {
    return width >= kWeighedWideRow || surface_pixels::BlendVectorWidth() == surface_pixels::VectorWidth::k128;
}

void WhiteOverOpaqueWeighedRows(std::uint32_t* dest, std::ptrdiff_t destStride, const std::uint32_t* weighted,
                                const std::uint32_t* rests, std::ptrdiff_t sourceStride, int width, int height,
                                bool roomForWholeFours) {
    if (width <= 0 || height <= 0) return;
    if (surface_pixels::BlendVectorWidth() >= surface_pixels::VectorWidth::k256)
        Rows256<Weighed8>(dest, destStride, Weighed{weighted, rests}, sourceStride, width, height);
    else
        Rows128(dest, destStride, Weighed{weighted, rests}, sourceStride, width, height, roomForWholeFours);
}
#endif

}  // namespace Lyra::memory_pixels
