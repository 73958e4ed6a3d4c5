// The walk every triangle filler shares: order the vertices by y, split at the middle vertex, step
// the long and short edges row by row and hand each covered pixel, with its interpolated
// attributes, to the member's pixel step. Gradients are formed in 128-bit arithmetic and saturated,
// and spans are held to the triangle's bounding box, so slivers never stray outside the triangle.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/raster/software_triangles.hpp"

namespace Lyra::raster_frame {

__extension__ using Wide = __int128;

// The attributes a member interpolates are a run of consecutive fields of the vertex record.
constexpr int kFieldAlpha = 2;
constexpr int kFieldU = 6;

inline constexpr std::int32_t SoftwareFixedVertex::*kVertexFields[8] = {
    &SoftwareFixedVertex::x,     &SoftwareFixedVertex::y,    &SoftwareFixedVertex::alpha,
    &SoftwareFixedVertex::red,   &SoftwareFixedVertex::green, &SoftwareFixedVertex::blue,
    &SoftwareFixedVertex::u,     &SoftwareFixedVertex::v,
};

inline std::int32_t Saturate32(Wide value) {
    return static_cast<std::int32_t>(
        std::clamp<Wide>(value, INT32_MIN, INT32_MAX));
}

// 2^48 / distance: multiplying a difference by it and dropping 32 bits divides in 16.16.
inline std::int64_t Reciprocal(std::int64_t distance) { return (std::int64_t{1} << 48) / distance; }

inline std::int32_t Gradient(std::int64_t difference, std::int64_t reciprocal) {
    return Saturate32((Wide{difference} * reciprocal) >> 32);
}

inline Wide FloorDiv(Wide numerator, std::int64_t denominator) {
    const Wide quotient = numerator / denominator;
    return quotient * denominator != numerator && (numerator < 0) != (denominator < 0) ? quotient - 1 : quotient;
}

// One edge from (x0, y0) to (x1, y1), y1 > y0: its step per row and its x at y0 + distance. An edge
// flatter than a 16.16 step can hold spans at most one row; its x there is divided out exactly,
// so a sliver still lands on its own pixels and neighbours sharing the edge agree.
struct Edge {
    std::int32_t step;
    std::int64_t x;
};

inline Edge MakeEdge(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t distance) {
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const Wide exactStep = (Wide{dx} * Reciprocal(dy)) >> 32;
    const std::int32_t step = Saturate32(exactStep);
    if (exactStep == step) return {step, x0 + static_cast<std::int64_t>((Wide{step} * distance) >> 16)};
    return {step, x0 + static_cast<std::int64_t>(FloorDiv(Wide{dx} * distance, dy))};
}

// value + gradient * distance in 16.16, kept wide: the edge positions of the first row.
inline std::int64_t Advance(std::int64_t value, std::int32_t gradient, std::int64_t distance) {
    return value + static_cast<std::int64_t>((Wide{gradient} * distance) >> 16);
}

inline std::int64_t Ceil16(std::int64_t value) { return (value + 0xffff) & ~std::int64_t{0xffff}; }

// Walks the triangle and calls step(pixel, attributes) for every covered pixel, left to right and
// top to bottom. kFirst and kCount name the interpolated fields; Step::Pixel is the pixel type. A
// step with Span(pixel, count, c, dc) is handed each row's span whole instead.
// A pixel (c, r) is covered when the point (c, r) lies inside, top and left edges included.
template <int kFirst, int kCount, class Step>
void FillTriangle(const SoftwareFixedVertex* vertices, void* destination, int pitch, const Step& step) {
    using Pixel = typename Step::Pixel;
    constexpr int kSlots = kCount > 0 ? kCount : 1;

    const SoftwareFixedVertex* top = &vertices[0];
    const SoftwareFixedVertex* mid = &vertices[1];
    const SoftwareFixedVertex* bot = &vertices[2];
    if (top->y > mid->y) std::swap(top, mid);
    if (mid->y > bot->y) std::swap(mid, bot);
    if (top->y > mid->y) std::swap(top, mid);

    const std::int64_t yTop = Ceil16(top->y) >> 16;
    const std::int64_t yBottom = Ceil16(bot->y) >> 16;
    if (yTop == yBottom) return;
    const std::int64_t yMid = Ceil16(mid->y) >> 16;

    auto field = [](const SoftwareFixedVertex* vertex, int k) -> std::int64_t {
        return vertex->*kVertexFields[kFirst + k];
    };

    // Long edge, top to bottom.
    const std::int64_t stepIn = (yTop << 16) - top->y;
    const std::int64_t dyMid = std::int64_t{mid->y} - top->y;
    const Edge longEdge = MakeEdge(top->x, top->y, bot->x, bot->y, stepIn);
    const std::int32_t longDx = longEdge.step;
    std::int64_t longX = longEdge.x;
    const std::int64_t longReciprocal = Reciprocal(std::int64_t{bot->y} - top->y);
    std::int32_t longDc[kSlots] = {};
    for (int k = 0; k < kCount; ++k) longDc[k] = Gradient(field(bot, k) - field(top, k), longReciprocal);

    // Which side the long edge is on, decided exactly: a rounded slope could put a needle's middle
    // vertex on the wrong side, and its neighbour across the long edge would then cover the same
    // pixels. A middle vertex on the long edge leaves nothing to draw.
    const Wide cross = Wide{std::int64_t{mid->x} - top->x} * (std::int64_t{bot->y} - top->y) -
                       Wide{std::int64_t{bot->x} - top->x} * dyMid;
    if (cross == 0) return;
    const bool longIsLeft = cross > 0;
    const std::int64_t xAtMid = MakeEdge(top->x, top->y, bot->x, bot->y, dyMid).x;

    std::int64_t longC[kSlots] = {};
    for (int k = 0; k < kCount; ++k) longC[k] = Advance(field(top, k), longDc[k], stepIn);

    std::int32_t pixelDc[kSlots] = {};
    // Narrower than a unit at the middle vertex, the width gives no gradient across the rows.
    const std::int64_t width = std::int64_t{mid->x} - xAtMid;
    if (kCount > 0 && width != 0 && (width > 0) == longIsLeft) {
        const std::int64_t widthReciprocal = Reciprocal(width);
        for (int k = 0; k < kCount; ++k) {
            const std::int64_t longAtMid = Advance(field(top, k), longDc[k], dyMid);
            pixelDc[k] = Gradient(field(mid, k) - longAtMid, widthReciprocal);
        }
    }

    // Every span stays within the columns the vertices themselves cover.
    const std::int64_t xMin = Ceil16(std::min({top->x, mid->x, bot->x}));
    const std::int64_t xMax = Ceil16(std::max({top->x, mid->x, bot->x}));

    const std::size_t rowPixels = static_cast<std::uint32_t>(pitch) / sizeof(Pixel);
    auto* row = static_cast<Pixel*>(destination) + static_cast<std::ptrdiff_t>(yTop * static_cast<std::int64_t>(rowPixels));

    auto drawRows = [&](std::int64_t rows, std::int64_t shortX, std::int32_t shortDx) {
        for (; rows > 0; --rows) {
            std::int64_t start = Ceil16(longIsLeft ? longX : shortX);
            std::int64_t end = Ceil16(longIsLeft ? shortX : longX);
            start = std::max(start, xMin);
            end = std::min(end, xMax);
            if (end > start) {
                const std::int64_t fromLong = start - longX;
                std::uint32_t c[kSlots] = {};
                for (int k = 0; k < kCount; ++k)
                    c[k] = static_cast<std::uint32_t>(Advance(longC[k], pixelDc[k], fromLong));
                Pixel* pixel = row + (start >> 16);
                // Copied per row: a pixel store could otherwise alias the gradients, which the
                // compiler would then reload after every pixel.
                std::uint32_t dc[kSlots] = {};
                for (int k = 0; k < kCount; ++k) dc[k] = static_cast<std::uint32_t>(pixelDc[k]);
                const std::int64_t count = (end - start) >> 16;
                if constexpr (requires { step.Span(pixel, count, c, dc); }) {
                    // A step that walks a span itself can do several pixels at a time.
                    step.Span(pixel, count, c, dc);
                } else {
                    for (std::int64_t left = count; left > 0; --left, ++pixel) {
                        step(pixel, c);
                        for (int k = 0; k < kCount; ++k) c[k] += dc[k];
                    }
                }
            }
            longX += longDx;
            shortX += shortDx;
            for (int k = 0; k < kCount; ++k) longC[k] += longDc[k];
            row += rowPixels;
        }
    };

    if (yMid > yTop) {
        const Edge upper = MakeEdge(top->x, top->y, mid->x, mid->y, stepIn);
        drawRows(yMid - yTop, upper.x, upper.step);
    }
    if (yBottom > yMid) {
        const Edge lower = MakeEdge(mid->x, mid->y, bot->x, bot->y, (yMid << 16) - mid->y);
        drawRows(yBottom - yMid, lower.x, lower.step);
    }
}

// Where n texels that the points (u + k du, v + k dv), k < n, read lie one after another along a
// row of a picture `width` texels wide with `count` texels in all: the index of the first, or -1
// when they do not (a column is skipped or read twice, the row changes, a coordinate wraps, or a
// point reads past the texels). Such a group can be loaded whole, as a blit reads its source. The
// steps are bounded so both coordinates move one way: equal integer parts at both ends of v then
// hold all along, and n - 1 whole columns gained in steps of at most one column mean one each.
inline std::int64_t ConsecutiveTexels(std::uint32_t width, std::uint64_t count, std::uint32_t u, std::uint32_t v,
                                      std::uint32_t du, std::uint32_t dv, int n) {
    const std::int32_t signedDv = static_cast<std::int32_t>(dv);
    if (du == 0 || du > 0x10000u || signedDv < -0x10000 || signedDv > 0x10000) return -1;
    const auto steps = static_cast<std::uint32_t>(n - 1);
    if (((u + steps * du) >> 16) - (u >> 16) != steps || ((v + steps * dv) >> 16) != (v >> 16)) return -1;
    const std::uint32_t first = width * (v >> 16) + (u >> 16);
    if (static_cast<std::uint64_t>(first) + steps >= count) return -1;
    return first;
}

}  // namespace Lyra::raster_frame
