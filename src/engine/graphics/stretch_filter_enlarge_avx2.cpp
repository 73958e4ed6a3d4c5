// The enlarging road's loops in 256-bit vectors, for processors that have AVX2: the 128-bit forms'
// arithmetic (stretch_filter_enlarge_sse2.cpp) on twice the pixels. Only these functions are
// compiled for AVX2, and they run only where the vector width cap allows it, so the library still
// runs on any x86-64.
#include "engine/graphics/stretch_filter_kernels.hpp"

#if ZARVOK_BLIT_AVX2
#include <immintrin.h>

#define ZARVOK_AVX2 __attribute__((target("avx2")))

namespace Lyra::stretch_filter::kernels {

namespace {

ZARVOK_AVX2 inline __m256i Load(const void* from) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(from));
}

ZARVOK_AVX2 inline void Store(void* to, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(to), v);
}

ZARVOK_AVX2 inline __m256i AlphaOfEach(__m256i lanes) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

ZARVOK_AVX2 inline __m256i Div255Plus128(__m256i t) {
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

ZARVOK_AVX2 inline __m256i Levels(__m256i upper, __m256i lower, __m256i mul0, __m256i mul1) {
    const __m256i mixed = _mm256_adds_epu16(_mm256_mulhi_epu16(upper, mul0), _mm256_mulhi_epu16(lower, mul1));
    return _mm256_mulhi_epu16(_mm256_adds_epu16(mixed, _mm256_set1_epi16(128)), _mm256_set1_epi16(255));
}

ZARVOK_AVX2 inline __m256i Over(__m256i level, __m256i dest) {
    const __m256i keep = _mm256_xor_si256(AlphaOfEach(level), _mm256_set1_epi16(255));
    return _mm256_add_epi16(Div255Plus128(_mm256_add_epi16(_mm256_mullo_epi16(dest, keep), _mm256_set1_epi16(128))),
                            level);
}

// Eight pixels' words from two vectors of four pixels' lanes: packus works within each 128-bit
// half, so its quadwords come out as pixels 0-1, 4-5, 2-3, 6-7.
ZARVOK_AVX2 inline __m256i Pack(__m256i first, __m256i second) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

// Four pixels' lanes premultiplied, as PremultiplyRowSse2 does.
ZARVOK_AVX2 inline __m256i Premultiplied(__m256i p) {
    const __m256i by = _mm256_or_si256(AlphaOfEach(p), _mm256_set1_epi64x(static_cast<long long>(0x00FF000000000000ull)));
    return Div255Plus128(_mm256_add_epi16(_mm256_mullo_epi16(p, by), _mm256_set1_epi16(128)));
}

// Eight pixels whose lanes of alpha are full in both rows (see ComposeSolidSse2's Solid).
ZARVOK_AVX2 inline __m256i Solid(__m256i level0, __m256i level1, __m256i dest) {
    const __m256i share = _mm256_and_si256(_mm256_srli_epi16(dest, 7), _mm256_set1_epi8(1));
    return _mm256_add_epi8(Pack(level0, level1), share);
}

ZARVOK_AVX2 inline bool AllOpaque(__m256i words) {
    return _mm256_testc_si256(words, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Eight pixels at a time, as EachFour in the 128-bit forms.
template <typename Blend>
ZARVOK_AVX2 int EachEight(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower,
                          std::uint16_t m0, std::uint16_t m1, int count, bool opaque, const Blend& blend) {
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i dest = Load(out + j);
        if (!opaque && !AllOpaque(dest))
            ComposeEach(out, upper, lower, m0, m1, j, j + 8);
        else
            Store(out + j, blend(j, dest));
    }
    return j;
}

}  // namespace

// Four columns at a time: lanes j and j + 2 in x, j + 1 and j + 3 in y, so that the sums come out
// in order.
ZARVOK_AVX2 int FilterAcrossAvx2(const std::uint32_t* source, const std::uint32_t* columns,
                                 const std::uint16_t* pairWeights, std::uint16_t* out, int count) {
    auto pair = [&](int j) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + columns[j])); };
    auto weights = [&](int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + 8 * j)); };
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256i x = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(pair(j), pair(j + 2)));
        const __m256i y = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(pair(j + 1), pair(j + 3)));
        const __m256i px = _mm256_mullo_epi16(x, _mm256_setr_m128i(weights(j), weights(j + 2)));
        const __m256i py = _mm256_mullo_epi16(y, _mm256_setr_m128i(weights(j + 1), weights(j + 3)));
        Store(out + 4 * j, _mm256_add_epi16(_mm256_unpacklo_epi64(px, py), _mm256_unpackhi_epi64(px, py)));
    }
    return j;
}

// Every pixel blended, as ComposeRowSse2 does.
ZARVOK_AVX2 int ComposeRowAvx2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower,
                               std::uint16_t m0, std::uint16_t m1, int count, bool opaque) {
    const __m256i mul0 = _mm256_set1_epi16(static_cast<short>(m0));
    const __m256i mul1 = _mm256_set1_epi16(static_cast<short>(m1));
    auto levels = [&](int j) ZARVOK_AVX2 { return Levels(Load(upper + 4 * j), Load(lower + 4 * j), mul0, mul1); };
    int j = EachEight(out, upper, lower, m0, m1, count, opaque, [&](int at, __m256i dest) ZARVOK_AVX2 {
        const __m256i d0 = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(dest));
        const __m256i d1 = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(dest, 1));
        return Pack(Over(levels(at), d0), Over(levels(at + 4), d1));
    });
    if (j + 4 <= count) {
        if (!opaque && (out[j] & out[j + 1] & out[j + 2] & out[j + 3]) < 0xFF000000u) {
            ComposeEach(out, upper, lower, m0, m1, j, j + 4);
        } else {
            const __m256i dest = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + j)));
            const __m256i packed = Pack(Over(levels(j), dest), _mm256_setzero_si256());
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(packed));
        }
        j += 4;
    }
    return j;
}

ZARVOK_AVX2 int ComposeSolidAvx2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower,
                                 std::uint16_t m0, std::uint16_t m1, int count, bool opaque) {
    const __m256i mul0 = _mm256_set1_epi16(static_cast<short>(m0));
    const __m256i mul1 = _mm256_set1_epi16(static_cast<short>(m1));
    return EachEight(out, upper, lower, m0, m1, count, opaque, [&](int at, __m256i dest) ZARVOK_AVX2 {
        return Solid(Levels(Load(upper + 4 * at), Load(lower + 4 * at), mul0, mul1),
                     Levels(Load(upper + 4 * at + 16), Load(lower + 4 * at + 16), mul0, mul1), dest);
    });
}

ZARVOK_AVX2 std::size_t PremultiplyRowAvx2(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Unpacking and packing both work within each 128-bit half, so the pixels keep their order.
        const __m256i p = Load(in + i);
        // Opaque pixels stay as they are, see-through ones become 0 (see PremultiplyRowSse2).
        const __m256i alpha = _mm256_and_si256(p, alphaMask);
        const __m256i opaque = _mm256_cmpeq_epi32(alpha, alphaMask);
        if (_mm256_movemask_epi8(_mm256_or_si256(opaque, _mm256_cmpeq_epi32(alpha, zero))) == -1) {
            Store(out + i, _mm256_and_si256(p, opaque));
            continue;
        }
        Store(out + i, _mm256_packus_epi16(Premultiplied(_mm256_unpacklo_epi8(p, zero)),
                                           Premultiplied(_mm256_unpackhi_epi8(p, zero))));
    }
    return i;
}

}  // namespace Lyra::stretch_filter::kernels

#endif
