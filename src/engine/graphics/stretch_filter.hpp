// What the filtered stretch's two roads share: where a source column or row lands and with what
// weights, the premultiplying of source pixels, and the composing of a filtered premultiplied pixel
// over a straight destination pixel. The general road (memory_image_stretch.cpp) sums cells of any
// scale; the enlarging road (stretch_filter_enlarge.cpp) works in 16-bit lanes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/premultiplied_picture.hpp"

namespace Lyra::stretch_filter {

// Where one source column or row lands in the grid, and with what weights.
struct Footprint {
    std::size_t first, second;
    std::uint32_t firstWeight, secondWeight;
};

// Linear interpolation when enlarging: grid cell i + 1 mixes source positions p and p + 1 (both
// inside [0, last]) so that the first and last cells land on the edges of the fractional rect.
inline void EnlargeFootprints(std::vector<Footprint>& out, int size, double from, double extent, double offset,
                              int last, std::uint32_t unit) {
    out.resize(static_cast<std::size_t>(size));
    const double step = size == 1 ? extent : (extent - 1.0) / (size - 1);
    for (int i = 0; i < size; ++i) {
        const double at = i * step + from - offset;
        const int p = static_cast<int>(at);
        const auto w0 = static_cast<std::uint32_t>((1.0 - (at - p)) * unit);
        const int q = std::clamp(p, 0, last);
        const int r = std::clamp(p + 1, 0, last);
        out[static_cast<std::size_t>(i)] = {static_cast<std::size_t>(q), static_cast<std::size_t>(r),
                                            std::min(w0, unit), unit - std::min(w0, unit)};
    }
}

// Alpha times each colour channel, rounded to the nearest 255th.
inline std::uint32_t Premultiply(std::uint32_t pixel) {
    const std::uint32_t a = pixel >> 24;
    auto scale = [a](std::uint32_t c) {
        const std::uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return a << 24 | scale((pixel >> 16) & 0xFF) << 16 | scale((pixel >> 8) & 0xFF) << 8 | scale(pixel & 0xFF);
}

// Premultiply over a row, in vectors; `out` may be `in`.
void PremultiplyRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count);

// Holds the vector forms of PremultiplyRow and the enlarging road back, so that they run one pixel
// at a time as on a processor without vectors (or lets them run again), for the whole process;
// returns the former setting. Tests hold each vector form to the one-pixel form this way.
bool AllowEnlargingVectors(bool allowed);

// x / 255 rounded to the nearest, for x up to 255 * 255 + 128.
inline std::uint32_t Div255(std::uint32_t x) {
    const std::uint32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

// A filtered premultiplied pixel (channels pb, pg, pr, each at most a) over a straight destination
// pixel, stored straight. Filtering premultiplied colour keeps the colour of see-through pixels out
// of the average, so soft edges and glows keep their colour. Alpha 0 leaves the pixel as it was.
inline void ComposePremultiplied(std::uint32_t& pixel, std::uint32_t pb, std::uint32_t pg, std::uint32_t pr,
                                 std::uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        pixel = 0xFF000000u | pr << 16 | pg << 8 | pb;
        return;
    }
    const std::uint32_t keep = 255 - a;
    const std::uint32_t da = pixel >> 24;
    if (da == 255) {
        auto mix = [&](std::uint32_t p, int shift) {
            return std::min<std::uint32_t>(p + Div255(((pixel >> shift) & 0xFF) * keep), 255) << shift;
        };
        pixel = 0xFF000000u | mix(pr, 16) | mix(pg, 8) | mix(pb, 0);
        return;
    }
    // A see-through destination: the straight colour is the premultiplied sum over the new alpha,
    // all in 255ths: c = (P 255^2 + dC dA (255 - A)) / (A 255 + dA (255 - A)).
    const std::uint32_t coverage = a * 255 + da * keep;
    auto straight = [&](std::uint32_t p, int shift) {
        const std::uint32_t sum = p * 65025u + ((pixel >> shift) & 0xFF) * da * keep;
        return std::min<std::uint32_t>((sum + coverage / 2) / coverage, 255) << shift;
    };
    pixel = (coverage + 127) / 255 << 24 | straight(pr, 16) | straight(pg, 8) | straight(pb, 0);
}

// The enlarging road, for pictures enlarged along both axes. `across` has one footprint per
// destination column in memory order (weights adding up to 257, columns absolute in the source),
// `down` one per destination row (weights adding up to 256, rows counted in the window, which
// starts at the picture's row `firstRow`).
struct EnlargeJob {
    const std::vector<Footprint>* across;
    const std::vector<Footprint>* down;
    int dw, dh;
    std::uint32_t* firstPixel;  // the leftmost pixel of the first destination row
    int destWidth;
    // The destination's top bytes are no alpha (a 32-bit screen): every pixel composes as opaque.
    bool opaqueDestination;
    const PremultipliedPicture* picture;
    int firstRow;
};

void DrawEnlarged(const EnlargeJob& job);

}  // namespace Lyra::stretch_filter
