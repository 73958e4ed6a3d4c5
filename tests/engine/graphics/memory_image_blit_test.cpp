// The plain blit into memory images: each of the four normal ways and the additive table, worked
// by hand on one row, and the cut of placements that reach outside either image.
#include "engine/graphics/memory_image.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "memory_image_pictures.hpp"

namespace {

using memory_image_pictures::kWhite;
using memory_image_pictures::Pixels;
using Lyra::Color;
using Lyra::MemoryImage;
using Lyra::Rect;

using Words = std::vector<std::uint32_t>;

struct Blit : ::testing::Test {
    MemoryImage source{nullptr};
    MemoryImage dest{nullptr};
    // Flags are set by hand afterwards: the blit reads them as they stand.
    void Make(const Words& from, const Words& to, bool destSeeThrough, bool sourceHasAlpha) {
        source.SetBits(from.data(), static_cast<int>(from.size()), 1, true);
        dest.SetBits(to.data(), static_cast<int>(to.size()), 1, true);
        dest.mHasAlpha = destSeeThrough, dest.mHasTrans = false, dest.mFlagsStale = false;
        source.mHasAlpha = sourceHasAlpha;
    }
    void Draw(const Color& color, int mode) {
        dest.Blt(&source, 0, 0, Rect(0, 0, source.GetWidth(), 1), color, mode);
    }
};

TEST_F(Blit, WhiteOntoOpaqueCopiesOpaqueRunsSkipsClearOnesAndBlendsTheRestOpaque) {
    Make({0xFF112233, 0x00FFFFFF, 0x80FF0000, 0xFF445566}, Words(4, 0xFF000080), false, true);
    Draw(kWhite, 0);
    // Blend at a = 128: red and blue together, (0x80 x 128) >> 8 = 0x40, (0xFF0000 x 128) >> 8 = 0x7F8000.
    EXPECT_EQ(Pixels(dest), (Words{0xFF112233, 0xFF000080, 0xFF7F0040, 0xFF445566}));
    EXPECT_TRUE(source.mUsedAsSource);
}

TEST_F(Blit, WhiteOntoSeeThroughComputesTheCombinedAlpha) {
    // newA = 128, w = 255, iw = 1: red (0xFF0000 x 255) >> 8 = 0xFE0100, masked to 0xFE0000.
    Make({0x80FF0000, 0x00FFFFFF}, {0x00000000, 0x12345678}, true, true);
    Draw(kWhite, 0);
    EXPECT_EQ(Pixels(dest), (Words{0x80FE0000, 0x12345678}));
}

TEST_F(Blit, AlmostWhiteTakesTheGreyWay) {
    // k = 255, l = 254, newA = 255, w = 254: red ((0xFE0000) x 254) >> 8 = 0xFC0400, masked 0xFC0000.
    Make({0xFFFF0000}, {0xFF000000}, false, true);
    Draw(Color(255, 255, 255, 254), 0);
    EXPECT_EQ(Pixels(dest), (Words{0xFFFC0000}));
}

TEST_F(Blit, ColourWayModulatesEachChannel) {
    // w = 255: blue (0xFF x 255 x 128) >> 16 = 0x7F; green x 0 = 0; red ((0x800000 x 255) >> 8) x 255 >> 8.
    Make({0xFF8080FF}, {0xFF000000}, false, true);
    Draw(Color(255, 0, 128, 255), 0);
    EXPECT_EQ(Pixels(dest), (Words{0xFF7F007F}));
}

TEST_F(Blit, AdditiveWithoutSourceAlphaAddsTheColourUnderClearPixels) {
    Make({0x00102030, 0xFFF0F0F0}, {0x40010203, 0x40808080}, false, false);
    Draw(kWhite, 1);
    EXPECT_EQ(Pixels(dest), (Words{0x40112233, 0x40FFFFFF}));
}

TEST_F(Blit, AdditiveWithSourceAlphaWeighsByIt) {
    // (255 x 128) >> 8 = 127, (128 x 128) >> 8 = 64, (64 x 128) >> 8 = 32.
    Make({0x00102030, 0x80FF8040}, {0x40010203, 0x40010203}, false, true);
    Draw(kWhite, 1);
    EXPECT_EQ(Pixels(dest), (Words{0x40010203, 0x40804223}));
}

TEST_F(Blit, AdditiveTintedUsesColourTimesAlpha) {
    // kR = 255 x 128 / 255 = 128, kG = 0, kB = 64 x 128 / 255 = 32; without source alpha
    // red (200 x 128) >> 8 = 100, blue (200 x 32) >> 8 = 25.
    Make({0x00C8C8C8}, {0x10000000}, false, false);
    Draw(Color(255, 0, 64, 128), 1);
    EXPECT_EQ(Pixels(dest), (Words{0x10640019}));
    // With source alpha 128: red (200 x 128 x 128) >> 16 = 50, blue (((200 x 32) >> 8) x 128) >> 8 = 12.
    Make({0x80C8C8C8}, {0x10000000}, false, true);
    Draw(Color(255, 0, 64, 128), 1);
    EXPECT_EQ(Pixels(dest), (Words{0x1032000C}));
}

TEST_F(Blit, OtherModesChangeNothingAndCountNoChange) {
    Make({0xFFFFFFFF}, {0x01020304}, false, true);
    const int changes = dest.mChangeCount;
    Draw(kWhite, 2);
    EXPECT_EQ(Pixels(dest), (Words{0x01020304}));
    EXPECT_EQ(dest.mChangeCount, changes);
}

TEST_F(Blit, PlacementReachingOutsideEitherImageIsCut) {
    Make({0xFF000001, 0xFF000002, 0xFF000003}, Words(2, 0), false, false);
    dest.Blt(&source, -1, 0, Rect(0, 0, 3, 1), kWhite, 0);
    EXPECT_EQ(Pixels(dest), (Words{0xFF000002, 0xFF000003}));
    // Source column -1 would land on destination column 0: source column 0 lands on column 1.
    dest.Blt(&source, 0, 0, Rect(-1, 0, 9, 1), kWhite, 1);
    EXPECT_EQ(Pixels(dest), (Words{0xFF000002, 0xFF000004}));
}

TEST(BlitSource, PalettizedSourceDrawsAsItsWordsWithoutBeingConverted) {
    const Words palette = {0xFF102030, 0x80FF0000, 0x00ABCDEF};
    const std::vector<std::uint8_t> indices = {0, 1, 2, 2, 1, 0};
    Words words;
    for (auto i : indices) words.push_back(palette[i]);
    MemoryImage plain(nullptr), held(nullptr);
    plain.SetBits(words.data(), 3, 2, true);
    held.mWidth = 3, held.mHeight = 2;
    held.mPalette = MemoryImage::NewWords(256);
    std::fill(held.mPalette, held.mPalette + 256, 0u);
    std::copy(palette.begin(), palette.end(), held.mPalette);
    held.mPaletteIndices = new std::uint8_t[6];
    std::copy(indices.begin(), indices.end(), held.mPaletteIndices);
    const Color colors[3] = {kWhite, Color(90, 90, 90, 200), Color(200, 100, 50, 180)};
    for (int mode = 0; mode < 2; ++mode) {
        for (const Color& color : colors) {
            MemoryImage a(nullptr), b(nullptr);
            const Words under(12, 0x80404040);
            a.SetBits(under.data(), 4, 3, true);
            b.SetBits(under.data(), 4, 3, true);
            a.mHasAlpha = b.mHasAlpha = true;
            plain.mHasAlpha = held.mHasAlpha = true;
            a.Blt(&plain, 1, 1, Rect(0, 0, 3, 2), color, mode);
            b.Blt(&held, 1, 1, Rect(0, 0, 3, 2), color, mode);
            EXPECT_EQ(Pixels(a), Pixels(b));
            EXPECT_NE(Pixels(a), under);
        }
    }
    EXPECT_EQ(held.mBits, nullptr);
}

}  // namespace
