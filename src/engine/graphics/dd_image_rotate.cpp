// Rotated blits into the surface image: the choice between the memory image's rotated blit and
// loops that write straight into the locked surface, with the memory image's bounding box and the
// row walk and sampler both share (rotation_sampling.hpp). The loops: fixed 5-6-5, 5-5-5 and
// X8R8G8B8 ones for untinted normal drawing, and per-layout tinted and additive ones. Leans on
// dd_image_formats.hpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/display/d3d_interface.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/dd_image_formats.hpp"
#include "engine/graphics/rotation_sampling.hpp"

namespace Lyra {

namespace {

using namespace surface_pixels;

using namespace rotation_sampling;

enum class Rule { kFixed, kTinted, kAdditive };

// Every pixel of a row's range is written; a coverage of 0 gives the pixel back (on 32 bits with
// the top byte cleared).
template <typename F, Rule kRule>
std::uint32_t Compose(std::uint32_t d, const Sample& s, const Tint& tint) {
    if constexpr (kRule == Rule::kFixed && F::kSixteen) {
        // One multiply of the spread destination by a 5-bit inverse coverage.
        const std::uint32_t q = (256 - s.a) >> 3;
        const std::uint32_t c = (s.sr >> 8) << 16 | (s.sg >> 8) << 8 | (s.sb >> 8);
        std::uint32_t e;
        if constexpr (std::is_same_v<F, Rgb565>) {
            e = ((c & 0xFC00u) << 11) + ((c >> 8) & 0xF800u) + ((c >> 3) & 0x1Fu);
        } else {
            e = ((c & 0xF800u) << 10) + ((c >> 9) & 0x7C00u) + ((c >> 3) & 0x1Fu);
        }
        const std::uint32_t t = (((Spread<F>(d) * q) >> 5) & F::kSpread) + e;
        return Fold<F>(t) & 0xFFFFu;
    } else if constexpr (kRule == Rule::kFixed) {
        // Red and blue share one product; the sums are those of the packed texels.
        const std::uint32_t keep = 256 - s.a;
        const std::uint32_t rb = (s.sr >> 8) << 24 | (s.sb & 0xFF00u);
        const std::uint32_t g = (s.sg & 0xFF00u) << 8;
        return ((((d & 0xFF00FFu) * keep) + rb) >> 8 & 0xFF00FFu) |
               ((((d & 0xFF00u) * keep) + g) >> 8 & 0xFF00u);
    } else if constexpr (kRule == Rule::kTinted) {
        const std::uint32_t keep = 256 - s.a;
        std::uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out += (((d & F::kMask[ch]) * keep) >> 8) & F::kMask[ch];
        out += ((s.sr * (tint.red + 1)) >> (24 - F::kBits[0])) << F::kShift[0];
        out += ((s.sg * (tint.green + 1)) >> (24 - F::kBits[1])) << F::kShift[1];
        out += (((s.sb >> 8) * (tint.blue + 1)) >> (16 - F::kBits[2])) << F::kShift[2];
        return out;
    } else {
        const std::uint32_t add[3] = {((s.sr >> (16 - F::kBits[0])) * tint.kr) >> 8,
                                      (s.sg * tint.kg) >> (24 - F::kBits[1]),
                                      (s.sb * tint.kb) >> (24 - F::kBits[2])};
        std::uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t field = (d & F::kMask[ch]) >> F::kShift[ch];
            out |= std::min(field + add[ch], FieldMax<F>(ch)) << F::kShift[ch];
        }
        return out;
    }
}

template <Rule kRule, typename F, typename Texels>
void DrawRows(const Target<F>& t, const RowWalk& w, const Texels& texels, const Tint& tint) {
    constexpr bool kScaleByAlpha = kRule == Rule::kTinted;
    ForEachRow(w, [&](int i, std::int64_t u, std::int64_t v, std::int64_t start, std::int64_t end) {
        typename F::Pixel* row = t.rows.Row(w.by + i) + w.bx;
        for (std::int64_t k = start; k <= end; ++k, u += w.stepU, v += w.stepV) {
            const Sample s = Bilinear<kScaleByAlpha>(texels, u, v, tint.alpha);
            row[k] = static_cast<typename F::Pixel>(Compose<F, kRule>(row[k], s, tint));
        }
    });
}

}  // namespace

void DDImage::BltRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                         const Color& color, int drawMode, double angle, float centerX, float centerY) {
    if (source == nullptr) return;
    source->mUsedAsSource = true;
    UpdateTransparencyFlags();
    if (Check3D()) {
        mDriver->mD3DInterface->BltRotated(source, x, y, clipRect, color, drawMode, angle, centerX, centerY,
                                           sourceRect);
        return;
    }
    // A colour-keyed surface takes the loops; without its key a see-through pixel drawn into the
    // surface would lose its transparency, so such images draw in memory.
    const bool keyed = mSurface != nullptr && mSurface->source_colour_key().has_value();
    if (mHasAlpha || (mHasTrans && !keyed) || mDriver == nullptr || mDriver->mIs3D) {
        DrawInMemory([&] {
            MemoryImage::BltRotated(source, x, y, sourceRect, clipRect, color, drawMode, angle, centerX,
                                    centerY);
        });
        return;
    }
    Rect cut;
    FRect box;
    if (!PlaceRotated(sourceRect, source->mWidth, source->mHeight, clipRect, mWidth, mHeight, angle, x, y,
                      centerX, centerY, cut, box))
        return;
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr) return;
    from->UpdateTransparencyFlags();
    const bool palettised =
        from->mBits == nullptr && from->mPalette != nullptr && from->mPaletteIndices != nullptr;
    const std::uint32_t* words = palettised ? nullptr : from->GetBits();
    // A surface source that cannot be read back has nothing to draw.
    if (!palettised && words == nullptr) return;

    const RowWalk w = MakeRowWalk(x, y, centerX, centerY, angle, box, cut);
    const Tint tint = MakeTint(color);
    const Rule rule = drawMode != 0                        ? Rule::kAdditive
                      : color != Color(255, 255, 255, 255) ? Rule::kTinted
                                                           : Rule::kFixed;
    const std::int64_t stride = from->mWidth;
    const std::int64_t origin = static_cast<std::int64_t>(cut.mY) * stride + cut.mX;

    const bool drawn = DrawLocked(*this, [&](auto, const auto& target) {
        // The box lies in the clip, which lies in the image; a surface of another size than the
        // image is not drawn into rather than written past.
        if (box.mX + box.mWidth > target.width || box.mY + box.mHeight > target.height) return;
        auto rows = [&](const auto& texels) {
            if (rule == Rule::kAdditive)
                DrawRows<Rule::kAdditive>(target, w, texels, tint);
            else if (rule == Rule::kTinted)
                DrawRows<Rule::kTinted>(target, w, texels, tint);
            else
                DrawRows<Rule::kFixed>(target, w, texels, tint);
        };
        if (palettised)
            rows(PaletteTexels{from->mPaletteIndices + origin, from->mPalette, stride});
        else
            rows(WordTexels{words + origin, stride});
    });
    // A call that drew nothing keeps the memory copies: they may hold the only picture.
    if (drawn) DeleteNonSurfaceData();
}

}  // namespace Lyra
