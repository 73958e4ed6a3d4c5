// The plain translucent sprite's span (point-sampled, blended, no factors) onto 16-bit and 8888
// pixels sixteen at a time in 512-bit vectors, for processors that have AVX-512. The build targets
// baseline x86-64, so this form is compiled for AVX-512 alone and chosen at run time, once per
// triangle; elsewhere the narrower walks of filler_pixels.hpp and textured_step32.hpp draw. Every
// form gives the pixels of the one-pixel step.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZARVOK_RASTER_AVX512 1
#else
#define ZARVOK_RASTER_AVX512 0
#endif

namespace Lyra::raster_pixels {

// Whether the textured spans may draw sixteen at a time: the processor has AVX-512 and they have
// not been held back. The processor is asked once.
bool TexturedSpansSixteenAtATime();

// Holds the sixteen-at-a-time spans back (or lets them draw again) for the whole process, so that
// tests and benchmarks can draw with either form; returns the former setting. It starts allowed.
bool AllowTexturedSpansSixteenAtATime(bool allowed);

#if ZARVOK_RASTER_AVX512
// The texture as the span reads it: see Texels in filler_pixels.hpp and textured_step32.hpp.
struct TexelRows {
    const std::uint32_t* pixels;
    std::uint32_t width;
    std::uint32_t count;
};

// `count` pixels from `pixel` on, the texel of pixel k at (u + k du, v + k dv), as
// TexturedStep::Span draws them with the packing's arithmetic. Runs only where
// TexturedSpansSixteenAtATime() holds; defined for Packing565 and Packing555.
template <class Packing>
void BlendTexelSpan16Avx512(std::uint16_t* pixel, std::int64_t count, std::uint32_t u, std::uint32_t v,
                            std::uint32_t du, std::uint32_t dv, const TexelRows& texels);

// The same onto 8888 pixels, as raster_textured32::TexturedStep::Span draws the plain sprite.
void DrawSpriteSpan8888Avx512(std::uint32_t* pixel, std::int64_t count, std::uint32_t u, std::uint32_t v,
                              std::uint32_t du, std::uint32_t dv, const TexelRows& texels);
#endif

}  // namespace Lyra::raster_pixels
