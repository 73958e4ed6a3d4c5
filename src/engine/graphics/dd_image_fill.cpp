// Rectangle fills straight into the surface image's locked surface, normal (opaque or translucent)
// and additive, one loop per surface layout, and the coverage fill of spans; the colour is packed
// into the layout once per call. Leans on the layout traits of dd_image_formats.hpp.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/support/debug_trace.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image_formats.hpp"

namespace Lyra {

namespace surface_pixels {

void ReportUnsupportedFormat(const platform::PixelFormat& format) {
    // Once per process: a bad surface must not flood the log every frame.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        OutputDebugFormat(
            L"DDImage: a surface of %d bits per pixel in layout %d, or with rows not a whole "
            L"number of pixels apart, is not drawn into\n",
            format.bits_per_pixel, static_cast<int>(format.layout));
    }
}

}  // namespace surface_pixels

namespace {

using namespace surface_pixels;

struct Channels {
    std::uint32_t c[3];
    std::uint32_t alpha;
};

Channels ClampedChannels(const Color& color) {
    auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return {{clamp(color.mRed), clamp(color.mGreen), clamp(color.mBlue)}, clamp(color.mAlpha)};
}

// The rounding of the fill differs by depth: the 16-bit forms round up by a whole mask, the 32-bit
// opaque form not at all (an 8-bit 255 lands as 254).
template <typename F>
void FillNormal(const Target<F>& t, const Rect& r, const Channels& k) {
    using Pixel = typename F::Pixel;
    const std::uint32_t a = k.alpha;
    if (a == 255) {
        std::uint32_t v = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t m = F::kMask[ch];
            v |= ((m * k.c[ch] + (F::kSixteen ? m : 0)) >> 8) & m;
        }
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            Pixel* row = t.rows.Row(y) + r.mX;
            std::fill(row, row + r.mWidth, static_cast<Pixel>(v));
        }
        return;
    }
    const std::uint32_t round = F::kSixteen ? 128 : 127;
    std::uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t m = F::kMask[ch];
        v += ((m * ((k.c[ch] * a + round) >> 8) + m) >> 8) & m;
    }
    const std::uint32_t keep = 256 - a;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        Pixel* row = t.rows.Row(y) + r.mX;
        for (int x = 0; x < r.mWidth; ++x) {
            const std::uint32_t d = row[x];
            std::uint32_t out = v;
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint32_t m = F::kMask[ch];
                out += (((d & m) * keep + (F::kSixteen ? m : 0)) >> 8) & m;
            }
            row[x] = static_cast<Pixel>(out);
        }
    }
}

template <typename F>
void FillAdditive(const Target<F>& t, const Rect& r, const Channels& k) {
    using Pixel = typename F::Pixel;
    std::uint32_t add[3];
    for (int ch = 0; ch < 3; ++ch) add[ch] = (k.c[ch] * k.alpha / 255) >> (8 - F::kBits[ch]);
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        Pixel* row = t.rows.Row(y) + r.mX;
        for (int x = 0; x < r.mWidth; ++x) {
            const std::uint32_t d = row[x];
            std::uint32_t out = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint32_t field = (d & F::kMask[ch]) >> F::kShift[ch];
                out |= std::min(field + add[ch], FieldMax<F>(ch)) << F::kShift[ch];
            }
            row[x] = static_cast<Pixel>(out);
        }
    }
}

// Each span pixel blended toward the colour by its coverage byte times the colour's alpha; the
// spans are cut to the surface and to the coverage buffer. Bits outside the channel masks come
// out 0, since the pixel is rebuilt from its channels.
template <typename F>
void FillCoverage(const Target<F>& t, const Span* spans, int spanCount, const Channels& k,
                  const std::uint8_t* coverage, const Rect& coverageRect) {
    using Pixel = typename F::Pixel;
    std::uint32_t colour = 0;
    for (int ch = 0; ch < 3; ++ch) colour |= ((k.c[ch] * F::kMask[ch]) >> 8) & F::kMask[ch];
    const Rect reach = Rect(0, 0, t.width, t.height).Intersection(coverageRect);
    for (int i = 0; i < spanCount; ++i) {
        const Span& span = spans[i];
        if (span.mY < reach.mY || span.mY >= reach.mY + reach.mHeight) continue;
        const int first = std::max(span.mX, reach.mX);
        const auto last = std::min<std::int64_t>(static_cast<std::int64_t>(span.mX) + span.mWidth,
                                                 static_cast<std::int64_t>(reach.mX) + reach.mWidth);
        Pixel* row = t.rows.Row(span.mY);
        const std::uint8_t* v =
            coverage + static_cast<std::size_t>(span.mY - coverageRect.mY) * coverageRect.mWidth;
        for (int x = first; x < last; ++x) {
            const std::uint64_t with = ((v[x - coverageRect.mX] + 1u) * k.alpha) >> 8;
            const std::uint64_t keep = 256 - with;
            const std::uint32_t d = row[x];
            std::uint32_t out = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint32_t m = F::kMask[ch];
                out |= static_cast<std::uint32_t>(((d & m) * keep + (colour & m) * with) >> 8) & m;
            }
            row[x] = static_cast<Pixel>(out);
        }
    }
}

}  // namespace

void DDImage::FillScanLinesWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                        const std::uint8_t* coverage, int coverageX, int coverageY,
                                        int coverageWidth, int coverageHeight) {
    if (spanCount <= 0 || spans == nullptr || coverage == nullptr) return;
    if (Check3D()) {
        int minX = spans[0].mX, maxX = spans[0].mX + spans[0].mWidth - 1;
        int minY = spans[0].mY, maxY = spans[0].mY;
        for (int i = 1; i < spanCount; ++i) {
            minX = std::min(minX, spans[i].mX);
            maxX = std::max(maxX, spans[i].mX + spans[i].mWidth - 1);
            minY = std::min(minY, spans[i].mY);
            maxY = std::max(maxY, spans[i].mY);
        }
        if (maxX < minX) return;
        // The spans are moved into the box on a copy: the caller's list stays as it was given.
        std::vector<Span> boxed(spans, spans + spanCount);
        for (Span& span : boxed) {
            span.mX -= minX;
            span.mY -= minY;
        }
        const int width = maxX - minX + 1;
        const int height = maxY - minY + 1;
        // Starts fully transparent, so the blit draws nothing outside the spans.
        MemoryImage scratch;
        scratch.Create(width, height);
        scratch.MemoryImage::FillScanLinesWithCoverage(boxed.data(), spanCount, color, drawMode, coverage,
                                                       coverageX - minX, coverageY - minY, coverageWidth,
                                                       coverageHeight);
        Blt(&scratch, minX, minY, Rect(0, 0, width, height), Color::White, drawMode);
        return;
    }
    auto inMemory = [&] {
        DrawInMemory([&] {
            MemoryImage::FillScanLinesWithCoverage(spans, spanCount, color, drawMode, coverage, coverageX, coverageY,
                                                   coverageWidth, coverageHeight);
        });
    };
    UpdateTransparencyFlags();
    if (mHasAlpha || mHasTrans || mDriver == nullptr || mDriver->mIs3D) {
        inMemory();
        return;
    }
    const Channels k = ClampedChannels(color);
    const Rect coverageRect(coverageX, coverageY, coverageWidth, coverageHeight);
    const bool drawn = DrawLocked(*this, [&](auto, const auto& target) {
        FillCoverage(target, spans, spanCount, k, coverage, coverageRect);
    });
    // A surface that could not be made or locked leaves the fill to the memory copies, which may
    // hold the only picture.
    if (drawn) {
        DeleteNonSurfaceData();
    } else {
        inMemory();
    }
}

bool DDImage::FillRectNormal(const Rect& rect, const Color& color) {
    const Channels k = ClampedChannels(color);
    return DrawLocked(*this, [&](auto, const auto& target) {
        // Cut again to the surface itself: whatever the caller passed, nothing lands outside it.
        const Rect cut = rect.Intersection(Rect(0, 0, target.width, target.height));
        if (cut.mWidth > 0 && cut.mHeight > 0) FillNormal(target, cut, k);
    });
}

bool DDImage::FillRectAdditive(const Rect& rect, const Color& color) {
    const Channels k = ClampedChannels(color);
    return DrawLocked(*this, [&](auto, const auto& target) {
        const Rect cut = rect.Intersection(Rect(0, 0, target.width, target.height));
        if (cut.mWidth > 0 && cut.mHeight > 0) FillAdditive(target, cut, k);
    });
}

}  // namespace Lyra
