// The forward 32-bit white and colorizing blends from direct NativeAlpha words in 256-bit vectors, for processors
// that have AVX2, and the white additive blend in 512-bit vectors, for processors that have
// AVX-512. The build targets baseline x86-64, so these forms are compiled for their extensions
// alone and picked at run time, once per blit; everywhere else the 128-bit forms of
// dd_image_blit_128.cpp (SSE2, which every x86-64 has) and the run walks of dd_image_blit.cpp
// draw. All give the pixels of the one-pixel loops. Internal to the graphics library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#define ZARVOK_BLIT_AVX2 1
#else
#define ZARVOK_BLIT_AVX2 0
#endif

namespace Lyra::surface_pixels {

namespace kernels {
struct TintWeights;
}

// Ordered: a width allows every form up to it.
enum class VectorWidth { k128, k256, k512 };

namespace width_choice {
// What BlendVectorWidth answers, as a number, or -1 until it is first asked: every blit asks, and
// one load is all a small sprite's blit should pay for it.
extern std::atomic<int> gBlendWidth;
VectorWidth FirstBlendVectorWidth();
}  // namespace width_choice

// The widest form the blend may use: what the processor offers, under the cap.
inline VectorWidth BlendVectorWidth() {
    const int width = width_choice::gBlendWidth.load(std::memory_order_relaxed);
    return width >= 0 ? static_cast<VectorWidth>(width) : width_choice::FirstBlendVectorWidth();
}

// Caps the width for the whole process, so that tests can draw with each form and compare them;
// returns the former cap. The cap starts at k512.
VectorWidth CapBlendVectorWidth(VectorWidth cap);

#if defined(__SSE2__)
// The 128-bit forms of the six AVX2 forms below (dd_image_blit_128.cpp), in the same layout, for
// where BlendVectorWidth() is k128: a narrow rect is one at most kNarrowWidth128 pixels wide, and
// roomForFour says that four pixels may be read and written from each row's start; a cell's width
// is a whole number of fours.
constexpr int kNarrowWidth128 = 32;
void BlendWhiteRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                       const std::uint8_t* runs, std::ptrdiff_t stride, int width, int height);
void BlendNarrowRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                        std::ptrdiff_t stride, int width, int height, bool roomForFour);
void BlendCellRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                      std::ptrdiff_t stride, int width, int height);
void TintRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words, const std::uint8_t* runs,
                 std::ptrdiff_t stride, int width, int height, const kernels::TintWeights& tint);
void TintNarrowRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                       std::ptrdiff_t stride, int width, int height, bool roomForFour,
                       const kernels::TintWeights& tint);
void TintCellRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                     std::ptrdiff_t stride, int width, int height, const kernels::TintWeights& tint);
#endif

#if ZARVOK_BLIT_AVX2
// Blends width x height pixels: the destination's rows are pitchBytes apart from dest, the
// source's NativeAlpha words and RLAlpha lengths stride pixels apart from words and runs. Runs only
// where BlendVectorWidth() is k256.
void BlendWhiteRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                        const std::uint8_t* runs, std::ptrdiff_t stride, int width, int height);
// The same for a rect at most kNarrowWidth pixels wide, with no run table: roomForEight when eight
// pixels may be read from the source and written in the destination from each row's start.
constexpr int kNarrowWidth = 32;
void BlendNarrowRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                         std::ptrdiff_t stride, int width, int height, bool roomForEight);
// The same from a glyph's cell (glyph_cells.hpp), width a whole number of eights: every vector is
// blended as it comes, see-through pixels kept as they are.
void BlendCellRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                       std::ptrdiff_t stride, int width, int height);
// The colorizing blend (kernels::TintPixel) in the same three forms: walked by the run table, a
// narrow rect, and from a glyph's cell.
void TintRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                  const std::uint8_t* runs, std::ptrdiff_t stride, int width, int height,
                  const kernels::TintWeights& tint);
void TintNarrowRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                        std::ptrdiff_t stride, int width, int height, bool roomForEight,
                        const kernels::TintWeights& tint);
void TintCellRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                      std::ptrdiff_t stride, int width, int height, const kernels::TintWeights& tint);

// The white additive blend (kernels::AddPixel) of width x height pixels, laid out as for
// BlendWhiteRowsAvx2, the source's RLAdditive lengths beside its words. Runs only where
// BlendVectorWidth() is k512.
void AddRowsAvx512(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                   const std::uint8_t* runs, std::ptrdiff_t stride, int width, int height);
#endif

}  // namespace Lyra::surface_pixels
