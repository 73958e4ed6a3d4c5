// The filtered stretch of a picture enlarged along both axes, in 16-bit lanes two pixels at a time
// (SSE2, part of every x86-64 processor). Each source row is filtered across once, when the first
// destination row needs it, into a row of four 16-bit channels per destination column (weights add
// up to 257, so a channel of 255 fills 16 bits exactly); each destination row then mixes two such
// rows and composes the result over the destination. A pixel whose destination is not opaque takes
// the general straight composition with the same levels. Where the processor has AVX2 the same
// arithmetic runs four pixels at a time (chosen once per process, under the graphics library's
// vector width cap, so tests can hold every form to the same pixels).
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/stretch_filter.hpp"

namespace Lyra::stretch_filter {

namespace {

// Scratch kept from call to call on each thread, so that a steady frame allocates nothing.
struct EnlargeScratch {
    std::vector<std::uint16_t> weights0, weights1;  // four lanes per destination column
    std::vector<std::uint16_t> pairWeights;         // per column: its first weight in four lanes, then its second
    std::vector<std::uint32_t> firstColumns;        // per column: the first source column (the second follows it)
    std::array<std::vector<std::uint16_t>, 2> rows;  // two filtered rows, four lanes per column
};

EnlargeScratch& Scratch() {
    thread_local EnlargeScratch scratch;
    return scratch;
}

void FilterAcross(const std::uint32_t* source, const std::vector<Footprint>& across, const std::uint16_t* w0,
                  const std::uint16_t* w1, std::uint16_t* out, int dw, int from) {
    const __m128i zero = _mm_setzero_si128();
    int j = from;
    for (; j + 2 <= dw; j += 2) {
        const Footprint& a = across[static_cast<std::size_t>(j)];
        const Footprint& b = across[static_cast<std::size_t>(j) + 1];
        const __m128i p = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(source[a.first])),
                               _mm_cvtsi32_si128(static_cast<int>(source[b.first]))),
            zero);
        const __m128i q = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(source[a.second])),
                               _mm_cvtsi32_si128(static_cast<int>(source[b.second]))),
            zero);
        const __m128i weight0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w0 + 4 * j));
        const __m128i weight1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w1 + 4 * j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j),
                         _mm_add_epi16(_mm_mullo_epi16(p, weight0), _mm_mullo_epi16(q, weight1)));
    }
    for (; j < dw; ++j) {
        const Footprint& f = across[static_cast<std::size_t>(j)];
        for (int c = 0; c < 4; ++c)
            out[4 * j + c] = static_cast<std::uint16_t>(((source[f.first] >> (8 * c)) & 0xFF) * f.firstWeight +
                                                        ((source[f.second] >> (8 * c)) & 0xFF) * f.secondWeight);
    }
}

// A row weight of 0 to 256 as a 16-bit multiplier whose high product half divides by 256; 256
// itself becomes 65535, within one part in 65536.
std::uint16_t RowMultiplier(std::uint32_t weight) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(weight * 256, 65535));
}

// The level of one lane: the two rows mixed in 257ths of a level, then rounded to the level.
inline std::uint32_t LaneLevel(std::uint32_t upper, std::uint32_t lower, std::uint32_t m0, std::uint32_t m1) {
    const std::uint32_t v = std::min<std::uint32_t>(((upper * m0) >> 16) + ((lower * m1) >> 16), 65535);
    return (std::min<std::uint32_t>(v + 128, 65535) * 255) >> 16;
}

void ComposeOne(std::uint32_t& pixel, const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t m0,
                std::uint32_t m1) {
    const std::uint32_t a = LaneLevel(upper[3], lower[3], m0, m1);
    auto level = [&](int c) { return std::min(LaneLevel(upper[c], lower[c], m0, m1), a); };
    ComposePremultiplied(pixel, level(0), level(1), level(2), a);
}

// One pixel by ComposeOne; a destination whose top byte is no alpha is made opaque first.
void ComposeOneOnto(std::uint32_t& pixel, const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t m0,
                    std::uint32_t m1, bool opaque) {
    if (opaque) pixel |= 0xFF000000u;
    ComposeOne(pixel, upper, lower, m0, m1);
}

void ComposeRow(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint16_t m0,
                std::uint16_t m1, int dw, int from, bool opaque) {
    const __m128i mul0 = _mm_set1_epi16(static_cast<short>(m0));
    const __m128i mul1 = _mm_set1_epi16(static_cast<short>(m1));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    int j = from;
    for (; j + 2 <= dw; j += 2) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4 * j));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4 * j));
        // Nothing of the picture here (a sprite's see-through corners): the pixels stay as they are.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(u, l), alphaLanes), zero)) == 0xFFFF)
            continue;
        // Only opaque destinations take the vector road; the rest compose one by one below.
        if (!opaque && (out[j] & out[j + 1]) < 0xFF000000u) {
            ComposeOne(out[j], upper + 4 * j, lower + 4 * j, m0, m1);
            ComposeOne(out[j + 1], upper + 4 * j + 4, lower + 4 * j + 4, m0, m1);
            continue;
        }
        const __m128i mixed = _mm_adds_epu16(_mm_mulhi_epu16(u, mul0), _mm_mulhi_epu16(l, mul1));
        __m128i level = _mm_mulhi_epu16(_mm_adds_epu16(mixed, half), full);
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(level, 0xFF), 0xFF);
        level = _mm_min_epi16(level, alpha);
        const __m128i dest =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + j)), zero);
        // The destination's share, d (255 - A) / 255 rounded; its alpha lane gives 255 - A.
        __m128i share = _mm_add_epi16(_mm_mullo_epi16(dest, _mm_sub_epi16(full, alpha)), half);
        share = _mm_srli_epi16(_mm_add_epi16(share, _mm_srli_epi16(share, 8)), 8);
        const __m128i result = _mm_add_epi16(share, level);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(result, result));
    }
    for (; j < dw; ++j) ComposeOneOnto(out[j], upper + 4 * j, lower + 4 * j, m0, m1, opaque);
}

bool UseWideVectors() {
    return surface_pixels::BlendVectorWidth() >= surface_pixels::VectorWidth::k256;
}

// Four columns at a time: each column's two source pixels lie side by side (a clamped pair takes
// the first pixel with the whole weight), so one 8-byte load fetches both.
__attribute__((target("avx2"))) void FilterAcrossAvx2(const std::uint32_t* source, const std::uint32_t* columns,
                                                      const std::uint16_t* pairWeights, std::uint16_t* out,
                                                      int count) {
    auto pair = [&](int j) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + columns[j])); };
    auto weights = [&](int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + 8 * j)); };
    for (int j = 0; j + 4 <= count; j += 4) {
        // Lanes: j and j + 2 in x, j + 1 and j + 3 in y, so that the sums come out in order.
        const __m256i x = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(pair(j), pair(j + 2)));
        const __m256i y = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(pair(j + 1), pair(j + 3)));
        const __m256i wx = _mm256_setr_m128i(weights(j), weights(j + 2));
        const __m256i wy = _mm256_setr_m128i(weights(j + 1), weights(j + 3));
        const __m256i px = _mm256_mullo_epi16(x, wx), py = _mm256_mullo_epi16(y, wy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j),
                            _mm256_add_epi16(_mm256_unpacklo_epi64(px, py), _mm256_unpackhi_epi64(px, py)));
    }
}

__attribute__((target("avx2"))) int ComposeRowAvx2(std::uint32_t* out, const std::uint16_t* upper,
                                                   const std::uint16_t* lower, std::uint16_t m0, std::uint16_t m1,
                                                   int dw, bool opaque) {
    const __m256i mul0 = _mm256_set1_epi16(static_cast<short>(m0));
    const __m256i mul1 = _mm256_set1_epi16(static_cast<short>(m1));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaLanes = _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
    int j = 0;
    for (; j + 4 <= dw; j += 4) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + 4 * j));
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + 4 * j));
        // Nothing of the picture here (a sprite's see-through corners): the pixels stay as they are.
        if (_mm256_testz_si256(_mm256_or_si256(u, l), alphaLanes)) continue;
        if (!opaque && (out[j] & out[j + 1] & out[j + 2] & out[j + 3]) < 0xFF000000u) {
            for (int k = j; k < j + 4; ++k) ComposeOne(out[k], upper + 4 * k, lower + 4 * k, m0, m1);
            continue;
        }
        const __m256i mixed = _mm256_adds_epu16(_mm256_mulhi_epu16(u, mul0), _mm256_mulhi_epu16(l, mul1));
        __m256i level = _mm256_mulhi_epu16(_mm256_adds_epu16(mixed, half), full);
        const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(level, 0xFF), 0xFF);
        level = _mm256_min_epi16(level, alpha);
        const __m256i dest = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + j)));
        __m256i share = _mm256_add_epi16(_mm256_mullo_epi16(dest, _mm256_sub_epi16(full, alpha)), half);
        share = _mm256_srli_epi16(_mm256_add_epi16(share, _mm256_srli_epi16(share, 8)), 8);
        const __m256i result = _mm256_add_epi16(share, level);
        // packus works within each 128-bit half: bring the two halves' low quadwords together.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(result, result), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(packed));
    }
    return j;
}

// Premultiply on the 16-bit lanes of four pixels (see PremultiplyRow).
__attribute__((target("avx2"))) inline __m256i PremultiplyLanes(__m256i p) {
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF);
    const __m256i by = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, alpha), _mm256_and_si256(alphaLanes, full));
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(p, by), half);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// PremultiplyRow's arithmetic eight pixels at a time; returns the pixels done.
__attribute__((target("avx2"))) std::size_t PremultiplyRowAvx2(const std::uint32_t* in, std::uint32_t* out,
                                                               std::size_t count) {
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Unpacking and packing both work within each 128-bit half, so the pixels keep their order.
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_packus_epi16(PremultiplyLanes(_mm256_unpacklo_epi8(p, zero)),
                                                PremultiplyLanes(_mm256_unpackhi_epi8(p, zero))));
    }
    return i;
}

}  // namespace

void PremultiplyRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    // Every source row a draw reads is premultiplied afresh, so this loop weighs as much as the
    // filtering: as wide as the processor allows.
    std::size_t i = UseWideVectors() ? PremultiplyRowAvx2(in, out, count) : 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // Each colour channel times its pixel's alpha, the alpha itself times 255, which divides back
    // to it: the same rounding as Premultiply.
    auto premultiply = [&](__m128i p) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xFF), 0xFF);
        const __m128i by = _mm_or_si128(_mm_andnot_si128(alphaLanes, alpha), _mm_and_si128(alphaLanes, full));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(p, by), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(premultiply(_mm_unpacklo_epi8(p, zero)), premultiply(_mm_unpackhi_epi8(p, zero))));
    }
    for (; i < count; ++i) out[i] = Premultiply(in[i]);
}

void DrawEnlarged(const EnlargeJob& job) {
    EnlargeScratch& scratch = Scratch();
    const bool wide = UseWideVectors();
    const std::size_t lanes = static_cast<std::size_t>(job.dw) * 4;
    scratch.weights0.resize(lanes);
    scratch.weights1.resize(lanes);
    scratch.pairWeights.resize(lanes * 2);
    scratch.firstColumns.resize(static_cast<std::size_t>(job.dw));
    for (int j = 0; j < job.dw; ++j) {
        const Footprint& f = (*job.across)[static_cast<std::size_t>(j)];
        std::fill_n(scratch.weights0.data() + 4 * j, 4, static_cast<std::uint16_t>(f.firstWeight));
        std::fill_n(scratch.weights1.data() + 4 * j, 4, static_cast<std::uint16_t>(f.secondWeight));
        // A pair clamped onto one pixel gives it the whole weight and reads its neighbour with none;
        // at the picture's last column that neighbour is the row's spare word.
        const bool clamped = f.second == f.first;
        std::fill_n(scratch.pairWeights.data() + 8 * j, 4,
                    static_cast<std::uint16_t>(clamped ? f.firstWeight + f.secondWeight : f.firstWeight));
        std::fill_n(scratch.pairWeights.data() + 8 * j + 4, 4, static_cast<std::uint16_t>(clamped ? 0 : f.secondWeight));
        scratch.firstColumns[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(f.first);
    }
    for (auto& row : scratch.rows) row.resize(lanes);
    // Which window row each of the two filtered rows holds; rows are asked for in rising order.
    int held[2] = {-1, -1};
    auto filtered = [&](int r) -> const std::uint16_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == r) return scratch.rows[static_cast<std::size_t>(k)].data();
        // Replace the row that is further behind.
        const int k = held[0] < held[1] ? 0 : 1;
        std::uint16_t* out = scratch.rows[static_cast<std::size_t>(k)].data();
        const std::uint32_t* source = job.premultipliedRow(job.context, r);
        int done = 0;
        if (wide) {
            done = job.dw & ~3;
            FilterAcrossAvx2(source, scratch.firstColumns.data(), scratch.pairWeights.data(), out, done);
        }
        FilterAcross(source, *job.across, scratch.weights0.data(), scratch.weights1.data(), out, job.dw, done);
        held[k] = r;
        return out;
    };
    for (int i = 0; i < job.dh; ++i) {
        const Footprint& f = (*job.down)[static_cast<std::size_t>(i)];
        const std::uint16_t* upper = filtered(static_cast<int>(f.first));
        const std::uint16_t* lower = filtered(static_cast<int>(f.second));
        std::uint32_t* out = job.firstPixel + static_cast<std::ptrdiff_t>(i) * job.destWidth;
        const std::uint16_t m0 = RowMultiplier(f.firstWeight), m1 = RowMultiplier(f.secondWeight);
        const int done = wide ? ComposeRowAvx2(out, upper, lower, m0, m1, job.dw, job.opaqueDestination) : 0;
        ComposeRow(out, upper, lower, m0, m1, job.dw, done, job.opaqueDestination);
    }
}

}  // namespace Lyra::stretch_filter
