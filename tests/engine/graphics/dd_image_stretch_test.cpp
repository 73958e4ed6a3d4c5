// Stretched and rotated blits drawn by the surface image into 5-6-5, 5-5-5 and X8R8G8B8 surfaces:
// the coarse 16.16 loops (normal, additive, tinted, mirrored, edge texels clamped), the surfaces'
// own scaled copy, the filtered road (composed over the surface's own pixels as the memory image
// composes over opaque ones, or through a scratch picture when tinted), and the rotated loops against
// hand-worked pixels and against the memory image's rotated blit over opaque black.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dd_image_canvas.hpp"
#include "memory_image_pictures.hpp"

namespace {

using dd_image_canvas::Canvas;
using dd_image_canvas::LayoutName;
using dd_image_canvas::Row;
using Lyra::Color;
using Lyra::Rect;
using memory_image_pictures::Fill;
using memory_image_pictures::kWhite;
using platform::PixelLayout;

// On 32 bits the untinted normal loops leave the source's alpha in the top byte.
std::uint32_t WithAlpha(PixelLayout layout, std::uint32_t native) {
    return layout == PixelLayout::xrgb8888 ? native | 0xFF000000u : native;
}

TEST(DDImageStretch, CoarseDoublingDrawsEachColumnTwiceAndClampsPastTheSource) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 4, 2, 0);
        const std::uint32_t r = WithAlpha(layout, canvas.Native(0xFF0000));
        const std::uint32_t b = WithAlpha(layout, canvas.Native(0x0000FF));
        Lyra::MemoryImage source;
        Fill(source, 2, 1, {0xFFFF0000, 0xFF0000FF});
        canvas.image->StretchBlt(&source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 2), kWhite, 0,
                                 true);
        EXPECT_EQ(Row(canvas, 0), (std::vector<std::uint32_t>{r, r, b, b}));
        // A source rect twice the source's width: the samples past it take its last column.
        canvas.image->StretchBlt(&source, Rect(0, 1, 4, 1), Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), kWhite, 0,
                                 true);
        EXPECT_EQ(Row(canvas, 1), (std::vector<std::uint32_t>{r, b, b, b}));
        EXPECT_TRUE(source.mUsedAsSource);
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST(DDImageStretch, CoarseAdditiveSaturatesAndScalesFieldsByTheColour) {
    // 5-6-5: a destination red of 20 plus a source red field of 20 gives 31; through (128, 128,
    // 128) a source field of 30 adds 15.
    Canvas canvas(PixelLayout::rgb565, 2, 1, 0);
    canvas.Set(0, 0, 20u << 11);
    Lyra::MemoryImage twenty;
    Fill(twenty, 1, 1, {0xFFA00000});
    Lyra::MemoryImage thirty;
    Fill(thirty, 1, 1, {0xFFF00000});
    canvas.image->StretchBlt(&twenty, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), kWhite, 1, true);
    canvas.image->StretchBlt(&thirty, Rect(1, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1),
                             Color(128, 128, 128), 1, true);
    EXPECT_EQ(Row(canvas, 0), (std::vector<std::uint32_t>{31u << 11, 15u << 11}));
}

TEST(DDImageStretch, CoarseTintedNormalScalesTheSourceAndItsCoverage) {
    // Opaque white through (255, 0, 0, 128) over blue: the factors are 128, 0, 0 and the coverage
    // 128, so red comes to half and the blue underneath halves.
    const std::pair<PixelLayout, std::uint32_t> cases[] = {
        {PixelLayout::rgb565, 0x780F}, {PixelLayout::rgb555, 0x3C0F}, {PixelLayout::xrgb8888, 0x7F007F}};
    for (const auto& [layout, expected] : cases) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 2, 1, 0);
        canvas.FillNative(canvas.Native(0x0000FF));
        Lyra::MemoryImage source;
        Fill(source, 1, 1, {0xFFFFFFFF});
        canvas.image->StretchBlt(&source, Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1),
                                 Color(255, 0, 0, 128), 0, true);
        EXPECT_EQ(Row(canvas, 0), (std::vector<std::uint32_t>{expected, expected}));
    }
}

TEST(DDImageStretch, MirroredStretchPutsTheFirstSourceColumnRightmostAndClipsFromTheLeftOfTheSource) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 4, 2, 0);
        Lyra::MemoryImage source;
        Fill(source, 4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
        const std::uint32_t r = WithAlpha(layout, canvas.Native(0xFF0000)),
                            g = WithAlpha(layout, canvas.Native(0x00FF00));
        const std::uint32_t b = WithAlpha(layout, canvas.Native(0x0000FF)),
                            w = WithAlpha(layout, canvas.Native(0xFFFFFF));
        canvas.image->StretchBltMirror(&source, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 4, 2), kWhite,
                                       0, true);
        EXPECT_EQ(Row(canvas, 0), (std::vector<std::uint32_t>{w, b, g, r}));
        // Cut on the right by the clip: the source's first column is what goes.
        canvas.image->StretchBltMirror(&source, Rect(0, 1, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 3, 2), kWhite,
                                       0, false);
        EXPECT_EQ(Row(canvas, 1), (std::vector<std::uint32_t>{w, b, g, 0}));
    }
}

TEST(DDImageStretch, CoarseCopyOfAKeyedSurfaceImageUsesTheSurfacesOwnScaledCopyAroundTheCallersLock) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 4, 1, 0x0101);
        Lyra::DDImage source(&canvas.driver);
        const std::vector<std::uint32_t> picture{0xFFFF0000, 0x00000000};
        source.SetBits(picture.data(), 2, 1, true);
        ASSERT_TRUE(source.CreateSurfaceForImage());
        ASSERT_TRUE(canvas.image->LockSurface());
        canvas.image->StretchBlt(&source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), kWhite, 0,
                                 true);
        EXPECT_EQ(canvas.image->mLockCount, 1);
        EXPECT_EQ(canvas.surface->lock_count(), 1);
        EXPECT_TRUE(canvas.image->UnlockSurface());
        const std::uint32_t r = canvas.Native(0xFF0000);
        EXPECT_EQ(Row(canvas, 0), (std::vector<std::uint32_t>{r, r, 0x0101, 0x0101}));
    }
}

TEST(DDImageStretch, SurfaceLostUnderTheCallersLockLeavesACountThatSaysSo) {
    Canvas canvas(PixelLayout::rgb565, 2, 1, 0);
    Lyra::DDImage source(&canvas.driver);
    const std::uint32_t red = 0xFFFF0000;
    source.SetBits(&red, 1, 1, true);
    ASSERT_TRUE(source.CreateSurfaceForImage());
    ASSERT_TRUE(canvas.image->LockSurface());
    canvas.surface->mark_lost();
    canvas.image->StretchBlt(&source, Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), kWhite, 0, true);
    // The copy failed and the lock could not be taken again: no lock is held, and none is counted.
    EXPECT_EQ(canvas.image->mLockCount, 0);
    EXPECT_EQ(canvas.surface->lock_count(), 0);
    EXPECT_FALSE(canvas.image->UnlockSurface());
}

TEST(DDImageStretch, FilteredStretchOfAnOpaquePictureAtItsOwnSizeGivesItsColourBack) {
    // Same size, opaque grey 0x80: the filter gives it back whole at alpha 255, which replaces the
    // pixel (on 32 bits with the top byte set).
    const std::pair<PixelLayout, std::uint32_t> cases[] = {
        {PixelLayout::rgb565, 0x8410}, {PixelLayout::rgb555, 0x4210}, {PixelLayout::xrgb8888, 0xFF808080}};
    for (const auto& [layout, expected] : cases) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 3, 2, 0);
        Lyra::MemoryImage source;
        Fill(source, 2, 2, std::vector<std::uint32_t>(4, 0xFF808080));
        canvas.image->StretchBlt(&source, Rect(1, 0, 2, 2), Rect(0, 0, 2, 2), Rect(0, 0, 3, 2), kWhite, 0,
                                 false);
        EXPECT_EQ(canvas.Pixels(),
                  (std::vector<std::uint32_t>{0, expected, expected, 0, expected, expected}));
    }
}

TEST(DDImageStretch, FilteredHalfTransparentPictureIsComposedOverTheSurfaceOnce) {
    // Half-transparent red over blue: the scratch picture keeps the picture's own colour and alpha,
    // so the plain blit's one composition gives about half red and half blue, not a quarter red.
    Canvas canvas(PixelLayout::xrgb8888, 2, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) canvas.Set(x, y, 0x0000FF);
    Lyra::MemoryImage source;
    Fill(source, 1, 1, {0x80FF0000});
    canvas.image->StretchBlt(&source, Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), kWhite, 0, false);
    for (std::uint32_t pixel : canvas.Pixels()) {
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 128, 2) << std::hex << pixel;
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 127, 2) << std::hex << pixel;
    }
}

TEST(DDImageStretch, RandomFilteredStretchesMatchTheMemoryImageOverTheSameOpaquePixels) {
    // The surface's filtered road against the memory image's filter over an opaque picture of the
    // same colours: random translucent pictures enlarged, shrunk or both, placed partly outside,
    // under random clips, must give the same pixels narrowed to the layout (on 32 bits the top byte
    // is no colour and is not compared).
    std::mt19937 random(1618);
    int drawnTrials = 0;
    for (int trial = 0; trial < 90; ++trial) {
        const PixelLayout layout = dd_image_canvas::kLayouts[trial % 3];
        SCOPED_TRACE(std::string(LayoutName(layout)) + " trial " + std::to_string(trial));
        const int width = 1 + static_cast<int>(random() % 12), height = 1 + static_cast<int>(random() % 12);
        std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
        for (auto& w : words) {
            const std::uint32_t alpha = random() % 3 == 0 ? (random() % 2) * 255 : random() & 0xFF;
            w = alpha << 24 | (random() & 0xFFFFFF);
        }
        Lyra::MemoryImage source;
        Fill(source, width, height, words);
        Canvas canvas(layout, 21, 19, 0);
        std::vector<std::uint32_t> background;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 21; ++x) {
                const std::uint32_t native = canvas.Native(random() | 0xFF000000u);
                canvas.Set(x, y, native);
                background.push_back(Lyra::OpaqueArgbFromNative(canvas.format, native));
            }
        Lyra::MemoryImage reference;
        Fill(reference, 21, 19, background);
        const Rect dest(static_cast<int>(random() % 9) - 4, static_cast<int>(random() % 9) - 4,
                        1 + static_cast<int>(random() % 26), 1 + static_cast<int>(random() % 24));
        const Rect part(static_cast<int>(random() % 3), static_cast<int>(random() % 3),
                        1 + static_cast<int>(random() % width), 1 + static_cast<int>(random() % height));
        const Rect clip(static_cast<int>(random() % 5) - 2, static_cast<int>(random() % 5) - 2,
                        12 + static_cast<int>(random() % 14), 12 + static_cast<int>(random() % 12));
        canvas.image->StretchBlt(&source, dest, part, clip, kWhite, 0, false);
        reference.StretchBlt(&source, dest, part, clip.Intersection(Rect(0, 0, 21, 19)), kWhite, 0, false);
        std::vector<std::uint32_t> narrowed, drawn;
        for (std::uint32_t argb : memory_image_pictures::Pixels(reference)) narrowed.push_back(canvas.Native(argb));
        for (std::uint32_t native : canvas.Pixels())
            drawn.push_back(layout == PixelLayout::xrgb8888 ? native & 0xFFFFFFu : native);
        EXPECT_EQ(drawn, narrowed);
        EXPECT_TRUE(canvas.PaddingIntact());
        std::vector<std::uint32_t> before;
        for (std::uint32_t argb : background) before.push_back(canvas.Native(argb));
        drawnTrials += drawn != before;
    }
    EXPECT_GT(drawnTrials, 60);
}

// A surface image read as the stretch's source: drawn on between two stretches, it is stretched
// the second time as it now is, as a fresh copy of its pixels would be.
TEST(DDImageStretch, ASurfaceDrawnOnBetweenFilteredStretchesIsReadAsItNowIs) {
    Canvas canvas(PixelLayout::xrgb8888, 4, 3, 0);
    canvas.Set(1, 1, 0xFF8000);
    auto stretched = [](Lyra::MemoryImage& picture) {
        Lyra::MemoryImage onto{nullptr};
        Fill(onto, 10, 7, std::vector<std::uint32_t>(70, 0xFF203040));
        onto.StretchBlt(&picture, Rect(0, 0, 10, 7), Rect(0, 0, 4, 3), Rect(0, 0, 10, 7), kWhite, 0, false);
        return memory_image_pictures::Pixels(onto);
    };
    const auto first = stretched(*canvas.image);
    canvas.image->FillRect(Rect(0, 0, 2, 3), Color(0, 200, 0, 255), 0);
    Lyra::MemoryImage fresh{nullptr};
    Fill(fresh, 4, 3, memory_image_pictures::Pixels(*canvas.image));
    EXPECT_EQ(stretched(*canvas.image), stretched(fresh));
    EXPECT_NE(stretched(*canvas.image), first);
}

TEST(DDImageRotate, AngleZeroDrawsTheInnerColumnsWithWeight254) {
    // A 4 x 3 opaque red rect at (1, 0): only columns whose 2 x 2 footprint lies inside are drawn,
    // so destination columns 2 and 3 show source columns 1 and 2, rows 0 and 1. Each texel weighs
    // 254: red 253 over black on 32 bits; the 16-bit loops keep a 5-bit inverse coverage of 0.
    const std::pair<PixelLayout, std::uint32_t> cases[] = {
        {PixelLayout::rgb565, 0xF800}, {PixelLayout::rgb555, 0x7C00}, {PixelLayout::xrgb8888, 0xFD0000}};
    for (const auto& [layout, red] : cases) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 6, 4, 0);
        Lyra::MemoryImage source;
        Fill(source, 4, 3, std::vector<std::uint32_t>(12, 0xFFFF0000));
        canvas.image->BltRotated(&source, 1.0f, 0.0f, Rect(0, 0, 4, 3), Rect(0, 0, 6, 4), kWhite, 0, 0.0,
                                 2.0f, 1.5f);
        std::vector<std::uint32_t> expected(24, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 2; x < 4; ++x) expected[static_cast<std::size_t>(y * 6 + x)] = red;
        EXPECT_EQ(canvas.Pixels(), expected);
        EXPECT_TRUE(source.mUsedAsSource);
    }
}

TEST(DDImageRotate, TintedAndAdditiveLoopsOnHandWorkedTexels) {
    // Opaque red at angle 0 (weight 254): through (255, 255, 255, 128) the weights halve to 127
    // and red comes to 126 (32-bit) or a field of 15; added to black it gives 252 or a field of 30.
    struct Case {
        PixelLayout layout;
        std::uint32_t tinted, added;
    };
    const Case cases[] = {{PixelLayout::rgb565, 15u << 11, 30u << 11},
                          {PixelLayout::rgb555, 15u << 10, 30u << 10},
                          {PixelLayout::xrgb8888, 0x7E0000, 0xFC0000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Lyra::MemoryImage source;
        Fill(source, 3, 3, std::vector<std::uint32_t>(9, 0xFFFF0000));
        Canvas tinted(c.layout, 3, 3, 0);
        tinted.image->BltRotated(&source, 0.0f, 0.0f, Rect(0, 0, 3, 3), Rect(0, 0, 3, 3),
                                 Color(255, 255, 255, 128), 0, 0.0, 1.5f, 1.5f);
        EXPECT_EQ(tinted.At(1, 1), c.tinted);
        Canvas added(c.layout, 3, 3, 0);
        added.image->BltRotated(&source, 0.0f, 0.0f, Rect(0, 0, 3, 3), Rect(0, 0, 3, 3), kWhite, 1, 0.0, 1.5f,
                                1.5f);
        EXPECT_EQ(added.At(1, 1), c.added);
        // Additive saturates at the field's maximum.
        Canvas full(c.layout, 3, 3, 0);
        full.FillNative(full.Native(0x800000));
        full.image->BltRotated(&source, 0.0f, 0.0f, Rect(0, 0, 3, 3), Rect(0, 0, 3, 3), kWhite, 1, 0.0, 1.5f,
                               1.5f);
        EXPECT_EQ(full.At(1, 1), full.Native(0xFF0000));
    }
}

// A 9 x 7 picture with soft edges and see-through corners.
std::vector<std::uint32_t> Badge() {
    std::vector<std::uint32_t> words;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const double dx = x - 4.0, dy = y - 3.0;
            const double inside = std::clamp(4.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(inside * 255.0);
            words.push_back(alpha << 24 | static_cast<std::uint32_t>(x * 28) << 16 |
                            static_cast<std::uint32_t>(y * 36) << 8 | 0x40);
        }
    return words;
}

TEST(DDImageRotate, UntintedLoopsMatchTheMemoryImageOverOpaqueBlack) {
    // Over opaque black the memory image's blend reduces to the premultiplied sample, which the
    // fixed surface loops write too (narrowed to the field on 16 bits). Any difference in the
    // mapping, the row cut or the sampler shows. The second source rect reaches past the picture
    // on every side: only the picture itself is read.
    auto check = [](PixelLayout layout, const Rect& part, double angle) {
        SCOPED_TRACE(std::string(LayoutName(layout)) + " at " + std::to_string(angle) + " from x " +
                     std::to_string(part.mX));
        Lyra::MemoryImage source;
        Fill(source, 9, 7, Badge());
        Canvas canvas(layout, 17, 15, 0);
        Lyra::MemoryImage reference;
        Fill(reference, 17, 15, std::vector<std::uint32_t>(17 * 15, 0xFF000000));
        const Rect clip(-3, 2, 30, 30);
        canvas.image->BltRotated(&source, 4.25f, 3.5f, part, clip, kWhite, 0, angle, 4.5f, 3.5f);
        reference.BltRotated(&source, 4.25f, 3.5f, part, clip, kWhite, 0, angle, 4.5f, 3.5f);
        std::vector<std::uint32_t> narrowed;
        for (std::uint32_t argb : memory_image_pictures::Pixels(reference))
            narrowed.push_back(canvas.Native(argb));
        EXPECT_EQ(canvas.Pixels(), narrowed);
        int drawn = 0;
        for (std::uint32_t v : canvas.Pixels()) drawn += v != 0;
        EXPECT_GT(drawn, 20);
        EXPECT_TRUE(canvas.PaddingIntact());
    };
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        for (const Rect& part : {Rect(0, 0, 9, 7), Rect(-3, -2, 14, 12)}) {
            for (double angle : {0.0, 0.5235987755982988, 0.7853981633974483, 1.5707963267948966, 3.0})
                check(layout, part, angle);
        }
    }
}

TEST(DDImageRotate, RandomOpaqueTurnsMatchTheMemoryImageOverOpaqueBlack) {
    // The same comparison as above on random opaque pictures, placements, centres, source rects
    // and angles, the surface's loops against the memory image texel for texel.
    std::mt19937 random(4711);
    int drawnTrials = 0;
    auto uniform = [&](double low, double high) {
        return low + (high - low) * (random() % 100000) / 100000.0;
    };
    for (int trial = 0; trial < 60; ++trial) {
        const PixelLayout layout = dd_image_canvas::kLayouts[trial % 3];
        SCOPED_TRACE(std::string(LayoutName(layout)) + " trial " + std::to_string(trial));
        const int width = 4 + static_cast<int>(random() % 10), height = 4 + static_cast<int>(random() % 10);
        std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
        for (auto& w : words) w = random() | 0xFF000000u;
        Lyra::MemoryImage source;
        Fill(source, width, height, words);
        Canvas canvas(layout, 19, 17, 0);
        Lyra::MemoryImage reference;
        Fill(reference, 19, 17, std::vector<std::uint32_t>(19 * 17, 0xFF000000));
        const Rect part(static_cast<int>(random() % 5) - 2, static_cast<int>(random() % 5) - 2,
                        6 + static_cast<int>(random() % 10), 6 + static_cast<int>(random() % 10));
        const Rect clip(static_cast<int>(random() % 5) - 3, static_cast<int>(random() % 5) - 3, 24, 22);
        const float x = static_cast<float>(uniform(-3.0, 9.0)), y = static_cast<float>(uniform(-3.0, 7.0));
        const float cx = static_cast<float>(uniform(0.0, 6.0)), cy = static_cast<float>(uniform(0.0, 6.0));
        const double angle = uniform(-1.0, 7.0);
        canvas.image->BltRotated(&source, x, y, part, clip, kWhite, 0, angle, cx, cy);
        reference.BltRotated(&source, x, y, part, clip, kWhite, 0, angle, cx, cy);
        std::vector<std::uint32_t> narrowed;
        for (std::uint32_t argb : memory_image_pictures::Pixels(reference))
            narrowed.push_back(canvas.Native(argb));
        EXPECT_EQ(canvas.Pixels(), narrowed);
        EXPECT_TRUE(canvas.PaddingIntact());
        drawnTrials += canvas.Pixels() != std::vector<std::uint32_t>(19 * 17, 0);
    }
    EXPECT_GT(drawnTrials, 40);
}

TEST(DDImageRotate, ImageWithSeeThroughPixelsAndNoKeyDrawsInMemory) {
    Canvas canvas(PixelLayout::xrgb8888, 1, 1, 0);
    Lyra::DDImage image(&canvas.driver);
    const std::vector<std::uint32_t> words{0x00000000, 0xFF000000, 0xFF000000, 0xFF000000};
    image.SetBits(words.data(), 2, 2, true);
    Lyra::MemoryImage source;
    Fill(source, 3, 3, std::vector<std::uint32_t>(9, 0xFFFF0000));
    image.BltRotated(&source, 0.0f, 0.0f, Rect(0, 0, 3, 3), Rect(0, 0, 2, 2), kWhite, 0, 0.0, 1.5f, 1.5f);
    EXPECT_EQ(image.mSurface, nullptr);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mBits[3], 0xFFFD0000u);  // the memory image's opaque write of red 253
}

}  // namespace
