// Lines into memory images: which pixels a walk plots, the rectangle fills of horizontal and
// vertical lines, and the opaque, translucent and additive plots worked by hand.
#include "engine/graphics/memory_image.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Lyra::Color;
using Lyra::MemoryImage;

using Points = std::vector<std::pair<int, int>>;

struct Line : ::testing::Test {
    MemoryImage image{nullptr};
    void Make(int width, int height, std::uint32_t word) {
        const std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height, word);
        image.SetBits(words.data(), width, height, true);
    }
    // The pixels that no longer hold word, in row order.
    Points Changed(std::uint32_t word) {
        Points points;
        const std::uint32_t* bits = image.GetBits();
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                if (bits[y * image.GetWidth() + x] != word) points.emplace_back(x, y);
            }
        }
        return points;
    }
    std::uint32_t At(int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
};

TEST_F(Line, ShallowLinePlotsBothEndPoints) {
    Make(6, 4, 0);
    image.DrawLine(0.0, 0.0, 4.0, 2.0, Color(255, 255, 255, 255), 0);
    EXPECT_EQ(Changed(0), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    // The opaque store maps 255 to 254.
    EXPECT_EQ(At(2, 1), 0xFFFEFEFEu);
}

TEST_F(Line, SteepLineDrawnBackwardsPlotsTheSamePixels) {
    Make(4, 6, 0);
    image.DrawLine(2.0, 4.0, 0.0, 0.0, Color(255, 255, 255, 255), 0);
    EXPECT_EQ(Changed(0), (Points{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
}

TEST_F(Line, HorizontalAndVerticalLinesAreExactFills) {
    Make(9, 11, 0);
    image.DrawLine(2.0, 3.0, 7.0, 3.0, Color(1, 2, 3, 255), 0);
    EXPECT_EQ(Changed(0), (Points{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}));
    EXPECT_EQ(At(2, 3), 0xFF010203u);
    Make(9, 11, 0);
    image.DrawLine(4.0, 9.0, 4.0, 1.0, Color(1, 2, 3, 255), 0);
    Points column;
    for (int y = 1; y <= 9; ++y) column.emplace_back(4, y);
    EXPECT_EQ(Changed(0), column);
    Make(3, 3, 0);
    image.DrawLine(1.0, 1.0, 1.0, 1.0, Color(1, 2, 3, 255), 0);
    EXPECT_EQ(Changed(0), (Points{{1, 1}}));
}

TEST_F(Line, TranslucentPlotBlendsWithRoundingAndEndsOpaque) {
    // R' = (200 x 128 + 128) >> 8 = 100, G' = 50; stored (c x 255 + 127) >> 8 keeps them; the
    // destination 0x20, 0x40, 0x60 at iA = 128 gives 16, 32, 48.
    Make(2, 2, 0x00204060);
    image.DrawLine(0.0, 0.0, 1.0, 1.0, Color(200, 100, 0, 128), 0);
    EXPECT_EQ(At(0, 0), 0xFF745230u);
    EXPECT_EQ(At(1, 1), 0xFF745230u);
    EXPECT_EQ(At(1, 0), 0x00204060u);
}

TEST_F(Line, AdditivePlotSaturatesAndEndsOpaque) {
    Make(2, 2, 0x00102030);
    image.DrawLine(0.0, 0.0, 1.0, 1.0, Color(255, 128, 0, 255), 1);
    EXPECT_EQ(At(0, 0), 0xFFFFA030u);
    EXPECT_EQ(At(1, 1), 0xFFFFA030u);
}

TEST_F(Line, OtherModesDrawNothingButCountAChange) {
    Make(2, 2, 0x00102030);
    const int changes = image.mChangeCount;
    image.DrawLine(0.0, 0.0, 1.0, 1.0, Color(255, 128, 0, 255), 2);
    EXPECT_EQ(Changed(0x00102030), Points{});
    EXPECT_EQ(image.mChangeCount, changes + 1);
}

TEST_F(Line, EndPointsOutsideTheImagePlotOnlyInside) {
    Make(3, 3, 0);
    image.DrawLine(-2.0, -2.0, 5.0, 5.0, Color(255, 255, 255, 255), 0);
    EXPECT_EQ(Changed(0), (Points{{0, 0}, {1, 1}, {2, 2}}));
}

TEST_F(Line, AntiAliasedDiagonalIsFullyCoveredAlongItsPixels) {
    Make(4, 4, 0);
    image.DrawLineAA(0.0, 0.0, 3.0, 3.0, Color(255, 0, 0, 255), 0);
    // Coverage 255 over transparent: w = 255, red (255 x 255) >> 8 = 254; coverage 0 keeps the word 0.
    EXPECT_EQ(Changed(0), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(At(3, 3), 0xFFFE0000u);
}

TEST_F(Line, AntiAliasedHalfSlopeSharesCoverageWithThePixelBelow) {
    Make(5, 3, 0xFF000000);
    image.DrawLineAA(0.0, 0.0, 4.0, 2.0, Color(0, 0, 255, 255), 0);
    // Step 0x8000: coverages 255 / 127 + 128 below / 255 / 127 + 128 below / end 127. Over opaque
    // black, coverage c gives blue (255 x c) >> 8.
    const std::vector<std::uint32_t> expected = {
        0xFF0000FE, 0xFF00007E, 0xFF000000, 0xFF000000, 0xFF000000,  //
        0xFF000000, 0xFF00007F, 0xFF0000FE, 0xFF00007E, 0xFF000000,  //
        0xFF000000, 0xFF000000, 0xFF000000, 0xFF00007F, 0xFF00007E};
    const std::uint32_t* bits = image.GetBits();
    EXPECT_EQ(std::vector<std::uint32_t>(bits, bits + 15), expected);
}

// Which pixels an anti-aliased line touches when its minor axis falls within one row or column
// (a negative step), when both ends share a pixel, and when it has no length at all, and the word
// its start pixel gets; a gently rising line is the control that still walks (step 0x1555: below
// it coverages 21 .. 106). Full coverage of red over transparent gives red (255 x 255) >> 8; the
// shared pixel has coverage 255 - ((0.2 x 0.3 x 65536) >> 8) = 240; no length is a fill.
TEST_F(Line, AntiAliasedLinesWithANegativeStepOrNoLengthDrawAtMostTheStartPixel) {
    struct Case {
        double x1, y1, x2, y2;
        std::uint32_t start;
        Points touched;
    };
    const Points rising = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                           {6, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    const Case cases[] = {
        {0.0, 0.75, 6.0, 0.25, 0xFFFE0000, {{0, 0}}},  // x-major, falling within row 0
        {6.0, 0.75, 0.0, 0.25, 0xFFFE0000, {{6, 0}}},  // the same drawn leftwards
        {0.5, 0.0, 0.0, 5.0, 0xFFFE0000, {{0, 0}}},    // y-major, moving left within column 0
        {0.25, 5.0, 0.75, 0.0, 0xFFFE0000, {{0, 0}}},  // drawn upwards: walked from its top
        {2.2, 1.3, 2.7, 1.8, 0xF0FE0000, {{2, 1}}},    // both ends in one pixel
        {2.5, 1.5, 2.5, 1.5, 0xFFFF0000, {{2, 1}}},    // no length
        {0.0, 0.25, 6.0, 0.75, 0xFFFE0000, rising},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
        Make(8, 6, 0);
        image.DrawLineAA(c.x1, c.y1, c.x2, c.y2, Color(255, 0, 0, 255), 0);
        EXPECT_EQ(Changed(0), c.touched);
        const auto [x, y] = c.touched.front();
        EXPECT_EQ(At(x, y), c.start);
    }
}

TEST_F(Line, AntiAliasedLineInAdditiveModeDrawsNothingButCountsAChange) {
    Make(4, 4, 0);
    const int changes = image.mChangeCount;
    image.DrawLineAA(0.0, 0.0, 3.0, 2.0, Color(255, 0, 0, 255), 1);
    EXPECT_EQ(Changed(0), Points{});
    EXPECT_EQ(image.mChangeCount, changes + 1);
}

}  // namespace
