// The pixel step of untextured vertex-coloured triangles onto 8888 pictures: opaque above alpha
// 240, composed with the destination's own alpha between 8 and 240, skipped below. Its span walk
// does four pixels at a time where it can and must leave every pixel as the one-pixel step would.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/raster/span_by_fours.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lyra::raster_vertex_color {

// Interpolation can land a hair outside the vertices' range; channels stay 0..255. Values
// below zero read as huge unsigned ones, so one test finds every channel that needs it.
inline std::uint32_t Channel16(std::uint32_t value) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(value), 0, 0xFFFFFF));
}

struct Channels {
    std::uint32_t a, r, g, b;
};

inline Channels Interpolated(const std::uint32_t* c) {
    if (((c[0] | c[1] | c[2] | c[3]) & 0xFF000000u) == 0) [[likely]]
        return {c[0], c[1], c[2], c[3]};
    return {Channel16(c[0]), Channel16(c[1]), Channel16(c[2]), Channel16(c[3])};
}

inline std::uint32_t Opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | ((b >> 16) & 0xFFu);
}

// Composes with the destination's own alpha, so a translucent picture stays translucent.
struct VertexColorStep8888 {
    using Pixel = std::uint32_t;

    void operator()(std::uint32_t* pixel, const std::uint32_t* c) const {
        const auto [a, r, g, b] = Interpolated(c);
        if (a > 0xF00000u) {
            *pixel = Opaque(r, g, b);
        } else if (a > 0x80000u) {
            const std::uint32_t d = *pixel;
            const std::uint32_t sa = a >> 16;
            const std::uint32_t da = d >> 24;
            const std::uint32_t inverse = 256 - sa;
            if (da == 255) {
                // Over an opaque pixel the composite alpha is 256 and the quotients are shifts; red
                // and blue share one word, each lane below 2^16. The source terms keep the
                // general form's truncations channel by channel.
                const std::uint32_t drb = (((d & 0xFF00FFu) * 255) >> 8) & 0xFF00FFu;
                const std::uint32_t dg = (((d >> 8) & 0xFFu) * 255) >> 8;
                const std::uint32_t srb = (((r * sa) >> 24) << 16) | (((b >> 16) * sa) >> 8);
                const std::uint32_t sg = ((g >> 8) * sa) >> 16;
                *pixel = 0xFF000000u | (((inverse * drb + (srb << 8)) >> 8) & 0xFF00FFu) |
                         ((inverse * dg + (sg << 8)) & 0xFF00u);
                return;
            }
            const std::uint32_t sr = (r * sa) & 0xFF000000u;
            const std::uint32_t sg = ((g >> 8) * sa) & 0xFF0000u;
            const std::uint32_t sb = ((b >> 16) * sa) & 0xFF00u;
            const std::uint32_t dr = (((d & 0xFF0000u) * da) >> 8) & 0xFF0000u;
            const std::uint32_t dg = (((d & 0xFF00u) * da) >> 8) & 0xFF00u;
            const std::uint32_t db = (((d & 0xFFu) * da) >> 8) & 0xFFu;
            const std::uint32_t oa = 256 - ((inverse * (256 - da)) >> 8);
            const std::uint32_t red = ((inverse * dr + sr) / oa) & 0xFF0000u;
            const std::uint32_t green = ((inverse * dg + sg) / oa) & 0xFF00u;
            const std::uint32_t blue = ((inverse * db + sb) / oa) & 0xFFu;
            *pixel = ((oa - 1) << 24) | red | green | blue;
        }
    }

    // count pixels from c on, stepping by dc; leaves c as it found it.
    void Span(std::uint32_t* pixel, std::int64_t count, const std::uint32_t* c,
              const std::uint32_t* dc) const {
        raster_frame::WalkSpanByFours(*this, pixel, count, c, dc);
    }

#if defined(__SSE2__)
    // Four pixels in 32-bit lanes; the 16-bit multiplies see a zero high half, so each lane's low
    // half holds its exact product (mullo) or the product's top 16 bits (mulhi). Over an opaque
    // destination every quotient of the composite is a shift, and with each source term below the
    // source alpha no channel's sum reaches 2^16: a channel comes out as source term plus
    // (inverse * destination') >> 8, the one-pixel step's packed arithmetic lane by lane. Channels
    // out of range, or a composed pixel over a translucent one, go to the one-pixel step.
    void SpanOfFour(std::uint32_t* pixel, const __m128i* channels) const {
        const __m128i a = channels[0];
        const __m128i r = channels[1];
        const __m128i g = channels[2];
        const __m128i b = channels[3];
        auto* at = reinterpret_cast<__m128i*>(pixel);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i zero = _mm_setzero_si128();
        const __m128i byte = _mm_set1_epi32(0xFF);

        const __m128i inRange =
            _mm_cmpeq_epi32(_mm_srli_epi32(_mm_or_si128(_mm_or_si128(a, r), _mm_or_si128(g, b)), 24), zero);
        const __m128i drawn = _mm_cmpgt_epi32(a, _mm_set1_epi32(0x80000));
        const __m128i opaque = _mm_cmpgt_epi32(a, _mm_set1_epi32(0xF00000));
        const __m128i composed = _mm_andnot_si128(opaque, drawn);
        const __m128i overOpaque = _mm_cmpeq_epi32(_mm_srli_epi32(d, 24), byte);
        const __m128i elsewhere = _mm_or_si128(_mm_andnot_si128(inRange, _mm_set1_epi32(-1)),
                                               _mm_andnot_si128(overOpaque, composed));
        if (_mm_movemask_epi8(elsewhere) != 0) [[unlikely]] {
            std::uint32_t lanes[4][4];
            for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[k]), channels[k]);
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t lane[4] = {lanes[0][i], lanes[1][i], lanes[2][i], lanes[3][i]};
                (*this)(pixel + i, lane);
            }
            return;
        }

        const __m128i sa = _mm_srli_epi32(a, 16);
        const __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(256), sa);
        const __m128i sr =
            _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi16(_mm_srli_epi32(r, 16), sa),
                                         _mm_mulhi_epu16(_mm_and_si128(r, _mm_set1_epi32(0xFFFF)), sa)),
                           8);
        const __m128i sg = _mm_mulhi_epu16(_mm_srli_epi32(g, 8), sa);
        const __m128i sb = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(b, 16), sa), 8);
        auto compose = [&](__m128i source, __m128i destination) {
            const __m128i faded = _mm_srli_epi32(_mm_mullo_epi16(destination, byte), 8);
            return _mm_add_epi32(source, _mm_srli_epi32(_mm_mullo_epi16(inverse, faded), 8));
        };
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i blended = _mm_or_si128(
            _mm_or_si128(alpha, _mm_slli_epi32(compose(sr, _mm_and_si128(_mm_srli_epi32(d, 16), byte)), 16)),
            _mm_or_si128(_mm_slli_epi32(compose(sg, _mm_and_si128(_mm_srli_epi32(d, 8), byte)), 8),
                         compose(sb, _mm_and_si128(d, byte))));
        const __m128i solid = _mm_or_si128(
            _mm_or_si128(alpha, _mm_and_si128(r, _mm_set1_epi32(0xFF0000))),
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(g, 8), _mm_set1_epi32(0xFF00)), _mm_srli_epi32(b, 16)));
        const __m128i result =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, solid), _mm_and_si128(composed, blended)),
                         _mm_andnot_si128(drawn, d));
        _mm_storeu_si128(at, result);
    }
#endif
};

}  // namespace Lyra::raster_vertex_color
