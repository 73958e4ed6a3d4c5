// The unfiltered spans over X8R8G8B8 eight pixels at a time in 256-bit vectors: a picture's texels
// side by side (a picture at its own size) and one colour with no texture (a dialog's veil, a
// filled box). The build targets baseline x86-64, so these are compiled for AVX2 alone and chosen
// at run time; elsewhere the four-at-a-time loops of pixel_kernels.hpp draw. Both give the pixels
// of the general span loop.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZARVOK_UNFILTERED_AVX2 1
#include <emmintrin.h>
#else
#define ZARVOK_UNFILTERED_AVX2 0
#endif

namespace platform::reference3d {

#if ZARVOK_UNFILTERED_AVX2
// Whether the unfiltered spans may draw eight at a time: the processor has AVX2 and they have not
// been held back. The processor is asked once.
bool unfiltered_eight_at_a_time();

// Holds the eight-at-a-time unfiltered spans back (or lets them draw again) for the whole process,
// so that tests and benchmarks can draw with either form; returns the former setting. It starts
// allowed.
bool allow_unfiltered_eight_at_a_time(bool allowed);

// Each of these draws the whole groups of eight of a span's `count` pixels from `target` on and
// returns how many pixels it drew (count rounded down to eight), leaving the rest to the
// four-at-a-time loop. They run only where unfiltered_eight_at_a_time holds.

// Texels side by side over the target as alpha over white draws them.
int white_texels_over_eight(std::uint8_t* target, const std::uint32_t* texels, int count);

// Texels side by side modulated by a flat colour (in colour_lanes' form) and drawn alpha over.
int tinted_texels_over_eight(std::uint8_t* target, const std::uint32_t* texels, int count, __m128i colour);

// One colour (in colour_lanes' form) alpha over the target.
int colour_over_eight(std::uint8_t* target, int count, __m128i colour);
#endif

}  // namespace platform::reference3d
