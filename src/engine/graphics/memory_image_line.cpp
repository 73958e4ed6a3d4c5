// Straight lines into a memory image: horizontal and vertical ones become rectangle fills, the
// rest are walked with an integer error term over double end points, the plot chosen once per
// line (opaque store, translucent blend or additive). Pixels outside the image are not plotted.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

int Trunc(double value) { return static_cast<int>(value); }

// Far beyond any picture, yet every error term below stays inside int.
constexpr double kCoordinateLimit = 1 << 24;

bool Usable(double value) { return std::isfinite(value) && std::fabs(value) < kCoordinateLimit; }

// The opaque word of a colour: each channel becomes (c x 255 + 127) >> 8.
std::uint32_t OpaqueWord(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (((r * 0xFF0000u + 0x7F8000u) >> 8) & 0xFF0000u) | (((g * 0xFF00u + 0x7F80u) >> 8) & 0xFF00u) |
           (((b * 0xFFu + 0x7Fu) >> 8) & 0xFFu);
}

// The walk shared by every plot. corrected moves the start error by the fraction of the start
// point, correctByY by that of y1 (for an x-major line) instead of x1.
template <typename Plot>
void Walk(double x1, double y1, double x2, double y2, int width, int height, bool corrected, bool correctByY,
          Plot plot) {
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) plot(static_cast<std::size_t>(y) * width + x);
    };
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) dx = -dx, dy = -dy, std::swap(x1, x2), std::swap(y1, y2);
        int ystep = 1;
        if (dy < 0) ystep = -1, dy = -dy;
        put(Trunc(x1), Trunc(y1));
        int x = Trunc(x1 + 1.0), y = Trunc(y1);
        int e = Trunc(2 * dy - dx);
        const int eNE = Trunc((dy - dx) * 2), eE = Trunc(2 * dy);
        if (corrected) e = Trunc(eE * (correctByY ? y1 - Trunc(y1) : x1 - Trunc(x1)) + e);
        while (x <= x2) {
            if (e > 0) {
                e += eNE, y += ystep;
                if (x < minX || y < minY || x > maxX || y > maxY) break;
            } else {
                e += eE;
            }
            put(x, y);
            ++x;
        }
    } else {
        if (dy < 0) dx = -dx, dy = -dy, std::swap(x1, x2), std::swap(y1, y2);
        int xstep = 1;
        if (dx < 0) xstep = -1, dx = -dx;
        put(Trunc(x1), Trunc(y1));
        int x = Trunc(x1), y = Trunc(y1 + 1.0);
        int e = Trunc(2 * dx - dy);
        const int eNE = Trunc((dx - dy) * 2), eE = Trunc(2 * dx);
        if (corrected) e = Trunc(eE * (x1 - Trunc(x1)) + e);
        while (y <= y2) {
            if (e > 0) {
                e += eNE, x += xstep;
                if (x < minX || y < minY || x > maxX || y > maxY) break;
            } else {
                e += eE;
            }
            put(x, y);
            ++y;
        }
    }
}

// Coverage plots of the anti-aliased line; kOpaque skips scaling the coverage by the alpha.
template <bool kOpaque>
struct CoveragePlot {
    std::uint32_t* bits;
    int width, height;
    std::uint32_t word, alpha;
    void operator()(int x, int y, std::uint32_t c) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        const std::uint32_t a = kOpaque ? c : (c * (alpha + 1)) >> 8;
        std::uint32_t& d = bits[static_cast<std::size_t>(y) * width + x];
        const std::uint32_t dA = d >> 24;
        const std::uint32_t newA = dA + (255 - dA) * a / 255;
        // Zero coverage over a transparent pixel leaves the word 0.
        const std::uint32_t w = newA == 0 ? 0 : a * 255 / newA;
        const std::uint32_t iw = newA == 0 ? 0 : 256 - w;
        d = newA << 24 | (((word & 0xFF0000u) * w + (d & 0xFF0000u) * iw) >> 8 & 0xFF0000u) |
            (((word & 0xFF00u) * w + (d & 0xFF00u) * iw) >> 8 & 0xFF00u) |
            (((word & 0xFFu) * w + (d & 0xFFu) * iw) >> 8 & 0xFFu);
    }
};

std::uint32_t StepOf(double ratio) {
    const double step = std::clamp(ratio * 65536.0, -2147483648.0, 2147483647.0);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(step));
}

// 16-bit fractions (0x10000 = one pixel) carried in an unsigned error term.
template <typename Plot>
void WalkAA(double x1, double y1, double x2, double y2, int width, const Plot& plot) {
    int ix1 = Trunc(x1), iy1 = Trunc(y1), ix2 = Trunc(x2), iy2 = Trunc(y2);
    if (iy1 > iy2) std::swap(ix1, ix2), std::swap(iy1, iy2), std::swap(x1, x2), std::swap(y1, y2);
    int n = ix2 - ix1, xstep = 1;
    if (n < 0) n = -n, xstep = -1;
    const int m = iy2 - iy1;
    const double dx = xstep < 0 ? -(x2 - x1) : x2 - x1;
    const double dy = y2 - y1;
    std::uint32_t err = static_cast<std::uint32_t>(std::fabs(x1 - ix1) * std::fabs(y1 - iy1) * 65536.0);
    auto fraction = [&err] { return (err >> 8) & 0xFF; };
    int col = ix1, row = iy1;
    plot(col, row, 255 - fraction());
    // Both ends in one pixel: the one pixel is all there is to draw. A minor axis falling within
    // one row or column would give a negative step, which the unsigned error term turns into a
    // move of the minor axis at every step; such a line is its start pixel too, never walked.
    if (n == 0 && m == 0) return;
    const double ratio = n >= m ? dy / dx : dx / dy;
    if (ratio < 0) return;
    const std::uint32_t step = StepOf(ratio);
    if (n >= m) {
        for (int i = 0; i < n - 1; ++i) {
            err += step;
            if (err >= 0x10000) err &= 0xFFFF, ++row;
            col += xstep;
            const std::uint32_t f = fraction();
            plot(col, row, 255 - f);
            plot(col, row + 1, f);  // the plot skips the row below the last
        }
    } else {
        for (int i = 0; i < m - 1; ++i) {
            err += step;
            if (err >= 0x10000) err &= 0xFFFF, col += xstep;
            ++row;
            const std::uint32_t f = fraction();
            plot(col, row, 255 - f);
            if (col < width - 1 && (xstep > 0 || col > 0)) plot(col + xstep, row, f);
        }
    }
    plot(ix2, iy2, 255 - fraction());
}

}  // namespace

void MemoryImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (!Usable(x1) || !Usable(y1) || !Usable(x2) || !Usable(y2)) return;
    if (y1 == y2 || x1 == x2) {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (drawMode == 0) {
        std::uint32_t* bits = GetBits();
        const std::uint32_t A = std::clamp(color.mAlpha, 0, 255);
        const std::uint32_t word = static_cast<std::uint32_t>(std::clamp(color.mRed, 0, 255)) << 16 |
                                   static_cast<std::uint32_t>(std::clamp(color.mGreen, 0, 255)) << 8 |
                                   static_cast<std::uint32_t>(std::clamp(color.mBlue, 0, 255));
        if (A == 255) WalkAA(x1, y1, x2, y2, mWidth, CoveragePlot<true>{bits, mWidth, mHeight, word, A});
        else WalkAA(x1, y1, x2, y2, mWidth, CoveragePlot<false>{bits, mWidth, mHeight, word, A});
        OnPixelsChanged();
    }
    OnPixelsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (!Usable(x1) || !Usable(y1) || !Usable(x2) || !Usable(y2)) return;
    if (y1 == y2) {
        FillRect(Rect(Trunc(std::min(x1, x2)), Trunc(y1), Trunc(std::max(x1, x2)) - Trunc(std::min(x1, x2)) + 1,
                      Trunc(y2 - y1 + 1.0)),
                 color, drawMode);
        return;
    }
    if (x1 == x2) {
        FillRect(Rect(Trunc(x1), Trunc(std::min(y1, y2)), Trunc(x2 - x1 + 1.0),
                      Trunc(std::max(y1, y2)) - Trunc(std::min(y1, y2)) + 1),
                 color, drawMode);
        return;
    }
    std::uint32_t* bits = GetBits();
    const std::uint32_t R = std::clamp(color.mRed, 0, 255), G = std::clamp(color.mGreen, 0, 255);
    const std::uint32_t B = std::clamp(color.mBlue, 0, 255), A = std::clamp(color.mAlpha, 0, 255);
    if (drawMode == 0 && A == 255) {
        const std::uint32_t word = OpaqueWord(R, G, B);
        Walk(x1, y1, x2, y2, mWidth, mHeight, true, true, [bits, word](std::size_t i) { bits[i] = word; });
    } else if (drawMode == 0) {
        const std::uint32_t word = OpaqueWord((R * A + 128) >> 8, (G * A + 128) >> 8, (B * A + 128) >> 8);
        const std::uint32_t iA = 256 - A;
        Walk(x1, y1, x2, y2, mWidth, mHeight, true, false, [bits, word, iA](std::size_t i) {
            const std::uint32_t d = bits[i];
            bits[i] = (((d & 0xFF0000u) * iA + 0x7F8000u) >> 8 & 0xFF0000u) + word +
                      (((d & 0xFF00u) * iA + 0x7F80u) >> 8 & 0xFF00u) + (((d & 0xFFu) * iA + 0x7Fu) >> 8 & 0xFFu);
        });
    } else if (drawMode == 1) {
        const std::uint32_t kR = R * A / 255, kG = G * A / 255, kB = B * A / 255;
        Walk(x1, y1, x2, y2, mWidth, mHeight, false, false, [bits, kR, kG, kB](std::size_t i) {
            const std::uint32_t d = bits[i];
            bits[i] = 0xFF000000u | std::min(((d >> 16) & 0xFF) + kR, 255u) << 16 |
                      std::min(((d >> 8) & 0xFF) + kG, 255u) << 8 | std::min((d & 0xFF) + kB, 255u);
        });
    }
    OnPixelsChanged();
}

}  // namespace Lyra
