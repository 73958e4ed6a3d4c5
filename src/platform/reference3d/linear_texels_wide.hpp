// The filter over white or one flat colour onto X8R8G8B8 eight pixels at a time in 256-bit
// vectors, for spans whose texels need no addressing, on processors that have AVX2. The build
// targets baseline x86-64, so this form is compiled for AVX2 alone and chosen at run time; elsewhere
// linear_over_texels and linear_over_steady draw four at a time. Both give what the filter's own
// loop gives.
#pragma once

#include <cstdint>

#include "platform/reference3d/pixel_kernels.hpp"

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZARVOK_FILTER_AVX2 1
#else
#define ZARVOK_FILTER_AVX2 0
#endif

namespace platform::reference3d {

#if ZARVOK_FILTER_AVX2
// Whether the eight-at-a-time filter may draw: the processor has AVX2 and the filter has not been
// held back. The processor is asked once.
bool filter_eight_at_a_time();

// Holds the eight-at-a-time filter back (or lets it draw again) for the whole process, so that
// tests can draw with either form and compare them with the filter's own loop; returns the former
// setting. It starts allowed.
bool allow_filter_eight_at_a_time(bool allowed);

// The filter over `count` pixels from x on, each with its own weights, for a span whose samples
// all have their four texels where samples_unaddressed finds them; `colour` is the flat colour in
// colour_lanes' form (white for ColourMode::White). Runs only where filter_eight_at_a_time holds.
template <ColourMode Colours>
void linear_over_unaddressed_eight(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u,
                                   FixedRamp v, __m128i colour);

// The same for a span whose weights also hold (weights_hold): each pixel weighs its texels as
// the first does, a fixed number of texels on from the last pixel's.
template <ColourMode Colours>
void linear_over_steady_eight(const Texture3D* texture, std::uint8_t* row, int x, int count, FixedRamp u,
                              FixedRamp v, __m128i colour);

extern template void linear_over_steady_eight<ColourMode::White>(const Texture3D*, std::uint8_t*, int, int,
                                                                 FixedRamp, FixedRamp, __m128i);
extern template void linear_over_steady_eight<ColourMode::Flat>(const Texture3D*, std::uint8_t*, int, int,
                                                                FixedRamp, FixedRamp, __m128i);
extern template void linear_over_unaddressed_eight<ColourMode::White>(const Texture3D*, std::uint8_t*, int,
                                                                      int, FixedRamp, FixedRamp, __m128i);
extern template void linear_over_unaddressed_eight<ColourMode::Flat>(const Texture3D*, std::uint8_t*, int,
                                                                     int, FixedRamp, FixedRamp, __m128i);
#endif

}  // namespace platform::reference3d
