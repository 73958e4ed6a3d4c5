// The pixel step of untextured vertex-coloured triangles onto 16-bit pictures: written opaque above
// alpha 240, blended by their own alpha from 8 on, skipped below. Its span walk does four pixels at
// a time where it can and must leave every pixel as the one-pixel step would.
#pragma once

#include <cstdint>

#include "engine/raster/span_by_fours.hpp"

#include "engine/raster/filler_pixels.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lyra::raster_vertex_colour {

// Thresholds on the 16.16 alpha, fraction included: exactly 240.0 still blends.
constexpr std::uint32_t kOpaqueAlpha16 = 0xf00000;
constexpr std::uint32_t kSkipAlpha16 = 0x80000;

// The field layout of a 16-bit packing, for the four-pixel walk.
template <class Packing>
struct Fields;
template <std::uint32_t kRedShift, std::uint32_t kRedMask, std::uint32_t kGreenShift,
          std::uint32_t kGreenMask>
struct Fields<raster_pixels::Packing16<kRedShift, kRedMask, kGreenShift, kGreenMask>> {
    static constexpr int redShift = static_cast<int>(kRedShift);
    static constexpr std::uint32_t redMask = kRedMask;
    static constexpr int greenShift = static_cast<int>(kGreenShift);
    static constexpr std::uint32_t greenMask = kGreenMask;
};

template <class Packing>
struct VertexColourStep {
    using Pixel = typename Packing::Pixel;

    void operator()(Pixel* pixel, const std::uint32_t* c) const {
        std::uint32_t v[4] = {c[0], c[1], c[2], c[3]};
        raster_pixels::ClampChannels16(v);
        const std::uint32_t alpha = v[0];
        if (alpha <= kSkipAlpha16) return;
        const std::uint32_t colour = (v[1] & 0xff0000) | ((v[2] >> 8) & 0xff00) | (v[3] >> 16);
        if (alpha > kOpaqueAlpha16) {
            *pixel = Packing::Pack(colour);
        } else {
            const std::uint32_t a = alpha >> 16;
            *pixel = Packing::Blend(*pixel, raster_pixels::Scale(colour, a), a);
        }
    }

    // count pixels from c on, stepping by dc.
    void Span(Pixel* pixel, std::int64_t count, const std::uint32_t* c, const std::uint32_t* dc) const {
        raster_frame::WalkSpanByFours(*this, pixel, count, c, dc);
    }

#if defined(__SSE2__)
    static __m128i Mask(std::uint32_t bits) {
        return _mm_set1_epi32(static_cast<int>(bits));
    }

    // x * y for lanes below 2^16, whole: the 16-bit multiplies see a zero high half.
    static __m128i Product(__m128i x, __m128i y) {
        return _mm_or_si128(_mm_slli_epi32(_mm_mulhi_epu16(x, y), 16), _mm_mullo_epi16(x, y));
    }

    static __m128i Pack(__m128i colour) {
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(colour, Fields<Packing>::redShift),
                                                       Mask(Fields<Packing>::redMask)),
                                         _mm_and_si128(_mm_srli_epi32(colour, Fields<Packing>::greenShift),
                                                       Mask(Fields<Packing>::greenMask))),
                            _mm_and_si128(_mm_srli_epi32(colour, 3), Mask(0x1f)));
    }

    // Four pixels in 32-bit lanes, each the one-pixel step's word arithmetic: the scale channel by
    // channel (no channel's product leaves its 16 bits), the packing and the kept destination whole,
    // their sum cut to 16 bits on the store. Channels out of range go to the one-pixel step.
    void SpanOfFour(Pixel* pixel, const __m128i* channels) const {
        const __m128i a = channels[0];
        const __m128i r = channels[1];
        const __m128i g = channels[2];
        const __m128i b = channels[3];
        const __m128i zero = _mm_setzero_si128();
        const __m128i inRange =
            _mm_cmpeq_epi32(_mm_srli_epi32(_mm_or_si128(_mm_or_si128(a, r), _mm_or_si128(g, b)), 24), zero);
        if (_mm_movemask_epi8(inRange) != 0xFFFF) [[unlikely]] {
            std::uint32_t lanes[4][4];
            for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[k]), channels[k]);
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t lane[4] = {lanes[0][i], lanes[1][i], lanes[2][i], lanes[3][i]};
                (*this)(pixel + i, lane);
            }
            return;
        }
        const __m128i d = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel)), zero);
        const __m128i drawn = _mm_cmpgt_epi32(a, Mask(kSkipAlpha16));
        const __m128i opaque = _mm_cmpgt_epi32(a, Mask(kOpaqueAlpha16));
        const __m128i blended = _mm_andnot_si128(opaque, drawn);

        const __m128i byte = Mask(0xff);
        const __m128i colour = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(r, Mask(0xff0000)), _mm_and_si128(_mm_srli_epi32(g, 8), Mask(0xff00))),
            _mm_srli_epi32(b, 16));
        const __m128i k = _mm_srli_epi32(a, 16);
        auto scaled = [&](int shift) {
            const __m128i channel = _mm_and_si128(_mm_srli_epi32(colour, shift), byte);
            return _mm_slli_epi32(_mm_srli_epi32(_mm_mullo_epi16(channel, k), 8), shift);
        };
        const __m128i source = Pack(_mm_or_si128(_mm_or_si128(scaled(16), scaled(8)), scaled(0)));
        const __m128i f = _mm_srli_epi32(_mm_sub_epi32(byte, k), 3);
        const __m128i redBlue = Mask(Packing::kRedBlue);
        const __m128i green = Mask(Fields<Packing>::greenMask);
        const __m128i kept =
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(Product(_mm_and_si128(d, redBlue), f), 5), redBlue),
                         _mm_and_si128(_mm_srli_epi32(Product(_mm_and_si128(d, green), f), 5), green));
        const __m128i mixed = _mm_add_epi32(source, kept);

        const __m128i result =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, Pack(colour)), _mm_and_si128(blended, mixed)),
                         _mm_andnot_si128(drawn, d));
        // The low 16 bits of each lane, sign-extended so the saturating pack keeps them as they are.
        const __m128i low = _mm_srai_epi32(_mm_slli_epi32(result, 16), 16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel), _mm_packs_epi32(low, low));
    }
#endif
};

}  // namespace Lyra::raster_vertex_colour
