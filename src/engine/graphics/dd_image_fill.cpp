// Rectangle fills straight into the surface image's locked surface, normal (opaque or translucent)
// and additive, one loop per surface layout; the colour is packed into the layout once per call.
// Leans on the layout traits of dd_image_formats.hpp.
#include <algorithm>
#include <atomic>

#include "engine/support/debug_trace.hpp"
#include "engine/graphics/dd_image.hpp"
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

}  // namespace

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
