// The 128-bit forms of the forward 32-bit white and colorizing blends from direct NativeAlpha
// words, walked as the 256-bit forms of dd_image_blit_wide.cpp walk (four lanes where they have
// eight): what a processor without AVX2 draws sprites, tinted pictures and glyph cells with. SSE2
// only, which every x86-64 has, so no choice at run time is needed. They give the pixels of the
// one-pixel loops.
#include <algorithm>
#include <cstdint>

#include "engine/graphics/dd_image_blit_kernels.hpp"
#include "engine/graphics/dd_image_blit_wide.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace Lyra::surface_pixels {

namespace {

inline __m128i Load(const std::uint32_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

inline void Store(std::uint32_t* to, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
}

// The two blends as the walks below take them: four pixels of any alpha over four of the
// destination, and one pixel by the one-pixel rule for a row narrower than a vector. The white
// one's opaque pixels are the words themselves, so its opaque runs copy.
struct White4 {
    static constexpr bool kCopiesOpaque = true;
    __m128i operator()(__m128i src, __m128i dst) const { return kernels::BlendAny4(src, dst); }
    std::uint32_t operator()(std::uint32_t d, std::uint32_t n) const {
        const std::uint32_t a = n >> 24;
        return a == 0 ? d : a == 255 ? n : kernels::BlendPixel<Xrgb8888>(d, n);
    }
};

// Four pixels as kernels::Tint4 draws them, in its form for an opaque colour or not.
template <bool kOpaque>
struct Tinted4 {
    static constexpr bool kCopiesOpaque = false;
    kernels::TintVectors v;
    const kernels::TintWeights* tint;
    __m128i operator()(__m128i src, __m128i dst) const { return kernels::Tint4<kOpaque>(src, dst, v); }
    std::uint32_t operator()(std::uint32_t d, std::uint32_t n) const {
        return kernels::TintPixel<Xrgb8888, false>(d, n, *tint);
    }
};

inline std::uint32_t* RowOf(std::uint32_t* dest, std::ptrdiff_t pitchBytes, int row) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dest) + row * pitchBytes);
}

// Each row skips its leading see-through run by the run table, then goes four pixels at a time,
// each vector sorted by its alphas as WalkRowsAvx2 sorts its eight: a see-through one skips its
// whole run, an opaque one (where the blend copies) copies its whole run when that is long and
// stores itself otherwise, and any other is blended whole. The walk mostly advances by a constant
// four, reading the run table only where it skips far, where the run-by-run walk loaded a length
// and branched on it for every run of a glyph's rim.
// A mixed vector is blended with the four after it, as the 256-bit walk blends eight.
template <typename Blend>
inline void WalkRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                        const std::uint8_t* runs, std::ptrdiff_t stride, int width, int height, const Blend& blend) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i allOnes = _mm_set1_epi32(-1);
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d = RowOf(dest, pitchBytes, row);
        const std::uint32_t* n = words + row * stride;
        const std::uint8_t* r = runs + row * stride;
        // A run length of 0 would stall the walk; it counts as one pixel.
        int k = (n[0] >> 24) == 0 ? std::clamp<int>(r[0], 1, width) : 0;
        while (k + 4 <= width) {
            const __m128i src = Load(n + k);
            const __m128i top = _mm_srai_epi32(src, 24);  // 0 see-through, -1 opaque
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(top, zero)) == 0xFFFF) {
                k += std::max(4, std::min<int>(r[k], width - k));
                continue;
            }
            if constexpr (Blend::kCopiesOpaque) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(top, allOnes)) == 0xFFFF) {
                    const int length = std::min<int>(r[k], width - k);
                    if (length >= 8) {
                        kernels::CopyNative(d + k, n + k, length);
                        k += length;
                    } else {
                        Store(d + k, src);
                        k += 4;
                    }
                    continue;
                }
            }
            const __m128i drawn = blend(src, Load(d + k));
            if (k + 8 <= width) {
                // A mixed vector takes the next four along, blended whole whatever their alphas
                // (the blend gives a see-through or opaque pixel its rule's result too): in a soft
                // picture or a rim the next is mixed as well, and one sort for eight pixels halves
                // what the walk spends on finding its way.
                const __m128i next = blend(Load(n + k + 4), Load(d + k + 4));
                Store(d + k, drawn);
                Store(d + k + 4, next);
                k += 8;
                continue;
            }
            if (k + 4 < width) {
                // Fewer than four follow: the row's last four are blended from the pixels as they
                // were too, before either vector is stored (see WalkRowsAvx2).
                const int back = width - 4;
                const __m128i last = blend(Load(n + back), Load(d + back));
                Store(d + k, drawn);
                Store(d + back, last);
                k = width;
                break;
            }
            Store(d + k, drawn);
            k += 4;
        }
        // Fewer than four left after a skip or a copy, unless they are see-through.
        if (k >= width || ((n[k] >> 24) == 0 && r[k] >= width - k)) continue;
        if (width >= 4) {
            // The row's last four, those already drawn made see-through so that they keep what
            // they now hold.
            const int back = width - 4;
            const __m128i fresh = _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(k - back - 1));
            Store(d + back, blend(_mm_and_si128(fresh, Load(n + back)), Load(d + back)));
        } else {
            for (; k < width; ++k) d[k] = blend(d[k], n[k]);
        }
    }
}

// A narrow rect (a glyph, an icon): every vector blended whatever its alphas, as NarrowRowsAvx2
// does. A row of four or more ends in its last four pixels, blended from the pixels as they were
// before the vector ahead of them is stored. A narrower row is one vector, its lanes past the row
// made see-through, where four pixels may be read and written from the row's start (roomForFour),
// and pixel by pixel elsewhere.
template <typename Blend>
inline void NarrowRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                          std::ptrdiff_t stride, int width, int height, bool roomForFour, const Blend& blend) {
    if (width >= 4) {
        const int back = width - 4;
        for (int y = 0; y < height; ++y) {
            std::uint32_t* d = RowOf(dest, pitchBytes, y);
            const std::uint32_t* n = words + y * stride;
            const __m128i last = blend(Load(n + back), Load(d + back));
            for (int k = 0; k < back; k += 4) Store(d + k, blend(Load(n + k), Load(d + k)));
            Store(d + back, last);
        }
        return;
    }
    const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(width), _mm_setr_epi32(0, 1, 2, 3));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* d = RowOf(dest, pitchBytes, y);
        const std::uint32_t* n = words + y * stride;
        if (roomForFour) {
            Store(d, blend(_mm_and_si128(lanes, Load(n)), Load(d)));
        } else {
            for (int k = 0; k < width; ++k) d[k] = blend(d[k], n[k]);
        }
    }
}

// A glyph's cell: every vector blended as it comes, see-through pixels kept as they are, and a
// wholly see-through vector (a cell's margins, the gaps of a glyph) left alone.
template <typename Blend>
inline void CellRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                        std::ptrdiff_t stride, int width, int height, const Blend& blend) {
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d = RowOf(dest, pitchBytes, row);
        const std::uint32_t* n = words + row * stride;
        for (int k = 0; k < width; k += 4) {
            const __m128i src = Load(n + k);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, alphas), _mm_setzero_si128())) == 0xFFFF) continue;
            Store(d + k, blend(src, Load(d + k)));
        }
    }
}

// Calls body with the colorizing blend of the colour, in its form for an opaque colour or not.
template <typename Body>
inline void WithTint(const kernels::TintWeights& tint, Body&& body) {
    const kernels::TintVectors v = kernels::MakeTintVectors<Xrgb8888>(tint);
    if (tint.alpha == 255)
        body(Tinted4<true>{v, &tint});
    else
        body(Tinted4<false>{v, &tint});
}

}  // namespace

void BlendWhiteRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                       const std::uint8_t* runs, std::ptrdiff_t stride, int width, int height) {
    WalkRows128(dest, pitchBytes, words, runs, stride, width, height, White4{});
}

void BlendNarrowRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                        std::ptrdiff_t stride, int width, int height, bool roomForFour) {
    NarrowRows128(dest, pitchBytes, words, stride, width, height, roomForFour, White4{});
}

void BlendCellRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                      std::ptrdiff_t stride, int width, int height) {
    CellRows128(dest, pitchBytes, words, stride, width, height, White4{});
}

void TintRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words, const std::uint8_t* runs,
                 std::ptrdiff_t stride, int width, int height, const kernels::TintWeights& tint) {
    WithTint(tint, [&](const auto& blend) { WalkRows128(dest, pitchBytes, words, runs, stride, width, height, blend); });
}

void TintNarrowRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                       std::ptrdiff_t stride, int width, int height, bool roomForFour,
                       const kernels::TintWeights& tint) {
    WithTint(tint, [&](const auto& blend) {
        NarrowRows128(dest, pitchBytes, words, stride, width, height, roomForFour, blend);
    });
}

void TintCellRows128(std::uint32_t* dest, std::ptrdiff_t pitchBytes, const std::uint32_t* words,
                     std::ptrdiff_t stride, int width, int height, const kernels::TintWeights& tint) {
    WithTint(tint, [&](const auto& blend) { CellRows128(dest, pitchBytes, words, stride, width, height, blend); });
}

}  // namespace Lyra::surface_pixels

#endif
