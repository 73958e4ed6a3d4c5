// The textured pixel step onto 32-bit pictures: one pixel pipeline (fetch, starting alpha, skip,
// modulation by the draw colour and the vertex colours, opaque or translucent write) instantiated
// per option set at build time, so no span loop tests an option; the plain translucent sprite also
// walks its spans four pixels at a time, or sixteen where the processor has AVX-512. Internal to
// the rasteriser (and its tests).
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/raster/textured_span_wide.hpp"
#include "engine/raster/triangle_frame.hpp"

namespace Lyra::raster_textured32 {

using raster_frame::kFieldAlpha;
using raster_frame::kFieldU;


enum class Layout { Argb8888, Rgb888 };

struct Sample {
    std::uint32_t a, r, g, b;
};

inline std::uint32_t Channel16(std::uint32_t value) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(value), 0, 0xFFFFFF));
}

// What a pixel step reads of the texture. Sizes are kept wider than a pixel word so that the
// compiler knows a pixel store cannot change them and keeps them in registers.
struct Texels {
    const std::uint32_t* pixels;
    std::uint64_t width;
    std::uint64_t count;

    std::uint32_t At(std::uint32_t index) const { return index < count ? pixels[index] : 0u; }
};

// Nearest texel; coordinates are not wrapped per axis, and an index past the picture reads 0.
inline Sample FetchNearest(const Texels& texture, std::uint32_t u, std::uint32_t v) {
    const std::uint32_t texel = texture.At(static_cast<std::uint32_t>(texture.width) * (v >> 16) + (u >> 16));
    return {texel >> 24, (texel >> 16) & 0xFFu, (texel >> 8) & 0xFFu, texel & 0xFFu};
}

// Bilinear over the four texels around the sample point, weighted by their alphas, so the colour
// comes out premultiplied and a transparent texel lends no colour to its neighbours.
inline Sample FetchSmooth(const Texels& texture, std::uint32_t u, std::uint32_t v) {
    const std::uint32_t width = static_cast<std::uint32_t>(texture.width);
    const std::int32_t su = static_cast<std::int32_t>(u - 0x8000u);
    const std::int32_t sv = static_cast<std::int32_t>(v - 0x8000u);
    const std::int32_t fu = SoftwareFixedFloor(su);
    const std::int32_t fv = SoftwareFixedFloor(sv);
    const std::uint32_t base =
        width * static_cast<std::uint32_t>(fv >> 16) + static_cast<std::uint32_t>(fu >> 16);
    const std::uint32_t t00 = texture.At(base);
    const std::uint32_t t10 = texture.At(base + 1);
    const std::uint32_t t01 = texture.At(base + width);
    const std::uint32_t t11 = texture.At(base + width + 1);
    const std::uint32_t fx = ((static_cast<std::uint32_t>(su) - static_cast<std::uint32_t>(fu)) & 0xFFFEu) + 1;
    const std::uint32_t fy = ((static_cast<std::uint32_t>(sv) - static_cast<std::uint32_t>(fv)) & 0xFFFEu) + 1;
    const std::uint32_t gx = 0x10000u - fx;
    const std::uint32_t gy = 0x10000u - fy;
    const std::uint32_t w00 = ((t00 >> 24) * ((gx * gy) >> 16)) >> 16;
    const std::uint32_t w10 = ((t10 >> 24) * ((fx * gy) >> 16)) >> 16;
    const std::uint32_t w01 = ((t01 >> 24) * ((gx * fy) >> 16)) >> 16;
    const std::uint32_t w11 = ((t11 >> 24) * ((fx * fy) >> 16)) >> 16;
    const auto mix = [&](int shift) {
        return (((t00 >> shift) & 0xFFu) * w00 + ((t10 >> shift) & 0xFFu) * w10 + ((t01 >> shift) & 0xFFu) * w01 +
                ((t11 >> shift) & 0xFFu) * w11) >>
               8;
    };
    return {w00 + w10 + w01 + w11, mix(16), mix(8), mix(0)};
}

inline std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Source over an opaque destination, where the composite alpha is 256 and the division a shift.
// Red and blue share one word (srb: red in bits 16-23, blue in 0-7; sg: green in 8-15): each
// lane's sum stays below 2^16, so neither spills into the other.
inline std::uint32_t ComposeOverOpaque8888(std::uint32_t destination, std::uint32_t a, std::uint32_t srb,
                                           std::uint32_t sg) {
    const std::uint32_t inverse = 256 - a;
    const std::uint32_t prb = (((destination & 0xFF00FFu) * 255) >> 8) & 0xFF00FFu;
    const std::uint32_t pg = (((destination & 0xFF00u) * 255) >> 8) & 0xFF00u;
    const std::uint32_t rb = ((inverse * prb + (srb << 8)) >> 8) & 0xFF00FFu;
    const std::uint32_t g = ((inverse * pg + (sg << 8)) >> 8) & 0xFF00u;
    return 0xFF000000u | rb | g;
}

// Source over a destination with its own alpha; s is the source channel already weighted by a.
inline std::uint32_t Compose8888(std::uint32_t destination, std::uint32_t a, std::uint32_t sr, std::uint32_t sg,
                                 std::uint32_t sb) {
    const std::uint32_t d = destination >> 24;
    const std::uint32_t inverse = 256 - a;
    if (d == 255 && a != 0) return ComposeOverOpaque8888(destination, a, (sr << 16) | sb, sg << 8);
    const std::uint32_t pr = (((destination >> 16) & 0xFFu) * d) >> 8;
    const std::uint32_t pg = (((destination >> 8) & 0xFFu) * d) >> 8;
    const std::uint32_t pb = ((destination & 0xFFu) * d) >> 8;
    const std::uint32_t k = 256 - ((inverse * (256 - d)) >> 8);
    if (k == 0) return 0;
    // Rounding in premultiplied samples can make a quotient reach 256; it means full intensity.
    return Pack(k - 1, std::min((inverse * pr + 256 * sr) / k, 255u), std::min((inverse * pg + 256 * sg) / k, 255u),
                std::min((inverse * pb + 256 * sb) / k, 255u));
}

// The destination's top byte is no alpha: never read, always written as 0xFF.
inline std::uint32_t Compose888(std::uint32_t destination, std::uint32_t a, std::uint32_t sr, std::uint32_t sg,
                                std::uint32_t sb) {
    const std::uint32_t inverse = 255 - a;
    return Pack(255, std::min(sr + ((((destination >> 16) & 0xFFu) * inverse) >> 8), 255u),
                std::min(sg + ((((destination >> 8) & 0xFFu) * inverse) >> 8), 255u),
                std::min(sb + (((destination & 0xFFu) * inverse) >> 8), 255u));
}

// The plain translucent sprite's pixel: the texel stays packed and red and blue are weighted
// together; each lane's product stays inside its 16 bits.
inline void DrawSpriteTexel(std::uint32_t* pixel, std::uint32_t texel) {
    const std::uint32_t a = texel >> 24;
    if (a <= 8) return;
    if (a >= 240) {
        *pixel = texel | 0xFF000000u;
        return;
    }
    const std::uint32_t destination = *pixel;
    if ((destination >> 24) == 255) {
        const std::uint32_t srb = (((texel & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
        const std::uint32_t sg = (((texel & 0xFF00u) * a) >> 8) & 0xFF00u;
        *pixel = ComposeOverOpaque8888(destination, a, srb, sg);
        return;
    }
    *pixel = Compose8888(destination, a, (((texel >> 16) & 0xFFu) * a) >> 8, (((texel >> 8) & 0xFFu) * a) >> 8,
                         ((texel & 0xFFu) * a) >> 8);
}

#if defined(__SSE2__)
// Four sprite texels over four opaque destination pixels with DrawSpriteTexel's arithmetic, per
// channel in 16-bit lanes: s = t a / 256, p = d 255 / 256, out = s + (256 - a) p / 256; faint
// texels keep the destination, nearly opaque ones replace it.
inline void DrawFourSpriteTexelsOverOpaque(std::uint32_t* pixel, __m128i texels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
    auto half = [&](__m128i t, __m128i d) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
        const __m128i s = _mm_srli_epi16(_mm_mullo_epi16(t, alpha), 8);
        const __m128i p = _mm_srli_epi16(_mm_mullo_epi16(d, k255), 8);
        return _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(k256, alpha), p), 8));
    };
    const __m128i low = half(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(dest, zero));
    const __m128i high = half(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(dest, zero));
    const __m128i opaqueTop = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i out = _mm_or_si128(_mm_packus_epi16(low, high), opaqueTop);
    const __m128i alpha32 = _mm_srli_epi32(texels, 24);
    const __m128i faint = _mm_cmplt_epi32(alpha32, _mm_set1_epi32(9));
    const __m128i solid = _mm_cmpgt_epi32(alpha32, _mm_set1_epi32(239));
    out = _mm_or_si128(_mm_and_si128(solid, _mm_or_si128(texels, opaqueTop)), _mm_andnot_si128(solid, out));
    out = _mm_or_si128(_mm_and_si128(faint, dest), _mm_andnot_si128(faint, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), out);
}
#endif

template <bool kSmooth, bool kTint, bool kVertexColors, bool kBlend, Layout kLayout>
struct TexturedStep {
    using Pixel = std::uint32_t;
    // Vertex colours come first in the record, so with them the attributes are a, r, g, b, u, v.
    static constexpr int kFirst = kVertexColors ? kFieldAlpha : kFieldU;
    static constexpr int kCount = kVertexColors ? 6 : 2;
    static constexpr int kU = kVertexColors ? 4 : 0;
    static constexpr bool kModulated = kTint || kVertexColors;
    static constexpr bool kPlainSprite = !kSmooth && !kModulated && kBlend && kLayout == Layout::Argb8888;

    Texels texture;
    // The draw colour's channels, alpha first; wide for the same reason as the texel sizes.
    std::uint64_t color[4];
    // The plain sprite's span may go sixteen at a time; chosen once per triangle, when the step is made.
    bool sixteenAtATime = kPlainSprite && raster_pixels::TexturedSpansSixteenAtATime();

    void operator()(std::uint32_t* pixel, const std::uint32_t* c) const {
        if constexpr (kPlainSprite) {
            // The plain translucent sprite, the commonest draw.
            DrawSpriteTexel(pixel, texture.At(static_cast<std::uint32_t>(texture.width) * (c[kU + 1] >> 16) +
                                              (c[kU] >> 16)));
            return;
        }
        Sample s = kSmooth ? FetchSmooth(texture, c[kU], c[kU + 1]) : FetchNearest(texture, c[kU], c[kU + 1]);
        std::uint32_t a = kBlend ? s.a : 255u;
        if constexpr (kBlend) {
            if (a <= 8) return;
        }
        if constexpr (!kModulated && !kBlend) {
            *pixel = Pack(255, s.r, s.g, s.b);
            return;
        } else {
            if constexpr (kModulated) {
                std::uint32_t mA, mR, mG, mB;
                if constexpr (kTint && kVertexColors) {
                    // The draw colour acts once: it scales the vertex factor, not the sample again.
                    mA = (static_cast<std::uint32_t>(color[0]) * Channel16(c[0])) >> 24;
                    mR = (static_cast<std::uint32_t>(color[1]) * Channel16(c[1])) >> 24;
                    mG = (static_cast<std::uint32_t>(color[2]) * Channel16(c[2])) >> 24;
                    mB = (static_cast<std::uint32_t>(color[3]) * Channel16(c[3])) >> 24;
                } else if constexpr (kTint) {
                    mA = static_cast<std::uint32_t>(color[0]);
                    mR = static_cast<std::uint32_t>(color[1]);
                    mG = static_cast<std::uint32_t>(color[2]);
                    mB = static_cast<std::uint32_t>(color[3]);
                } else {
                    mA = Channel16(c[0]) >> 16;
                    mR = Channel16(c[1]) >> 16;
                    mG = Channel16(c[2]) >> 16;
                    mB = Channel16(c[3]) >> 16;
                }
                a = (a * mA) >> 8;
                s.r = (s.r * mR) >> 8;
                s.g = (s.g * mG) >> 8;
                s.b = (s.b * mB) >> 8;
                if constexpr (kSmooth) {
                    s.r = (s.r * mA) >> 8;
                    s.g = (s.g * mA) >> 8;
                    s.b = (s.b * mA) >> 8;
                }
            }
            if (a >= 240) {
                *pixel = Pack(255, s.r, s.g, s.b);
                return;
            }
            // Smooth samples are premultiplied already.
            const std::uint32_t sr = kSmooth ? s.r : (s.r * a) >> 8;
            const std::uint32_t sg = kSmooth ? s.g : (s.g * a) >> 8;
            const std::uint32_t sb = kSmooth ? s.b : (s.b * a) >> 8;
            if constexpr (kLayout == Layout::Argb8888) {
                *pixel = Compose8888(*pixel, a, sr, sg, sb);
            } else {
                *pixel = Compose888(*pixel, a, sr, sg, sb);
            }
        }
    }

    // The plain sprite's span: four texels at a time over opaque destinations (the screen, and most
    // pictures drawn into), one at a time elsewhere; the same pixels as the one-pixel step.
    void Span(std::uint32_t* pixel, std::int64_t count, const std::uint32_t* c, const std::uint32_t* dc) const
        requires kPlainSprite
    {
        std::uint32_t u = c[kU], v = c[kU + 1];
        const std::uint32_t du = dc[kU], dv = dc[kU + 1];
        const auto width = static_cast<std::uint32_t>(texture.width);
#if ZARVOK_RASTER_AVX512
        if (sixteenAtATime) {
            raster_pixels::DrawSpriteSpan8888Avx512(
                pixel, count, u, v, du, dv,
                raster_pixels::TexelRows{texture.pixels, width, static_cast<std::uint32_t>(texture.count)});
            return;
        }
#endif
        auto next = [&] {
            const std::uint32_t texel = texture.At(width * (v >> 16) + (u >> 16));
            u += du, v += dv;
            return texel;
        };
#if defined(__SSE2__)
        for (; count >= 4; count -= 4, pixel += 4) {
            // Four texels side by side in one row (the 1:1 copy of an axis-aligned quad) are read
            // as a blit reads them.
            const std::int64_t first = raster_frame::ConsecutiveTexels(width, texture.count, u, v, du, dv, 4);
            if (first >= 0 && (pixel[0] & pixel[1] & pixel[2] & pixel[3]) >= 0xFF000000u) {
                DrawFourSpriteTexelsOverOpaque(
                    pixel, _mm_loadu_si128(reinterpret_cast<const __m128i*>(texture.pixels + first)));
                u += 4 * du, v += 4 * dv;
                continue;
            }
            const std::uint32_t t0 = next(), t1 = next(), t2 = next(), t3 = next();
            if ((pixel[0] & pixel[1] & pixel[2] & pixel[3]) >= 0xFF000000u) {
                DrawFourSpriteTexelsOverOpaque(pixel, _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1),
                                                                     static_cast<int>(t2), static_cast<int>(t3)));
            } else {
                DrawSpriteTexel(pixel, t0), DrawSpriteTexel(pixel + 1, t1);
                DrawSpriteTexel(pixel + 2, t2), DrawSpriteTexel(pixel + 3, t3);
            }
        }
        if (count > 0) {
            // The last few in a copy: texels past the span are transparent and leave it alone.
            std::uint32_t copy[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
            std::uint32_t t[4] = {};
            for (std::int64_t k = 0; k < count; ++k) copy[k] = pixel[k], t[k] = next();
            if ((copy[0] & copy[1] & copy[2] & copy[3]) >= 0xFF000000u) {
                DrawFourSpriteTexelsOverOpaque(copy, _mm_setr_epi32(static_cast<int>(t[0]), static_cast<int>(t[1]),
                                                                    static_cast<int>(t[2]), static_cast<int>(t[3])));
            } else {
                for (std::int64_t k = 0; k < count; ++k) DrawSpriteTexel(copy + k, t[k]);
            }
            for (std::int64_t k = 0; k < count; ++k) pixel[k] = copy[k];
        }
#else
        for (; count > 0; --count, ++pixel) DrawSpriteTexel(pixel, next());
#endif
    }
};

}  // namespace Lyra::raster_textured32
