// The 256-bit forms of the forward 32-bit white and colorizing blends, and the run-time choice of
// form. Only the functions marked for AVX2 use it; everything else here stays baseline, so the
// library still runs on any x86-64.
#include "engine/graphics/dd_image_blit_wide.hpp"

#include <algorithm>
#include <atomic>

#include "engine/graphics/dd_image_blit_kernels.hpp"
#include "platform/processor.hpp"

#if ZARVOK_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Lyra::surface_pixels {

namespace {

std::atomic<VectorWidth> gWidthCap{VectorWidth::k512};

VectorWidth ProcessorWidth() {
#if ZARVOK_BLIT_AVX2
    if (platform::processor_has_avx512()) return VectorWidth::k512;
    if (platform::processor_has_avx2()) return VectorWidth::k256;
#endif
    return VectorWidth::k128;
}

VectorWidth Widest() {
    static const VectorWidth widest = ProcessorWidth();
    return widest;
}

}  // namespace

std::atomic<int> width_choice::gBlendWidth{-1};

VectorWidth width_choice::FirstBlendVectorWidth() {
    const VectorWidth width = std::min(Widest(), gWidthCap.load(std::memory_order_relaxed));
    // A cap set meanwhile has stored its own answer, which stands.
    int unknown = -1;
    gBlendWidth.compare_exchange_strong(unknown, static_cast<int>(width), std::memory_order_relaxed);
    return BlendVectorWidth();
}

VectorWidth CapBlendVectorWidth(VectorWidth cap) {
    const VectorWidth former = gWidthCap.exchange(cap, std::memory_order_relaxed);
    width_choice::gBlendWidth.store(static_cast<int>(std::min(Widest(), cap)), std::memory_order_relaxed);
    return former;
}

#if ZARVOK_BLIT_AVX2

namespace {

// Eight pixels of any alpha, drawn as BlendAnyVectors draws four: see there.
__attribute__((target("avx2"))) inline __m256i BlendAny8(__m256i src, __m256i dst) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i redBlue = _mm256_set1_epi32(0x00FF00FF);
    const __m256i highBytes = _mm256_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m256i alpha = _mm256_srli_epi32(src, 24);
    const __m256i keep = _mm256_sub_epi32(k256, alpha);
    const __m256i keepBoth = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
    const __m256i keepTop = _mm256_or_si256(keep, _mm256_slli_epi32(_mm256_and_si256(keep, k256), 16));
    const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(dst, redBlue), keepBoth), 8);
    const __m256i gx = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), keepTop), highBytes);
    const __m256i add = _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, zero), src);
    return _mm256_add_epi32(_mm256_or_si256(rb, gx), add);
}

__attribute__((target("avx2"))) inline void Copy8(std::uint32_t* d, const std::uint32_t* n) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n)));
}

// An opaque run of at least eight: the first and last eight stored whole wherever they fall, the
// stores between on 32-byte boundaries (see CopyNative).
__attribute__((target("avx2"))) inline void CopyOpaque(std::uint32_t* d, const std::uint32_t* n, int count) {
    Copy8(d, n);
    int j = static_cast<int>(8 - ((reinterpret_cast<std::uintptr_t>(d) & 31) >> 2));
    for (; j + 8 < count; j += 8) Copy8(d + j, n + j);
    Copy8(d + count - 8, n + count - 8);
}

// The colour's weights spread as kernels::Tint4 reads them (see TintVectors).
struct Tint8 {
    __m256i weightsRedBlue, weightGreen, alpha, opaqueAlpha;
};

__attribute__((target("avx2"))) inline Tint8 MakeTint8(const kernels::TintWeights& tint) {
    return {_mm256_set1_epi32(static_cast<int>(tint.k[2] | tint.k[0] << 16)),
            _mm256_set1_epi32(static_cast<int>(tint.k[1])), _mm256_set1_epi16(static_cast<short>(tint.alpha)),
            _mm256_set1_epi16(static_cast<short>(tint.alpha == 255 ? 255 : 0x1FF))};
}

// Eight pixels of any alpha, drawn as kernels::Tint4 draws four: see there. Each pixel's alpha is
// put in both of its 16-bit lanes by one byte shuffle; under an opaque colour (kOpaque) the keep
// is 256 less the alpha, and 0 for an opaque pixel, with no division.
template <bool kOpaque>
__attribute__((target("avx2"))) inline __m256i Tint8Pixels(__m256i src, __m256i dst, const Tint8& v) {
    const __m256i redBlue = _mm256_set1_epi32(0x00FF00FF);
    const __m256i alphaBoth = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                               -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i alpha16 = _mm256_shuffle_epi8(src, alphaBoth);
    __m256i keep;
    if constexpr (kOpaque) {
        keep = _mm256_add_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), alpha16),
                                _mm256_cmpeq_epi16(alpha16, _mm256_set1_epi16(255)));
    } else {
        const __m256i scaled = _mm256_srli_epi16(
            _mm256_mulhi_epu16(_mm256_mullo_epi16(alpha16, v.alpha), _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
        keep = _mm256_andnot_si256(_mm256_cmpeq_epi16(alpha16, v.opaqueAlpha),
                                   _mm256_sub_epi16(_mm256_set1_epi16(256), scaled));
    }
    const __m256i rb = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dst, redBlue), keep),
                         _mm256_mullo_epi16(_mm256_and_si256(src, redBlue), v.weightsRedBlue)),
        8);
    const __m256i g = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), keep),
                                                        _mm256_mullo_epi16(_mm256_srli_epi16(src, 8), v.weightGreen)),
                                       _mm256_set1_epi32(0x0000FF00));
    // Both lanes of a see-through pixel match, so the byte blend keeps its whole word.
    const __m256i seeThrough = _mm256_cmpeq_epi16(alpha16, _mm256_setzero_si256());
    return _mm256_blendv_epi8(_mm256_or_si256(rb, g), dst, seeThrough);
}

// The two blends as the walks below take them: eight pixels of any alpha over eight of the
// destination; the white one's opaque pixels are the words themselves, so its opaque runs copy.
struct White8 {
    static constexpr bool kCopiesOpaque = true;
    __attribute__((target("avx2"))) __m256i operator()(__m256i src, __m256i dst) const { return BlendAny8(src, dst); }
};

template <bool kOpaque>
struct Tinted8 {
    static constexpr bool kCopiesOpaque = false;
    Tint8 v;
    __attribute__((target("avx2"))) __m256i operator()(__m256i src, __m256i dst) const {
        return Tint8Pixels<kOpaque>(src, dst, v);
    }
};

// Each row skips its leading see-through run by the run table, then goes eight pixels at a time,
// each vector sorted by its alphas: a see-through one skips its whole run, an opaque one (where
// the blend copies) copies its whole run when that is long and stores itself otherwise, and any
// other is blended whole. Sprites' rims are short mixed stretches, so the walk mostly advances by
// a constant eight rather than by a length it must first load, and the run table is read only
// where it skips far.
template <typename Blend>
__attribute__((target("avx2"))) inline void WalkRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                         const std::uint32_t* words, const std::uint8_t* runs,
                                                         std::ptrdiff_t stride, int width, int height,
                                                         const Blend& blend) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i allOnes = _mm256_set1_epi32(-1);
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d =
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dest) + row * pitchBytes);
        const std::uint32_t* n = words + row * stride;
        const std::uint8_t* r = runs + row * stride;
        // A run length of 0 would stall the walk; it counts as one pixel.
        int k = (n[0] >> 24) == 0 ? std::clamp<int>(r[0], 1, width) : 0;
        while (k + 8 <= width) {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + k));
            const __m256i top = _mm256_srai_epi32(src, 24);  // 0 see-through, -1 opaque
            if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(top, zero))) == 0xFF) {
                k += std::max(8, std::min<int>(r[k], width - k));
                continue;
            }
            if constexpr (Blend::kCopiesOpaque) {
                if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(top, allOnes))) == 0xFF) {
                    const int length = std::min<int>(r[k], width - k);
                    if (length >= 16) {
                        CopyOpaque(d + k, n + k, length);
                        k += length;
                    } else {
                        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), src);
                        k += 8;
                    }
                    continue;
                }
            }
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
            const __m256i drawn = blend(src, dst);
            if (k + 8 < width && k + 16 > width) {
                // Fewer than eight follow (a glyph's or a rim's last pixels): the row's last eight
                // are blended from the pixels as they were too, before either vector is stored,
                // so the pixels both cover come out the same from each. One plain vector that
                // reads and writes nothing past the row (a masked store is slow on some
                // processors), and no load of what was just stored.
                const int back = width - 8;
                const __m256i last = blend(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + back)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + back)));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), drawn);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + back), last);
                k = width;
                break;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), drawn);
            k += 8;
        }
        // Fewer than eight left after a skip or a copy, unless they are see-through.
        if (k >= width || ((n[k] >> 24) == 0 && r[k] >= width - k)) continue;
        if (width >= 8) {
            // The row's last eight, those already drawn made see-through so that they keep what
            // they now hold.
            const int back = width - 8;
            const __m256i fresh = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(k - back - 1));
            const __m256i src = _mm256_and_si256(fresh, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + back)));
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + back));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + back), blend(src, dst));
        } else {
            // One vector under a lane mask.
            const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(width - k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            const __m256i src = _mm256_maskload_epi32(reinterpret_cast<const int*>(n + k), lanes);
            const __m256i dst = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + k), lanes);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d + k), lanes, blend(src, dst));
        }
    }
}

// A narrow rect (a glyph, an icon): every vector blended whatever its alphas, a see-through pixel
// keeping its destination, so that the walk has no branch but its loops; in so short a row the
// vectors the run table would let it skip cost less than the sorting. A row of eight or more ends
// in its last eight pixels, blended from the pixels as they were before the vector ahead of them
// is stored (see WalkRowsAvx2). A narrower row is one vector, its lanes past the row made
// see-through, where eight pixels may be read from the source and written in the destination
// from the row's start (roomForEight), and one under a lane mask elsewhere.
template <typename Blend>
__attribute__((target("avx2"))) inline void NarrowRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                           const std::uint32_t* words, std::ptrdiff_t stride,
                                                           int width, int height, bool roomForEight,
                                                           const Blend& blend) {
    const auto row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dest) + y * pitchBytes);
    };
    if (width >= 8) {
        const int back = width - 8;
        for (int y = 0; y < height; ++y) {
            std::uint32_t* d = row(y);
            const std::uint32_t* n = words + y * stride;
            const __m256i last = blend(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + back)),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + back)));
            for (int k = 0; k < back; k += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k),
                                    blend(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + k)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + back), last);
        }
        return;
    }
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(width), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* d = row(y);
        const std::uint32_t* n = words + y * stride;
        if (roomForEight) {
            const __m256i src = _mm256_and_si256(lanes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                                blend(src, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d))));
        } else {
            const __m256i src = _mm256_maskload_epi32(reinterpret_cast<const int*>(n), lanes);
            const __m256i dst = _mm256_maskload_epi32(reinterpret_cast<const int*>(d), lanes);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d), lanes, blend(src, dst));
        }
    }
}

// A glyph's cell: every vector blended as it comes, see-through pixels kept as they are.
template <typename Blend>
__attribute__((target("avx2"))) inline void CellRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                         const std::uint32_t* words, std::ptrdiff_t stride, int width,
                                                         int height, const Blend& blend) {
    for (int row = 0; row < height; ++row) {
        std::uint32_t* d =
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dest) + row * pitchBytes);
        const std::uint32_t* n = words + row * stride;
        for (int k = 0; k < width; k += 8) {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + k));
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), blend(src, dst));
        }
    }
}

}  // namespace

__attribute__((target("avx2"))) void BlendWhiteRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                        const std::uint32_t* words, const std::uint8_t* runs,
                                                        std::ptrdiff_t stride, int width, int height) {
    WalkRowsAvx2(dest, pitchBytes, words, runs, stride, width, height, White8{});
}

__attribute__((target("avx2"))) void BlendNarrowRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                         const std::uint32_t* words, std::ptrdiff_t stride, int width,
                                                         int height, bool roomForEight) {
    NarrowRowsAvx2(dest, pitchBytes, words, stride, width, height, roomForEight, White8{});
}

__attribute__((target("avx2"))) void BlendCellRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                       const std::uint32_t* words, std::ptrdiff_t stride, int width,
                                                       int height) {
    CellRowsAvx2(dest, pitchBytes, words, stride, width, height, White8{});
}

__attribute__((target("avx2"))) void TintRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                  const std::uint32_t* words, const std::uint8_t* runs,
                                                  std::ptrdiff_t stride, int width, int height,
                                                  const kernels::TintWeights& tint) {
    if (tint.alpha == 255)
        WalkRowsAvx2(dest, pitchBytes, words, runs, stride, width, height, Tinted8<true>{MakeTint8(tint)});
    else
        WalkRowsAvx2(dest, pitchBytes, words, runs, stride, width, height, Tinted8<false>{MakeTint8(tint)});
}

__attribute__((target("avx2"))) void TintNarrowRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                        const std::uint32_t* words, std::ptrdiff_t stride, int width,
                                                        int height, bool roomForEight, const kernels::TintWeights& tint) {
    if (tint.alpha == 255)
        NarrowRowsAvx2(dest, pitchBytes, words, stride, width, height, roomForEight, Tinted8<true>{MakeTint8(tint)});
    else
        NarrowRowsAvx2(dest, pitchBytes, words, stride, width, height, roomForEight, Tinted8<false>{MakeTint8(tint)});
}

__attribute__((target("avx2"))) void TintCellRowsAvx2(std::uint32_t* dest, std::ptrdiff_t pitchBytes,
                                                      const std::uint32_t* words, std::ptrdiff_t stride, int width,
                                                      int height, const kernels::TintWeights& tint) {
    if (tint.alpha == 255)
        CellRowsAvx2(dest, pitchBytes, words, stride, width, height, Tinted8<true>{MakeTint8(tint)});
    else
        CellRowsAvx2(dest, pitchBytes, words, stride, width, height, Tinted8<false>{MakeTint8(tint)});
}

#endif

}  // namespace Lyra::surface_pixels
