// The eight-at-a-time filter and its run-time choice. Only the functions marked for AVX2 use
// 256-bit instructions; everything else here stays baseline, so the library still runs on any
// x86-64.
#include "platform/reference3d/linear_texels_wide.hpp"

#include "platform/reference3d/linear_spans.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/processor.hpp"

#if ZARVOK_FILTER_AVX2
#include <immintrin.h>
#endif

namespace platform::reference3d {

#if ZARVOK_FILTER_AVX2

namespace {

std::atomic<bool> gAllowed{true};

#define ZARVOK_AVX2 __attribute__((target("avx2")))

// The offsets of a group's eight samples from its first, k x step for pixel k (pixels past the
// span's last taking its place), as 64-bit lanes in two registers: pixels 0, 1, 4, 5 in `first` and
// 2, 3, 6, 7 in `second`. Their fractions and the texels read by them, dealt from the two
// registers within each 128-bit half, then come out in pixel order with no move across the halves,
// as the texels' channels are widened and narrowed again half by half.
struct SampleOffsets {
    __m256i first, second;
};

ZARVOK_AVX2 inline SampleOffsets sample_offsets(std::int64_t step, int last) {
    const auto at = [&](int k) { return step * std::min(k, last); };
    return {_mm256_setr_epi64x(at(0), at(1), at(4), at(5)), _mm256_setr_epi64x(at(2), at(3), at(6), at(7))};
}

// The fractions of eight 32.32 positions (their low halves), in 32-bit lanes in pixel order.
ZARVOK_AVX2 inline __m256i fractions(__m256i first, __m256i second) {
    const __m256 a = _mm256_castsi256_ps(first), b = _mm256_castsi256_ps(second);
    return _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
}

// Their whole texels (the high halves), likewise: positions stay within 2^29 texels, so the high
// half is the whole signed number.
ZARVOK_AVX2 inline __m256i whole_parts(__m256i first, __m256i second) {
    const __m256 a = _mm256_castsi256_ps(first), b = _mm256_castsi256_ps(second);
    return _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The two texels of a row that each of eight samples weighs, one 64-bit load a sample at its
// index (in pixel order), dealt into the left and right texels in pixel order. Plain loads
// outran the gather instruction here.
ZARVOK_AVX2 inline void load_pairs(const std::uint32_t* row, const std::int32_t (&index)[8], __m256i& left,
                                   __m256i& right) {
    const auto pair = [&](int k) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[k]));
    };
    const auto two_pairs = [&](int k) { return _mm_unpacklo_epi64(pair(k), pair(k + 1)); };
    // Pixels 0, 1, 4, 5 in `a` and 2, 3, 6, 7 in `b`, so that the dealing stays within each half.
    const __m256 a =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two_pairs(0)), two_pairs(4), 1));
    const __m256 b =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two_pairs(2)), two_pairs(6), 1));
    left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Eight pixels' channels in 16-bit lanes, each pixel widened within its own 32 bits: blue and red
// in `even`, green and alpha in `odd`. Every lane stays with its pixel, so a pixel's weights, its
// alpha and its target are each one 32-bit lane in pixel order, with no shuffles to deal them out.
struct Channels {
    __m256i even, odd;
};

ZARVOK_AVX2 inline Channels widen(__m256i pixels) {
    return {_mm256_and_si256(pixels, _mm256_set1_epi16(0xFF)), _mm256_srli_epi16(pixels, 8)};
}

// The pixels again from channels of at most 255.
ZARVOK_AVX2 inline __m256i narrow(__m256i even, __m256i odd) {
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// The weights of eight fractions (their bits 24 to 31) in both 16-bit lanes of each pixel, by one
// byte shuffle: the vector shifts it spares run on a single pipe on some processors, which the
// blend keeps busy.
ZARVOK_AVX2 inline __m256i weights(__m256i fractions) {
    return _mm256_shuffle_epi8(
        fractions, _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                                    7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1));
}

// One register of filtered channels, as filter_over_four_pixels filters them: the sum split at
// its byte, so that no 16-bit lane overflows and the result is sample<Linear>'s to the bit.
ZARVOK_AVX2 inline __m256i filter(__m256i t00, __m256i t10, __m256i t01, __m256i t11, __m256i left,
                                  __m256i right, __m256i upper, __m256i lower) {
    const __m256i low_byte = _mm256_set1_epi16(0xFF), rounding = _mm256_set1_epi16(128);
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(t00, left), _mm256_mullo_epi16(t10, right));
    const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(t01, left), _mm256_mullo_epi16(t11, right));
    const __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(top, 8), upper),
                                          _mm256_mullo_epi16(_mm256_srli_epi16(bottom, 8), lower));
    const __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(top, low_byte), upper),
                                         _mm256_mullo_epi16(_mm256_and_si256(bottom, low_byte), lower));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(low, 8)), rounding),
                             8);
}

// p / 255 rounded as modulate_lanes and over_four_pixels round it, (q + (q >> 8)) >> 8 with
// q = p + 128, for p up to 255 x 255, in one multiply in place of two shifts and an add: with
// q = 256a + b, that is a + ((a + b) >> 8), and q x 257 >> 16 is a + ((256 (a + b) + b) >> 16),
// the same, as b < 256.
ZARVOK_AVX2 inline __m256i divide_by_255(__m256i product) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(product, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// modulate_lanes in 256 bits.
ZARVOK_AVX2 inline __m256i modulate(__m256i texels, __m256i colour) {
    return divide_by_255(_mm256_mullo_epi16(texels, colour));
}

// over_four_pixels' blend of one register of source channels over the target's, the source's
// alpha and its complement given in each pixel's lanes.
ZARVOK_AVX2 inline __m256i over(__m256i s, __m256i d, __m256i alpha, __m256i rest) {
    return divide_by_255(_mm256_add_epi16(_mm256_mullo_epi16(s, alpha), _mm256_mullo_epi16(d, rest)));
}

// A group's target pixels: all eight, or the first n of a span's last group through a mask, which
// neither reads nor writes past the span.
struct GroupTarget {
    std::uint8_t* at;
    int n;
    __m256i mask;

    ZARVOK_AVX2 __m256i load() const {
        if (n == 8) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(at), mask);
    }
    ZARVOK_AVX2 void store(__m256i pixels) const {
        if (n == 8) return _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pixels);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(at), mask, pixels);
    }
};

// A span's last few (1 to 7) pixels.
ZARVOK_AVX2 inline GroupTarget last_few(std::uint8_t* at, int n) {
    return {at, n, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))};
}

// Eight filtered pixels over the target from the four texels of each (c00, c10, c01, c11 of eight
// pixels a register), with filter_over_four_pixels' shortcuts: all clear keeps the target, and in
// white all opaque gives the filtered colour. Either only spares work: the blend would give the
// same pixels.
template <ColourMode Colours>
ZARVOK_AVX2 inline void filter_over_eight_pixels(const GroupTarget& target, __m256i c00, __m256i c10,
                                                 __m256i c01, __m256i c11, __m256i wx, __m256i wy,
                                                 const Channels& colour) {
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i any = _mm256_or_si256(_mm256_or_si256(c00, c10), _mm256_or_si256(c01, c11));
    if (_mm256_testz_si256(any, alpha_bits)) return target.store(_mm256_or_si256(target.load(), alpha_bits));

    const __m256i full = _mm256_set1_epi16(256);
    const __m256i left = _mm256_sub_epi16(full, wx), upper = _mm256_sub_epi16(full, wy);
    const Channels t00 = widen(c00), t10 = widen(c10), t01 = widen(c01), t11 = widen(c11);
    Channels filtered{filter(t00.even, t10.even, t01.even, t11.even, left, wx, upper, wy),
                      filter(t00.odd, t10.odd, t01.odd, t11.odd, left, wx, upper, wy)};
    if constexpr (Colours == ColourMode::White) {
        const __m256i every = _mm256_and_si256(_mm256_and_si256(c00, c10), _mm256_and_si256(c01, c11));
        if (_mm256_testc_si256(every, alpha_bits)) return target.store(narrow(filtered.even, filtered.odd));
    }
    if constexpr (Colours == ColourMode::Flat)
        filtered = {modulate(filtered.even, colour.even), modulate(filtered.odd, colour.odd)};
    const Channels dst = widen(target.load());
    // Each pixel's alpha in both its 16-bit lanes.
    const __m256i alpha_lanes = _mm256_shuffle_epi8(
        filtered.odd, _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6,
                                       7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha_lanes);
    const __m256i blended = narrow(over(filtered.even, dst.even, alpha_lanes, rest),
                                   over(filtered.odd, dst.odd, alpha_lanes, rest));
    target.store(_mm256_or_si256(blended, alpha_bits));
}

// A flat colour from colour_lanes' form (blue, green, red, alpha in 16-bit lanes) in Channels'.
ZARVOK_AVX2 inline Channels colour_channels(__m128i colour_pair) {
    const int blue = _mm_extract_epi16(colour_pair, 0), green = _mm_extract_epi16(colour_pair, 1);
    const int red = _mm_extract_epi16(colour_pair, 2), alpha = _mm_extract_epi16(colour_pair, 3);
    return {_mm256_set1_epi32(blue | red << 16), _mm256_set1_epi32(green | alpha << 16)};
}

// A group's samples: its first and last (whose box holds the rest, the samples lying on a line)
// and all eight positions in 64-bit lanes (pixels 0, 1, 4, 5 in `first`, 2, 3, 6, 7 in `second`).
struct GroupSamples {
    std::int64_t first_u, first_v, last_u, last_v;
    __m256i u_first, u_second, v_first, v_second;
};

// The group of `n` samples from (u, v) on, pixels past the last taking its place.
ZARVOK_AVX2 inline GroupSamples group_samples(std::int64_t u, std::int64_t v, const FixedRamp& ramp_u,
                                              const FixedRamp& ramp_v, int n) {
    const SampleOffsets du = sample_offsets(ramp_u.step, n - 1), dv = sample_offsets(ramp_v.step, n - 1);
    const __m256i pu = _mm256_set1_epi64x(u), pv = _mm256_set1_epi64x(v);
    return {u,
            v,
            u + ramp_u.step * (n - 1),
            v + ramp_v.step * (n - 1),
            _mm256_add_epi64(pu, du.first),
            _mm256_add_epi64(pu, du.second),
            _mm256_add_epi64(pv, dv.first),
            _mm256_add_epi64(pv, dv.second)};
}

// The same samples moved on by one group.
ZARVOK_AVX2 inline void move_on(GroupSamples& s, std::int64_t group_u, std::int64_t group_v, __m256i group_u_lanes,
                                __m256i group_v_lanes) {
    s.first_u += group_u, s.first_v += group_v, s.last_u += group_u, s.last_v += group_v;
    s.u_first = _mm256_add_epi64(s.u_first, group_u_lanes), s.u_second = _mm256_add_epi64(s.u_second, group_u_lanes);
    s.v_first = _mm256_add_epi64(s.v_first, group_v_lanes), s.v_second = _mm256_add_epi64(s.v_second, group_v_lanes);
}

// The index of each sample's first texel in the bordered copy (from the picture's first texel),
// in pixel order. They leave the vector register two at a time, as 64-bit halves split in the
// scalar registers, which takes half the moves out of the vector unit that one index at a time does.
ZARVOK_AVX2 inline void sample_indices(const GroupSamples& s, int stride, std::int32_t (&index)[8]) {
    const __m256i lines = _mm256_mullo_epi32(whole_parts(s.v_first, s.v_second), _mm256_set1_epi32(stride));
    const __m256i at = _mm256_add_epi32(lines, whole_parts(s.u_first, s.u_second));
    const __m128i low = _mm256_castsi256_si128(at), high = _mm256_extracti128_si256(at, 1);
    const std::int64_t pairs[4] = {_mm_cvtsi128_si64(low), _mm_extract_epi64(low, 1), _mm_cvtsi128_si64(high),
                                   _mm_extract_epi64(high, 1)};
    for (int k = 0; k < 4; ++k) {
        index[2 * k] = static_cast<std::int32_t>(pairs[k]);
        index[2 * k + 1] = static_cast<std::int32_t>(pairs[k] >> 32);
    }
}

// A group's four texels a sample (c00, c10, c01, c11 of eight pixels a register) and its weights.
struct GroupTexels {
    __m256i c00, c10, c01, c11, wx, wy;
};

// Reads a group's texels by index from the bordered copy. Indices count from the picture's first
// texel (`upper`); the border lies at -1 and at -stride.
ZARVOK_AVX2 inline GroupTexels group_texels(const GroupSamples& s, const std::uint32_t* upper, int stride) {
    std::int32_t index[8];
    sample_indices(s, stride, index);
    GroupTexels t;
    load_pairs(upper, index, t.c00, t.c10);
    load_pairs(upper + stride, index, t.c01, t.c11);
    t.wx = weights(fractions(s.u_first, s.u_second));
    t.wy = weights(fractions(s.v_first, s.v_second));
    return t;
}

// A span's last few pixels, after asking the texture's clear blocks whether the box of the first
// and last sample is wholly clear, where the blend keeps the target unread.
template <ColourMode Colours>
ZARVOK_AVX2 inline void draw_last_few(const Texture3D& texture, const GroupTarget& target,
                                      const GroupSamples& s, const std::uint32_t* upper, int stride,
                                      const Channels& colour) {
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (texture.clear_between(static_cast<int>(std::min(s.first_u, s.last_u) >> 32),
                              static_cast<int>(std::min(s.first_v, s.last_v) >> 32),
                              static_cast<int>(std::max(s.first_u, s.last_u) >> 32) + 1,
                              static_cast<int>(std::max(s.first_v, s.last_v) >> 32) + 1)) {
        return target.store(_mm256_or_si256(target.load(), alpha_bits));
    }
    const GroupTexels t = group_texels(s, upper, stride);
    filter_over_eight_pixels<Colours>(target, t.c00, t.c10, t.c01, t.c11, t.wx, t.wy, colour);
}

// The span's whole groups step their samples on from the last group's; its last few pixels start
// from the span's start again. Samples are only ever formed inside the span: a step past its end
// could leave the fixed-point range, as a short span's step may be almost that wide. Each whole
// group's texels are read while the group before it is blended, so that the reads and the index
// work they wait on run beside that blend's arithmetic rather than in front of their own. Whole
// groups find their clear texels (no alpha in any) from the texels read, which are ready early, not
// from the clear blocks, whose test would stand between the reads and the blend.
template <ColourMode Colours>
ZARVOK_AVX2 void draw_eight_at_a_time(const Texture3D* texture, std::uint8_t* row, int x, int count,
                                      FixedRamp u, FixedRamp v, __m128i colour_pair) {
    const std::uint32_t* const upper = texture->bordered_row(0);
    const int stride = texture->bordered_stride();
    const Channels colour = colour_channels(colour_pair);
    int i = 0;
    if (count >= 8) {
        const std::int64_t group_u = u.step * 8, group_v = v.step * 8;
        const __m256i group_u_lanes = _mm256_set1_epi64x(group_u), group_v_lanes = _mm256_set1_epi64x(group_v);
        const __m256i all = _mm256_set1_epi32(-1);
        GroupSamples samples = group_samples(u.value, v.value, u, v, 8);
        GroupTexels next = group_texels(samples, upper, stride);
        for (;;) {
            const GroupTexels now = next;
            std::uint8_t* const at = row + 4 * static_cast<std::ptrdiff_t>(x + i);
            i += 8;
            const bool last = i + 8 > count;
            if (!last) {
                move_on(samples, group_u, group_v, group_u_lanes, group_v_lanes);
                next = group_texels(samples, upper, stride);
            }
            filter_over_eight_pixels<Colours>(GroupTarget{at, 8, all}, now.c00, now.c10, now.c01, now.c11,
                                              now.wx, now.wy, colour);
            if (last) break;
        }
    }
    if (i == count) return;
    const int n = count - i;
    draw_last_few<Colours>(*texture, last_few(row + 4 * static_cast<std::ptrdiff_t>(x + i), n),
                           group_samples(u.value + u.step * i, v.value + v.step * i, u, v, n), upper, stride,
                           colour);
}

ZARVOK_AVX2 inline __m256i eight_texels(const std::uint32_t* from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

// The filter over a span whose weights hold: every pixel weighs its four texels as the first
// pixel does, and each pixel's first texel lies `move` texels on from the last one's. A span one
// texel a pixel to the right (a picture drawn between pixels) reads its texel rows eight at a time
// straight; any other (turned by quarters, mirrored, scaled by whole texels) one pair a sample.
template <ColourMode Colours>
ZARVOK_AVX2 void draw_steady_eight_at_a_time(const Texture3D* texture, std::uint8_t* row, int x, int count,
                                             FixedRamp u, FixedRamp v, __m128i colour_pair) {
    const int stride = texture->bordered_stride();
    const std::ptrdiff_t move = (whole_texels(u.step) >> 32) + (whole_texels(v.step) >> 32) * stride;
    const std::uint32_t* const upper = texture->bordered_row(static_cast<int>(v.value >> 32)) + (u.value >> 32);
    const std::uint32_t* const lower = upper + stride;
    const __m256i wx = _mm256_set1_epi16(static_cast<short>(u.value >> 24 & 0xFF));
    const __m256i wy = _mm256_set1_epi16(static_cast<short>(v.value >> 24 & 0xFF));
    const Channels colour = colour_channels(colour_pair);
    const __m256i all = _mm256_set1_epi32(-1);
    int i = 0;
    if (move == 1 || move == -1) {
        // Rows read eight texels straight, backwards (a picture mirrored or turned half way) read
        // from the group's last pixel's texel and put back in pixel order.
        const std::ptrdiff_t back = move < 0 ? -7 : 0;
        const __m256i order =
            move < 0 ? _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0) : _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        for (; i + 8 <= count; i += 8) {
            const std::uint32_t* const up = upper + move * i + back;
            const std::uint32_t* const down = lower + move * i + back;
            filter_over_eight_pixels<Colours>(GroupTarget{row + 4 * static_cast<std::ptrdiff_t>(x + i), 8, all},
                                              _mm256_permutevar8x32_epi32(eight_texels(up), order),
                                              _mm256_permutevar8x32_epi32(eight_texels(up + 1), order),
                                              _mm256_permutevar8x32_epi32(eight_texels(down), order),
                                              _mm256_permutevar8x32_epi32(eight_texels(down + 1), order), wx, wy,
                                              colour);
        }
    }
    // Each sample's offset from the group's first (pixels past the span's last taking its place).
    alignas(32) std::int32_t index[8];
    for (int k = 0; k < 8; ++k) index[k] = static_cast<std::int32_t>(move * k);
    for (; i < count; i += 8) {
        const int n = std::min(8, count - i);
        for (int k = n; k < 8; ++k) index[k] = index[n - 1];
        __m256i c00, c10, c01, c11;
        load_pairs(upper + move * i, index, c00, c10);
        load_pairs(lower + move * i, index, c01, c11);
        std::uint8_t* const at = row + 4 * static_cast<std::ptrdiff_t>(x + i);
        filter_over_eight_pixels<Colours>(n == 8 ? GroupTarget{at, 8, all} : last_few(at, n), c00, c10, c01, c11,
                                          wx, wy, colour);
    }
}

}  // namespace

bool filter_eight_at_a_time() {
    return processor_has_avx2() && gAllowed.load(std::memory_order_relaxed);
}

bool allow_filter_eight_at_a_time(bool allowed) {
    return gAllowed.exchange(allowed, std::memory_order_relaxed);
}

template <ColourMode Colours>
void linear_over_unaddressed_eight(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u,
                                   FixedRamp v, __m128i colour) {
    draw_eight_at_a_time<Colours>(texture, row, x, count, u, v, colour);
}

template <ColourMode Colours>
void linear_over_steady_eight(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u,
                              FixedRamp v, __m128i colour) {
    draw_steady_eight_at_a_time<Colours>(texture, row, x, count, u, v, colour);
}

template void linear_over_steady_eight<ColourMode::White>(const Texture3D*, std::uint8_t*, int, int, FixedRamp,
                                                          FixedRamp, __m128i);
template void linear_over_steady_eight<ColourMode::Flat>(const Texture3D*, std::uint8_t*, int, int, FixedRamp,
                                                         FixedRamp, __m128i);
template void linear_over_unaddressed_eight<ColourMode::White>(const Texture3D*, std::uint8_t*, int, int,
                                                               FixedRamp, FixedRamp, __m128i);
template void linear_over_unaddressed_eight<ColourMode::Flat>(const Texture3D*, std::uint8_t*, int, int,
                                                              FixedRamp, FixedRamp, __m128i);

#undef ZARVOK_AVX2

#endif

}  // namespace platform::reference3d
