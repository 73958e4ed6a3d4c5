// The memory image's own drawing into its 32-bit words: rectangle fills and clears, coverage
// spans and the float blit, in integer arithmetic with red and blue mixed in one product where
// the blend allows it. Every call is cut to the image first.
#include <algorithm>
#include <cstdint>

#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/over_blend.hpp"

namespace Lyra {

namespace {

std::uint32_t Packed(const Color& color) { return static_cast<std::uint32_t>(color.ToInt()); }

std::uint32_t ClampedAlpha(const Color& color) { return static_cast<std::uint32_t>(std::clamp(color.mAlpha, 0, 255)); }

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, int /*drawMode*/) {
    std::uint32_t* bits = GetBits();
    const Rect cut = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (cut.mWidth > 0 && cut.mHeight > 0) {
        // Channels outside 0..255 would spill into their neighbours' bytes.
        const Color c(std::clamp(color.mRed, 0, 255), std::clamp(color.mGreen, 0, 255), std::clamp(color.mBlue, 0, 255),
                      static_cast<int>(ClampedAlpha(color)));
        const std::uint32_t word = Packed(c);
        const std::uint32_t a = static_cast<std::uint32_t>(c.mAlpha);
        for (int row = 0; row < cut.mHeight; ++row) {
            std::uint32_t* p = bits + static_cast<std::size_t>(cut.mY + row) * mWidth + cut.mX;
            if (a == 255) {
                std::fill(p, p + cut.mWidth, word);
                continue;
            }
            for (int k = 0; k < cut.mWidth; ++k) {
                const std::uint32_t d = p[k];
                const OverBlend o = Over(d >> 24, a);
                p[k] = o.newA << 24 | (((d & 0x00FF00FF) * o.iw + (word & 0x00FF00FF) * o.w) >> 8 & 0x00FF00FF) |
                       (((d & 0x0000FF00) * o.iw + (word & 0x0000FF00) * o.w) >> 8 & 0x0000FF00);
            }
        }
    }
    OnPixelsChanged();
}

void MemoryImage::ClearRect(const Rect& rect) {
    std::uint32_t* bits = GetBits();
    const Rect cut = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    for (int row = 0; row < cut.mHeight && cut.mWidth > 0; ++row) {
        std::uint32_t* p = bits + static_cast<std::size_t>(cut.mY + row) * mWidth + cut.mX;
        std::fill(p, p + cut.mWidth, 0u);
    }
    OnPixelsChanged();
}

void MemoryImage::FillScanLinesWithCoverage(const Span* spans, int spanCount, const Color& color, int /*drawMode*/,
                                            const std::uint8_t* coverage, int coverageX, int coverageY,
                                            int coverageWidth, int coverageHeight) {
    std::uint32_t* bits = GetBits();
    // A surface image whose surface cannot be read back has no words to fill.
    if (bits == nullptr) return;
    const Color c(std::clamp(color.mRed, 0, 255), std::clamp(color.mGreen, 0, 255), std::clamp(color.mBlue, 0, 255),
                  static_cast<int>(ClampedAlpha(color)));
    const std::uint32_t word = Packed(c);
    const std::uint32_t alpha = static_cast<std::uint32_t>(c.mAlpha);
    // Only pixels that lie in the image and whose coverage byte lies in the buffer are drawn.
    const Rect reach = Rect(0, 0, mWidth, mHeight).Intersection(Rect(coverageX, coverageY, coverageWidth, coverageHeight));
    for (int i = 0; i < spanCount; ++i) {
        const Span& span = spans[i];
        if (span.mY < reach.mY || span.mY >= reach.mY + reach.mHeight) continue;
        const int first = std::max(span.mX, reach.mX);
        const int last = std::min<std::int64_t>(static_cast<std::int64_t>(span.mX) + span.mWidth, reach.mX + reach.mWidth);
        std::uint32_t* p = bits + static_cast<std::size_t>(span.mY) * mWidth;
        const std::uint8_t* v = coverage + static_cast<std::size_t>(span.mY - coverageY) * coverageWidth;
        for (int x = first; x < last; ++x) {
            const std::uint32_t a = ((v[x - coverageX] + 1u) * alpha) >> 8;
            if (a == 0) continue;
            const std::uint32_t d = p[x];
            const OverBlend o = Over(d >> 24, a);
            p[x] = o.newA << 24 | (((d & 0xFF) * o.iw + (word & 0xFF) * o.w) >> 8 & 0xFF) |
                   (((d & 0xFF00) * o.iw + (word & 0xFF00) * o.w) >> 8 & 0xFF00) |
                   (((d & 0xFF0000) * o.iw + (word & 0xFF0000) * o.w) >> 8 & 0xFF0000);
        }
    }
    OnPixelsChanged();
}

void MemoryImage::BltF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                       const Color& color, int drawMode) {
    source->mUsedAsSource = true;
    BltRotated(source, x, y, sourceRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

}  // namespace Lyra
