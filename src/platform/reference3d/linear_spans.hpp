// The filtered (linear) spans of the reference rasteriser: the texels straight where every sample
// is a texel, four pixels at a time where the filter's weights hold along a span, and four at a
// time with each pixel's own weights elsewhere, in white or one flat colour (either eight at a time
// where the processor has AVX2 and the texels need no addressing); all give what the filter's own
// loop gives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/reference3d/linear_texels_wide.hpp"
#include "platform/reference3d/pixel_kernels.hpp"

namespace platform::reference3d {

// A ramp's step rounded to whole texels.
[[gnu::always_inline]] inline std::int64_t whole_texels(std::int64_t step) {
    constexpr std::int64_t kHalf = std::int64_t{1} << 31;
    return (step + kHalf) >> 32 << 32;
}

// Whether a ramp keeps one filter weight over a span of `count` pixels: it moves by whole texels a
// pixel, give or take an amount that over the whole span neither changes the weight's bits nor
// carries into the texel's number. Every pixel then reads texel start + k x whole step with the
// first pixel's weight, exactly as the filter's own loop reads it. Coordinates from pictures at
// their own size come within such a hair of whole texels when cut into pieces.
[[gnu::always_inline]] inline bool keeps_its_weight(const FixedRamp& r, int count) {
    constexpr std::int64_t kOne = std::int64_t{1} << 32;
    const std::int64_t first = r.value & (kOne - 1);
    const std::int64_t last = first + (r.step - whole_texels(r.step)) * std::max(count - 1, 0);
    return last >= 0 && last < kOne && (last >> 24) == (first >> 24);
}

[[gnu::always_inline]] inline bool weights_hold(const FixedRamp& u, const FixedRamp& v, int count) {
    return keeps_its_weight(u, count) && keeps_its_weight(v, count);
}

// Whether a span's first linear sample lies on a texel's corner, where both weights are 0 and the
// filtered colour is that texel alone. Where the weights hold (a picture drawn at its own size,
// unrotated, on whole pixels) every sample does, and point sampling at the same coordinates then
// reads the very texels the filter would give, bit for bit.
[[gnu::always_inline]] inline bool starts_on_a_corner(const FixedRamp& u, const FixedRamp& v) {
    constexpr std::int64_t kWeightBits = 0xFF000000;
    return (u.value & kWeightBits) == 0 && (v.value & kWeightBits) == 0;
}

#if defined(__SSE2__)
// The filter's weights for four pixels in 16-bit lanes, two pixels a register as the texels are
// widened: `low` for the first two pixels, `high` for the last two.
struct FilterWeights {
    __m128i left_low, right_low, upper_low, lower_low;
    __m128i left_high, right_high, upper_high, lower_high;
};

inline FilterWeights same_weights(int wx, int wy) {
    const __m128i left = _mm_set1_epi16(static_cast<short>(256 - wx)), right = _mm_set1_epi16(static_cast<short>(wx));
    const __m128i upper = _mm_set1_epi16(static_cast<short>(256 - wy)), lower = _mm_set1_epi16(static_cast<short>(wy));
    return {left, right, upper, lower, left, right, upper, lower};
}

// Each pixel's weight in the four lanes of its channels.
inline FilterWeights own_weights(const int (&wx)[4], const int (&wy)[4]) {
    const auto lanes = [](int first, int second) {
        const auto spread = [](int weight) { return static_cast<std::int64_t>(weight) * 0x0001000100010001LL; };
        return _mm_set_epi64x(spread(second), spread(first));
    };
    return {lanes(256 - wx[0], 256 - wx[1]), lanes(wx[0], wx[1]), lanes(256 - wy[0], 256 - wy[1]), lanes(wy[0], wy[1]),
            lanes(256 - wx[2], 256 - wx[3]), lanes(wx[2], wx[3]), lanes(256 - wy[2], 256 - wy[3]), lanes(wy[2], wy[3])};
}

// Four filtered pixels over four X8R8G8B8 pixels, from the four texels of each (c00, c10, c01, c11
// of four pixels a register). Each channel is what sample<Linear> gives: (top (256 - wy) + bottom
// wy + 32768) >> 16 with top and bottom the row mixes. In 16-bit lanes that sum is split at its
// byte: top = 256 th + tl, bottom = 256 bh + bl, H = th (256 - wy) + bh wy and L = tl (256 - wy) +
// bl wy, and the channel is (H + (L >> 8) + 128) >> 8, which never passes 65408 on the way. Where
// all sixteen texels are clear the filtered alpha is 0 and the blend keeps the target; where all
// are opaque it is 255 and the blend gives the filtered colour: both skip the blend. In a flat
// colour the filtered channels are modulated by it first, as shade_texels does, and only the
// clear group is taken short.
template <ColourMode Colours>
inline void filter_over_four_pixels(std::uint8_t* at, __m128i c00, __m128i c10, __m128i c01, __m128i c11,
                                    const FilterWeights& weights, __m128i colour) {
    const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i any_alpha = _mm_and_si128(_mm_or_si128(_mm_or_si128(c00, c10), _mm_or_si128(c01, c11)), alpha_bits);
    auto* target = reinterpret_cast<__m128i*>(at);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any_alpha, _mm_setzero_si128())) == 0xFFFF) {
        _mm_storeu_si128(target, _mm_or_si128(_mm_loadu_si128(target), alpha_bits));
        return;
    }
    const __m128i every_alpha = _mm_and_si128(_mm_and_si128(_mm_and_si128(c00, c10), _mm_and_si128(c01, c11)), alpha_bits);
    [[maybe_unused]] const bool opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(every_alpha, alpha_bits)) == 0xFFFF;

    const __m128i zero = _mm_setzero_si128();
    const __m128i low_byte = _mm_set1_epi16(0xFF), rounding = _mm_set1_epi16(128);
    const auto filter = [&](__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i left, __m128i right,
                            __m128i upper, __m128i lower) {
        const __m128i top = _mm_add_epi16(_mm_mullo_epi16(t00, left), _mm_mullo_epi16(t10, right));
        const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(t01, left), _mm_mullo_epi16(t11, right));
        const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(top, 8), upper),
                                           _mm_mullo_epi16(_mm_srli_epi16(bottom, 8), lower));
        const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(top, low_byte), upper),
                                          _mm_mullo_epi16(_mm_and_si128(bottom, low_byte), lower));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, _mm_srli_epi16(low, 8)), rounding), 8);
    };
    const __m128i first = filter(_mm_unpacklo_epi8(c00, zero), _mm_unpacklo_epi8(c10, zero),
                                 _mm_unpacklo_epi8(c01, zero), _mm_unpacklo_epi8(c11, zero), weights.left_low,
                                 weights.right_low, weights.upper_low, weights.lower_low);
    const __m128i second = filter(_mm_unpackhi_epi8(c00, zero), _mm_unpackhi_epi8(c10, zero),
                                  _mm_unpackhi_epi8(c01, zero), _mm_unpackhi_epi8(c11, zero), weights.left_high,
                                  weights.right_high, weights.upper_high, weights.lower_high);
    if constexpr (Colours == ColourMode::Flat) {
        over_four_pixels(at, modulate_lanes(first, colour), modulate_lanes(second, colour));
    } else {
        if (opaque) {
            _mm_storeu_si128(target, _mm_packus_epi16(first, second));
            return;
        }
        over_four_pixels(at, first, second);
    }
}

// filter_over_four_pixels for the first n (1 to 3) of four pixels: the vector loop's last group,
// rather than a slower loop for a span's end. The other lanes' texels are the last pixel's again.
template <ColourMode Colours>
inline void filter_over_some_pixels(std::uint8_t* at, int n, __m128i c00, __m128i c10, __m128i c01, __m128i c11,
                                    const FilterWeights& weights, __m128i colour) {
    alignas(16) std::uint8_t spare[16] = {};
    for (int k = 0; k < n; ++k) std::memcpy(spare + 4 * k, at + 4 * k, 4);
    filter_over_four_pixels<Colours>(spare, c00, c10, c01, c11, weights, colour);
    for (int k = 0; k < n; ++k) std::memcpy(at + 4 * k, spare + 4 * k, 4);
}

template <ColourMode Colours>
[[gnu::always_inline]] inline void filter_over_pixels(std::uint8_t* at, int n, __m128i c00, __m128i c10, __m128i c01,
                                                      __m128i c11, const FilterWeights& weights, __m128i colour) {
    if (n == 4) return filter_over_four_pixels<Colours>(at, c00, c10, c01, c11, weights, colour);
    filter_over_some_pixels<Colours>(at, n, c00, c10, c01, c11, weights, colour);
}

// Where the four texels of a sample can be read without addressing: inside the texture, and,
// when clamping, on its border too, which repeats the edge as clamping would.
template <TextureAddress Address>
constexpr std::int64_t kFirstUnaddressed = Address == TextureAddress::Clamp ? -1 : 0;
template <TextureAddress Address>
inline std::int64_t last_unaddressed(int size) {
    return Address == TextureAddress::Clamp ? size : size - 1;
}

// Whether every sample of a span has its four texels where they need no addressing: the texel
// coordinates move in a straight line, so both ends there means all are.
template <TextureAddress Address>
[[gnu::always_inline]] inline bool samples_unaddressed(const Texture3D& texture, const FixedRamp& u, const FixedRamp& v, int count) {
    if (count <= 0) return false;
    const std::int64_t last = count - 1;
    const std::int64_t u0 = u.value >> 32, u1 = (u.value + u.step * last) >> 32;
    const std::int64_t v0 = v.value >> 32, v1 = (v.value + v.step * last) >> 32;
    return std::min(u0, u1) >= kFirstUnaddressed<Address> && std::max(u0, u1) + 1 <= last_unaddressed<Address>(texture.width()) &&
           std::min(v0, v1) >= kFirstUnaddressed<Address> && std::max(v0, v1) + 1 <= last_unaddressed<Address>(texture.height());
}

// The four texels one sample weighs.
struct Corners {
    std::uint32_t c00, c10, c01, c11;
};

template <TextureAddress Address>
inline Corners addressed_corners(const Texture3D& texture, std::int64_t u, std::int64_t v) {
    const int w = texture.width(), h = texture.height();
    const std::int64_t x0 = u >> 32, y0 = v >> 32;
    const std::uint32_t* row_a = texture.expanded_row(address<Address>(y0, h));
    const std::uint32_t* row_b = texture.expanded_row(address<Address>(y0 + 1, h));
    const int xa = address<Address>(x0, w), xb = address<Address>(x0 + 1, w);
    return {row_a[xa], row_a[xb], row_b[xa], row_b[xb]};
}

// Where the sample's four texels need no addressing.
inline Corners unaddressed_corners(const Texture3D& texture, std::int64_t u, std::int64_t v) {
    const std::uint32_t* at = texture.bordered_row(static_cast<int>(v >> 32)) + (u >> 32);
    const int stride = texture.bordered_stride();
    return {at[0], at[1], at[stride], at[stride + 1]};
}

// The corners of pixels 0 to 3 of a group gathered into registers (c00, c10, c01, c11 of four
// pixels a register), built in place rather than stored and loaded, which would stall the loads.
struct GroupCorners {
    __m128i c00, c10, c01, c11;
};

inline GroupCorners group_of(const Corners& p0, const Corners& p1, const Corners& p2, const Corners& p3) {
    const auto lanes = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return _mm_set_epi32(static_cast<int>(d), static_cast<int>(c), static_cast<int>(b), static_cast<int>(a));
    };
    return {lanes(p0.c00, p1.c00, p2.c00, p3.c00), lanes(p0.c10, p1.c10, p2.c10, p3.c10),
            lanes(p0.c01, p1.c01, p2.c01, p3.c01), lanes(p0.c11, p1.c11, p2.c11, p3.c11)};
}

// The corners of four samples whose texels need no addressing, from the first of each sample's
// four: its two texels in each row are one 64-bit load, and the pairs are dealt into registers.
inline GroupCorners paired_corners(const std::uint32_t* p0, const std::uint32_t* p1, const std::uint32_t* p2,
                                   const std::uint32_t* p3, int stride) {
    const auto pair = [](const std::uint32_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
    const auto deal = [](__m128i first_two, __m128i last_two, __m128i& left, __m128i& right) {
        const __m128 a = _mm_castsi128_ps(first_two), b = _mm_castsi128_ps(last_two);
        left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    GroupCorners group;
    deal(_mm_unpacklo_epi64(pair(p0), pair(p1)), _mm_unpacklo_epi64(pair(p2), pair(p3)), group.c00, group.c10);
    deal(_mm_unpacklo_epi64(pair(p0 + stride), pair(p1 + stride)),
         _mm_unpacklo_epi64(pair(p2 + stride), pair(p3 + stride)), group.c01, group.c11);
    return group;
}

// The filter over white or one flat colour onto X8R8G8B8, four pixels at a time, for spans whose
// weights hold (a picture at its own size or turned by quarters, at any sub-pixel place).
// `unaddressed` tells whether samples_unaddressed holds for the span.
template <TextureAddress Address, ColourMode Colours>
void linear_over_steady(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u, FixedRamp v,
                        __m128i colour, bool unaddressed) {
    const FilterWeights weights =
        same_weights(static_cast<int>(u.value >> 24 & 0xFF), static_cast<int>(v.value >> 24 & 0xFF));
    const auto load = [](const std::uint32_t* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); };
    // A level span one texel a pixel to the right reads two texel rows side by side, loaded whole.
    if (whole_texels(v.step) == 0 && whole_texels(u.step) == (std::int64_t{1} << 32) && unaddressed) {
        const std::int64_t first = u.value >> 32;
        const std::uint32_t* upper = texture->bordered_row(static_cast<int>(v.value >> 32)) + first;
        const std::uint32_t* lower = upper + texture->bordered_stride();
        for (int i = 0; i < count; i += 4) {
            filter_over_pixels<Colours>(row + 4 * static_cast<std::ptrdiff_t>(x + i), std::min(4, count - i),
                                        load(upper + i), load(upper + i + 1), load(lower + i), load(lower + i + 1),
                                        weights, colour);
        }
        return;
    }
    // Otherwise each pixel's first texel lies a fixed number of texels from the last one's (the
    // weights hold, so the whole steps are all that moves).
    if (unaddressed) {
        const int stride = texture->bordered_stride();
        const std::ptrdiff_t move = (whole_texels(u.step) >> 32) + (whole_texels(v.step) >> 32) * stride;
        const std::uint32_t* start = texture->bordered_row(static_cast<int>(v.value >> 32)) + (u.value >> 32);
        for (int i = 0; i < count; i += 4) {
            const int n = std::min(4, count - i);
            // Each pixel's first texel, the lanes past the span's end taking its last pixel's.
            const auto first = [&](int k) { return start + move * (i + std::min(k, n - 1)); };
            const GroupCorners group = paired_corners(first(0), first(1), first(2), first(3), stride);
            filter_over_pixels<Colours>(row + 4 * static_cast<std::ptrdiff_t>(x + i), n, group.c00, group.c10,
                                        group.c01, group.c11, weights, colour);
        }
        return;
    }
    for (int i = 0; i < count; i += 4) {
        const int n = std::min(4, count - i);
        const auto corners = [&](int k) {
            const std::int64_t pu = u.value + u.step * std::min(k, n - 1), pv = v.value + v.step * std::min(k, n - 1);
            return addressed_corners<Address>(*texture, pu, pv);
        };
        const GroupCorners group = group_of(corners(0), corners(1), corners(2), corners(3));
        filter_over_pixels<Colours>(row + 4 * static_cast<std::ptrdiff_t>(x + i), n, group.c00, group.c10, group.c01,
                                    group.c11, weights, colour);
        u.value += 4 * u.step, v.value += 4 * v.step;
    }
}

// The filter over white or one flat colour onto X8R8G8B8 for any span (a picture turned, scaled
// or between pixels), four pixels at a time, each with its own weights; `unaddressed` tells
// whether samples_unaddressed holds for the span.
template <TextureAddress Address, ColourMode Colours>
void linear_over_texels(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u, FixedRamp v,
                        __m128i colour, bool unaddressed) {
    const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int i = 0; i < count; i += 4) {
        const int n = std::min(4, count - i);
        // Where every texel the group weighs is clear (the samples lie on a line, so the box of
        // the first and last holds them all), the blend keeps the target, as the filter's clear
        // group does, without gathering the texels.
        if (unaddressed) {
            const std::int64_t last_u = u.value + u.step * (n - 1), last_v = v.value + v.step * (n - 1);
            if (texture->clear_between(static_cast<int>(std::min(u.value, last_u) >> 32),
                                       static_cast<int>(std::min(v.value, last_v) >> 32),
                                       static_cast<int>(std::max(u.value, last_u) >> 32) + 1,
                                       static_cast<int>(std::max(v.value, last_v) >> 32) + 1)) {
                std::uint8_t* at = row + 4 * static_cast<std::ptrdiff_t>(x + i);
                if (n == 4) {
                    auto* target = reinterpret_cast<__m128i*>(at);
                    _mm_storeu_si128(target, _mm_or_si128(_mm_loadu_si128(target), alpha_bits));
                } else {
                    for (int k = 0; k < n; ++k) at[4 * k + 3] = 0xFF;
                }
                u.value += 4 * u.step, v.value += 4 * v.step;
                continue;
            }
        }
        int wx[4], wy[4];
        const auto corners = [&](int k) {
            const std::int64_t pu = u.value + u.step * std::min(k, n - 1), pv = v.value + v.step * std::min(k, n - 1);
            wx[k] = static_cast<int>(pu >> 24 & 0xFF), wy[k] = static_cast<int>(pv >> 24 & 0xFF);
            return unaddressed ? unaddressed_corners(*texture, pu, pv) : addressed_corners<Address>(*texture, pu, pv);
        };
        const Corners p0 = corners(0), p1 = corners(1), p2 = corners(2), p3 = corners(3);
        const GroupCorners group = group_of(p0, p1, p2, p3);
        filter_over_pixels<Colours>(row + 4 * static_cast<std::ptrdiff_t>(x + i), n, group.c00, group.c10,
                                    group.c01, group.c11, own_weights(wx, wy), colour);
        u.value += 4 * u.step, v.value += 4 * v.step;
    }
}
#endif

// Pixels first .. first + n - 1 of shade_span_linear's span, its loop chosen for the whole span.
// Every loop gives each pixel what the filter's own loop gives from the pixel's
// own sample, wherever along the span a part begins, so a part is the whole span's pixels to the bit.
template <TargetFormat Format, TextureAddress Address, BlendMode Blend, ColourMode Colours>
void shade_span_linear_part(const Texture3D* texture, std::uint8_t* row, int x, int count, const Attributes& start,
                            const Attributes& step, int first, int n) {
    static_assert(Colours != ColourMode::Varying, "a varying colour's ramps would have to move on too");
    FixedRamp whole_u, whole_v;
    texel_ramps<Sampling::Linear>(*texture, count, start, step, whole_u, whole_v);
    const bool steady = weights_hold(whole_u, whole_v, count);
    const bool on_corners = steady && starts_on_a_corner(whole_u, whole_v);
    const FixedRamp u = moved_on(whole_u, first), v = moved_on(whole_v, first);
    x += first;
    if (on_corners) return point_texels<Format, Address, Blend, Colours>(texture, row, x, n, start, step, u, v);
#if defined(__SSE2__)
    if constexpr (Format == TargetFormat::X8R8G8B8 && Blend == BlendMode::AlphaOver) {
        const __m128i colour = colour_lanes(Colours == ColourMode::Flat ? flat_colour(start) : Colour{255, 255, 255, 255});
        const bool unaddressed = samples_unaddressed<Address>(*texture, u, v, n);
#if ZARVOK_FILTER_AVX2
        if (unaddressed && filter_eight_at_a_time()) {
            if (steady) return linear_over_steady_eight<Colours>(texture, row, x, n, u, v, colour);
            return linear_over_unaddressed_eight<Colours>(texture, row, x, n, u, v, colour);
        }
#endif
        if (steady) return linear_over_steady<Address, Colours>(texture, row, x, n, u, v, colour, unaddressed);
        return linear_over_texels<Address, Colours>(texture, row, x, n, u, v, colour, unaddressed);
    }
#endif
    shade_texels<Format, Sampling::Linear, Address, Blend, Colours>(texture, row, x, n, start, step, u, v);
}

// The linear span the device draws with: the texels straight where the samples are texels, the
// filter elsewhere.
template <TargetFormat Format, TextureAddress Address, BlendMode Blend, ColourMode Colours>
void shade_span_linear(const Texture3D* texture, std::uint8_t* row, int x, int count, const Attributes& start,
                       const Attributes& step) {
    if constexpr (Colours != ColourMode::Varying) {
        return shade_span_linear_part<Format, Address, Blend, Colours>(texture, row, x, count, start, step, 0, count);
    } else {
        FixedRamp u, v;
        texel_ramps<Sampling::Linear>(*texture, count, start, step, u, v);
        if (weights_hold(u, v, count) && starts_on_a_corner(u, v))
            return point_texels<Format, Address, Blend, Colours>(texture, row, x, count, start, step, u, v);
        shade_texels<Format, Sampling::Linear, Address, Blend, Colours>(texture, row, x, count, start, step, u, v);
    }
}

}  // namespace platform::reference3d
