// Keying a sprite against the background, clipped to the background picture.
#include "gui/renderer_keying.hpp"

#include <cstdint>

#include "engine/graphics/memory_image.hpp"

namespace tolva::orx::gui {

// Walks the sprite pixel by pixel and overwrites each opaque white one with the background pixel
// beneath it. One offset, worked out before the loops, turns sprite coordinates into background
// coordinates, and pixels that land outside the background are skipped.
void key_sprite_to_background(Lyra::MemoryImage& sprite, math::Point2<int> sprite_at,
                              Lyra::MemoryImage& background, math::Point2<int> background_at) {
    constexpr std::uint32_t kKey = 0xFFFFFFFFu;
    const int width = sprite.GetWidth();
    const int height = sprite.GetHeight();
    const int back_width = background.GetWidth();
    const int back_height = background.GetHeight();
    std::uint32_t* pixels = sprite.GetBits();
    const std::uint32_t* back = background.GetBits();
    if (pixels == nullptr || back == nullptr) return;
    // Wide arithmetic: a far-off placement must not wrap into the picture.
    const std::int64_t dx = static_cast<std::int64_t>(sprite_at.x) - background_at.x;
    // With the sprite at 30 and the background at 10 the offset is 20, so sprite row 5 reads
    // background row 25.
    const std::int64_t dy = static_cast<std::int64_t>(sprite_at.y) - background_at.y;
    bool changed = false;
    for (int y = 0; y < height; ++y) {
        const std::int64_t by = y + dy;
        if (by < 0 || by >= back_height) continue;
        for (int x = 0; x < width; ++x) {
            const std::int64_t bx = x + dx;
            if (bx < 0 || bx >= back_width) continue;
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            if (pixel != kKey) continue;
            pixel = back[static_cast<std::size_t>(by) * back_width + static_cast<std::size_t>(bx)];
            changed = true;
        }
    }
    // A sprite without a replaced pixel is not reported as changed.
    if (changed) sprite.OnPixelsChanged();
}

}  // namespace tolva::orx::gui
