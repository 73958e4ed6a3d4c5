// The memory image's fills, clears, coverage spans and float blit, with literal pixel tables
// worked by hand from the over-blend (newA, w = a x 255 / newA, iw = 256 - w).
#include "engine/graphics/memory_image.hpp"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Lyra::Color;
using Lyra::MemoryImage;
using Lyra::Rect;
using Lyra::Span;

using Words = std::vector<std::uint32_t>;

Words Pixels(MemoryImage& image) {
    const std::uint32_t* bits = image.GetBits();
    return Words(bits, bits + image.PixelCount());
}

struct Draw : ::testing::Test {
    MemoryImage image{nullptr};
    void Make(int width, int height, const Words& words) { image.SetBits(words.data(), width, height, true); }
};

TEST_F(Draw, OpaqueFillStoresThePackedColourExactly) {
    Make(3, 2, Words(6, 0x11223344));
    image.FillRect(Rect(1, 0, 2, 1), Color(255, 128, 1, 255), 1);
    EXPECT_EQ(Pixels(image), (Words{0x11223344, 0xFFFF8001, 0xFFFF8001, 0x11223344, 0x11223344, 0x11223344}));
}

TEST_F(Draw, TranslucentFillOverTransparentTakesFullWeight) {
    // newA = 100, w = 255, iw = 1: red (16 + 200 x 255) >> 8 = 199, green 99, blue 49.
    Make(1, 1, {0x00102030});
    image.FillRect(Rect(0, 0, 1, 1), Color(200, 100, 50, 100), 0);
    EXPECT_EQ(Pixels(image), (Words{0x64C76331}));
}

TEST_F(Draw, FillOfAlphaZeroClearsTransparentPixelsAndKeepsOthers) {
    Make(2, 1, {0x00102030, 0x80102030});
    image.FillRect(Rect(0, 0, 2, 1), Color(200, 100, 50, 0), 0);
    EXPECT_EQ(Pixels(image), (Words{0x00000000, 0x80102030}));
}

TEST_F(Draw, FillAndClearReachingOutsideTheImageWriteOnlyInside) {
    Make(2, 2, Words(4, 0x11111111));
    const int changes = image.mChangeCount;
    image.FillRect(Rect(-5, 1, 20, 9), Color(1, 2, 3, 255), 0);
    EXPECT_EQ(Pixels(image), (Words{0x11111111, 0x11111111, 0xFF010203, 0xFF010203}));
    image.ClearRect(Rect(1, -3, 4, 4));
    EXPECT_EQ(Pixels(image), (Words{0x11111111, 0, 0xFF010203, 0xFF010203}));
    EXPECT_EQ(image.mChangeCount, changes + 2);
}

TEST_F(Draw, CoverageSpansBlendByTheirBytes) {
    // Coverage 0 with alpha 255 leaves the pixel: (1 x 255) >> 8 = 0. Coverage 255 gives a = 255,
    // w = 255: channels (c x 255) >> 8. Coverage 127 gives a = 127: over transparent newA 127 and
    // w = 255; over opaque 100s w = 127, iw = 129, red (100 x 129 + 10 x 127) >> 8 = 55.
    Make(4, 2, {0xFF646464, 0xFF000000, 0x00000000, 0xFF646464,  //
                0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA});
    const std::uint8_t coverage[6] = {255, 127, 127, 0, 0, 0};  // 3 x 2 from image (1, 0)
    const Span spans[2] = {{0, 1, 3}, {1, 1, 3}};
    image.FillScanLinesWithCoverage(spans, 2, Color(10, 20, 30, 255), 7, coverage, 1, 0, 3, 2);
    EXPECT_EQ(Pixels(image), (Words{0xFF646464, 0xFF09131D, 0x7F09131D, 0xFF373C41,  //
                                    0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}));
}

TEST_F(Draw, CoverageSpansOutsideTheImageOrTheBufferAreSkipped) {
    Make(3, 1, Words(3, 0));
    const std::uint8_t coverage[2] = {255, 255};  // covers image columns 1 and 2 of row 0
    const Span spans[3] = {{0, -4, 10}, {1, 0, 3}, {-1, 0, 3}};
    image.FillScanLinesWithCoverage(spans, 3, Color(255, 0, 0, 255), 0, coverage, 1, 0, 2, 1);
    EXPECT_EQ(Pixels(image), (Words{0, 0xFFFE0000, 0xFFFE0000}));
}

TEST_F(Draw, FloatBlitIsTheTurnOfAngleZero) {
    MemoryImage source(nullptr);
    const Words texels = {0xFF000000, 0xFFFF8000, 0xFF000000,  //
                          0xFF000000, 0xFF000000, 0xFF000000};
    source.SetBits(texels.data(), 3, 2, true);
    Make(3, 1, Words(3, 0x01010101));
    image.BltF(&source, 1.0f, 0.0f, Rect(0, 0, 3, 2), Rect(0, 0, 3, 1), Color(255, 255, 255, 255), 0);
    // Destination column 2 shows source column 1 with weight 254.
    EXPECT_EQ(Pixels(image), (Words{0x01010101, 0x01010101, 0xFFFD7F00}));
    EXPECT_TRUE(source.mUsedAsSource);
}

}  // namespace
