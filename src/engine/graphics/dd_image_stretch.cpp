// Stretched blits into the surface image: the choice of road (the surfaces' own scaled copy, the
// coarse loops in 16.16 fixed point straight into the locked surface, or the memory image's
// filtered path through a scratch image and the plain blit), and the coarse loops themselves, one
// per draw mode, colour kind, source kind and layout, mirrored or not. Samples are clamped to the
// source's edge texels. Leans on dd_image_formats.hpp and the memory image's stretch clipping.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/display/d3d_interface.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/dd_image_formats.hpp"

namespace Lyra {

namespace {

using namespace surface_pixels;

struct Tint {
    std::uint32_t k[3];        // channel x colour alpha / 255
    std::uint8_t scaled[256];  // a x colour alpha / 255 for each source alpha a
};

Tint MakeTint(const Color& color) {
    Tint tint;
    const auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    const std::uint32_t alpha = clamp(color.mAlpha);
    tint.k[0] = clamp(color.mRed) * alpha / 255;
    tint.k[1] = clamp(color.mGreen) * alpha / 255;
    tint.k[2] = clamp(color.mBlue) * alpha / 255;
    // Only the tinted loops read the scaled alphas.
    if (color != Color(255, 255, 255, 255)) {
        for (std::uint32_t a = 0; a < 256; ++a) tint.scaled[a] = static_cast<std::uint8_t>(a * alpha / 255);
    }
    return tint;
}

// The rules: a word s of NativeAlpha composed onto the destination pixel d.
enum class Rule { kNormal, kNormalTinted, kAdditive, kAdditiveTinted };

template <typename F, Rule kRule>
inline void Compose(typename F::Pixel& out, std::uint32_t s, const Tint& tint) {
    using Pixel = typename F::Pixel;
    const std::uint32_t d = out;
    if constexpr (kRule == Rule::kNormal) {
        const std::uint32_t a = s >> 24;
        if (a == 0) return;
        // On 32 bits the whole word lands, so the source's alpha stays in the top byte.
        std::uint32_t result = s;
        for (int ch = 0; ch < 3; ++ch) result += (((d & F::kMask[ch]) * (256 - a)) >> 8) & F::kMask[ch];
        out = static_cast<Pixel>(result);
    } else if constexpr (kRule == Rule::kNormalTinted) {
        const std::uint32_t a = tint.scaled[s >> 24];
        if (a == 0) return;
        std::uint32_t result = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t m = F::kMask[ch];
            result += (((d & m) * (256 - a) + (s & m) * tint.k[ch]) >> 8) & m;
        }
        out = static_cast<Pixel>(result);
    } else {
        if (s == 0) return;
        std::uint32_t result = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t field = (d & F::kMask[ch]) >> F::kShift[ch];
            const std::uint32_t add = (s & F::kMask[ch]) >> F::kShift[ch];
            const std::uint32_t sum =
                kRule == Rule::kAdditive ? field + add : field + ((add * tint.k[ch]) >> 8);
            result |= std::min(sum, FieldMax<F>(ch)) << F::kShift[ch];
        }
        out = static_cast<Pixel>(result);
    }
}

struct DirectNative {
    const std::uint32_t* words;
    std::uint32_t At(std::size_t i) const { return words[i]; }
};

// Positions and steps in 16.16, held in 64 bits so that no source rect overflows them.
struct CoarseWalk {
    Rect dest;
    std::int64_t x16, y16, stepX, stepY;
    int sourceWidth, sourceHeight;
};

template <int kStep, Rule kRule, typename F, typename Src>
void CoarseRows(const Target<F>& t, const CoarseWalk& w, const Src& src, const Tint& tint) {
    const std::int64_t lastColumn = w.sourceWidth - 1;
    const std::int64_t lastRow = w.sourceHeight - 1;
    std::int64_t y16 = w.y16;
    for (int i = 0; i < w.dest.mHeight; ++i, y16 += w.stepY) {
        typename F::Pixel* d =
            t.rows.Row(w.dest.mY + i) + (kStep > 0 ? w.dest.mX : w.dest.mX + w.dest.mWidth - 1);
        const std::size_t line = static_cast<std::size_t>(std::clamp(y16 >> 16, std::int64_t{0}, lastRow)) *
                                 static_cast<std::size_t>(w.sourceWidth);
        std::int64_t x16 = w.x16;
        for (int j = 0; j < w.dest.mWidth; ++j, x16 += w.stepX) {
            // Samples past the source's edges take its edge texels.
            const auto column = static_cast<std::size_t>(std::clamp(x16 >> 16, std::int64_t{0}, lastColumn));
            Compose<F, kRule>(d[kStep * j], src.At(line + column), tint);
        }
    }
}

template <int kStep, typename F, typename Src>
void CoarseFor(const Target<F>& t, const CoarseWalk& w, const Src& src, const Tint& tint, bool additive,
               bool tinted) {
    if (additive) {
        if (tinted)
            CoarseRows<kStep, Rule::kAdditiveTinted>(t, w, src, tint);
        else
            CoarseRows<kStep, Rule::kAdditive>(t, w, src, tint);
    } else {
        if (tinted)
            CoarseRows<kStep, Rule::kNormalTinted>(t, w, src, tint);
        else
            CoarseRows<kStep, Rule::kNormal>(t, w, src, tint);
    }
}

std::int64_t Fixed(double value) {
    // Far past any picture; keeps the conversion defined for absurd rects.
    return static_cast<std::int64_t>(std::clamp(value * 65536.0, -1.0e15, 1.0e15));
}

// The coarse loops into the locked surface; false when nothing was drawn.
bool CoarseLoops(DDImage& image, Image* source, const Rect& dest, const FRect& from, const Color& color,
                 int drawMode, bool mirrored) {
    NativeSource src;
    if (!FetchNativeSource(source, image.mDriver, src)) return false;
    if (src.image->mWidth <= 0 || src.image->mHeight <= 0) return false;
    const Tint tint = MakeTint(color);
    const bool tinted = color != Color(255, 255, 255, 255);
    const bool additive = drawMode != 0;
    return DrawLockedNative(image, [&](auto, const auto& target) {
        // The clip was cut to the image, and the surface is the image's size; cut again so that a
        // surface of another size is never written past.
        const Rect cut = dest.Intersection(Rect(0, 0, target.width, target.height));
        if (cut.mWidth <= 0 || cut.mHeight <= 0 || cut != dest) return;
        CoarseWalk w{dest,
                     Fixed(from.mX),
                     Fixed(from.mY),
                     Fixed(from.mWidth / dest.mWidth),
                     Fixed(from.mHeight / dest.mHeight),
                     src.image->mWidth,
                     src.image->mHeight};
        auto run = [&](const auto& access) {
            if (mirrored)
                CoarseFor<-1>(target, w, access, tint, additive, tinted);
            else
                CoarseFor<1>(target, w, access, tint, additive, tinted);
        };
        run(DirectNative{src.native});
    });
}

// A 16-bit pixel of the layout as an opaque ARGB word and back, as OpaqueArgbFromNative and
// NativeFromArgb convert (a widened field's low bits zero), with the layout known at build time.
template <typename F>
std::uint32_t ArgbOf(typename F::Pixel pixel) {
    std::uint32_t out = 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch)
        out |= ((pixel & F::kMask[ch]) >> F::kShift[ch]) << (8 - F::kBits[ch]) << (16 - 8 * ch);
    return out;
}

template <typename F>
typename F::Pixel NativeOf(std::uint32_t argb) {
    std::uint32_t out = 0;
    for (int ch = 0; ch < 3; ++ch) out |= ((argb >> (16 - 8 * ch)) & 0xFFu) >> (8 - F::kBits[ch]) << F::kShift[ch];
    return static_cast<typename F::Pixel>(out);
}

// A row of 16-bit pixels as opaque words and back, eight pixels a vector, with ArgbOf's and
// NativeOf's arithmetic.
template <typename F>
void ReadRow(const typename F::Pixel* in, std::uint32_t* out, std::size_t count) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto widen = [&](__m128i v) {
        __m128i word = opaque;
        for (int ch = 0; ch < 3; ++ch) {
            const __m128i field = _mm_and_si128(v, _mm_set1_epi32(static_cast<int>(F::kMask[ch])));
            const int to = 8 - F::kBits[ch] + 16 - 8 * ch - F::kShift[ch];
            word = _mm_or_si128(word, _mm_sll_epi32(field, _mm_cvtsi32_si128(to)));
        }
        return word;
    };
    for (; x + 8 <= count; x += 8) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), widen(_mm_unpacklo_epi16(pixels, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), widen(_mm_unpackhi_epi16(pixels, zero)));
    }
#endif
    for (; x < count; ++x) out[x] = ArgbOf<F>(in[x]);
}

template <typename F>
void WriteRow(const std::uint32_t* in, typename F::Pixel* out, std::size_t count) {
    std::size_t x = 0;
#if defined(__SSE2__)
    auto narrow = [&](__m128i v) {
        __m128i pixel = _mm_setzero_si128();
        for (int ch = 0; ch < 3; ++ch) {
            // The channel's top bits, moved onto its field.
            const int from = 16 - 8 * ch + 8 - F::kBits[ch];
            const __m128i field =
                _mm_and_si128(_mm_srl_epi32(v, _mm_cvtsi32_si128(from)), _mm_set1_epi32((1 << F::kBits[ch]) - 1));
            pixel = _mm_or_si128(pixel, _mm_sll_epi32(field, _mm_cvtsi32_si128(F::kShift[ch])));
        }
        // Sign-extended, so that the signed pack keeps every bit.
        return _mm_srai_epi32(_mm_slli_epi32(pixel, 16), 16);
    };
    for (; x + 8 <= count; x += 8) {
        const __m128i low = narrow(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)));
        const __m128i high = narrow(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(low, high));
    }
#endif
    for (; x < count; ++x) out[x] = NativeOf<F>(in[x]);
}

// The filtered stretch composed over the locked surface's own pixels, which spares the scratch
// picture the plain blit would need (its allocation, its tables and a second compose); composing
// onto opaque words is also exact where the scratch lost precision. 32-bit rows are composed in
// place as opaque words (their top byte is no alpha); 16-bit ones are read into opaque words and
// written back.
bool FilteredOntoSurface(DDImage& image, Image* source, const Rect& dest, const FRect& from) {
    bool drawn = false;
    DrawLocked(image, [&](auto traits, const auto& target) {
        using Traits = decltype(traits);
        const Rect cut = dest.Intersection(Rect(0, 0, target.width, target.height));
        if (cut.mWidth <= 0 || cut.mHeight <= 0 || cut != dest) return;
        const std::size_t width = static_cast<std::size_t>(dest.mWidth);
        if constexpr (!Traits::kSixteen) {
            drawn = MemoryImage::FilteredStretchToWords(source, target.rows.Row(0), target.width, target.height,
                                                        static_cast<int>(target.rows.pitchBytes / 4), dest, from,
                                                        false, true);
        } else {
            thread_local std::vector<std::uint32_t> words;
            words.resize(width * static_cast<std::size_t>(dest.mHeight));
            for (int y = 0; y < dest.mHeight; ++y)
                ReadRow<Traits>(target.rows.Row(dest.mY + y) + dest.mX, words.data() + width * static_cast<std::size_t>(y),
                                width);
            if (!MemoryImage::FilteredStretchToWords(source, words.data(), dest.mWidth, dest.mHeight, dest.mWidth,
                                                     Rect(0, 0, dest.mWidth, dest.mHeight), from, false))
                return;
            for (int y = 0; y < dest.mHeight; ++y)
                WriteRow<Traits>(words.data() + width * static_cast<std::size_t>(y), target.rows.Row(dest.mY + y) + dest.mX,
                                 width);
            drawn = true;
        }
    });
    return drawn;
}

int Trunc(double value) {
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

void DDImage::StretchBlt(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                         const Color& color, int drawMode, bool coarseStretch) {
    if (source == nullptr) return;
    source->mUsedAsSource = true;
    UpdateTransparencyFlags();
    if (Check3D()) {
        mDriver->mD3DInterface->StretchBlt(source, destRect, sourceRect, clipRect, color, drawMode,
                                           coarseStretch, false);
        return;
    }
    // Nothing is written outside the image, whatever clip the caller passed.
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    FRect from;
    Rect dest;
    if (!ClipStretchRects(sourceRect, clip, destRect, from, dest)) return;
    if (dest.mWidth <= 0 || dest.mHeight <= 0) return;

    if (coarseStretch) {
        auto* surfaceSource = dynamic_cast<DDImage*>(source);
        if (surfaceSource != nullptr && color == Color(255, 255, 255, 255) && drawMode == 0) {
            surfaceSource->UpdateTransparencyFlags();
            if (!surfaceSource->mHasAlpha && surfaceSource->GetSurface() != nullptr &&
                GetSurface() != nullptr) {
                const int left = Trunc(from.mX), top = Trunc(from.mY);
                const Rect sourcePart(left, top, Trunc(from.mX + from.mWidth) - left,
                                      Trunc(from.mY + from.mHeight) - top);
                if (sourcePart.mWidth > 0 && sourcePart.mHeight > 0 &&
                    CopySurfaceRect(*this, *surfaceSource, sourcePart, dest, surfaceSource->mHasTrans)) {
                    DeleteNonSurfaceData();
                    return;
                }
            }
        }
        // A call that drew nothing keeps the memory copies: they may hold the only picture.
        if (CoarseLoops(*this, source, dest, from, color, drawMode, false)) DeleteNonSurfaceData();
        return;
    }

    if (mHasAlpha || mHasTrans || mDriver == nullptr || mDriver->mIs3D) {
        DrawInMemory(
            [&] { MemoryImage::StretchBlt(source, destRect, sourceRect, clip, color, drawMode, false); });
        return;
    }
    // The filter itself is always normal and white; a colour or another draw mode is applied by
    // the plain blit from a scratch picture of the clipped size, which also frees the memory
    // copies when it draws.
    if (color == Color(255, 255, 255, 255) && drawMode == 0) {
        if (FilteredOntoSurface(*this, source, dest, from)) DeleteNonSurfaceData();
        return;
    }
    MemoryImage scratch(mApp);
    scratch.Create(dest.mWidth, dest.mHeight);
    scratch.FilteredStretchBlt(source, Rect(0, 0, dest.mWidth, dest.mHeight), from, color, 0);
    Blt(&scratch, dest.mX, dest.mY, Rect(0, 0, dest.mWidth, dest.mHeight), color, drawMode);
}

void DDImage::StretchBltMirror(Image* source, const Rect& destRect, const Rect& sourceRect,
                               const Rect& clipRect, const Color& color, int drawMode, bool coarseStretch) {
    if (source == nullptr) return;
    source->mUsedAsSource = true;
    UpdateTransparencyFlags();
    if (Check3D()) {
        mDriver->mD3DInterface->StretchBlt(source, destRect, sourceRect, clipRect, color, drawMode,
                                           coarseStretch, true);
        return;
    }
    (void)coarseStretch;  // mirrored stretches on a surface are always coarse
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    FRect from;
    Rect dest;
    if (!ClipStretchRectsMirror(sourceRect, clip, destRect, from, dest)) return;
    if (dest.mWidth <= 0 || dest.mHeight <= 0) return;
    if (CoarseLoops(*this, source, dest, from, color, drawMode, true)) DeleteNonSurfaceData();
}

}  // namespace Lyra
