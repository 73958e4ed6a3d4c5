// Keying sprites against the level background, clipped to the background.
#include "gui/render/sprite_keying.hpp"

#include <algorithm>

#include "engine/graphics/memory_image.hpp"

namespace tolva::orx::gui {

// Replaces opaque white sprite pixels in place with the background pixels at the same desktop
// spot. The overlap of the two rectangles is worked out first, so the loops need no edge test per
// pixel.
void key_pixels(std::uint32_t* sprite, int sw, int sh, int sx, int sy, const std::uint32_t* back, int bw, int bh, int bx,
                int by) {
    if (sprite == nullptr || back == nullptr) return;
    constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
    // The rows and columns of the sprite that lie over the background.
    const long long x0 = std::max<long long>(0, static_cast<long long>(bx) - sx);
    const long long y0 = std::max<long long>(0, static_cast<long long>(by) - sy);
    // A sprite 10 wide at x 95 over a background 100 wide at x 0 gets x1 = min(10, 5) = 5. Without
    // overlap x1 is not above x0 and the loop does not run.
    const long long x1 = std::min<long long>(sw, static_cast<long long>(bx) + bw - sx);
    const long long y1 = std::min<long long>(sh, static_cast<long long>(by) + bh - sy);
    for (long long y = y0; y < y1; ++y) {
        std::uint32_t* row = sprite + y * sw;
        const long long back_row = (y + sy - by) * static_cast<long long>(bw);
        for (long long x = x0; x < x1; ++x)
            if (row[x] == kOpaqueWhite) row[x] = back[back_row + x + sx - bx];
    }
}

void key_sprite_against_background(Lyra::MemoryImage& sprite, int sx, int sy, Lyra::MemoryImage& background, int bx,
                                   int by) {
    key_pixels(sprite.GetBits(), sprite.GetWidth(), sprite.GetHeight(), sx, sy, background.GetBits(), background.GetWidth(),
               background.GetHeight(), bx, by);
    // Reported even when no pixel was replaced.
    sprite.OnPixelsChanged();
}

}  // namespace tolva::orx::gui
