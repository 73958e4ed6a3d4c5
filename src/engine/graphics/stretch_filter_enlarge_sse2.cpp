// The enlarging road's loops in 128-bit vectors (SSE2, part of every x86-64 processor): see
// stretch_filter_kernels.hpp. They give the pixels of the one-pixel forms.
#include "engine/graphics/stretch_filter_kernels.hpp"

#if ZARVOK_BLIT_AVX2
#include <emmintrin.h>

namespace Lyra::stretch_filter::kernels {

namespace {

inline __m128i Load(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

inline void Store(void* to, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(to), v);
}

// Each pixel's alpha lane copied into its four lanes.
inline __m128i AlphaOfEach(__m128i lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

// x / 255 rounded to the nearest in each lane, for x up to 255 * 255 + 128 once the 128 is added:
// (t + (t >> 8)) >> 8 and t 257 / 65536, both rounded down, agree for every 16-bit t.
inline __m128i Div255Plus128(__m128i t) {
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

struct RowMix {
    __m128i mul0, mul1;
};

// LaneLevel on eight lanes.
inline __m128i Levels(__m128i upper, __m128i lower, const RowMix& mix) {
    const __m128i mixed = _mm_adds_epu16(_mm_mulhi_epu16(upper, mix.mul0), _mm_mulhi_epu16(lower, mix.mul1));
    return _mm_mulhi_epu16(_mm_adds_epu16(mixed, _mm_set1_epi16(128)), _mm_set1_epi16(255));
}

// Two pixels' levels over their destination pixels (widened to lanes): the destination's share,
// d (255 - A) / 255 rounded, plus the level; the alpha lane gives A plus the destination's top byte
// times (255 - A). No level passes its pixel's alpha level (see ComposeOne's clamp): every
// premultiplied channel is at most its alpha, and every step from there to the level keeps order.
inline __m128i Over(__m128i level, __m128i dest) {
    // 255 - A as A ^ 255 (A is at most 255), which needs no copy of the constant.
    const __m128i keep = _mm_xor_si128(AlphaOfEach(level), _mm_set1_epi16(255));
    return _mm_add_epi16(Div255Plus128(_mm_add_epi16(_mm_mullo_epi16(dest, keep), _mm_set1_epi16(128))), level);
}

// Whether every one of four words has a top byte of 255.
inline bool AllOpaque(__m128i words) {
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(words, top), top)) == 0xFFFF;
}

// Four pixels whose lanes of alpha are full in both rows, over their destination words: a full
// alpha lane in both rows mixes to the level 254, under which the destination's share of each
// channel d is d / 255 rounded, which is its top bit.
inline __m128i Solid(__m128i level0, __m128i level1, __m128i dest) {
    const __m128i share = _mm_and_si128(_mm_srli_epi16(dest, 7), _mm_set1_epi8(1));
    return _mm_add_epi8(_mm_packus_epi16(level0, level1), share);
}

// Four pixels at a time, each four as `blend(at, destination words)` gives them; those over
// destinations that are not all opaque are composed one by one.
template <typename Blend>
int EachFour(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
             std::uint16_t m1, int count, bool opaque, const Blend& blend) {
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i dest = Load(out + j);
        if (!opaque && !AllOpaque(dest))
            ComposeEach(out, upper, lower, m0, m1, j, j + 4);
        else
            Store(out + j, blend(j, dest));
    }
    return j;
}

}  // namespace

int FilterAcrossSse2(const std::uint32_t* source, const std::uint32_t* columns, const std::uint16_t* pairWeights,
                     std::uint16_t* out, int count) {
    const __m128i zero = _mm_setzero_si128();
    // One column's pair in a vector: its first pixel in the low four lanes, the second in the high.
    auto weighted = [&](int j) {
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + columns[j]));
        return _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), Load(pairWeights + 8 * j));
    };
    auto two = [&](int j) {
        const __m128i x = weighted(j), y = weighted(j + 1);
        Store(out + 4 * j, _mm_add_epi16(_mm_unpacklo_epi64(x, y), _mm_unpackhi_epi64(x, y)));
    };
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        two(j);
        two(j + 2);
    }
    if (j + 2 <= count) {
        two(j);
        j += 2;
    }
    return j;
}

int ComposeRowSse2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
                   std::uint16_t m1, int count, bool opaque) {
    const RowMix mix{_mm_set1_epi16(static_cast<short>(m0)), _mm_set1_epi16(static_cast<short>(m1))};
    const __m128i zero = _mm_setzero_si128();
    // Every pixel is blended: the caller has left out the columns where the picture is not, and
    // those that are opaque in both rows; testing for either here costs more than it spares.
    int j = EachFour(out, upper, lower, m0, m1, count, opaque, [&](int at, __m128i dest) {
        const __m128i level0 = Levels(Load(upper + 4 * at), Load(lower + 4 * at), mix);
        const __m128i level1 = Levels(Load(upper + 4 * at + 8), Load(lower + 4 * at + 8), mix);
        return _mm_packus_epi16(Over(level0, _mm_unpacklo_epi8(dest, zero)), Over(level1, _mm_unpackhi_epi8(dest, zero)));
    });
    // Two more where they are (the one-pixel form takes only an odd last pixel, as it always has).
    if (j + 2 <= count) {
        if (!opaque && (out[j] & out[j + 1]) < 0xFF000000u) {
            ComposeEach(out, upper, lower, m0, m1, j, j + 2);
        } else {
            const __m128i dest = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + j)), zero);
            const __m128i result = Over(Levels(Load(upper + 4 * j), Load(lower + 4 * j), mix), dest);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(result, result));
        }
        j += 2;
    }
    return j;
}

std::size_t PremultiplyRowSse2(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    const __m128i zero = _mm_setzero_si128();
    // Each colour channel times its pixel's alpha, the alpha itself times 255 (an alpha or'ed with
    // 255 is 255), which divides back to it: the same rounding as Premultiply.
    const __m128i alphaBy255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto premultiply = [&](__m128i p) {
        const __m128i by = _mm_or_si128(AlphaOfEach(p), alphaBy255);
        return Div255Plus128(_mm_add_epi16(_mm_mullo_epi16(p, by), _mm_set1_epi16(128)));
    };
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = Load(in + i);
        // Opaque pixels stay as they are, see-through ones become 0: a sprite is mostly either.
        const __m128i alpha = _mm_and_si128(p, alphaMask);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
        if (_mm_movemask_epi8(_mm_or_si128(opaque, _mm_cmpeq_epi32(alpha, zero))) == 0xFFFF) {
            Store(out + i, _mm_and_si128(p, opaque));
            continue;
        }
        Store(out + i, _mm_packus_epi16(premultiply(_mm_unpacklo_epi8(p, zero)), premultiply(_mm_unpackhi_epi8(p, zero))));
    }
    return i;
}

int ComposeSolidSse2(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
                     std::uint16_t m1, int count, bool opaque) {
    const RowMix mix{_mm_set1_epi16(static_cast<short>(m0)), _mm_set1_epi16(static_cast<short>(m1))};
    return EachFour(out, upper, lower, m0, m1, count, opaque, [&](int at, __m128i dest) {
        return Solid(Levels(Load(upper + 4 * at), Load(lower + 4 * at), mix),
                     Levels(Load(upper + 4 * at + 8), Load(lower + 4 * at + 8), mix), dest);
    });
}

}  // namespace Lyra::stretch_filter::kernels

#endif
