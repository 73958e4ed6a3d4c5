// The per-pixel work of the reference rasteriser: texture sampling, the modulate stage, blending
// and the target's pixel format, as templates so that each draw picks one fully specialised span
// loop up front and no pixel tests an option.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/device3d.hpp"
#include "platform/reference3d/unfiltered_spans_wide.hpp"

namespace platform::reference3d {

// What varies across a primitive: colour channels in 0..255 and texture coordinates.
struct Attributes {
    float r = 0, g = 0, b = 0, a = 0, u = 0, v = 0;
};

inline Attributes operator+(const Attributes& p, const Attributes& q) {
    return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a, p.u + q.u, p.v + q.v};
}
inline Attributes operator*(const Attributes& p, float k) {
    return {p.r * k, p.g * k, p.b * k, p.a * k, p.u * k, p.v * k};
}

struct Colour {
    int r, g, b, a;
};

enum class Sampling { None, Point, Linear };

// How the diffuse colour varies over a triangle: per pixel, not at all, or not at all and white,
// when the texture colour passes through unchanged.
enum class ColourMode { Varying, Flat, White };

// x / 255 rounded to nearest, exact for every product of two bytes.
inline int div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Interpolated channels are truncated (127.5 gives 127); the small bias keeps a value that
// rounding left a hair under a whole number from dropping to the one below.
constexpr double kChannelBias = 1.0 / 256.0;

inline int channel(float value) { return static_cast<int>(std::clamp(value + kChannelBias, 0.0, 255.0)); }

// A span's start and step in 32.32 fixed point. Both are bounded (2^29 each way, the step so that
// the whole span stays within it) so that no sum overflows; inside a triangle values lie between
// the vertices' values, far within those bounds.
struct FixedRamp {
    std::int64_t value, step;
};

[[gnu::always_inline]] inline FixedRamp fixed_ramp(double start, double step, int count) {
    constexpr double kBound = 536870912.0;  // 2^29
    constexpr double kOne = 4294967296.0;   // 2^32
    // Always inlined, with the span's other set-up: it runs once a span, and a span of a small
    // picture is a few pixels. A step well inside the bound (as every step of a drawn picture is) needs no division to
    // know it: the margin is far wider than the division's rounding.
    const double reach = std::fabs(step) * std::max(count, 1);
    const double bounded_step = reach < kBound * 0.5 ? step : std::clamp(step, -kBound / std::max(count, 1), kBound / std::max(count, 1));
    return {static_cast<std::int64_t>(std::clamp(start, -kBound, kBound) * kOne),
            static_cast<std::int64_t>(bounded_step * kOne)};
}

inline int fixed_channel(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value >> 32, 0, 255)); }

template <TextureAddress Address>
inline int address(std::int64_t i, int size) {
    if constexpr (Address == TextureAddress::Wrap) {
        const auto m = static_cast<int>(i % size);
        return m < 0 ? m + size : m;
    } else {
        return static_cast<int>(std::clamp<std::int64_t>(i, 0, size - 1));
    }
}

inline Colour unpack(std::uint32_t argb) {
    return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF),
            static_cast<int>(argb >> 24)};
}

// Texture coordinates in texel units as 32.32 fixed point, stepped in integers along a span. Texel i
// covers [i, i + 1): point sampling takes the texel a coordinate falls in; linear sampling weighs
// the four texels whose centres (i + 0.5) surround it, with weights in 1/256 steps, so the span
// loop starts linear coordinates half a texel lower.
template <Sampling Mode, TextureAddress Address>
inline Colour sample(const Texture3D& texture, std::int64_t u, std::int64_t v) {
    const int w = texture.width(), h = texture.height();
    if constexpr (Mode == Sampling::Point) {
        return unpack(texture.sampled_argb(address<Address>(u >> 32, w), address<Address>(v >> 32, h)));
    } else {
        const std::int64_t x0 = u >> 32, y0 = v >> 32;
        const int wx = static_cast<int>(u >> 24 & 0xFF), wy = static_cast<int>(v >> 24 & 0xFF);
        const int xa = address<Address>(x0, w), xb = address<Address>(x0 + 1, w);
        const std::uint32_t* row_a = texture.expanded_row(address<Address>(y0, h));
        const std::uint32_t* row_b = texture.expanded_row(address<Address>(y0 + 1, h));
        const std::uint32_t t00 = row_a[xa], t10 = row_a[xb], t01 = row_b[xa], t11 = row_b[xb];
        const auto mix = [&](int shift) {
            const int c00 = t00 >> shift & 0xFF, c10 = t10 >> shift & 0xFF;
            const int c01 = t01 >> shift & 0xFF, c11 = t11 >> shift & 0xFF;
            const int top = c00 * (256 - wx) + c10 * wx, bottom = c01 * (256 - wx) + c11 * wx;
            return (top * (256 - wy) + bottom * wy + 32768) >> 16;
        };
        return {mix(16), mix(8), mix(0), mix(24)};
    }
}

template <TargetFormat Format>
struct TargetPixel;

template <>
struct TargetPixel<TargetFormat::X8R8G8B8> {
    static Colour read(const std::uint8_t* row, int x) {
        std::uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        return unpack(p);
    }
    static void write(std::uint8_t* row, int x, Colour c) {
        const std::uint32_t p = 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
                                static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
        std::memcpy(row + 4 * x, &p, 4);
    }
};

// 565 widens by repeating the top bits and narrows by truncation.
template <>
struct TargetPixel<TargetFormat::R5G6B5> {
    static Colour read(const std::uint8_t* row, int x) {
        std::uint16_t p;
        std::memcpy(&p, row + 2 * x, 2);
        return unpack(argb_from_565(p));
    }
    static void write(std::uint8_t* row, int x, Colour c) {
        const auto p = static_cast<std::uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
        std::memcpy(row + 2 * x, &p, 2);
    }
};

template <BlendMode Mode>
inline Colour blend(Colour src, Colour dst) {
    if constexpr (Mode == BlendMode::AlphaOver) {
        const int a = src.a, ia = 255 - src.a;
        return {div255(src.r * a + dst.r * ia), div255(src.g * a + dst.g * ia), div255(src.b * a + dst.b * ia), 255};
    } else if constexpr (Mode == BlendMode::Additive) {
        const int a = src.a;
        return {std::min(255, dst.r + div255(src.r * a)), std::min(255, dst.g + div255(src.g * a)),
                std::min(255, dst.b + div255(src.b * a)), 255};
    } else {
        return {div255(dst.r * src.r), div255(dst.g * src.g), div255(dst.b * src.b), 255};
    }
}

// Shades `count` pixels of one row from x on, the attributes starting at `start` and moving by
// `step` per pixel.
using SpanFunction = void (*)(const Texture3D* texture, std::uint8_t* row, int x, int count, const Attributes& start,
                              const Attributes& step);

// Shades only pixels first .. first + n - 1 of the span that a SpanFunction shades with the same
// arguments, each exactly as the whole span gives it: a span can be drawn around pixels to be left.
using SpanPartFunction = void (*)(const Texture3D* texture, std::uint8_t* row, int x, int count,
                                  const Attributes& start, const Attributes& step, int first, int n);

// A ramp moved on by `pixels` steps: the ramp of the pixel that many on, to the bit.
[[gnu::always_inline]] inline FixedRamp moved_on(FixedRamp ramp, int pixels) {
    ramp.value += ramp.step * pixels;
    return ramp;
}

// A span's texture coordinates in texels as fixed-point ramps; linear sampling starts half a texel
// lower, so that a coordinate on a texel's centre weighs that texel alone.
template <Sampling Mode>
[[gnu::always_inline]] inline void texel_ramps(const Texture3D& texture, int count, const Attributes& start, const Attributes& step,
                        FixedRamp& u, FixedRamp& v) {
    const double w = texture.width(), h = texture.height();
    const double shift = Mode == Sampling::Linear ? 0.5 : 0.0;
    u = fixed_ramp(start.u * w - shift, step.u * w, count);
    v = fixed_ramp(start.v * h - shift, step.v * h, count);
}

// The loop of shade_span, from texture ramps already made.
template <TargetFormat Format, Sampling Mode, TextureAddress Address, BlendMode Blend, ColourMode Colours>
void shade_texels(const Texture3D* texture, std::uint8_t* row, int x, int count, const Attributes& start,
                  const Attributes& step, FixedRamp u, FixedRamp v) {
    FixedRamp r{}, g{}, b{}, a{};
    Colour flat{255, 255, 255, 255};
    if constexpr (Colours == ColourMode::Varying) {
        r = fixed_ramp(start.r + kChannelBias, step.r, count);
        g = fixed_ramp(start.g + kChannelBias, step.g, count);
        b = fixed_ramp(start.b + kChannelBias, step.b, count);
        a = fixed_ramp(start.a + kChannelBias, step.a, count);
    } else if constexpr (Colours == ColourMode::Flat) {
        flat = {channel(start.r), channel(start.g), channel(start.b), channel(start.a)};
    }
    for (int i = 0; i < count; ++i) {
        Colour c = flat;
        if constexpr (Colours == ColourMode::Varying) {
            c = {fixed_channel(r.value), fixed_channel(g.value), fixed_channel(b.value), fixed_channel(a.value)};
            r.value += r.step, g.value += g.step, b.value += b.step, a.value += a.step;
        }
        if constexpr (Mode != Sampling::None) {
            const Colour t = sample<Mode, Address>(*texture, u.value, v.value);
            u.value += u.step, v.value += v.step;
            if constexpr (Colours == ColourMode::White) {
                c = t;
            } else {
                c = {div255(t.r * c.r), div255(t.g * c.g), div255(t.b * c.b), div255(t.a * c.a)};
            }
        }
        const Colour dst = TargetPixel<Format>::read(row, x + i);
        TargetPixel<Format>::write(row, x + i, blend<Blend>(c, dst));
    }
}

template <TargetFormat Format, Sampling Mode, TextureAddress Address, BlendMode Blend, ColourMode Colours>
void shade_span(const Texture3D* texture, std::uint8_t* row, int x, int count, const Attributes& start,
                const Attributes& step) {
    FixedRamp u{}, v{};
    if constexpr (Mode != Sampling::None) texel_ramps<Mode>(*texture, count, start, step, u, v);
    shade_texels<Format, Mode, Address, Blend, Colours>(texture, row, x, count, start, step, u, v);
}

#if defined(__SSE2__)
// The texel row a point-sampled span reads when it stays on one row and inside it from its first
// pixel to its last (u moves in a straight line, so both ends inside means every pixel is), so
// that its texels can be read without addressing each; null otherwise.
inline const std::uint32_t* steady_texel_row(const Texture3D& texture, const FixedRamp& u, const FixedRamp& v,
                                             int count) {
    if (v.step != 0 || count <= 0) return nullptr;
    const std::int64_t row = v.value >> 32;
    const std::int64_t first = u.value >> 32, last = (u.value + u.step * (count - 1)) >> 32;
    const std::int64_t w = texture.width(), h = texture.height();
    if (row < 0 || row >= h || first < 0 || first >= w || last < 0 || last >= w) return nullptr;
    return texture.expanded_row(static_cast<int>(row));
}

// Where a group of n pixels of a steady span reads n texels side by side (u one texel a pixel, as
// the 1:1 copy of an axis-aligned quad does): the first of them, to be loaded whole; null
// otherwise. Steps of at most one texel that gain n - 1 texels in n - 1 steps gain one each.
inline const std::uint32_t* side_by_side_texels(const std::uint32_t* steady, const FixedRamp& u, int n) {
    if (steady == nullptr || u.step <= 0 || u.step > (std::int64_t{1} << 32)) return nullptr;
    const std::int64_t first = u.value >> 32;
    if (((u.value + u.step * (n - 1)) >> 32) - first != n - 1) return nullptr;
    return steady + first;
}

// Four source pixels, channels in 16-bit lanes (two pixels a register), blended over four X8R8G8B8
// pixels as blend<AlphaOver> blends: s x a + d x (255 - a), divided by 255 as div255 does (a product
// and its complement never pass 255 x 255, so no lane overflows).
inline void over_four_pixels(std::uint8_t* at, __m128i low, __m128i high) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const auto blend_pair = [&](__m128i s, __m128i d) {
        __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a)));
        sum = _mm_add_epi16(sum, half);
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
    };
    auto* target = reinterpret_cast<__m128i*>(at);
    const __m128i dst = _mm_loadu_si128(target);
    const __m128i blended = _mm_packus_epi16(blend_pair(low, _mm_unpacklo_epi8(dst, zero)),
                                             blend_pair(high, _mm_unpackhi_epi8(dst, zero)));
    _mm_storeu_si128(target, _mm_or_si128(blended, _mm_set1_epi32(static_cast<int>(0xFF000000u))));
}

// Four 8-bit source pixels (alpha in the top byte) over four X8R8G8B8 pixels as over_four_pixels
// blends them, with the two groups a picture is mostly made of taken short: all opaque, where the
// blend gives the source itself, and all clear, where it gives the target's colour (its top byte
// set, as every draw sets it).
inline void packed_over_four_pixels(std::uint8_t* at, __m128i src) {
    const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i alpha = _mm_and_si128(src, alpha_bits);
    auto* target = reinterpret_cast<__m128i*>(at);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alpha_bits)) == 0xFFFF) {
        _mm_storeu_si128(target, src);
        return;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) {
        _mm_storeu_si128(target, _mm_or_si128(_mm_loadu_si128(target), alpha_bits));
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    over_four_pixels(at, _mm_unpacklo_epi8(src, zero), _mm_unpackhi_epi8(src, zero));
}

// A flat diffuse colour in 16-bit lanes in the target's byte order (blue first), twice: one pixel's
// channels in each half of a register.
inline __m128i colour_lanes(const Colour& c) {
    return _mm_setr_epi16(static_cast<short>(c.b), static_cast<short>(c.g), static_cast<short>(c.r),
                          static_cast<short>(c.a), static_cast<short>(c.b), static_cast<short>(c.g),
                          static_cast<short>(c.r), static_cast<short>(c.a));
}

// Texel channels in 16-bit lanes times the colour's, divided by 255 as div255 does: the modulate
// stage of shade_texels (a product never passes 255 x 255, so no lane overflows).
inline __m128i modulate_lanes(__m128i texels, __m128i colour) {
    const __m128i product = _mm_add_epi16(_mm_mullo_epi16(texels, colour), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), 8);
}

// Four source pixels modulated by a flat colour (text in its colour, a picture fading) over four
// X8R8G8B8 pixels, as shade_texels modulates and blends them; all clear keeps the target's colour.
inline void tinted_over_four_pixels(std::uint8_t* at, __m128i src, __m128i colour) {
    const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, alpha_bits), _mm_setzero_si128())) == 0xFFFF) {
        auto* target = reinterpret_cast<__m128i*>(at);
        _mm_storeu_si128(target, _mm_or_si128(_mm_loadu_si128(target), alpha_bits));
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    over_four_pixels(at, modulate_lanes(_mm_unpacklo_epi8(src, zero), colour),
                     modulate_lanes(_mm_unpackhi_epi8(src, zero), colour));
}

// Texels already fetched, one a pixel, over `count` X8R8G8B8 pixels from `at` on: eight at a time
// where the processor has AVX2, then four, then one, with the arithmetic of shade_texels. Over
// white and on a row of the texture that is wholly opaque (a backdrop) the blend gives every texel
// as it stands, so the texels are copied.
template <ColourMode Colours>
void fetched_texels_over(std::uint8_t* at, const std::uint32_t* texels, int count, bool opaque, __m128i colour,
                         const Colour& flat) {
    static_assert(Colours != ColourMode::Varying, "one colour along the span");
    if (Colours == ColourMode::White && opaque) {
        std::memcpy(at, texels, 4 * static_cast<std::size_t>(count));
        return;
    }
    int i = 0;
#if ZARVOK_UNFILTERED_AVX2
    if (unfiltered_eight_at_a_time()) {
        i = Colours == ColourMode::White ? white_texels_over_eight(at, texels, count)
                                         : tinted_texels_over_eight(at, texels, count, colour);
    }
#endif
    for (; i + 4 <= count; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
        if constexpr (Colours == ColourMode::White) packed_over_four_pixels(at + 4 * static_cast<std::ptrdiff_t>(i), src);
        else tinted_over_four_pixels(at + 4 * static_cast<std::ptrdiff_t>(i), src, colour);
    }
    using Target = TargetPixel<TargetFormat::X8R8G8B8>;
    for (; i < count; ++i) {
        Colour t = unpack(texels[i]);
        if constexpr (Colours == ColourMode::Flat)
            t = {div255(t.r * flat.r), div255(t.g * flat.g), div255(t.b * flat.b), div255(t.a * flat.a)};
        Target::write(at, i, blend<BlendMode::AlphaOver>(t, Target::read(at, i)));
    }
}

// The commonest textured draws, a picture's texels over an X8R8G8B8 target with point sampling and
// a white or one flat diffuse colour: the same texels and the same arithmetic as shade_span, with
// the four channel blends of a pixel side by side in 16-bit lanes (a product and its complement
// never pass 255 x 255, so no lane overflows).
template <TextureAddress Address, ColourMode Colours>
void point_over_texels(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u, FixedRamp v,
                       const Colour& flat) {
    static_assert(Colours != ColourMode::Varying, "one colour along the span");
    const __m128i colour = colour_lanes(flat);
    std::uint8_t* const first = row + 4 * static_cast<std::ptrdiff_t>(x);
    // A span that stays on one texel row and inside it (a picture at its own size or scaled, not
    // turned) reads its texels straight from that row with no addressing: side by side they are
    // loaded where they lie; otherwise they are picked into a small buffer a stretch at a time and
    // go over from there, by the same loops.
    if (const std::uint32_t* steady = steady_texel_row(*texture, u, v, count); steady != nullptr) {
        const bool opaque = texture->opaque_row(static_cast<int>(v.value >> 32));
        if (const std::uint32_t* run = side_by_side_texels(steady, u, count); run != nullptr)
            return fetched_texels_over<Colours>(first, run, count, opaque, colour, flat);
        constexpr int kStretch = 64;
        alignas(32) std::uint32_t picked[kStretch];
        for (int i = 0; i < count; i += kStretch) {
            const int n = std::min(kStretch, count - i);
            for (int k = 0; k < n; ++k) picked[k] = steady[u.value >> 32], u.value += u.step;
            fetched_texels_over<Colours>(first + 4 * static_cast<std::ptrdiff_t>(i), picked, n, opaque, colour, flat);
        }
        return;
    }
    const auto over = [&](std::uint8_t* at, __m128i src) {
        if constexpr (Colours == ColourMode::White) packed_over_four_pixels(at, src);
        else tinted_over_four_pixels(at, src, colour);
    };
    const int w = texture->width(), h = texture->height();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t texels[4];
        for (std::uint32_t& texel : texels) {
            texel = texture->sampled_argb(address<Address>(u.value >> 32, w), address<Address>(v.value >> 32, h));
            u.value += u.step, v.value += v.step;
        }
        over(row + 4 * static_cast<std::ptrdiff_t>(x + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels)));
    }
    using Target = TargetPixel<TargetFormat::X8R8G8B8>;
    for (; i < count; ++i) {
        Colour t = sample<Sampling::Point, Address>(*texture, u.value, v.value);
        u.value += u.step, v.value += v.step;
        if constexpr (Colours == ColourMode::Flat)
            t = {div255(t.r * flat.r), div255(t.g * flat.g), div255(t.b * flat.b), div255(t.a * flat.a)};
        Target::write(row, x + i, blend<BlendMode::AlphaOver>(t, Target::read(row, x + i)));
    }
}

template <TextureAddress Address>
void point_over_white_texels(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u,
                             FixedRamp v) {
    point_over_texels<Address, ColourMode::White>(texture, row, x, count, u, v, Colour{255, 255, 255, 255});
}

// The same draw over a 5-6-5 target, eight pixels at a time: the destination widened by repeating
// its top bits, each channel blended as blend<AlphaOver> does (in 16-bit lanes, one pixel a lane),
// and narrowed by truncation, as TargetPixel<R5G6B5> reads and writes one pixel.
template <TextureAddress Address>
void point_over_white_texels_565(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u,
                                 FixedRamp v) {
    const int w = texture->width(), h = texture->height();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i byte = _mm_set1_epi32(0xFF);
    // One channel of four texels in 32-bit lanes, for two groups, as eight 16-bit lanes.
    const auto channel_of = [&](__m128i first, __m128i second, int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, shift), byte),
                               _mm_and_si128(_mm_srli_epi32(second, shift), byte));
    };
    const auto mix = [&](__m128i s, __m128i d, __m128i a) {
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a)));
        sum = _mm_add_epi16(sum, half);
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
    };
    const std::uint32_t* steady = steady_texel_row(*texture, u, v, count);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        alignas(16) std::uint32_t texels[8];
        const std::uint32_t* read = texels;
        if (const std::uint32_t* side = side_by_side_texels(steady, u, 8)) {
            read = side;
            u.value += 8 * u.step;
        } else if (steady != nullptr) {
            for (std::uint32_t& texel : texels) texel = steady[u.value >> 32], u.value += u.step;
        } else {
            for (std::uint32_t& texel : texels) {
                texel = texture->sampled_argb(address<Address>(u.value >> 32, w), address<Address>(v.value >> 32, h));
                u.value += u.step, v.value += v.step;
            }
        }
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(read));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(read + 4));
        auto* at = reinterpret_cast<__m128i*>(row + 2 * static_cast<std::ptrdiff_t>(x + i));
        const __m128i dst = _mm_loadu_si128(at);
        const __m128i r5 = _mm_srli_epi16(dst, 11);
        const __m128i g6 = _mm_and_si128(_mm_srli_epi16(dst, 5), _mm_set1_epi16(63));
        const __m128i b5 = _mm_and_si128(dst, _mm_set1_epi16(31));
        const __m128i dr = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
        const __m128i dg = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        const __m128i db = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        const __m128i a = channel_of(first, second, 24);
        const __m128i r = mix(channel_of(first, second, 16), dr, a);
        const __m128i g = mix(channel_of(first, second, 8), dg, a);
        const __m128i b = mix(channel_of(first, second, 0), db, a);
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11),
                                                      _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                                         _mm_srli_epi16(b, 3));
        _mm_storeu_si128(at, out);
    }
    using Target = TargetPixel<TargetFormat::R5G6B5>;
    for (; i < count; ++i) {
        const Colour t = sample<Sampling::Point, Address>(*texture, u.value, v.value);
        u.value += u.step, v.value += v.step;
        Target::write(row, x + i, blend<BlendMode::AlphaOver>(t, Target::read(row, x + i)));
    }
}

// An untextured span of one colour over an X8R8G8B8 target (the veil a dialog lays over the screen
// beneath it, a filled box), eight pixels at a time where the processor has AVX2 and four at a
// time otherwise: the colour and the arithmetic of shade_span.
template <ColourMode Colours>
void shade_span_flat_over(const Texture3D*, std::uint8_t* row, int x, int count, const Attributes& start,
                          const Attributes&) {
    static_assert(Colours != ColourMode::Varying, "one colour along the span");
    Colour c{255, 255, 255, 255};
    if constexpr (Colours == ColourMode::Flat) c = {channel(start.r), channel(start.g), channel(start.b), channel(start.a)};
    const __m128i colour = colour_lanes(c);
    int i = 0;
#if ZARVOK_UNFILTERED_AVX2
    if (unfiltered_eight_at_a_time()) i = colour_over_eight(row + 4 * static_cast<std::ptrdiff_t>(x), count, colour);
#endif
    for (; i + 4 <= count; i += 4) over_four_pixels(row + 4 * static_cast<std::ptrdiff_t>(x + i), colour, colour);
    using Target = TargetPixel<TargetFormat::X8R8G8B8>;
    for (; i < count; ++i) Target::write(row, x + i, blend<BlendMode::AlphaOver>(c, Target::read(row, x + i)));
}

// A flat colour's channels as the general loop takes them from a span's start.
inline Colour flat_colour(const Attributes& start) {
    return {channel(start.r), channel(start.g), channel(start.b), channel(start.a)};
}

// The point-sampled span over X8R8G8B8 in one flat colour, its ramps made from the attributes.
template <TextureAddress Address>
void shade_span_point_over_flat(const Texture3D* texture, std::uint8_t* row, int x, int count, const Attributes& start,
                                const Attributes& step) {
    FixedRamp u, v;
    texel_ramps<Sampling::Point>(*texture, count, start, step, u, v);
    point_over_texels<Address, ColourMode::Flat>(texture, row, x, count, u, v, flat_colour(start));
}

// The point-sampled span over white for either target, its ramps made from the attributes.
template <TargetFormat Format, TextureAddress Address>
void shade_span_point_over_white(const Texture3D* texture, std::uint8_t* row, int x, int count,
                                 const Attributes& start, const Attributes& step) {
    FixedRamp u, v;
    texel_ramps<Sampling::Point>(*texture, count, start, step, u, v);
    if constexpr (Format == TargetFormat::R5G6B5) {
        point_over_white_texels_565<Address>(texture, row, x, count, u, v);
    } else {
        point_over_white_texels<Address>(texture, row, x, count, u, v);
    }
}

// A part of shade_span_point_over_white's span: the ramps of the whole span, moved on to the part.
template <TargetFormat Format, TextureAddress Address>
void shade_part_point_over_white(const Texture3D* texture, std::uint8_t* row, int x, int count,
                                 const Attributes& start, const Attributes& step, int first, int n) {
    FixedRamp u, v;
    texel_ramps<Sampling::Point>(*texture, count, start, step, u, v);
    if constexpr (Format == TargetFormat::R5G6B5) {
        point_over_white_texels_565<Address>(texture, row, x + first, n, moved_on(u, first), moved_on(v, first));
    } else {
        point_over_white_texels<Address>(texture, row, x + first, n, moved_on(u, first), moved_on(v, first));
    }
}
#endif

// The quickest loop that point-samples these states from ramps already made.
template <TargetFormat Format, TextureAddress Address, BlendMode Blend, ColourMode Colours>
void point_texels(const Texture3D* texture, std::uint8_t* row, int x, int count, const Attributes& start,
                  const Attributes& step, FixedRamp u, FixedRamp v) {
#if defined(__SSE2__)
    if constexpr (Blend == BlendMode::AlphaOver && Colours == ColourMode::White) {
        if constexpr (Format == TargetFormat::X8R8G8B8)
            return point_over_white_texels<Address>(texture, row, x, count, u, v);
        if constexpr (Format == TargetFormat::R5G6B5)
            return point_over_white_texels_565<Address>(texture, row, x, count, u, v);
    }
    if constexpr (Blend == BlendMode::AlphaOver && Colours == ColourMode::Flat && Format == TargetFormat::X8R8G8B8)
        return point_over_texels<Address, ColourMode::Flat>(texture, row, x, count, u, v, flat_colour(start));
#endif
    shade_texels<Format, Sampling::Point, Address, Blend, Colours>(texture, row, x, count, start, step, u, v);
}

}  // namespace platform::reference3d
