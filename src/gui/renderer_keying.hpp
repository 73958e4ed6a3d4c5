// Sprites of a sub-level show the level background through their pure-white pixels: those pixels
// are replaced once, at load, by the background pixels that lie under them.
#pragma once

#include "base/values/point2.hpp"

namespace Lyra {
class MemoryImage;
}

namespace tolva::orx::gui {

// Opaque white (0xFFFFFFFF) pixels of the sprite placed at `sprite_at` take the colour of the
// background placed at `background_at`. Where the sprite reaches beyond the background its
// white pixels stay white: nothing outside the background picture is ever read.
void key_sprite_to_background(Lyra::MemoryImage& sprite, math::Point2<int> sprite_at,
                              Lyra::MemoryImage& background, math::Point2<int> background_at);

}  // namespace tolva::orx::gui
