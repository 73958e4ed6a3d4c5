// What the rotated blits of the memory image and the surface image share, so that both roads draw
// the same pixels: the source rect cut to the picture, the destination box walked row by row and
// mapped back into the source in 16.16 fixed point, each row cut to the columns whose 2x2 footprint
// lies in the source rect, and the bilinear sampler that weights each texel by its own alpha.
// Internal to the graphics library; leans on the memory image's bounding box of a turned rect.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra::rotation_sampling {

inline constexpr std::int64_t kOne = 65536;
// Far beyond any picture: a mapped position this far out is cut to nothing, and the row arithmetic
// stays well inside 64 bits.
inline constexpr double kFixedLimit = 1099511627776.0;  // 2^40

inline std::int64_t ToFixed(double value) {
    if (!(value > -kFixedLimit)) return static_cast<std::int64_t>(-kFixedLimit);
    if (value > kFixedLimit) return static_cast<std::int64_t>(kFixedLimit);
    return static_cast<std::int64_t>(value);
}

inline std::uint32_t Channel(int value) {
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

// The 2x2 texels at (u, v) for the two source kinds, in the order top-left, top-right,
// bottom-left, bottom-right; base is the source rect's top-left texel.
struct WordTexels {
    const std::uint32_t* base;
    std::int64_t stride;
    void Quad(std::int64_t u, std::int64_t v, std::uint32_t (&t)[4]) const {
        const std::uint32_t* p = base + v * stride + u;
        t[0] = p[0], t[1] = p[1], t[2] = p[stride], t[3] = p[stride + 1];
    }
};

struct PaletteTexels {
    const std::uint8_t* base;
    const std::uint32_t* palette;
    std::int64_t stride;
    void Quad(std::int64_t u, std::int64_t v, std::uint32_t (&t)[4]) const {
        const std::uint8_t* p = base + v * stride + u;
        t[0] = palette[p[0]], t[1] = palette[p[1]], t[2] = palette[p[stride]], t[3] = palette[p[stride + 1]];
    }
};

// Coverage a and the channel sums, each texel weighted by its own alpha. The weights of one sample
// add up to at most 255, so no sum passes 255 x 255.
struct Sample {
    std::uint32_t a, sr, sg, sb;
};

template <bool kScaleByAlpha, typename Texels>
inline Sample Bilinear(const Texels& texels, std::int64_t fixedU, std::int64_t fixedV,
                       std::uint32_t colorAlpha) {
    std::uint32_t t[4];
    texels.Quad(fixedU >> 16, fixedV >> 16, t);
    // Four see-through texels weigh nothing, whatever the fractions.
    if (((t[0] | t[1] | t[2] | t[3]) >> 24) == 0) return Sample{0, 0, 0, 0};
    // Odd fractions keep every product below within 32 unsigned bits.
    const std::uint32_t fx = (static_cast<std::uint32_t>(fixedU) & 0xFFFE) + 1;
    const std::uint32_t fy = (static_cast<std::uint32_t>(fixedV) & 0xFFFE) + 1;
    const std::uint32_t gx = 65536 - fx, gy = 65536 - fy;
    // Red and blue share one product: neither sum can carry into the other's 16 bits. Written
    // out texel by texel, which keeps the compiler from packing the four into vector lanes that
    // cost more than they save.
    std::uint32_t a = 0, rb = 0, g = 0;
    auto add = [&](std::uint32_t texel, std::uint32_t fraction) {
        std::uint32_t w = ((texel >> 24) * fraction) >> 16;
        if constexpr (kScaleByAlpha) w = (w * colorAlpha) >> 8;
        a += w;
        rb += (texel & 0xFF00FFu) * w;
        g += ((texel >> 8) & 0xFF) * w;
    };
    add(t[0], (gx * gy) >> 16);
    add(t[1], (fx * gy) >> 16);
    add(t[2], (gx * fy) >> 16);
    add(t[3], (fx * fy) >> 16);
    return Sample{a, rb >> 16, g, rb & 0xFFFFu};
}

// Colour terms computed once per call.
struct Tint {
    std::uint32_t red, green, blue, alpha;  // clamped channels
    std::uint32_t kr, kg, kb;               // additive factors: channel x alpha / 255
};

inline Tint MakeTint(const Color& color) {
    Tint tint{};
    tint.red = Channel(color.mRed), tint.green = Channel(color.mGreen), tint.blue = Channel(color.mBlue);
    tint.alpha = Channel(color.mAlpha);
    tint.kr = tint.red * tint.alpha / 255, tint.kg = tint.green * tint.alpha / 255;
    tint.kb = tint.blue * tint.alpha / 255;
    return tint;
}

// Only what exists is read: the source rect is cut to the picture, its origin moving with x, y and
// the centre so that the picture stays where it was. Nothing is written outside the destination,
// whatever clip the caller passed: box is the turned cut's bounding box within both. False when
// nothing is left to draw.
inline bool PlaceRotated(const Rect& sourceRect, int sourceWidth, int sourceHeight, const Rect& clipRect,
                         int destWidth, int destHeight, double angle, float& x, float& y, float& centerX,
                         float& centerY, Rect& cut, FRect& box) {
    cut = sourceRect.Intersection(Rect(0, 0, sourceWidth, sourceHeight));
    if (cut.mWidth <= 0 || cut.mHeight <= 0) return false;
    const float shiftX = static_cast<float>(cut.mX - sourceRect.mX);
    const float shiftY = static_cast<float>(cut.mY - sourceRect.mY);
    x += shiftX, centerX -= shiftX;
    y += shiftY, centerY -= shiftY;
    const Rect clip = clipRect.Intersection(Rect(0, 0, destWidth, destHeight));
    return MemoryImage::ClipRotatedBounds(x, y, cut, clip, angle, centerX, centerY, box);
}

struct RowWalk {
    float x, y, centerX, centerY;
    double c, s;
    std::int64_t stepU, stepV;  // 16.16 per destination column
    int bx, by, lastColumn;
    double rows;
    std::int64_t sourceWidth, sourceHeight;
};

// box is the clipped bounding box of the turned picture, cut the source rect within the picture.
inline RowWalk MakeRowWalk(float x, float y, float centerX, float centerY, double angle, const FRect& box,
                           const Rect& cut) {
    RowWalk w{};
    w.x = x, w.y = y, w.centerX = centerX, w.centerY = centerY;
    w.c = std::cos(angle), w.s = std::sin(angle);
    w.stepU = static_cast<std::int64_t>(w.c * 65536.0);
    w.stepV = static_cast<std::int64_t>(w.s * 65536.0);
    w.bx = static_cast<int>(box.mX), w.by = static_cast<int>(box.mY);
    w.lastColumn = static_cast<int>(box.mWidth - 1.0);
    w.rows = box.mHeight;
    w.sourceWidth = cut.mWidth, w.sourceHeight = cut.mHeight;
    return w;
}

// Cuts a row to the columns whose whole 2x2 footprint lies in the source rect along one axis;
// false when the row lies wholly outside.
inline bool CutAxis(std::int64_t pos, std::int64_t step, std::int64_t size, std::int64_t lowMargin,
                    std::int64_t& start, std::int64_t& end) {
    if (step < 0) {
        if ((pos >> 16) < 0) return false;
        start = std::max(start, (size * kOne - 0x27FFF - pos) / step);
        end = std::min(end, (lowMargin - pos) / step);
    } else if (step == 0) {
        if (pos < 0 || pos >= (size - 1) * kOne) return false;
    } else {
        if ((pos >> 16) >= size - 1) return false;
        start = std::max(start, (0x10000 - pos) / step);
        end = std::min(end, (size * kOne - 0x17FFF - pos) / step);
    }
    return true;
}

// Calls span(row, u, v, start, end) for each row of the box that samples anything: row counts from
// the box's top, columns start..end (from the box's left, end included) are drawn, and u, v are
// the 16.16 source position of column start, moving by stepU, stepV per column.
template <typename Span>
void ForEachRow(const RowWalk& w, Span&& span) {
    for (int i = 0; w.rows > i; ++i) {
        const float dx = static_cast<float>(w.bx) - w.centerX - w.x;
        const float dy = static_cast<float>(w.by + i) - w.centerY - w.y;
        std::int64_t u = ToFixed((dx * w.c - dy * w.s + w.centerX) * 65536.0);
        std::int64_t v = ToFixed((dy * w.c + dx * w.s + w.centerY) * 65536.0);
        std::int64_t start = 0;
        std::int64_t end = w.lastColumn;
        if (!CutAxis(u, w.stepU, w.sourceWidth, 0x7FFF, start, end)) continue;
        if (!CutAxis(v, w.stepV, w.sourceHeight, 0, start, end)) continue;
        span(i, u + start * w.stepU, v + start * w.stepV, start, end);
    }
}

}  // namespace Lyra::rotation_sampling
