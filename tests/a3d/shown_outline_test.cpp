// Where a textured triangle can change the screen: only about the texels of its texture that show,
// carried through the triangle's own mapping; its whole box wherever the texture may show past
// its edge or the triangle reads past it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "a3d/shown_outline.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

using Lyra::TriVertex;
using tolva::lyra::a3d::Bounds;
using tolva::lyra::a3d::shown_bounds;
using tolva::lyra::a3d::shown_outline;

constexpr int kSide = 16;

// A 16 x 16 clear texture with the texels of [left, right) x [top, bottom) showing.
std::unique_ptr<Lyra::MemoryImage> texture_showing(int left, int top, int right, int bottom) {
    std::vector<std::uint32_t> words(kSide * kSide, 0x00FFFFFFu);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) words[y * kSide + x] = 0x80FF0000u;
    }
    auto image = std::make_unique<Lyra::MemoryImage>(nullptr);
    image->SetBits(words.data(), kSide, kSide, true);
    return image;
}

struct Row {
    std::string name;
    int left, top, right, bottom;  // the texels that show
    TriVertex triangle[3];
    std::optional<Bounds> expected;
};

TEST(ShownOutline, ATriangleChangesOnlyAboutTheTexelsThatShowThroughIt) {
    // The texture over 0..160 x 0..160, 10 pixels a texel, as two triangles; the first one's
    // corners at the square's top-left, top-right and bottom-left.
    const TriVertex upper[3] = {{0, 0, 0, 0, 0}, {160, 0, 1, 0, 0}, {0, 160, 0, 1, 0}};
    // The same texels turned a quarter: texture u runs down the screen and v to the left.
    const TriVertex turned[3] = {{160, 0, 0, 0, 0}, {160, 160, 1, 0, 0}, {0, 0, 0, 1, 0}};
    // Reading the texture twice over, as a wrapping draw may.
    const TriVertex twice[3] = {{0, 0, 0, 0, 0}, {160, 0, 2, 0, 0}, {0, 160, 0, 2, 0}};
    // A sliver: u and v along one line.
    const TriVertex line[3] = {{0, 0, 0, 0, 0}, {160, 0, 1, 1, 0}, {0, 160, 0.5f, 0.5f, 0}};
    const std::vector<Row> rows = {
        // Texels 3..5 x 2..3, grown by a texel: 2..7 x 1..5, in pixels 20..70 x 10..50.
        {"a patch inside the triangle", 3, 2, 6, 4, {upper[0], upper[1], upper[2]}, Bounds{20, 10, 70, 50}},
        // Turned: texel u = 2..7 lands at screen y 20..70, v = 1..5 at x 160 - 50..160 - 10.
        {"the patch turned a quarter",
         3,
         2,
         6,
         4,
         {turned[0], turned[1], turned[2]},
         Bounds{110, 20, 150, 70}},
        // The patch lies below the diagonal, in the other triangle of the square.
        {"a patch beyond the triangle", 10, 10, 13, 13, {upper[0], upper[1], upper[2]}, std::nullopt},
        // Only the part of the patch on the triangle's side of the diagonal counts.
        {"a patch across the diagonal",
         6,
         6,
         10,
         10,
         {upper[0], upper[1], upper[2]},
         Bounds{50, 50, 110, 110}},
        {"a patch on the texture's edge", 0, 4, 3, 6, {upper[0], upper[1], upper[2]}, Bounds{0, 0, 160, 160}},
        {"nothing shows", 0, 0, 0, 0, {upper[0], upper[1], upper[2]}, std::nullopt},
        {"coordinates past the texture", 3, 2, 6, 4, {twice[0], twice[1], twice[2]}, Bounds{0, 0, 160, 160}},
        {"a triangle reading a line", 3, 2, 6, 4, {line[0], line[1], line[2]}, Bounds{0, 0, 160, 160}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto texture = texture_showing(row.left, row.top, row.right, row.bottom);
        const std::optional<Bounds> bounds = shown_bounds(row.triangle, shown_outline(*texture));
        ASSERT_EQ(bounds.has_value(), row.expected.has_value());
        if (!bounds) continue;
        EXPECT_NEAR(bounds->left, row.expected->left, 1e-3);
        EXPECT_NEAR(bounds->top, row.expected->top, 1e-3);
        EXPECT_NEAR(bounds->right, row.expected->right, 1e-3);
        EXPECT_NEAR(bounds->bottom, row.expected->bottom, 1e-3);
    }
}

}  // namespace
