// Keyed sprites take the background under their opaque white pixels, clipped to the background.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/render/sprite_keying.hpp"

namespace gui = tolva::orx::gui;

namespace {

constexpr std::uint32_t W = 0xFFFFFFFFu;  // opaque white
constexpr std::uint32_t R = 0xFFFF0000u;

// A 4 x 3 background at (14, 10) whose pixel at column c, row r is 0xFF000000 + 16 * r + c.
std::vector<std::uint32_t> background() {
    std::vector<std::uint32_t> b(12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) b[static_cast<std::size_t>(r * 4 + c)] = 0xFF000000u + 16u * r + c;
    return b;
}

}  // namespace

TEST(SpriteKeying, WhitePixelsTakeTheBackgroundUnderThemAndOthersStay) {
    const auto back = background();
    std::vector<std::uint32_t> sprite{W, R, 0x00FFFFFFu, W};  // 2 x 2 at (15, 11)
    gui::key_pixels(sprite.data(), 2, 2, 15, 11, back.data(), 4, 3, 14, 10);
    EXPECT_EQ(sprite, (std::vector<std::uint32_t>{0xFF000011u, R, 0x00FFFFFFu, 0xFF000022u}));
}

TEST(SpriteKeying, ASpritePartlyOutsideTheBackgroundIsClipped) {
    const auto back = background();
    struct Case {
        int x, y;
        std::vector<std::uint32_t> expected;  // 2 x 2 sprite, all white before
    } cases[] = {
        {13, 9, {W, W, W, 0xFF000000u}},           // over the top-left corner
        {17, 12, {0xFF000023u, W, W, W}},          // over the bottom-right corner
        {40, 40, {W, W, W, W}},                    // far outside
        {-2147483647, 2147483000, {W, W, W, W}},   // positions at the edge of int
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> sprite(4, W);
        gui::key_pixels(sprite.data(), 2, 2, c.x, c.y, back.data(), 4, 3, 14, 10);
        EXPECT_EQ(sprite, c.expected) << c.x << "," << c.y;
    }
}
