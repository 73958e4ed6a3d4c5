// The 512-bit form of the plain translucent sprite's span onto 16-bit and 8888 pixels, and the
// run-time choice of form. Only the functions marked for AVX-512 use it; everything else here stays
// baseline, so the library still runs on any x86-64.
#include "engine/raster/textured_span_wide.hpp"

#include <atomic>

#include "engine/raster/filler_pixels.hpp"
#include "engine/raster/textured_step32.hpp"
#include "platform/processor.hpp"

#if ZARVOK_RASTER_AVX512
// GCC 12's 512-bit shifts and widenings start from a deliberately undefined vector, which its
// uninitialised-value check then reports wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define ZARVOK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi2")))
#endif

namespace Lyra::raster_pixels {

namespace {

std::atomic<bool> gAllowed{true};

}  // namespace

bool TexturedSpansSixteenAtATime() {
#if ZARVOK_RASTER_AVX512
    return platform::processor_has_avx512() && gAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool AllowTexturedSpansSixteenAtATime(bool allowed) { return gAllowed.exchange(allowed, std::memory_order_relaxed); }

#if ZARVOK_RASTER_AVX512

namespace {

// ARGB words packed into the layout's fields, one 32-bit lane each.
template <class Fields>
ZARVOK_AVX512 inline __m512i Pack(__m512i c) {
    return _mm512_or_si512(
        _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(c, static_cast<int>(Fields::kRedShift)),
                                         _mm512_set1_epi32(static_cast<int>(Fields::kRedMask))),
                        _mm512_and_si512(_mm512_srli_epi32(c, static_cast<int>(Fields::kGreenShift)),
                                         _mm512_set1_epi32(static_cast<int>(Fields::kGreenMask)))),
        _mm512_and_si512(_mm512_srli_epi32(c, 3), _mm512_set1_epi32(0x1f)));
}

// Sixteen texels blended onto sixteen 16-bit pixels, one 32-bit lane a pixel, with
// BlendEightTexels16's arithmetic: the colour scaled by its alpha and packed, plus each
// destination field times (255 - a) >> 3 over 32; faint texels keep the pixel, nearly opaque ones
// are packed whole. Every product stays below 65536, so 16-bit multiplies serve.
template <class Packing>
ZARVOK_AVX512 inline __m256i BlendSixteen(__m512i texels, __m256i dest16) {
    using Fields = Fields16<Packing>;
    constexpr int kRed = Packing::kRedField;
    const __m512i lowBytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i alpha = _mm512_srli_epi32(texels, 24);
    const __m512i alphaBoth = _mm512_or_si512(alpha, _mm512_slli_epi32(alpha, 16));
    // Red and blue, then green and alpha, each in the low byte of a 16-bit lane, times the alpha.
    const __m512i redBlue = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(texels, lowBytes), alphaBoth), 8);
    const __m512i greenAlpha =
        _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(texels, 8), lowBytes), alphaBoth), 8);
    const __m512i scaled = _mm512_or_si512(redBlue, _mm512_slli_epi32(greenAlpha, 8));
    const __m512i dest = _mm512_cvtepu16_epi32(dest16);
    const __m512i f = _mm512_srli_epi32(_mm512_sub_epi32(_mm512_set1_epi32(255), alpha), 3);
    const __m512i red = _mm512_srli_epi32(_mm512_and_si512(dest, _mm512_set1_epi32(static_cast<int>(Fields::kRedMask))), kRed);
    const __m512i green = _mm512_srli_epi32(_mm512_and_si512(dest, _mm512_set1_epi32(static_cast<int>(Fields::kGreenMask))), 5);
    const __m512i blue = _mm512_and_si512(dest, _mm512_set1_epi32(0x1f));
    const __m512i keep =
        _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi16(red, f), 5), kRed),
                                        _mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi16(green, f), 5), 5)),
                        _mm512_srli_epi32(_mm512_mullo_epi16(blue, f), 5));
    __m512i out = _mm512_add_epi32(Pack<Fields>(scaled), keep);
    const __mmask16 opaque = _mm512_cmpge_epu32_mask(alpha, _mm512_set1_epi32(static_cast<int>(kOpaqueAlpha)));
    const __mmask16 faint = _mm512_cmple_epu32_mask(alpha, _mm512_set1_epi32(static_cast<int>(kSkipAlpha)));
    out = _mm512_mask_mov_epi32(out, opaque, Pack<Fields>(texels));
    out = _mm512_mask_mov_epi32(out, faint, dest);
    return _mm512_cvtepi32_epi16(out);
}

// Where a span's texels are read from: pixel k's texel lies at (u + k du, v + k dv); laneDu and
// laneDv hold k du and k dv in lane k.
struct TexelWalk {
    const TexelRows& texels;
    std::uint32_t u, v, du, dv;
    __m512i laneDu, laneDv;
};

// The texels of the walk's next n pixels (n up to 16), transparent in the lanes past them, which
// then leave their pixels alone, and the walk moved past them: side by side in one row (the 1:1
// copy of an axis-aligned quad) they are loaded as a blit loads them, and otherwise each is
// fetched by its own index, anything outside the texels reading as transparent black.
ZARVOK_AVX512 inline __m512i FetchTexels(TexelWalk& walk, int n) {
    const TexelRows& texels = walk.texels;
    const auto inside = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, static_cast<unsigned>(n)));
    const std::int64_t first =
        raster_frame::ConsecutiveTexels(texels.width, texels.count, walk.u, walk.v, walk.du, walk.dv, n);
    __m512i t;
    if (first >= 0) {
        t = n == 16 ? _mm512_loadu_si512(texels.pixels + first) : _mm512_maskz_loadu_epi32(inside, texels.pixels + first);
    } else {
        const __m512i us = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(walk.u)), walk.laneDu);
        const __m512i vs = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(walk.v)), walk.laneDv);
        const __m512i index = _mm512_add_epi32(
            _mm512_mullo_epi32(_mm512_set1_epi32(static_cast<int>(texels.width)), _mm512_srli_epi32(vs, 16)),
            _mm512_srli_epi32(us, 16));
        const __mmask16 readable =
            _mm512_mask_cmplt_epu32_mask(inside, index, _mm512_set1_epi32(static_cast<int>(texels.count)));
        t = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), readable, index, texels.pixels, 4);
    }
    walk.u += static_cast<std::uint32_t>(n) * walk.du;
    walk.v += static_cast<std::uint32_t>(n) * walk.dv;
    return t;
}

ZARVOK_AVX512 inline TexelWalk StartWalk(const TexelRows& texels, std::uint32_t u, std::uint32_t v, std::uint32_t du,
                                         std::uint32_t dv) {
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return {texels, u, v, du, dv, _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int>(du))),
            _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int>(dv)))};
}

template <class Packing>
ZARVOK_AVX512 void SpanSixteen(std::uint16_t* pixel, std::int64_t count, std::uint32_t u, std::uint32_t v,
                               std::uint32_t du, std::uint32_t dv, const TexelRows& texels) {
    TexelWalk walk = StartWalk(texels, u, v, du, dv);
    for (; count >= 16; count -= 16, pixel += 16) {
        const __m512i t = FetchTexels(walk, 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixel),
                            BlendSixteen<Packing>(t, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel))));
    }
    if (count > 0) {
        const int n = static_cast<int>(count);
        const auto inside = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, static_cast<unsigned>(n)));
        const __m512i t = FetchTexels(walk, n);
        _mm256_mask_storeu_epi16(pixel, inside, BlendSixteen<Packing>(t, _mm256_maskz_loadu_epi16(inside, pixel)));
    }
}

// One 128-bit quarter's red, blue, green and alpha of eight pixels in 16-bit lanes, as
// DrawFourSpriteTexelsOverOpaque weighs them: s = t a / 256, p = d 255 / 256, s + (256 - a) p / 256.
ZARVOK_AVX512 inline __m512i SpriteOverOpaqueChannels(__m512i t, __m512i d) {
    const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(t, 0xFF), 0xFF);
    const __m512i s = _mm512_srli_epi16(_mm512_mullo_epi16(t, alpha), 8);
    const __m512i p = _mm512_srli_epi16(_mm512_mullo_epi16(d, _mm512_set1_epi16(255)), 8);
    return _mm512_add_epi16(s, _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(_mm512_set1_epi16(256), alpha), p), 8));
}

// Sixteen sprite texels over sixteen 8888 pixels as DrawSpriteTexel draws them over opaque ones;
// faint texels keep the pixel and nearly opaque ones replace it whatever its alpha, so only a
// translucent texel over a translucent pixel is left wrong here.
ZARVOK_AVX512 inline __m512i SpriteOverOpaque(__m512i texels, __m512i dest) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low = SpriteOverOpaqueChannels(_mm512_unpacklo_epi8(texels, zero), _mm512_unpacklo_epi8(dest, zero));
    const __m512i high = SpriteOverOpaqueChannels(_mm512_unpackhi_epi8(texels, zero), _mm512_unpackhi_epi8(dest, zero));
    const __m512i top = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i alpha = _mm512_srli_epi32(texels, 24);
    __m512i out = _mm512_or_si512(_mm512_packus_epi16(low, high), top);
    out = _mm512_mask_mov_epi32(out, _mm512_cmpge_epu32_mask(alpha, _mm512_set1_epi32(240)), _mm512_or_si512(texels, top));
    return _mm512_mask_mov_epi32(out, _mm512_cmple_epu32_mask(alpha, _mm512_set1_epi32(8)), dest);
}

ZARVOK_AVX512 void SpriteSpanSixteen(std::uint32_t* pixel, std::int64_t count, std::uint32_t u, std::uint32_t v,
                                     std::uint32_t du, std::uint32_t dv, const TexelRows& texels) {
    TexelWalk walk = StartWalk(texels, u, v, du, dv);
    for (; count > 0; count -= 16, pixel += 16) {
        const int n = count < 16 ? static_cast<int>(count) : 16;
        const auto inside = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, static_cast<unsigned>(n)));
        const __m512i t = FetchTexels(walk, n);
        const __m512i dest = _mm512_maskz_loadu_epi32(inside, pixel);
        // A translucent texel over a translucent pixel takes the one-pixel step's division; the
        // screen and most pictures drawn into are opaque, so this is rare.
        const __m512i alpha = _mm512_srli_epi32(t, 24);
        const __mmask16 translucent = _mm512_mask_cmplt_epu32_mask(
            _mm512_cmpgt_epu32_mask(alpha, _mm512_set1_epi32(8)), alpha, _mm512_set1_epi32(240));
        const __mmask16 byStep =
            _mm512_mask_cmplt_epu32_mask(translucent, dest, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
        _mm512_mask_storeu_epi32(pixel, static_cast<__mmask16>(inside & ~byStep), SpriteOverOpaque(t, dest));
        if (byStep != 0) {
            alignas(64) std::uint32_t lanes[16];
            _mm512_store_si512(lanes, t);
            for (unsigned left = byStep; left != 0; left &= left - 1)
                raster_textured32::DrawSpriteTexel(pixel + __builtin_ctz(left), lanes[__builtin_ctz(left)]);
        }
    }
}

}  // namespace

// Baseline entries: the template's declaration carries no target, so the work is done in
// SpanSixteen, which does.
template <class Packing>
void BlendTexelSpan16Avx512(std::uint16_t* pixel, std::int64_t count, std::uint32_t u, std::uint32_t v,
                            std::uint32_t du, std::uint32_t dv, const TexelRows& texels) {
    SpanSixteen<Packing>(pixel, count, u, v, du, dv, texels);
}

template void BlendTexelSpan16Avx512<Packing565>(std::uint16_t*, std::int64_t, std::uint32_t, std::uint32_t,
                                                 std::uint32_t, std::uint32_t, const TexelRows&);
template void BlendTexelSpan16Avx512<Packing555>(std::uint16_t*, std::int64_t, std::uint32_t, std::uint32_t,
                                                 std::uint32_t, std::uint32_t, const TexelRows&);

void DrawSpriteSpan8888Avx512(std::uint32_t* pixel, std::int64_t count, std::uint32_t u, std::uint32_t v,
                              std::uint32_t du, std::uint32_t dv, const TexelRows& texels) {
    SpriteSpanSixteen(pixel, count, u, v, du, dv, texels);
}

#undef ZARVOK_AVX512
#endif

}  // namespace Lyra::raster_pixels
