// Rotated blits into memory images: the angle-0 footprint rule and the odd-fraction weights as a
// literal table, the blend and additive rules on single pixels, clipping, palettized sources and
// a half turn that equals the picture flipped by hand.
#include "engine/graphics/memory_image.hpp"

#include <cstdint>
#include <random>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "memory_image_pictures.hpp"

namespace {

using memory_image_pictures::Fill;
using memory_image_pictures::Pixels;
using memory_image_pictures::kWhite;

using Lyra::Color;
using Lyra::MemoryImage;
using Lyra::Rect;

// A 4x3 opaque picture and a 6x4 destination of one colour.
struct AngleZero : ::testing::Test {
    MemoryImage source{nullptr};
    MemoryImage dest{nullptr};
    void SetUp() override {
        Fill(source, 4, 3,
             {0xFF000000, 0xFFFF8000, 0xFF64C800, 0xFF0000FF,  //
              0xFF000000, 0xFF00FF64, 0xFFC8C8C8, 0xFF000000,  //
              0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
        Fill(dest, 6, 4, std::vector<std::uint32_t>(24, 0x11223344));
    }
};

TEST_F(AngleZero, DrawsOnlyColumnsAndRowsWhoseWholeFootprintIsInsideWithWeight254) {
    dest.BltRotated(&source, 1.0f, 1.0f, Rect(0, 0, 4, 3), Rect(0, 0, 6, 4), kWhite, 0, 0.0, 1.5f, 0.5f);
    // An opaque texel weighs (255 x 65534) >> 16 = 254 alone: channel c becomes (c x 254) >> 8.
    const std::uint32_t o = 0x11223344;
    const std::vector<std::uint32_t> expected = {
        o, o,          o,          o,          o, o,  //
        o, o,          0xFFFD7F00, 0xFF63C600, o, o,  //
        o, o,          0xFF00FD63, 0xFFC6C6C6, o, o,  //
        o, o,          o,          o,          o, o};
    // Source columns 1 and 2 of rows 0 and 1 only: the first and last columns and the last row
    // are left, as their 2x2 footprints reach outside the source rect.
    EXPECT_EQ(Pixels(dest), expected);
    EXPECT_TRUE(source.mUsedAsSource);
}

TEST_F(AngleZero, ClipThatMissesTheBoxDrawsNothingAndSendsNoChange) {
    const auto before = Pixels(dest);
    const int changes = dest.mChangeCount;
    dest.BltRotated(&source, 1.0f, 1.0f, Rect(0, 0, 4, 3), Rect(5, 0, 1, 1), kWhite, 0, 0.0, 2.0f, 1.5f);
    EXPECT_EQ(Pixels(dest), before);
    EXPECT_EQ(dest.mChangeCount, changes);
    EXPECT_TRUE(source.mUsedAsSource);
}

TEST_F(AngleZero, ColourOfAlphaZeroLeavesEveryPixel) {
    const auto before = Pixels(dest);
    dest.BltRotated(&source, 1.0f, 1.0f, Rect(0, 0, 4, 3), Rect(0, 0, 6, 4), Color(255, 255, 255, 0), 0, 0.0, 2.0f,
                    1.5f);
    EXPECT_EQ(Pixels(dest), before);
}

TEST_F(AngleZero, ClipBeyondTheDestinationWritesOnlyInsideIt) {
    MemoryImage small(nullptr);
    Fill(small, 2, 2, {1, 2, 3, 4});
    small.BltRotated(&source, -1.0f, -1.0f, Rect(0, 0, 4, 3), Rect(-10, -10, 40, 40), kWhite, 0, 0.0, 2.0f, 1.5f);
    // Destination (0, 0) shows source (1, 1), (1, 0) shows (2, 1); row 1 would need source row 2.
    EXPECT_EQ(Pixels(small), (std::vector<std::uint32_t>{0xFF00FD63, 0xFFC6C6C6, 3, 4}));
}

TEST_F(AngleZero, SourceRectReachingOutsideTheSourceReadsOnlyWhatExists) {
    // Source rect (-1, 0, 6, 3): the cut rect (0, 0, 4, 3) lands where the full one would have put it.
    MemoryImage a(nullptr), b(nullptr);
    Fill(a, 6, 4, std::vector<std::uint32_t>(24, 0));
    Fill(b, 6, 4, std::vector<std::uint32_t>(24, 0));
    a.BltRotated(&source, 0.0f, 1.0f, Rect(-1, 0, 6, 3), Rect(0, 0, 6, 4), kWhite, 0, 0.0, 3.0f, 1.5f);
    b.BltRotated(&source, 1.0f, 1.0f, Rect(0, 0, 4, 3), Rect(0, 0, 6, 4), kWhite, 0, 0.0, 2.0f, 1.5f);
    EXPECT_EQ(Pixels(a), Pixels(b));
}

// One pixel drawn from a source of one colour at angle 0: the whole weight (alpha x 65534) >> 16
// falls on one texel.
struct OnePixel : ::testing::Test {
    MemoryImage source{nullptr};
    MemoryImage dest{nullptr};
    std::uint32_t Draw(std::uint32_t texel, std::uint32_t under, const Color& color, int mode) {
        Fill(source, 3, 3, std::vector<std::uint32_t>(9, texel));
        Fill(dest, 1, 1, {under});
        // Destination (0, 0) shows source column 1, the first whose footprint lies inside.
        dest.BltRotated(&source, -1.0f, 0.0f, Rect(0, 0, 3, 3), Rect(0, 0, 1, 1), color, mode, 0.0, 1.5f, 1.5f);
        return dest.GetBits()[0];
    }
};

TEST_F(OnePixel, CoverageOf251OrMoreIsWrittenOpaqueWithoutReadingTheDestination) {
    // Texel alpha 253: weight (253 x 65534) >> 16 = 252.
    EXPECT_EQ(Draw(0xFDC80064, 0x00FFFFFF, kWhite, 0), 0xFFC40062u);
}

TEST_F(OnePixel, CoverageOf250OverTransparentGivesAlphaMinusOneAndChannelsTimes256OverA) {
    // Texel alpha 251: weight 250; red 200 gives sample (200 x 250) >> 8 = 195, then 195 x 256 / 250
    // = 199; green 100 gives 97, then 99.
    EXPECT_EQ(Draw(0xFBC86400, 0x00000000, kWhite, 0), 0xF9C76300u);
}

TEST_F(OnePixel, OverAnOpaqueDestinationTheResultStaysOpaque) {
    // Texel alpha 129: weight 128, sample red (200 x 128) >> 8 = 100. Destination red 50 premultiplied
    // (50 x 255) >> 8 = 49; n = 256; red (100 x 256 + 128 x 49) / 256 = 124.
    EXPECT_EQ(Draw(0x81C80000, 0xFF320000, kWhite, 0), 0xFF7C0000u);
    // Weight 1 of a dim texel still keeps alpha 255.
    EXPECT_EQ(Draw(0x02FF0000, 0xFF000000, kWhite, 0), 0xFF000000u);
}

TEST_F(OnePixel, TintScalesWeightsByAlphaAndChannelsByColourPlusOne) {
    // Weight (254 x 128) >> 8 = 127; red sum 255 x 127 = 32385, (32385 x 101) >> 16 = 49; green
    // ((32385 >> 8) x 201) >> 8 = 98; blue 0. Over transparent n = 127: red 49 x 256 / 127 = 98,
    // green 98 x 256 / 127 = 197, alpha 126.
    EXPECT_EQ(Draw(0xFFFFFF00, 0x00000000, Color(100, 200, 50, 128), 0), 0x7E62C500u);
}

TEST_F(OnePixel, AdditiveKeepsTheDestinationAlphaAndSaturates) {
    EXPECT_EQ(Draw(0xFF808080, 0x40A01020, kWhite, 1), 0x40FF8F9Fu);
    // Tinted: kr = 255 x 255 / 255, kg = 128 x 255 / 255, kb = 0; red sum 255 x 254.
    EXPECT_EQ(Draw(0xFFFFFFFF, 0x00000000, Color(255, 128, 0, 255), 1), 0x00FC7E00u);
}

TEST(RotatedBlit, PalettizedSourceMatchesTheSameWords) {
    const std::vector<std::uint32_t> palette = {0xFF102030, 0x80FF0000, 0x00000000, 0xFF00FF00};
    const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 3, 3, 1, 2, 0, 3};
    std::vector<std::uint32_t> words;
    for (auto i : indices) words.push_back(palette[i]);
    MemoryImage plain(nullptr), held(nullptr);
    Fill(plain, 4, 4, words);
    held.mWidth = 4, held.mHeight = 4;
    held.mPalette = MemoryImage::NewWords(256);
    std::fill(held.mPalette, held.mPalette + 256, 0u);
    std::copy(palette.begin(), palette.end(), held.mPalette);
    held.mPaletteIndices = new std::uint8_t[16];
    std::copy(indices.begin(), indices.end(), held.mPaletteIndices);
    for (int mode = 0; mode < 2; ++mode) {
        MemoryImage a(nullptr), b(nullptr);
        Fill(a, 8, 8, std::vector<std::uint32_t>(64, 0x80404040));
        Fill(b, 8, 8, std::vector<std::uint32_t>(64, 0x80404040));
        a.BltRotated(&plain, 2.0f, 2.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color(200, 100, 50, 180), mode, 0.6, 2.0f, 2.0f);
        b.BltRotated(&held, 2.0f, 2.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color(200, 100, 50, 180), mode, 0.6, 2.0f, 2.0f);
        EXPECT_EQ(Pixels(a), Pixels(b)) << "mode " << mode;
        EXPECT_NE(Pixels(a), std::vector<std::uint32_t>(64, 0x80404040)) << "mode " << mode;
    }
    EXPECT_NE(held.mPaletteIndices, nullptr);
}

// FNV-1a over the words, for whole-image comparisons.
std::uint64_t Hash(const std::vector<std::uint32_t>& words) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t w : words) {
        for (int b = 0; b < 4; ++b) h = (h ^ ((w >> (8 * b)) & 0xFF)) * 1099511628211ull;
    }
    return h;
}

TEST(RotatedBlit, RandomTurnsWriteNothingOutsideTheClipOrTheDestination) {
    std::mt19937 random(12345);
    std::vector<std::uint32_t> words(7 * 5);
    for (auto& w : words) w = random();
    MemoryImage source(nullptr);
    Fill(source, 7, 5, words);
    const Color colors[2] = {kWhite, Color(90, 180, 250, 200)};
    for (int trial = 0; trial < 200; ++trial) {
        MemoryImage dest(nullptr);
        Fill(dest, 12, 10, std::vector<std::uint32_t>(120, 0x5A5A5A5A));
        const Rect clip(static_cast<int>(random() % 14) - 2, static_cast<int>(random() % 12) - 2, 6, 7);
        const Rect sourceRect(static_cast<int>(random() % 5) - 1, static_cast<int>(random() % 4) - 1, 6, 4);
        const double angle = (random() % 10000) / 10000.0 * 7.0 - 0.5;
        dest.BltRotated(&source, (random() % 160) / 10.0f - 4.0f, (random() % 140) / 10.0f - 4.0f, sourceRect,
                        clip, colors[trial % 2], trial / 2 % 2, angle, 2.5f, 1.75f);
        const std::uint32_t* bits = dest.GetBits();
        for (int py = 0; py < 10; ++py) {
            for (int px = 0; px < 12; ++px) {
                const bool inClip = px >= clip.mX && px < clip.mX + clip.mWidth && py >= clip.mY &&
                                    py < clip.mY + clip.mHeight;
                if (!inClip) {
                    ASSERT_EQ(bits[py * 12 + px], 0x5A5A5A5Au) << "trial " << trial;
                }
            }
        }
    }
}

// Locks the four loops of 32-bit sources at an oblique angle as whole-image hashes.
TEST(RotatedBlit, ObliqueTurnOfEachLoopMatchesItsHash) {
    std::vector<std::uint32_t> words(16 * 16);
    for (int i = 0; i < 256; ++i) words[i] = static_cast<std::uint32_t>(i * 0x01030507u) | (i % 3 == 0 ? 0xFF000000u : 0u);
    MemoryImage source(nullptr);
    Fill(source, 16, 16, words);
    const Color colors[2] = {kWhite, Color(250, 120, 30, 160)};
    std::vector<std::uint64_t> hashes;
    for (int mode = 0; mode < 2; ++mode) {
        for (const Color& color : colors) {
            MemoryImage dest(nullptr);
            Fill(dest, 24, 24, std::vector<std::uint32_t>(576, 0x80306090));
            dest.BltRotated(&source, 4.0f, 4.0f, Rect(0, 0, 16, 16), Rect(0, 0, 24, 24), color, mode, 0.5236, 8.0f,
                            8.0f);
            hashes.push_back(Hash(Pixels(dest)));
        }
    }
    // Recorded from the loops once their single-pixel rules above were checked by hand.
    EXPECT_EQ(hashes, (std::vector<std::uint64_t>{13977493315307757683ull, 17325707613154085773ull,
                                                   13939643590944106285ull, 4009597026601694246ull}));
}

}  // namespace
