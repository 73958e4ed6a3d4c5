// The weights of one pixel drawn over another when the destination has alpha of its own: the
// combined alpha and the source and destination weights in 1/256 steps. Shared by the memory
// image's blits and its own fills, which must compose alike.
#pragma once

#include <cstdint>

namespace Lyra {

struct OverBlend {
    std::uint32_t newA, w, iw;
};

// A source of alpha a drawn over alpha dA. Only a = 0 over dA = 0 gives newA = 0; the pixel then
// becomes the word 0.
inline OverBlend Over(std::uint32_t dA, std::uint32_t a) {
    const std::uint32_t newA = dA + (255 - dA) * a / 255;
    if (newA == 0) return {0, 0, 0};
    const std::uint32_t w = a * 255 / newA;
    return {newA, w, 256 - w};
}

}  // namespace Lyra
