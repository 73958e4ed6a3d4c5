// Stretched blits into memory images: the clipping arithmetic, the filtered weights worked by hand
// (same size, enlarging, shrinking), the coarse composition rule, tint and additive on single
// pixels, clamped sampling past the source, and mirrored draws that equal normal ones flipped.
#include "engine/graphics/memory_image.hpp"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "memory_image_pictures.hpp"

namespace {

using memory_image_pictures::Fill;
using memory_image_pictures::Pixels;
using memory_image_pictures::kWhite;

using Lyra::Color;
using Lyra::FRect;
using Lyra::MemoryImage;
using Lyra::Rect;

std::vector<std::uint32_t> FlippedRows(const std::vector<std::uint32_t>& pixels, int width) {
    std::vector<std::uint32_t> out(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t x = i % width;
        out[i - x + (width - 1 - x)] = pixels[i];
    }
    return out;
}

TEST(StretchClip, CutsTheDestinationAndMovesTheSourceByTheScale) {
    FRect f;
    Rect d;
    // 4 source columns over 8 destination columns: cutting 2 off the left moves the source by 1.
    ASSERT_TRUE(
        MemoryImage::ClipStretchRects(Rect(0, 0, 4, 4), Rect(2, 0, 100, 100), Rect(0, 0, 8, 8), f, d));
    EXPECT_EQ(d, Rect(2, 0, 6, 8));
    EXPECT_EQ(f, FRect(1.0, 0.0, 3.0, 4.0));
    ASSERT_TRUE(
        MemoryImage::ClipStretchRectsMirror(Rect(0, 0, 4, 4), Rect(2, 0, 100, 100), Rect(0, 0, 8, 8), f, d));
    EXPECT_EQ(d, Rect(2, 0, 6, 8));
    EXPECT_EQ(f, FRect(0.0, 0.0, 3.0, 4.0));
    EXPECT_FALSE(MemoryImage::ClipStretchRects(Rect(0, 0, 4, 4), Rect(20, 20, 5, 5), Rect(0, 0, 8, 8), f, d));
    EXPECT_FALSE(MemoryImage::ClipStretchRects(Rect(0, 0, 4, 4), Rect(0, 0, 9, 9), Rect(0, 0, 0, 8), f, d));
}

TEST(StretchClip, DestinationOutsideTheClipDrawsNothingAndSendsNoChange) {
    MemoryImage source{nullptr}, dest{nullptr};
    Fill(source, 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
    Fill(dest, 4, 4, std::vector<std::uint32_t>(16, 0x11223344));
    const int changes = dest.mChangeCount;
    for (bool coarse : {false, true})
        dest.StretchBlt(&source, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), Rect(3, 3, 1, 1), kWhite, 0, coarse);
    EXPECT_EQ(Pixels(dest), std::vector<std::uint32_t>(16, 0x11223344));
    EXPECT_EQ(dest.mChangeCount, changes);
    EXPECT_TRUE(source.mUsedAsSource);
}

struct FilteredCase {
    const char* name;
    int sourceWidth;
    std::vector<std::uint32_t> source;
    int destWidth;
    std::vector<std::uint32_t> expected;  // drawn onto transparent black
};

TEST(FilteredStretch, HandWorkedRowsMatch) {
    const FilteredCase cases[] = {
        // Weight 257 x 256 gives the channel back; rule B with alpha 255 turns 255 into 254.
        {"same size", 2, {0xFFFFFFFF, 0xFF102030}, 2, {0xFFFEFEFE, 0xFF0F1F2F}},
        // Weights (257, 0), (171, 86), (85, 172), last column alone: blues 0, 85, 171, 255,
        // then x 255 / 256.
        {"enlarge 2 to 4", 2, {0xFF000000, 0xFF0000FF}, 4, {0xFF000000, 0xFF000054, 0xFF0000AA, 0xFF0000FE}},
        // 128 of 257 from each of two columns: (0 + 100) / 2 = 50 and (200 + 255) / 2 = 227.
        {"shrink 4 to 2", 4, {0xFF000000, 0xFF000064, 0xFF0000C8, 0xFF0000FF}, 2, {0xFF000031, 0xFF0000E2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage source{nullptr}, dest{nullptr};
        Fill(source, c.sourceWidth, 1, c.source);
        Fill(dest, c.destWidth, 1, std::vector<std::uint32_t>(c.destWidth, 0));
        dest.StretchBlt(&source, Rect(0, 0, c.destWidth, 1), Rect(0, 0, c.sourceWidth, 1), Rect(0, 0, 99, 99),
                        Color(1, 2, 3, 4), 0, false);
        EXPECT_EQ(Pixels(dest), c.expected);
    }
}

TEST(FilteredStretch, EnlargingDownNeverReadsBelowTheWindowAndPairsTheLastRowWithItself) {
    MemoryImage source{nullptr}, dest{nullptr};
    // The third row must never be read: only rows 0 and 1 are in the source rect.
    Fill(source, 1, 3, {0xFF000000, 0xFF0000FF, 0xFFFF0000});
    Fill(dest, 1, 4, std::vector<std::uint32_t>(4, 0));
    dest.StretchBlt(&source, Rect(0, 0, 1, 4), Rect(0, 0, 1, 2), Rect(0, 0, 1, 4), kWhite, 0, false);
    // Across, row 1 sums 255 x 257 = 65535. Down weights (256, 0), (170, 86), (85, 171), then row 1
    // with itself: 65535 x 86 >> 16 = 85, 65535 x 171 >> 16 = 170, 255; then x 255 / 256 by rule B.
    // No red: the row below the window stays unread.
    EXPECT_EQ(Pixels(dest), (std::vector<std::uint32_t>{0xFF000000, 0xFF000054, 0xFF0000A9, 0xFF0000FE}));
}

TEST(FilteredStretch, HalfTransparentOverOpaqueUsesRuleB) {
    MemoryImage source{nullptr}, dest{nullptr};
    Fill(source, 1, 1, {0x80FF0000});
    Fill(dest, 1, 1, {0xFF0000FF});
    dest.StretchBlt(&source, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), kWhite, 0, false);
    // A = 128: red 255 x 128 / 256 = 127, blue 255 x 128 / 256 = 127, alpha stays 255.
    EXPECT_EQ(Pixels(dest), std::vector<std::uint32_t>{0xFF7F007F});
}

TEST(FilteredStretch, PalettizedSourceIsReadThroughItsTableAndStaysPalettized) {
    MemoryImage words{nullptr}, palettized{nullptr}, a{nullptr}, b{nullptr};
    const std::vector<std::uint32_t> picture = {0xFF102030, 0x80FF00FF, 0x00000000, 0xFFFFFFFF,
                                                0xFF000000, 0x40404040, 0xFF00FF00, 0xFFFF0000};
    Fill(words, 4, 2, picture);
    Fill(palettized, 4, 2, picture);
    ASSERT_TRUE(palettized.Palletize());
    ASSERT_EQ(palettized.mBits, nullptr);
    Fill(a, 7, 5, std::vector<std::uint32_t>(35, 0x80808080));
    Fill(b, 7, 5, std::vector<std::uint32_t>(35, 0x80808080));
    a.StretchBlt(&words, Rect(0, 0, 7, 5), Rect(0, 0, 4, 2), Rect(0, 0, 7, 5), kWhite, 0, false);
    b.StretchBlt(&palettized, Rect(0, 0, 7, 5), Rect(0, 0, 4, 2), Rect(0, 0, 7, 5), kWhite, 0, false);
    EXPECT_EQ(Pixels(a), Pixels(b));
    EXPECT_EQ(palettized.mBits, nullptr);
}

TEST(CoarseStretch, OpaqueSampleUsesRuleAWithItsTwoRoundings) {
    MemoryImage source{nullptr}, dest{nullptr};
    Fill(source, 2, 1, {0xFFFFFFFF, 0x00123456});
    Fill(dest, 2, 1, {0xFF00FF00, 0xFFABCDEF});
    dest.StretchBlt(&source, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), kWhite, 0, true);
    // Blue 255 x 255 / 256 = 254 whatever lay below; green (255 + 255 x 255) / 256 = 255, red
    // (0 + 255 x 255) / 256 = 254. A transparent sample leaves the pixel alone.
    EXPECT_EQ(Pixels(dest), (std::vector<std::uint32_t>{0xFFFEFFFE, 0xFFABCDEF}));
}

TEST(CoarseStretch, EnlargingRepeatsNearestAndClampsSamplesPastTheSource) {
    MemoryImage source{nullptr}, dest{nullptr};
    const std::uint32_t a = 0xFF000000, b = 0xFF0000FF;
    Fill(source, 2, 1, {a, b});
    Fill(dest, 4, 1, std::vector<std::uint32_t>(4, 0));
    dest.StretchBlt(&source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), kWhite, 0, true);
    EXPECT_EQ(Pixels(dest), (std::vector<std::uint32_t>{a, a, 0xFF0000FE, 0xFF0000FE}));
    // A source rect twice as wide as the picture reads its last column for the rest.
    Fill(dest, 4, 1, std::vector<std::uint32_t>(4, 0));
    dest.StretchBlt(&source, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), kWhite, 0, true);
    EXPECT_EQ(Pixels(dest), (std::vector<std::uint32_t>{a, 0xFF0000FE, 0xFF0000FE, 0xFF0000FE}));
}

TEST(CoarseStretch, TintAndAdditiveOnSinglePixels) {
    MemoryImage source{nullptr}, dest{nullptr};
    Fill(source, 1, 1, {0xFFFFFFFF});
    Fill(dest, 1, 1, {0xFF000000});
    // Red 255 x 129 >> 8 = 128, then (0 + 128 x 255) / 256 = 127.
    dest.StretchBlt(&source, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Color(128, 255, 255, 255),
                    0, true);
    EXPECT_EQ(Pixels(dest), std::vector<std::uint32_t>{0xFF7FFEFE});
    Fill(source, 1, 1, {0x80FF0000});
    Fill(dest, 1, 1, {0xFF808080});
    // Red gains 255 x 128 / 255 = 128 and saturates; alpha stays the destination's.
    dest.StretchBlt(&source, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), kWhite, 1, true);
    EXPECT_EQ(Pixels(dest), std::vector<std::uint32_t>{0xFFFF8080});
    // Unknown modes draw nothing.
    dest.StretchBlt(&source, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), kWhite, 2, true);
    EXPECT_EQ(Pixels(dest), std::vector<std::uint32_t>{0xFFFF8080});
}

TEST(Stretch, NothingIsWrittenOutsideTheDestinationWhateverTheClip) {
    for (bool coarse : {false, true}) {
        SCOPED_TRACE(coarse ? "coarse" : "filtered");
        MemoryImage source{nullptr}, dest{nullptr};
        Fill(source, 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
        Fill(dest, 3, 3, std::vector<std::uint32_t>(9, 0));
        // The rect hangs over every edge; the sanitizers catch any stray write.
        dest.StretchBlt(&source, Rect(-5, -5, 13, 13), Rect(0, 0, 2, 2), Rect(-100, -100, 300, 300), kWhite,
                        0, coarse);
        dest.StretchBltMirror(&source, Rect(-5, -5, 13, 13), Rect(0, 0, 2, 2), Rect(-100, -100, 300, 300),
                              kWhite, 0, coarse);
        for (std::uint32_t p : Pixels(dest)) EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(dest.mBits[9], Lyra::kPixelGuardWord);
    }
}

TEST(Stretch, MirroredEqualsNormalFlippedByHand) {
    std::mt19937 random(20261212);
    std::vector<std::uint32_t> picture(5 * 3);
    for (auto& p : picture) p = random();
    for (bool coarse : {false, true}) {
        for (const Rect destRect : {Rect(0, 0, 9, 4), Rect(0, 0, 3, 2), Rect(0, 0, 5, 3)}) {
            SCOPED_TRACE(destRect.mWidth);
            MemoryImage source{nullptr}, normal{nullptr}, mirrored{nullptr};
            Fill(source, 5, 3, picture);
            Fill(normal, destRect.mWidth, destRect.mHeight,
                 std::vector<std::uint32_t>(destRect.mWidth * destRect.mHeight, 0xFF336699));
            Fill(mirrored, destRect.mWidth, destRect.mHeight, Pixels(normal));
            normal.StretchBlt(&source, destRect, Rect(0, 0, 5, 3), destRect, kWhite, 0, coarse);
            mirrored.StretchBltMirror(&source, destRect, Rect(0, 0, 5, 3), destRect, kWhite, 0, coarse);
            EXPECT_EQ(FlippedRows(Pixels(mirrored), destRect.mWidth), Pixels(normal));
        }
    }
}

TEST(Stretch, AMirroredBlitAtItsOwnSizeIsThePictureFlippedExactlyWhereverItIsCut) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> picture(4 * 3);
    for (auto& p : picture) p = random() | 0xFF000000u;
    for (const int x : {1, -1, 4}) {
        for (const Rect sourceRect : {Rect(0, 0, 4, 3), Rect(-2, 0, 6, 3), Rect(1, 1, 3, 2)}) {
            SCOPED_TRACE(testing::Message() << "x " << x << " source x " << sourceRect.mX);
            MemoryImage source{nullptr}, target{nullptr};
            Fill(source, 4, 3, picture);
            Fill(target, 6, 3, std::vector<std::uint32_t>(6 * 3, 0xFF000000));
            target.BltMirror(&source, x, 0, sourceRect, kWhite, 0);
            const std::vector<std::uint32_t> drawn = Pixels(target);
            for (int row = 0; row < 3; ++row) {
                for (int px = 0; px < 6; ++px) {
                    // Destination column px shows source column right - (px - x), on source row row + rect y.
                    const int column = sourceRect.mX + sourceRect.mWidth - 1 - (px - x);
                    const int sourceRow = row + sourceRect.mY;
                    const bool covered = px >= x && px < x + sourceRect.mWidth && row < sourceRect.mHeight &&
                                         column >= 0 && column < 4 && sourceRow < 3;
                    const std::uint32_t expected = covered ? picture[sourceRow * 4 + column] : 0xFF000000u;
                    EXPECT_EQ(drawn[row * 6 + px], expected) << px << "," << row;
                }
            }
        }
    }
}

TEST(Stretch, MirroredClippedOnTheRightEqualsNormalClippedOnTheLeftFlipped) {
    MemoryImage source{nullptr}, normal{nullptr}, mirrored{nullptr};
    Fill(source, 4, 1, {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040});
    Fill(normal, 8, 1, std::vector<std::uint32_t>(8, 0));
    Fill(mirrored, 8, 1, std::vector<std::uint32_t>(8, 0));
    normal.StretchBlt(&source, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(3, 0, 5, 1), kWhite, 0, true);
    mirrored.StretchBltMirror(&source, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(0, 0, 5, 1), kWhite, 0, true);
    EXPECT_EQ(FlippedRows(Pixels(mirrored), 8), Pixels(normal));
    EXPECT_EQ(Pixels(normal)[3], 0xFF00001Fu);  // source column 1: 0x20 x 255 / 256
}

TEST(Stretch, ClippingOnWholeSourcePixelsChangesNoDrawnPixel) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> picture(8 * 4);
    for (auto& p : picture) p = random();
    for (bool coarse : {false, true}) {
        SCOPED_TRACE(coarse ? "coarse" : "filtered");
        MemoryImage source{nullptr}, whole{nullptr}, clipped{nullptr};
        Fill(source, 8, 4, picture);
        Fill(whole, 4, 2, std::vector<std::uint32_t>(8, 0xFF203040));
        Fill(clipped, 4, 2, std::vector<std::uint32_t>(8, 0xFF203040));
        // Halving: the clip at column 2 starts the source at column 4, a whole pixel.
        whole.StretchBlt(&source, Rect(0, 0, 4, 2), Rect(0, 0, 8, 4), Rect(0, 0, 4, 2), kWhite, 0, coarse);
        clipped.StretchBlt(&source, Rect(0, 0, 4, 2), Rect(0, 0, 8, 4), Rect(2, 0, 2, 2), kWhite, 0, coarse);
        const auto w = Pixels(whole);
        const auto c = Pixels(clipped);
        for (int i : {0, 1, 4, 5}) EXPECT_EQ(c[i], 0xFF203040u);
        for (int i : {2, 3, 6, 7}) EXPECT_EQ(c[i], w[i]);
        EXPECT_NE(w[2], 0xFF203040u);
    }
}

// Locks the filtered road's four combinations of enlarging and shrinking per axis, one of them
// mirrored, over a random picture with every alpha, as whole-image hashes.
TEST(FilteredStretch, EachAxisCombinationMatchesItsHash) {
    std::mt19937 random(2024);
    std::vector<std::uint32_t> words(23 * 19), background(40 * 36);
    for (auto& w : words) w = random();
    for (auto& w : background) w = random();
    MemoryImage source{nullptr};
    Fill(source, 23, 19, words);
    const Rect dests[4] = {Rect(1, 2, 37, 31), Rect(3, 1, 11, 9), Rect(-4, 5, 36, 8), Rect(2, -3, 15, 33)};
    std::vector<std::uint64_t> hashes;
    for (int k = 0; k < 4; ++k) {
        MemoryImage dest{nullptr};
        Fill(dest, 40, 36, background);
        if (k == 3)
            dest.StretchBltMirror(&source, dests[k], Rect(1, 0, 21, 19), Rect(0, 0, 40, 36), kWhite, 0,
                                  false);
        else
            dest.StretchBlt(&source, dests[k], Rect(1, 0, 21, 19), Rect(0, 0, 40, 36), kWhite, 0, false);
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t p : Pixels(dest))
            for (int b = 0; b < 4; ++b) h = (h ^ ((p >> (8 * b)) & 0xFF)) * 1099511628211ull;
        hashes.push_back(h);
    }
    // Recorded once the hand-worked rows above held.
    EXPECT_EQ(hashes, (std::vector<std::uint64_t>{2437547166888097893ull, 10886442325578880872ull,
                                                  818925638970866988ull, 3225388317207618137ull}));
}

}  // namespace
