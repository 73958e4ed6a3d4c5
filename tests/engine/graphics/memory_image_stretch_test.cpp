// Stretched blits into memory images: the clipping arithmetic, the filtered weights worked by hand
// (same size, enlarging, shrinking) and against an exact premultiplied filter, the coarse
// composition rule, tint and additive on single pixels, clamped sampling past the source, and
// mirrored draws that equal normal ones flipped.
#include "engine/graphics/memory_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/stretch_filter.hpp"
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
        // Weight 257 x 256 gives the channel back, and full coverage takes it whole.
        {"same size", 2, {0xFFFFFFFF, 0xFF102030}, 2, {0xFFFFFFFF, 0xFF102030}},
        // Weights (257, 0), (171, 86), (85, 172), last column alone: blues 0, 85, 171, 255.
        {"enlarge 2 to 4", 2, {0xFF000000, 0xFF0000FF}, 4, {0xFF000000, 0xFF000055, 0xFF0000AB, 0xFF0000FF}},
        // Half of each of two columns: (0 + 100) / 2 = 50 and (200 + 255) / 2 = 227.5, rounded.
        {"shrink 4 to 2", 4, {0xFF000000, 0xFF000064, 0xFF0000C8, 0xFF0000FF}, 2, {0xFF000032, 0xFF0000E4}},
        // A see-through pixel's colour takes no part: half of the red pixel over nothing is still red,
        // at alpha 127.5, rounded.
        {"shrink beside see-through", 2, {0xFFFF0000, 0x0000FF00}, 1, {0x80FF0000}},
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
    // with itself: 255 x 86 / 256 = 85.7 and 255 x 171 / 256 = 170.3 round to 86 and 170, then 255.
    // No red: the row below the window stays unread.
    EXPECT_EQ(Pixels(dest), (std::vector<std::uint32_t>{0xFF000000, 0xFF000056, 0xFF0000AA, 0xFF0000FF}));
}

TEST(FilteredStretch, HalfTransparentComposesOverOpaqueAndOverHalfTransparent) {
    struct Case {
        std::uint32_t source, dest, expected;
    } cases[] = {
        // 128 / 255 of red over blue: red 128, blue 255 x 127 / 255 = 127.
        {0x80FF0000, 0xFF0000FF, 0xFF80007F},
        // Over half-transparent blue: alpha 128 + 128 x 127 / 255 = 192; the red share is 128 of 192.
        {0x80FF0000, 0x800000FF, 0xC0AA0055},
        // Over nothing the picture's own colour and alpha stay.
        {0x80FF0000, 0x00000000, 0x80FF0000},
    };
    for (const auto& c : cases) {
        MemoryImage source{nullptr}, dest{nullptr};
        Fill(source, 1, 1, {c.source});
        Fill(dest, 1, 1, {c.dest});
        dest.StretchBlt(&source, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), kWhite, 0, false);
        EXPECT_EQ(Pixels(dest), std::vector<std::uint32_t>{c.expected}) << std::hex << c.dest;
    }
}

// The exact filter in doubles: bilinear on the premultiplied picture at the filtered path's sample
// points when enlarging an axis, the area average of the premultiplied pixels when shrinking it,
// then the picture over the destination, stored straight.
struct ExactStretch {
    int sourceWidth, sourceHeight;
    const std::vector<std::uint32_t>& source;

    double Channel(int x, int y, int shift) const {
        const std::uint32_t p = source[static_cast<std::size_t>(y) * sourceWidth + x];
        const double alpha = (p >> 24) / 255.0;
        return shift == 24 ? alpha : ((p >> shift) & 0xFF) * alpha;
    }
    // The weights of every source index along one axis for destination index i.
    static std::vector<double> Weights(int i, int size, double extent, int count) {
        std::vector<double> w(static_cast<std::size_t>(count), 0.0);
        if (size > extent) {
            const double at = size == 1 ? 0.0 : i * (extent - 1.0) / (size - 1);
            const int p = static_cast<int>(at);
            w[static_cast<std::size_t>(std::min(p, count - 1))] += 1.0 - (at - p);
            w[static_cast<std::size_t>(std::min(p + 1, count - 1))] += at - p;
        } else {
            const double from = i * extent / size, to = (i + 1) * extent / size;
            for (int k = 0; k < count; ++k)
                w[static_cast<std::size_t>(k)] = std::max(0.0, std::min(to, k + 1.0) - std::max(from, double(k))) /
                                                 (to - from);
        }
        return w;
    }
    std::uint32_t Over(int i, int j, int dw, int dh, std::uint32_t dest) const {
        const auto across = Weights(j, dw, sourceWidth, sourceWidth);
        const auto down = Weights(i, dh, sourceHeight, sourceHeight);
        double sum[4] = {0, 0, 0, 0};  // blue, green, red premultiplied, alpha
        for (int y = 0; y < sourceHeight; ++y)
            for (int x = 0; x < sourceWidth; ++x) {
                const double w = across[static_cast<std::size_t>(x)] * down[static_cast<std::size_t>(y)];
                if (w == 0.0) continue;
                for (int k = 0; k < 4; ++k) sum[k] += w * Channel(x, y, k == 3 ? 24 : 8 * k);
            }
        const double da = (dest >> 24) / 255.0;
        const double alpha = sum[3] + da * (1.0 - sum[3]);
        std::uint32_t out = static_cast<std::uint32_t>(std::lround(alpha * 255.0)) << 24;
        for (int k = 0; k < 3; ++k) {
            const double dc = ((dest >> (8 * k)) & 0xFF) * da;
            const double c = alpha > 0 ? (sum[k] + dc * (1.0 - sum[3])) / alpha : 0.0;
            out |= static_cast<std::uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << (8 * k);
        }
        return out;
    }
};

double Premultiplied(std::uint32_t pixel, int shift) {
    const double channel = (pixel >> shift) & 0xFF;
    return shift == 24 ? channel : channel * (pixel >> 24) / 255.0;
}

TEST(FilteredStretch, MatchesTheExactPremultipliedFilterWithinTwoLevels) {
    std::mt19937 random(99);
    // A glow: colour everywhere, alpha falling from the middle to nothing at the rim, plus noise.
    const int sw = 13, sh = 11;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const double d = std::hypot(x - 6.0, y - 5.0) / 6.0;
            const auto alpha = static_cast<std::uint32_t>(std::clamp(255.0 * (1.0 - d), 0.0, 255.0));
            picture[static_cast<std::size_t>(y) * sw + x] = alpha << 24 | (random() & 0xFFFFFF);
        }
    const struct {
        int dw, dh;
    } sizes[] = {{31, 27}, {20, 17}, {6, 5}, {9, 8}, {13, 11}};
    for (std::uint32_t background : {0xFF204060u, 0x80A0C0E0u, 0x00000000u})
        for (const auto& size : sizes) {
            SCOPED_TRACE(::testing::Message() << size.dw << " x " << size.dh << " over " << std::hex << background);
            MemoryImage source{nullptr}, dest{nullptr};
            Fill(source, sw, sh, picture);
            Fill(dest, size.dw, size.dh,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(size.dw) * size.dh, background));
            dest.StretchBlt(&source, Rect(0, 0, size.dw, size.dh), Rect(0, 0, sw, sh),
                            Rect(0, 0, size.dw, size.dh), kWhite, 0, false);
            const ExactStretch exact{sw, sh, picture};
            const auto drawn = Pixels(dest);
            double largest = 0;
            for (int i = 0; i < size.dh; ++i)
                for (int j = 0; j < size.dw; ++j) {
                    const std::uint32_t want = exact.Over(i, j, size.dw, size.dh, background);
                    const std::uint32_t got = drawn[static_cast<std::size_t>(i) * size.dw + j];
                    // Compared premultiplied: a colour under a faint alpha is barely seen, and
                    // stored straight it is only defined to a few levels.
                    for (int shift = 0; shift < 32; shift += 8)
                        largest = std::max(largest, std::fabs(Premultiplied(want, shift) - Premultiplied(got, shift)));
                }
            EXPECT_LE(largest, 2.0);
        }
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

// The stretch keeps a premultiplied form of its source picture from draw to draw: whatever way
// the picture changes, the next stretch shows it as it now is, as a fresh copy of it would.
TEST(FilteredStretch, APictureChangedBetweenStretchesIsDrawnAsItNowIs) {
    const std::vector<std::uint32_t> before = {0xFF102030, 0x80FF00FF, 0x00000000, 0xFFFFFFFF,
                                               0xFF000000, 0x40404040, 0xFF00FF00, 0xFFFF0000};
    const std::vector<std::uint32_t> other = {0xFF0000FF, 0xFF0000FF, 0x20FFFFFF, 0xFF0000FF,
                                              0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xC0FF8000};
    struct Change {
        const char* name;
        bool palettized;
        void (*change)(MemoryImage& picture, const std::vector<std::uint32_t>& other);
    };
    const Change changes[] = {
        {"words set", false, [](MemoryImage& p, const auto& o) { Fill(p, 4, 2, o); }},
        {"palette's words set", true, [](MemoryImage& p, const auto& o) { Fill(p, 4, 2, o); }},
        {"filled", false, [](MemoryImage& p, const auto&) { p.FillRect(Rect(1, 0, 2, 2), Color(0, 255, 0, 255), 0); }},
        {"drawn on", false,
         [](MemoryImage& p, const auto& o) {
             MemoryImage top{nullptr};
             Fill(top, 4, 2, o);
             p.Blt(&top, 0, 0, Rect(0, 0, 4, 2), kWhite, 0);
         }},
        {"stretched onto itself", false,
         [](MemoryImage& p, const auto&) {
             p.StretchBlt(&p, Rect(0, 0, 4, 2), Rect(1, 0, 2, 1), Rect(0, 0, 4, 2), kWhite, 0, false);
         }},
    };
    auto stretched = [](MemoryImage& picture) {
        MemoryImage canvas{nullptr};
        Fill(canvas, 9, 5, std::vector<std::uint32_t>(45, 0xFF336699));
        canvas.StretchBlt(&picture, Rect(0, 0, 9, 5), Rect(0, 0, 4, 2), Rect(0, 0, 9, 5), kWhite, 0, false);
        return Pixels(canvas);
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        MemoryImage picture{nullptr};
        Fill(picture, 4, 2, before);
        if (c.palettized) {
            ASSERT_TRUE(picture.Palletize());
        }
        const auto first = stretched(picture);
        c.change(picture, other);
        MemoryImage fresh{nullptr};
        Fill(fresh, 4, 2, Pixels(picture));
        ASSERT_NE(Pixels(fresh), before);
        EXPECT_EQ(stretched(picture), stretched(fresh));
        EXPECT_NE(stretched(picture), first);
    }
}

// A picture stretched onto itself, over the rows it reads from: every row is read as it was
// before the draw, as a copy of the picture would give it, whether the rows drawn first are those
// read later (a part near the top enlarged) or not.
TEST(FilteredStretch, APictureStretchedOntoItselfIsReadAsItWasBeforeTheDraw) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < 6 * 8; ++i) words.push_back(0xFF000000u | (i * 0x050B11u & 0xFFFFFFu));
    for (const bool mirrored : {false, true})
        for (const int top : {0, 2}) {
            SCOPED_TRACE(std::string(mirrored ? "mirrored" : "as it is") + ", from row " +
                         std::to_string(top));
            MemoryImage picture{nullptr}, copy{nullptr}, expected{nullptr};
            Fill(picture, 6, 8, words);
            Fill(copy, 6, 8, words);
            Fill(expected, 6, 8, words);
            const Rect dest(0, 0, 6, 8), from(1, top, 4, 4), clip(0, 0, 6, 8);
            if (mirrored) {
                picture.StretchBltMirror(&picture, dest, from, clip, kWhite, 0, false);
                expected.StretchBltMirror(&copy, dest, from, clip, kWhite, 0, false);
            } else {
                picture.StretchBlt(&picture, dest, from, clip, kWhite, 0, false);
                expected.StretchBlt(&copy, dest, from, clip, kWhite, 0, false);
            }
            EXPECT_EQ(Pixels(picture), Pixels(expected));
        }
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

TEST(FilteredStretch, MirroredEqualsNormalFlippedOnEveryRoad) {
    std::mt19937 random(5);
    std::vector<std::uint32_t> picture(9 * 7), background(24 * 20);
    for (auto& p : picture) p = random();
    for (auto& p : background) p = random() | 0xFF000000u;
    // Enlarging both ways (the 16-bit road), shrinking both, and one of each.
    for (const Rect dest : {Rect(0, 0, 23, 19), Rect(0, 0, 5, 4), Rect(0, 0, 17, 5)}) {
        SCOPED_TRACE(::testing::Message() << dest.mWidth << " x " << dest.mHeight);
        MemoryImage source{nullptr}, normal{nullptr}, mirrored{nullptr};
        Fill(source, 9, 7, picture);
        std::vector<std::uint32_t> flippedBackground(static_cast<std::size_t>(dest.mWidth) * dest.mHeight);
        std::vector<std::uint32_t> plainBackground(flippedBackground.size());
        for (std::size_t i = 0; i < plainBackground.size(); ++i) plainBackground[i] = background[i];
        flippedBackground = FlippedRows(plainBackground, dest.mWidth);
        Fill(normal, dest.mWidth, dest.mHeight, plainBackground);
        Fill(mirrored, dest.mWidth, dest.mHeight, flippedBackground);
        normal.StretchBlt(&source, dest, Rect(0, 0, 9, 7), dest, kWhite, 0, false);
        mirrored.StretchBltMirror(&source, dest, Rect(0, 0, 9, 7), dest, kWhite, 0, false);
        EXPECT_EQ(FlippedRows(Pixels(mirrored), dest.mWidth), Pixels(normal));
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
    // Recorded once the hand-worked rows and the exact filter above held.
    EXPECT_EQ(hashes, (std::vector<std::uint64_t>{1075563380245121763ull, 15406284662619997810ull,
                                                  1527888200596296392ull, 4572470101659508702ull}));
}

}  // namespace

namespace {

TEST(FilteredStretch, PremultiplyingARowRoundsAsOnePixelDoes) {
    // Every alpha with every channel value, in an odd count so the one-pixel tail runs too, in
    // every vector width, from every start, in place or not.
    std::vector<std::uint32_t> row;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t c = 0; c < 256; ++c) row.push_back(a << 24 | c << 16 | (255 - c) << 8 | (c * 7 & 0xFF));
    row.push_back(0x80FF00FFu);
    for (auto width : {Lyra::surface_pixels::VectorWidth::k256, Lyra::surface_pixels::VectorWidth::k128})
        for (std::size_t start : {0, 1, 3, 7})
            for (bool inPlace : {false, true}) {
                const auto before = Lyra::surface_pixels::CapBlendVectorWidth(width);
                std::vector<std::uint32_t> out = row;
                Lyra::stretch_filter::PremultiplyRow(row.data() + start, inPlace ? out.data() + start : out.data(),
                                                     row.size() - start);
                Lyra::surface_pixels::CapBlendVectorWidth(before);
                for (std::size_t i = start; i < row.size(); ++i)
                    ASSERT_EQ(out[inPlace ? i : i - start], Lyra::stretch_filter::Premultiply(row[i]))
                        << std::hex << row[i] << " start " << start;
            }
}

// A sprite's see-through parts leave what lies under them exactly as it was, top byte and all,
// on opaque and on see-through destinations alike; the rest of the picture is drawn as before.
TEST(FilteredStretch, EnlargingLeavesThePixelsUnderSeeThroughPartsAsTheyWere) {
    std::mt19937 random(4242);
    const int sw = 24, sh = 20, dw = 61, dh = 47;
    // Blocks of see-through texels (with colour bits in them) among texels of every alpha.
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const bool seeThrough = ((x / 4 + y / 5) % 3) == 0 || (x > 15 && y > 12);
            const std::uint32_t alpha = seeThrough ? 0u : random() % 4 == 0 ? 255u : random() & 0xFF;
            picture[static_cast<std::size_t>(y) * sw + x] = alpha << 24 | (random() & 0xFFFFFF);
        }
    std::vector<std::uint32_t> background(static_cast<std::size_t>(dw) * dh);
    for (auto& p : background) p = random() % 4 == 0 ? random() : random() | 0xFF000000u;
    std::vector<std::uint64_t> hashes;
    for (auto width : {Lyra::surface_pixels::VectorWidth::k256, Lyra::surface_pixels::VectorWidth::k128}) {
        const auto before = Lyra::surface_pixels::CapBlendVectorWidth(width);
        MemoryImage source{nullptr}, dest{nullptr};
        Fill(source, sw, sh, picture);
        Fill(dest, dw, dh, background);
        dest.StretchBlt(&source, Rect(0, 0, dw, dh), Rect(0, 0, sw, sh), Rect(0, 0, dw, dh), kWhite, 0, false);
        Lyra::surface_pixels::CapBlendVectorWidth(before);
        const auto drawn = Pixels(dest);
        // Destination pixel (j, i) samples source point j (sw - 1) / (dw - 1): the columns and rows
        // around it, and one more before in case the point is rounded down onto a whole one.
        int untouched = 0;
        for (int i = 0; i < dh; ++i)
            for (int j = 0; j < dw; ++j) {
                const int x = j * (sw - 1) / (dw - 1), y = i * (sh - 1) / (dh - 1);
                bool clear = true;
                for (int v = std::max(y - 1, 0); v <= std::min(y + 1, sh - 1); ++v)
                    for (int u = std::max(x - 1, 0); u <= std::min(x + 1, sw - 1); ++u)
                        clear = clear && (picture[static_cast<std::size_t>(v) * sw + u] >> 24) == 0;
                if (!clear) continue;
                ++untouched;
                const std::size_t at = static_cast<std::size_t>(i) * dw + j;
                ASSERT_EQ(drawn[at], background[at]) << "pixel " << j << ", " << i;
            }
        EXPECT_GT(untouched, dw * dh / 5);
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t p : drawn)
            for (int b = 0; b < 4; ++b) h = (h ^ ((p >> (8 * b)) & 0xFF)) * 1099511628211ull;
        hashes.push_back(h);
    }
    // Recorded from the road that composed every pixel.
    EXPECT_EQ(hashes, (std::vector<std::uint64_t>{9893188104464567483ull, 9893188104464567483ull}));
}

TEST(FilteredStretch, EnlargingGivesTheSamePixelsInEveryVectorWidth) {
    std::mt19937 random(31);
    std::vector<std::uint32_t> picture(29 * 17), background(97 * 61);
    for (auto& p : picture) p = random();
    // Mostly opaque destinations, with see-through ones mixed in so both compositions run.
    for (auto& p : background) p = random() % 5 == 0 ? random() : random() | 0xFF000000u;
    std::vector<std::vector<std::uint32_t>> drawn;
    for (auto width : {Lyra::surface_pixels::VectorWidth::k256, Lyra::surface_pixels::VectorWidth::k128}) {
        const auto before = Lyra::surface_pixels::CapBlendVectorWidth(width);
        MemoryImage source{nullptr}, dest{nullptr};
        Fill(source, 29, 17, picture);
        Fill(dest, 97, 61, background);
        dest.StretchBlt(&source, Rect(3, 2, 91, 57), Rect(1, 1, 27, 15), Rect(0, 0, 97, 61), kWhite, 0, false);
        dest.StretchBltMirror(&source, Rect(0, 0, 43, 30), Rect(0, 0, 29, 17), Rect(0, 0, 97, 61), kWhite, 0, false);
        drawn.push_back(Pixels(dest));
        Lyra::surface_pixels::CapBlendVectorWidth(before);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

}  // namespace
