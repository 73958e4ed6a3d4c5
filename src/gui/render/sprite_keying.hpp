// Sprites of a sub-level show the level background through their opaque white pixels: each such
// pixel takes the background pixel under it.
#pragma once

#include <cstdint>

namespace Lyra {
class MemoryImage;
}

namespace tolva::orx::gui {

// 32-bit pixels in rows. `sprite` lies at (sprite_x, sprite_y) and `background` at
// (background_x, background_y) on the desktop. Pixels of the sprite outside the background keep
// their own value: the background is never read past its edges.
void key_pixels(std::uint32_t* sprite, int sprite_width, int sprite_height, int sprite_x, int sprite_y,
                const std::uint32_t* background, int background_width, int background_height, int background_x,
                int background_y);

// The same on images; the sprite is told that its pixels changed.
void key_sprite_against_background(Lyra::MemoryImage& sprite, int sprite_x, int sprite_y, Lyra::MemoryImage& background,
                                   int background_x, int background_y);

}  // namespace tolva::orx::gui
