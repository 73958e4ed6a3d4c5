// The pixel steps of the triangle fillers: texel fetch and the 2 x 2 filtered sample, modulation
// by the draw colour and the vertex colours, and the alpha writes onto 565, 555 and 888 pixels.
// One template covers every textured member; a member is its options plus a destination packing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/raster/software_triangles.hpp"
#include "engine/raster/textured_span_wide.hpp"
#include "engine/raster/triangle_frame.hpp"

namespace Lyra::raster_pixels {

// Below this starting alpha a blended pixel is skipped; from the opaque alpha on it is stored
// without reading the destination.
constexpr std::uint32_t kSkipAlpha = 8;
constexpr std::uint32_t kOpaqueAlpha = 240;

// The largest 16.16 channel value whose whole part is 255; interpolation can overshoot by a unit.
constexpr std::int32_t kChannelMax16 = 0x00ffffff;

inline std::uint32_t ClampChannel16(std::uint32_t value) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(value), 0, kChannelMax16));
}
// The four interpolated channels held to 0..0xffffff. Stepping leaves them in range but for a
// rare unit of overshoot, so the clamp hides behind one test of their top bytes.
inline void ClampChannels16(std::uint32_t* channels) {
    if (((channels[0] | channels[1] | channels[2] | channels[3]) & 0xff000000u) != 0) [[unlikely]] {
        for (int i = 0; i < 4; ++i) channels[i] = ClampChannel16(channels[i]);
    }
}
inline std::uint32_t ClampChannel(std::int32_t value) {
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

// The texture as the pixel steps read it: a negative count or width from a broken record reads
// nothing rather than something outside the texels.
struct Texels {
    const std::uint32_t* pixels;
    std::uint32_t width;
    std::uint32_t count;

    explicit Texels(const SoftwareTextureInfo* info)
        : pixels(info->pixels),
          width(info->width > 0 ? static_cast<std::uint32_t>(info->width) : 0),
          count(info->pixels != nullptr && info->width > 0 && info->pixelCount > 0
                    ? static_cast<std::uint32_t>(info->pixelCount)
                    : 0) {}

    std::uint32_t At(std::uint32_t index) const { return index < count ? pixels[index] : 0; }

    // The texel under (u, v); coordinates are neither clamped nor wrapped per axis, so a column past
    // the width reads on into the next row, and anything outside the texels is transparent black.
    std::uint32_t Point(std::uint32_t u, std::uint32_t v) const { return At(width * (v >> 16) + (u >> 16)); }
};

}  // namespace Lyra::raster_pixels

namespace Lyra {

// The 2 x 2 filtered sample around (u, v): bilinear weights times each texel's own alpha, so the
// colour comes out premultiplied by the sample's alpha (at most 254). Indices left of or above the
// texels are negative and, like those past the end, read as transparent black.
inline std::uint32_t SoftwareSmoothSample(const raster_pixels::Texels& texels, std::uint32_t u, std::uint32_t v) {
    const std::int32_t us = static_cast<std::int32_t>(u - 0x8000u);
    const std::int32_t vs = static_cast<std::int32_t>(v - 0x8000u);
    const std::int32_t fu = SoftwareFixedFloor(us);
    const std::int32_t fv = SoftwareFixedFloor(vs);
    const std::uint32_t base =
        texels.width * static_cast<std::uint32_t>(fv >> 16) + static_cast<std::uint32_t>(fu >> 16);
    const std::uint32_t t00 = texels.At(base);
    const std::uint32_t t10 = texels.At(base + 1);
    const std::uint32_t t01 = texels.At(base + texels.width);
    const std::uint32_t t11 = texels.At(base + texels.width + 1);
    // Odd weights from 1 to 0xffff keep every product of two within 32 bits.
    const std::uint32_t wx = (static_cast<std::uint32_t>(us - fu) & 0xfffe) + 1;
    const std::uint32_t wy = (static_cast<std::uint32_t>(vs - fv) & 0xfffe) + 1;
    const std::uint32_t ix = 0x10000 - wx;
    const std::uint32_t iy = 0x10000 - wy;
    const std::uint32_t a00 = ((t00 >> 24) * ((ix * iy) >> 16)) >> 16;
    const std::uint32_t a10 = ((t10 >> 24) * ((wx * iy) >> 16)) >> 16;
    const std::uint32_t a01 = ((t01 >> 24) * ((ix * wy) >> 16)) >> 16;
    const std::uint32_t a11 = ((t11 >> 24) * ((wx * wy) >> 16)) >> 16;
    const std::uint32_t alpha = a00 + a10 + a01 + a11;
    // Red and blue share a product: the weights sum to at most 254, so blue stays below bit 16.
    const std::uint32_t rb =
        (((t00 & 0xff00ff) * a00 + (t10 & 0xff00ff) * a10 + (t01 & 0xff00ff) * a01 + (t11 & 0xff00ff) * a11) >>
         8) &
        0xff00ff;
    const std::uint32_t g =
        (((t00 & 0xff00) * a00 + (t10 & 0xff00) * a10 + (t01 & 0xff00) * a01 + (t11 & 0xff00) * a11) >> 8) &
        0xff00;
    return (alpha << 24) | rb | g;
}

}  // namespace Lyra

namespace Lyra::raster_pixels {

// Each colour channel of c times its factor / 256; the alpha byte is dropped.
inline std::uint32_t Tint(std::uint32_t c, std::uint32_t kr, std::uint32_t kg, std::uint32_t kb) {
    return ((((c & 0xff0000) * kr) >> 8) & 0xff0000) | ((((c & 0xff00) * kg) >> 8) & 0xff00) |
           ((((c & 0xff) * kb) >> 8) & 0xff);
}

// Each colour channel of c times k / 256; the alpha byte is dropped.
inline std::uint32_t Scale(std::uint32_t c, std::uint32_t k) {
    return ((((c & 0xff00ff) * k) >> 8) & 0xff00ff) | ((((c & 0xff00) * k) >> 8) & 0xff00);
}

// 16-bit destinations. The destination keeps (255 - a) >> 3 thirty-seconds of each field.
template <std::uint32_t kRedShift, std::uint32_t kRedMask, std::uint32_t kGreenShift, std::uint32_t kGreenMask>
struct Packing16 {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kRedBlue = kRedMask | 0x1f;
    static constexpr int kRedField = 19 - static_cast<int>(kRedShift);  // the red field's lowest bit

    static std::uint16_t Pack(std::uint32_t c) {
        return static_cast<std::uint16_t>(((c >> kRedShift) & kRedMask) | ((c >> kGreenShift) & kGreenMask) |
                                          ((c >> 3) & 0x1f));
    }
    static std::uint32_t Keep(std::uint16_t d, std::uint32_t alpha) {
        const std::uint32_t f = (255 - alpha) >> 3;
        return (((d & kRedBlue) * f >> 5) & kRedBlue) | (((d & kGreenMask) * f >> 5) & kGreenMask);
    }
    static std::uint16_t Opaque(std::uint32_t c) { return Pack(c); }
    // c already weighted: a plain sum, no field carries into the next.
    static std::uint16_t Blend(std::uint16_t d, std::uint32_t c, std::uint32_t alpha) {
        return static_cast<std::uint16_t>(Pack(c) + Keep(d, alpha));
    }
};

using Packing565 = Packing16<8, 0xf800, 5, 0x7e0>;
using Packing555 = Packing16<9, 0x7c00, 6, 0x3e0>;

// The template arguments of a 16-bit packing, for the vector steps.
template <class P>
struct Fields16;
template <std::uint32_t kRS, std::uint32_t kRM, std::uint32_t kGS, std::uint32_t kGM>
struct Fields16<Packing16<kRS, kRM, kGS, kGM>> {
    static constexpr std::uint32_t kRedShift = kRS, kRedMask = kRM, kGreenShift = kGS, kGreenMask = kGM;
};

// 888 destinations: the top byte is never read and always written as 0xff; the destination
// keeps (255 - a) / 256 of each channel.
struct Packing888 {
    using Pixel = std::uint32_t;
    static std::uint32_t Opaque(std::uint32_t c) { return c | 0xff000000u; }
    // c already weighted: no channel of the sum exceeds 255.
    static std::uint32_t Blend(std::uint32_t d, std::uint32_t c, std::uint32_t alpha) {
        return ((c & 0xffffff) + Scale(d, 255 - alpha)) | 0xff000000u;
    }
};

// Where a member's factors come from.
enum class Factors { kNone, kColour, kVertex, kVertexAndColour };

// The four factors, each 0..255, of one pixel.
struct Factor4 {
    std::uint32_t a, r, g, b;
};

// The draw colour with its channels held to 0..255 once per triangle.
inline Factor4 ColourFactors(const SoftwareColor* color) {
    return {ClampChannel(color->alpha), ClampChannel(color->red), ClampChannel(color->green),
            ClampChannel(color->blue)};
}

#if defined(__SSE2__)
// Eight point-sampled texels blended onto eight 16-bit pixels with WriteSample's arithmetic: the
// colour scaled by its alpha and packed, plus each destination field times (255 - a) >> 3 over 32;
// faint texels keep the pixel, nearly opaque ones are packed whole.
template <class Packing>
inline void BlendEightTexels16(std::uint16_t* pixel, __m128i low, __m128i high) {
    using Fields = Fields16<Packing>;
    const __m128i zero = _mm_setzero_si128();
    auto scaled = [&](__m128i texels) {
        auto half = [&](__m128i t) {
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
            return _mm_srli_epi16(_mm_mullo_epi16(t, alpha), 8);
        };
        return _mm_packus_epi16(half(_mm_unpacklo_epi8(texels, zero)), half(_mm_unpackhi_epi8(texels, zero)));
    };
    auto pack = [&](__m128i c) {
        const __m128i fields = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, static_cast<int>(Fields::kRedShift)),
                                       _mm_set1_epi32(static_cast<int>(Fields::kRedMask))),
                         _mm_and_si128(_mm_srli_epi32(c, static_cast<int>(Fields::kGreenShift)),
                                       _mm_set1_epi32(static_cast<int>(Fields::kGreenMask)))),
            _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x1f)));
        // Sign-extend the low halves so that the signed pack keeps their bits.
        return _mm_srai_epi32(_mm_slli_epi32(fields, 16), 16);
    };
    const __m128i colour = _mm_packs_epi32(pack(scaled(low)), pack(scaled(high)));
    const __m128i solid = _mm_packs_epi32(pack(low), pack(high));
    const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(low, 24), _mm_srli_epi32(high, 24));
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
    const __m128i f = _mm_srli_epi16(_mm_sub_epi16(_mm_set1_epi16(255), alpha), 3);
    constexpr int kRed = Packing::kRedField;
    const __m128i red = _mm_srli_epi16(_mm_and_si128(dest, _mm_set1_epi16(static_cast<short>(Fields::kRedMask))), kRed);
    const __m128i green = _mm_srli_epi16(_mm_and_si128(dest, _mm_set1_epi16(static_cast<short>(Fields::kGreenMask))), 5);
    const __m128i blue = _mm_and_si128(dest, _mm_set1_epi16(0x1f));
    const __m128i keep = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(_mm_mullo_epi16(red, f), 5), kRed),
                     _mm_slli_epi16(_mm_srli_epi16(_mm_mullo_epi16(green, f), 5), 5)),
        _mm_srli_epi16(_mm_mullo_epi16(blue, f), 5));
    __m128i out = _mm_add_epi16(colour, keep);
    const __m128i opaque = _mm_cmpgt_epi16(alpha, _mm_set1_epi16(static_cast<short>(kOpaqueAlpha - 1)));
    const __m128i faint = _mm_cmplt_epi16(alpha, _mm_set1_epi16(static_cast<short>(kSkipAlpha + 1)));
    out = _mm_or_si128(_mm_and_si128(opaque, solid), _mm_andnot_si128(opaque, out));
    out = _mm_or_si128(_mm_and_si128(faint, dest), _mm_andnot_si128(faint, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), out);
}

// Four point-sampled texels blended onto four 888 pixels with WriteSample's arithmetic, per
// channel in 16-bit lanes: c a / 256 + d (255 - a) / 256, the top byte 0xff; faint texels keep the
// pixel, nearly opaque ones are stored whole.
inline void BlendFourTexels888(std::uint32_t* pixel, __m128i texels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
    auto half = [&](__m128i t, __m128i d) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
        const __m128i colour = _mm_srli_epi16(_mm_mullo_epi16(t, alpha), 8);
        return _mm_add_epi16(colour, _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, alpha)), 8));
    };
    const __m128i low = half(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(dest, zero));
    const __m128i high = half(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(dest, zero));
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xff000000u));
    __m128i out = _mm_or_si128(_mm_packus_epi16(low, high), top);
    const __m128i alpha32 = _mm_srli_epi32(texels, 24);
    const __m128i opaque = _mm_cmpgt_epi32(alpha32, _mm_set1_epi32(static_cast<int>(kOpaqueAlpha - 1)));
    const __m128i faint = _mm_cmplt_epi32(alpha32, _mm_set1_epi32(static_cast<int>(kSkipAlpha + 1)));
    out = _mm_or_si128(_mm_and_si128(opaque, _mm_or_si128(texels, top)), _mm_andnot_si128(opaque, out));
    out = _mm_or_si128(_mm_and_si128(faint, dest), _mm_andnot_si128(faint, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), out);
}
#endif

// The pixel step of every textured member. c holds the interpolated attributes: u, v without
// vertex colours; alpha, red, green, blue, u, v with them. The draw colour acts once on a pixel.
template <class Packing, bool kSmooth, bool kBlend, Factors kFactors>
struct TexturedStep {
    using Pixel = typename Packing::Pixel;
    static constexpr bool kVertex = kFactors == Factors::kVertex || kFactors == Factors::kVertexAndColour;
    static constexpr int kFirst = kVertex ? raster_frame::kFieldAlpha : raster_frame::kFieldU;
    static constexpr int kCount = kVertex ? 6 : 2;
    static constexpr int kU = kVertex ? 4 : 0;

    // The plain point-sampled blend onto 16 bits, whose span may take the sixteen-at-a-time form.
    static constexpr bool kMayGoSixteen = sizeof(Pixel) == 2 && !kSmooth && kBlend && kFactors == Factors::kNone;

    Texels texels;
    Factor4 colour;
    bool sixteenAtATime;  // chosen once per triangle

    TexturedStep(const SoftwareTextureInfo* texture, const SoftwareColor* color)
        : texels(texture),
          colour(kFactors == Factors::kNone || kFactors == Factors::kVertex ? Factor4{255, 255, 255, 255}
                                                                            : ColourFactors(color)),
          sixteenAtATime(kMayGoSixteen && TexturedSpansSixteenAtATime()) {}

    Factor4 FactorsAt(const std::uint32_t* c) const {
        if constexpr (kFactors == Factors::kColour) {
            return colour;
        } else {
            std::uint32_t v[4] = {c[0], c[1], c[2], c[3]};
            ClampChannels16(v);
            if constexpr (kFactors == Factors::kVertex) {
                return {v[0] >> 16, v[1] >> 16, v[2] >> 16, v[3] >> 16};
            } else {
                return {(colour.a * v[0]) >> 24, (colour.r * v[1]) >> 24, (colour.g * v[2]) >> 24,
                        (colour.b * v[3]) >> 24};
            }
        }
    }

    void operator()(Pixel* pixel, const std::uint32_t* c) const {
        const std::uint32_t sample = kSmooth ? SoftwareSmoothSample(texels, c[kU], c[kU + 1]) : texels.Point(c[kU], c[kU + 1]);
        const std::uint32_t start = kBlend ? sample >> 24 : 255;
        if (kBlend && start <= kSkipAlpha) return;
        if constexpr (kFactors == Factors::kNone) {
            if constexpr (kBlend) {
                WriteSample(pixel, sample, start);
            } else {
                *pixel = Packing::Pack(sample & 0xffffff);
            }
        } else {
            const Factor4 k = FactorsAt(c);
            const std::uint32_t alpha = (start * k.a) >> 8;
            std::uint32_t colour = Tint(sample, k.r, k.g, k.b);
            // A filtered sample is premultiplied; weighting by the alpha factor keeps it so.
            if constexpr (kSmooth) colour = Scale(colour, k.a);
            WriteSample(pixel, colour, alpha);
        }
    }

    // The plain point-sampled blend walks its span a vector at a time (eight 16-bit pixels or four
    // 888 ones), with the same pixels as the one-pixel step; a last, shorter group is blended in a
    // copy.
    static constexpr int kGroup = sizeof(Pixel) == 2 ? 8 : 4;

#if defined(__SSE2__)
    // `high` holds texels 4 to 7 of a 16-bit group; an 888 group has four only.
    static void BlendGroup(Pixel* at, __m128i low, __m128i high) {
        if constexpr (kGroup == 8) {
            BlendEightTexels16<Packing>(at, low, high);
        } else {
            (void)high;
            BlendFourTexels888(at, low);
        }
    }
#endif

    void Span(Pixel* pixel, std::int64_t count, const std::uint32_t* c, const std::uint32_t* dc) const
        requires(!kSmooth && kBlend && kFactors == Factors::kNone)
    {
        std::uint32_t u = c[kU], v = c[kU + 1];
        const std::uint32_t du = dc[kU], dv = dc[kU + 1];
#if ZARVOK_RASTER_AVX512
        if constexpr (kMayGoSixteen) {
            if (sixteenAtATime) {
                BlendTexelSpan16Avx512<Packing>(pixel, count, u, v, du, dv,
                                                TexelRows{texels.pixels, texels.width, texels.count});
                return;
            }
        }
#endif
#if defined(__SSE2__)
        // The next texel, or a transparent one past the span, which leaves its pixel alone.
        auto next = [&](bool inside) {
            if (!inside) return 0u;
            const std::uint32_t texel = texels.Point(u, v);
            u += du, v += dv;
            return texel;
        };
        // Four texels gathered in registers: stored one by one and loaded as a vector, they would
        // stall that load until the stores had left (it cannot be forwarded from them), at every
        // group of a stretched or turned quad.
        auto gather = [&](std::int64_t n) {
            const std::uint32_t t0 = next(n > 0);
            const std::uint32_t t1 = next(n > 1);
            const std::uint32_t t2 = next(n > 2);
            const std::uint32_t t3 = next(n > 3);
            return _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2),
                                  static_cast<int>(t3));
        };
        auto fetch = [&](std::int64_t n) {
            const __m128i low = gather(n);
            return std::pair{low, kGroup == 8 ? gather(n - 4) : low};
        };
        for (; count >= kGroup; count -= kGroup, pixel += kGroup) {
            // Texels side by side in one row (the 1:1 copy of an axis-aligned quad) are read as a
            // blit reads them.
            const std::int64_t first =
                raster_frame::ConsecutiveTexels(texels.width, texels.count, u, v, du, dv, kGroup);
            if (first >= 0) {
                const auto* run = reinterpret_cast<const __m128i*>(texels.pixels + first);
                BlendGroup(pixel, _mm_loadu_si128(run), kGroup == 8 ? _mm_loadu_si128(run + 1) : _mm_setzero_si128());
                u += kGroup * du, v += kGroup * dv;
                continue;
            }
            const auto [low, high] = fetch(kGroup);
            BlendGroup(pixel, low, high);
        }
        if (count > 0) {
            Pixel copy[kGroup] = {};
            std::copy_n(pixel, count, copy);
            const auto [low, high] = fetch(count);
            BlendGroup(copy, low, high);
            std::copy_n(copy, count, pixel);
        }
#else
        for (; count > 0; --count, ++pixel) {
            std::uint32_t cc[6] = {};  // room for every attribute a textured step reads
            cc[kU] = u, cc[kU + 1] = v;
            (*this)(pixel, cc);
            u += du, v += dv;
        }
#endif
    }

    // Opaque from the threshold on, without reading the destination. A filtered sample arrives
    // weighted; a point sample is straight and is weighted by its alpha only when blended.
    static void WriteSample(Pixel* pixel, std::uint32_t colour, std::uint32_t alpha) {
        if (alpha >= kOpaqueAlpha) {
            *pixel = Packing::Opaque(colour);
        } else {
            *pixel = Packing::Blend(*pixel, kSmooth ? colour : Scale(colour, alpha), alpha);
        }
    }
};


// A whole textured member: the frame around the pixel step.
template <class Packing, bool kSmooth, bool kBlend, Factors kFactors>
void FillTextured(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                  const SoftwareTextureInfo* texture, const SoftwareColor* color) {
    using Step = TexturedStep<Packing, kSmooth, kBlend, kFactors>;
    if (texture == nullptr) return;
    raster_frame::FillTriangle<Step::kFirst, Step::kCount>(vertices, destination, pitch, Step(texture, color));
}

}  // namespace Lyra::raster_pixels
