// Lines straight into the surface image's locked surface: the integer-error walk over double end
// points (normal or additive plot) and the anti-aliased walk with 16.16 coverage, one loop per
// surface layout and colour kind. Leans on the layout traits of dd_image_formats.hpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/dd_image_formats.hpp"

namespace Lyra {

namespace {

using namespace surface_pixels;

int Trunc(double value) {
    return static_cast<int>(value);
}

// Far beyond any surface, yet every error term of the walk stays inside int.
constexpr double kCoordinateLimit = 1 << 24;

bool Usable(double value) {
    return std::isfinite(value) && std::fabs(value) < kCoordinateLimit;
}

std::uint32_t Channel(int value) {
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

// Visits the line's pixels: the start pixel, then one per step of the major axis while it does not
// pass the far end, the minor axis moving by the error term and the walk ending should it leave
// the end points' bounding box. kChecked skips pixels outside the surface.
template <bool kChecked, typename Plot>
void Walk(double x1, double y1, double x2, double y2, int width, int height, Plot plot) {
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    auto put = [&](int x, int y) {
        if constexpr (kChecked) {
            if (x < 0 || y < 0 || x >= width || y >= height) return;
        }
        plot(x, y);
    };
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) dx = -dx, dy = -dy, std::swap(x1, x2), std::swap(y1, y2);
        int step = 1;
        if (dy < 0) step = -1, dy = -dy;
        put(Trunc(x1), Trunc(y1));
        int row = Trunc(y1), x = Trunc(x1) + 1;
        int e = Trunc(Trunc(2 * dy) * (y1 - Trunc(y1)) + Trunc(2 * dy - dx));
        const int stepped = Trunc((dy - dx) * 2), straight = Trunc(2 * dy);
        while (x <= x2) {
            if (e > 0) {
                e += stepped, row += step;
                if (x < minX || row < minY || x > maxX || row > maxY) break;
            } else {
                e += straight;
            }
            put(x, row);
            ++x;
        }
    } else {
        if (dy < 0) dx = -dx, dy = -dy, std::swap(x1, x2), std::swap(y1, y2);
        int step = 1;
        if (dx < 0) step = -1, dx = -dx;
        put(Trunc(x1), Trunc(y1));
        int column = Trunc(x1), y = Trunc(y1 + 1);
        int e = Trunc(Trunc(2 * dx) * (x1 - Trunc(x1)) + Trunc(2 * dx - dy));
        const int stepped = Trunc((dx - dy) * 2), straight = Trunc(2 * dx);
        while (y <= y2) {
            if (e > 0) {
                e += stepped, column += step;
                if (column < minX || y < minY || column > maxX || y > maxY) break;
            } else {
                e += straight;
            }
            put(column, y);
            ++y;
        }
    }
}

// The walk never leaves the end points' bounding box, so a box inside the surface needs no test
// per pixel; otherwise each pixel is tested.
template <typename Plot>
void WalkInside(double x1, double y1, double x2, double y2, int width, int height, Plot plot) {
    const bool inside = std::min(x1, x2) >= 0 && std::min(y1, y2) >= 0 && std::max(x1, x2) < width &&
                        std::max(y1, y2) < height;
    if (inside)
        Walk<false>(x1, y1, x2, y2, width, height, plot);
    else
        Walk<true>(x1, y1, x2, y2, width, height, plot);
}

template <typename F>
void LineNormal(const Target<F>& t, double x1, double y1, double x2, double y2, const Color& color) {
    using Pixel = typename F::Pixel;
    const std::uint32_t c[3] = {Channel(color.mRed), Channel(color.mGreen), Channel(color.mBlue)};
    const std::uint32_t a = Channel(color.mAlpha);
    // Half a mask is the rounding term here; in 5-6-5 opaque white lands as red 30, green 62, blue 30.
    if (a == 255) {
        std::uint32_t v = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t m = F::kMask[ch];
            v |= ((m * c[ch] + (m >> 1)) >> 8) & m;
        }
        const Pixel value = static_cast<Pixel>(v);
        WalkInside(x1, y1, x2, y2, t.width, t.height, [&](int x, int y) { t.rows.Row(y)[x] = value; });
        return;
    }
    std::uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t m = F::kMask[ch];
        v += ((m * ((c[ch] * a + 128) >> 8) + (m >> 1)) >> 8) & m;
    }
    const std::uint32_t keep = 256 - a;
    WalkInside(x1, y1, x2, y2, t.width, t.height, [&](int x, int y) {
        Pixel& p = t.rows.Row(y)[x];
        const std::uint32_t d = p;
        std::uint32_t out = v;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t m = F::kMask[ch];
            out += (((d & m) * keep + (m >> 1)) >> 8) & m;
        }
        p = static_cast<Pixel>(out);
    });
}

template <typename F>
void LineAdditive(const Target<F>& t, double x1, double y1, double x2, double y2, const Color& color) {
    using Pixel = typename F::Pixel;
    const std::uint32_t a = Channel(color.mAlpha);
    const std::uint32_t add[3] = {(Channel(color.mRed) * a / 255) >> (8 - F::kBits[0]),
                                  (Channel(color.mGreen) * a / 255) >> (8 - F::kBits[1]),
                                  (Channel(color.mBlue) * a / 255) >> (8 - F::kBits[2])};
    WalkInside(x1, y1, x2, y2, t.width, t.height, [&](int x, int y) {
        Pixel& p = t.rows.Row(y)[x];
        const std::uint32_t d = p;
        std::uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t field = (d & F::kMask[ch]) >> F::kShift[ch];
            out |= std::min(field + add[ch], FieldMax<F>(ch)) << F::kShift[ch];
        }
        p = static_cast<Pixel>(out);
    });
}

// One pixel of the anti-aliased line: the colour value v over d by the coverage w (0..255).
template <typename F, bool kOpaque>
struct CoveragePlot {
    Target<F> t;
    std::uint32_t v;
    std::uint32_t alpha;

    void operator()(int x, int y, std::uint32_t w) const {
        // Both neighbours of the walk may lie past an edge; nothing outside the surface is drawn.
        if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
        if constexpr (!kOpaque) w = (w * (alpha + 1)) >> 8;
        typename F::Pixel& p = t.rows.Row(y)[x];
        const std::uint32_t d = p;
        const std::uint32_t keep = 256 - w;
        if constexpr (F::kSixteen) {
            const std::uint32_t out = Fold<F>((((w >> 3) * Spread<F>(v)) >> 5) & F::kSpread) +
                                      Fold<F>((((keep >> 3) * Spread<F>(d)) >> 5) & F::kSpread);
            p = static_cast<typename F::Pixel>(out);
        } else {
            p = ((((v & 0xFF00FFu) * w + (d & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu) |
                ((((v & 0xFF00u) * w + (d & 0xFF00u) * keep) >> 8) & 0xFF00u);
        }
    }
};

std::uint32_t FixedStep(double ratio) {
    // Kept inside 64 bits before the 32-bit accumulator takes it, whatever the end points.
    return static_cast<std::uint32_t>(
        static_cast<std::int64_t>(std::clamp(ratio * 65536.0, -4294967296.0, 4294967296.0)));
}

// The 16.16 walk: one pixel on the line and its neighbour (below, or beside in the walk's
// direction) per step, the coverage split between them by the accumulator's fraction.
template <typename Plot>
void WalkAA(double x1, double y1, double x2, double y2, const Plot& plot) {
    int ix1 = Trunc(x1), iy1 = Trunc(y1), ix2 = Trunc(x2), iy2 = Trunc(y2);
    if (iy1 > iy2) std::swap(ix1, ix2), std::swap(iy1, iy2), std::swap(x1, x2), std::swap(y1, y2);
    int nx = ix2 - ix1, direction = 1;
    double dx = x2 - x1;
    const double dy = y2 - y1;
    if (nx < 0) nx = -nx, dx = -dx, direction = -1;
    const int ny = iy2 - iy1;
    std::uint32_t f = static_cast<std::uint32_t>(
        static_cast<std::int64_t>(std::fabs(x1 - ix1) * std::fabs(y1 - iy1) * 65536.0));
    auto coverage = [&f] { return 255 - ((f >> 8) & 0xFF); };
    int column = ix1, row = iy1;
    plot(column, row, coverage());
    // Both ends in one pixel: that pixel is the whole line. A falling minor axis within one row
    // or column would make the step negative and the walk drift a pixel every step; such a line
    // is drawn as its start pixel too, never walked.
    if (nx == 0 && ny == 0) return;
    const bool xMajor = nx >= ny;
    const double ratio = xMajor ? dy / dx : dx / dy;
    if (ratio < 0) return;
    const std::uint32_t step = FixedStep(ratio);
    if (xMajor) {
        for (int i = 0; i < nx - 1; ++i) {
            f += step;
            if (f >= 0x10000) f &= 0xFFFF, ++row;
            column += direction;
            const std::uint32_t w = coverage();
            plot(column, row, w);
            plot(column, row + 1, 255 - w);
        }
    } else {
        for (int i = 0; i < ny - 1; ++i) {
            f += step;
            if (f >= 0x10000) f &= 0xFFFF, column += direction;
            ++row;
            const std::uint32_t w = coverage();
            plot(column, row, w);
            plot(column + direction, row, 255 - w);
        }
    }
    plot(ix2, iy2, coverage());
}

template <typename F>
void LineAA(const Target<F>& t, double x1, double y1, double x2, double y2, const Color& color) {
    std::uint32_t v = 0;
    const std::uint32_t c[3] = {Channel(color.mRed), Channel(color.mGreen), Channel(color.mBlue)};
    for (int ch = 0; ch < 3; ++ch) v |= ((F::kMask[ch] * c[ch]) >> 8) & F::kMask[ch];
    const std::uint32_t a = Channel(color.mAlpha);
    if (a == 255)
        WalkAA(x1, y1, x2, y2, CoveragePlot<F, true>{t, v, a});
    else
        WalkAA(x1, y1, x2, y2, CoveragePlot<F, false>{t, v, a});
}

bool AllUsable(double x1, double y1, double x2, double y2) {
    return Usable(x1) && Usable(y1) && Usable(x2) && Usable(y2);
}

}  // namespace

bool DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color) {
    if (!AllUsable(x1, y1, x2, y2)) return false;
    return DrawLocked(*this, [&](auto, const auto& target) { LineNormal(target, x1, y1, x2, y2, color); });
}

bool DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color) {
    if (!AllUsable(x1, y1, x2, y2)) return false;
    return DrawLocked(*this, [&](auto, const auto& target) { LineAdditive(target, x1, y1, x2, y2, color); });
}

bool DDImage::DrawLineAANormal(double x1, double y1, double x2, double y2, const Color& color) {
    if (!AllUsable(x1, y1, x2, y2)) return false;
    return DrawLocked(*this, [&](auto, const auto& target) { LineAA(target, x1, y1, x2, y2, color); });
}

bool DDImage::DrawLineAAAdditive(double, double, double, double, const Color&) {
    return false;
}

}  // namespace Lyra
