// Keying a sprite against the background: white shows the background under it, and a sprite
// placed partly outside the background is keyed only where the background exists.
#include <gtest/gtest.h>

#include "engine/graphics/memory_image.hpp"
#include "gui/renderer_keying.hpp"

namespace {

using tolva::math::Point2;
using tolva::orx::gui::key_sprite_to_background;

// A 4 x 3 background whose pixel (x, y) is 0xFF000000 | (y * 16 + x).
void make_background(Lyra::MemoryImage& background) {
    background.Create(4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            background.GetBits()[y * 4 + x] = 0xFF000000u | static_cast<unsigned>(y * 16 + x);
    }
}

// A 2 x 2 sprite: white except its top-right pixel, which is red.
void make_sprite(Lyra::MemoryImage& sprite) {
    sprite.Create(2, 2);
    for (int i = 0; i < 4; ++i) sprite.GetBits()[i] = 0xFFFFFFFFu;
    sprite.GetBits()[1] = 0xFFFF0000u;
}

struct KeyCase {
    const char* name;
    Point2<int> sprite_at;
    std::uint32_t expected[4];
};

TEST(SpriteKeying, WhiteTakesTheBackgroundUnderItAndNothingBeyondTheBackgroundIsRead) {
    const KeyCase cases[] = {
        {"inside", {11, 21}, {0xFF000011u, 0xFFFF0000u, 0xFF000021u, 0xFF000022u}},
        {"over the right edge", {13, 20}, {0xFF000003u, 0xFFFF0000u, 0xFF000013u, 0xFFFFFFFFu}},
        {"over the bottom left corner", {9, 22}, {0xFFFFFFFFu, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"far away", {-2000000000, 2000000000}, {0xFFFFFFFFu, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
    };
    for (const KeyCase& c : cases) {
        Lyra::MemoryImage background;
        Lyra::MemoryImage sprite;
        make_background(background);
        make_sprite(sprite);
        key_sprite_to_background(sprite, c.sprite_at, background, {10, 20});
        for (int i = 0; i < 4; ++i) EXPECT_EQ(sprite.GetBits()[i], c.expected[i]) << c.name << " pixel " << i;
    }
}

}  // namespace
