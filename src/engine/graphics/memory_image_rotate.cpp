// Rotated blits into a memory image: the bounding box of the turned picture, and the blend and
// additive rules over the samples of the row walk and bilinear sampler it shares with the surface
// image (rotation_sampling.hpp).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/rotation_sampling.hpp"

namespace Lyra {

namespace {

using namespace rotation_sampling;

// Works on premultiplied samples: the sample's colour is added without a further alpha weight, and
// the division by the new coverage makes the stored word straight again. DrawRows has the sampler
// scale by the tint's alpha for this rule when tinted, so only the colour channels are tinted
// here.
template <bool kTinted>
void BlendNormal(std::uint32_t& pixel, const Sample& s, const Tint& tint) {
    if (s.a == 0) return;
    std::uint32_t r, g, b;
    if constexpr (kTinted) {
        // Sample colours carry eight fraction bits. Red is multiplied before they are dropped,
        // green and blue after, so equal channels can differ by one: 1535 with a tint of 199 gives
        // 4 for red but 3 for green.
        r = (s.sr * (tint.red + 1)) >> 16;
        g = ((s.sg >> 8) * (tint.green + 1)) >> 8;
        b = ((s.sb >> 8) * (tint.blue + 1)) >> 8;
    } else {
        r = s.sr >> 8, g = s.sg >> 8, b = s.sb >> 8;
    }
    // Alphas from 251 up replace the pixel outright and store alpha 255.
    if (s.a > 250) {
        pixel = 0xFF000000u | r << 16 | g << 8 | b;
        return;
    }
    const std::uint32_t da = pixel >> 24;
    const std::uint32_t keep = 256 - s.a;
    // n is the new alpha plus one. It is never below s.a, so the divisions in mix cannot meet
    // zero. Over a transparent pixel, s.a = 128 and a red of 64 give keep = 128, n = 128, red 64 x
    // 256 / 128 = 128 and alpha 127; over an opaque pixel n is 256 and alpha stays 255.
    const std::uint32_t n = 256 - ((keep * (256 - da)) >> 8);
    auto mix = [&](std::uint32_t sample, int shift) {
        const std::uint32_t dc = (((pixel >> shift) & 0xFF) * da) >> 8;
        return std::min<std::uint32_t>((sample * 256 + keep * dc) / n, 255) << shift;
    };
    pixel = (n - 1) << 24 | mix(r, 16) | mix(g, 8) | mix(b, 0);
}

// Adds the sample to the pixel, each channel stopping at 255 so that it cannot carry into its
// neighbour. The destination's alpha is kept, even when it is 0.
template <bool kTinted>
void BlendAdditive(std::uint32_t& pixel, const Sample& s, const Tint& tint) {
    if (s.a == 0) return;
    std::uint32_t r, g, b;
    if constexpr (kTinted) {
        // The rounding is the reverse of BlendNormal's: here red loses its fraction before the
        // product, green and blue after it.
        r = ((s.sr >> 8) * tint.kr) >> 8;
        g = (s.sg * tint.kg) >> 16;
        b = (s.sb * tint.kb) >> 16;
    } else {
        r = s.sr >> 8, g = s.sg >> 8, b = s.sb >> 8;
    }
    auto add = [&](std::uint32_t amount, int shift) {
        return std::min<std::uint32_t>(((pixel >> shift) & 0xFF) + amount, 255) << shift;
    };
    pixel = (pixel & 0xFF000000u) | add(r, 16) | add(g, 8) | add(b, 0);
}

// The destination rows of the walk: the first pixel of the box's first row and the image width.
struct DestRows {
    std::uint32_t* first;
    int width;
};

// The flags are template arguments so that the pixel loop tests neither mode nor tint.
template <bool kAdditive, bool kTinted, typename Texels>
void DrawRows(const RowWalk& w, const DestRows& dest, const Texels& texels, const Tint& tint) {
    constexpr bool kScaleByAlpha = !kAdditive && kTinted;
    ForEachRow(w, [&](int i, std::int64_t u, std::int64_t v, std::int64_t start, std::int64_t end) {
        std::uint32_t* row = dest.first + static_cast<std::int64_t>(i) * dest.width;
        // The end column is included, and k counts from the box's left edge, not the image's. u
        // and v must step along with k.
        for (std::int64_t k = start; k <= end; ++k, u += w.stepU, v += w.stepV) {
            const Sample s = Bilinear<kScaleByAlpha>(texels, u, v, tint.alpha);
            if constexpr (kAdditive) BlendAdditive<kTinted>(row[k], s, tint);
            else BlendNormal<kTinted>(row[k], s, tint);
        }
    });
}

template <typename Texels>
void DrawRowsFor(bool additive, bool tinted, const RowWalk& w, const DestRows& dest, const Texels& texels,
                 const Tint& tint) {
    if (additive) {
        if (tinted) DrawRows<true, true>(w, dest, texels, tint);
        else DrawRows<true, false>(w, dest, texels, tint);
    } else {
        if (tinted) DrawRows<false, true>(w, dest, texels, tint);
        else DrawRows<false, false>(w, dest, texels, tint);
    }
}

}  // namespace

// Turns the four corners about the centre and clips their bounding box. A 10 x 4 picture at 0, 0
// turned a quarter about (5, 2) spans x 3 to 7 and y -3 to 7. On false, out is left untouched.
bool MemoryImage::ClipRotatedBounds(float x, float y, const Rect& sourceRect, const Rect& clipRect, double angle,
                                    float centerX, float centerY, FRect& out) {
    const float a = static_cast<float>(angle);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {static_cast<float>(sourceRect.mWidth), 0.0f},
                                 {static_cast<float>(sourceRect.mWidth), static_cast<float>(sourceRect.mHeight)},
                                 {0.0f, static_cast<float>(sourceRect.mHeight)}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float dx = corner[0] - centerX;
        const float dy = corner[1] - centerY;
        const float px = dx * c + centerX + dy * s + x;
        const float py = dy * c + centerY - dx * s + y;
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    const FRect box(minX, minY, maxX - minX, maxY - minY);
    const FRect clipped = box.Intersection(FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
    // Negated so that a NaN size counts as empty too.
    if (!(clipped.mWidth > 0.0 && clipped.mHeight > 0.0)) return false;
    out = clipped;
    return true;
}

// BltF also comes through here, with angle and centre at zero. An early return leaves the pixels
// alone and skips OnPixelsChanged.
void MemoryImage::BltRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                             const Color& color, int drawMode, double angle, float centerX, float centerY) {
    source->mUsedAsSource = true;
    Rect cut;
    FRect box;
    if (!PlaceRotated(sourceRect, source->mWidth, source->mHeight, clipRect, mWidth, mHeight, angle, x, y, centerX,
                      centerY, cut, box))
        return;
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr) return;

    // A source with only palette and indices is sampled through them directly, without asking it
    // for words.
    const bool palettized = from->mBits == nullptr && from->mPalette != nullptr && from->mPaletteIndices != nullptr;
    const std::uint32_t* sourceWords = palettized ? nullptr : from->GetBits();
    const RowWalk w = MakeRowWalk(x, y, centerX, centerY, angle, box, cut);
    const DestRows dest{GetBits() + static_cast<std::int64_t>(w.by) * mWidth + w.bx, mWidth};
    const Tint tint = MakeTint(color);
    const bool tinted = color != Color(255, 255, 255, 255);
    // Any mode but 0 adds, whereas CoarseStretchBlt draws nothing for modes beyond 1.
    const bool additive = drawMode != 0;
    const std::int64_t stride = from->mWidth;
    // The texel pointers start at the cut's corner but still step by the whole source width: a cut
    // at (3, 2) in a 64-wide source starts at 2 x 64 + 3 = 131.
    const std::int64_t origin = static_cast<std::int64_t>(cut.mY) * stride + cut.mX;
    if (palettized) {
        DrawRowsFor(additive, tinted, w, dest, PaletteTexels{from->mPaletteIndices + origin, from->mPalette, stride},
                    tint);
    } else {
        DrawRowsFor(additive, tinted, w, dest, WordTexels{sourceWords + origin, stride}, tint);
    }
    OnPixelsChanged();
}

}  // namespace Lyra
