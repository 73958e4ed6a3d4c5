// The surface blitters drawing memory images into 5-6-5, 5-5-5 and X8R8G8B8 surfaces with padded
// rows: run-length alpha, colour keys (native copy and the surfaces' own copy), colorizing,
// additive, multiply, volatile and mirrored blits on hand-worked pixels, clipping on every side,
// and hashes of a larger case that must stay fixed.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dd_image_canvas.hpp"
#include "engine/graphics/graphics.hpp"
#include "memory_image_pictures.hpp"
#include "random_pictures.hpp"

namespace {

using dd_image_canvas::Canvas;
using dd_image_canvas::LayoutName;
using dd_image_canvas::Row;
using Lyra::Color;
using Lyra::Rect;
using memory_image_pictures::Fill;
using memory_image_pictures::kWhite;
using platform::PixelLayout;

struct PerLayout {
    PixelLayout layout;
    std::vector<std::uint32_t> pixels;
};

TEST(DDImageBlit, RunLengthAlphaSkipsCopiesAndBlendsOverGrey) {
    // Transparent, opaque green, half white, opaque blue over grey 0x404040. Opaque runs land as
    // their NativeAlpha words (on 32 bits the alpha byte too); the half-white pixel halves the
    // destination and adds the premultiplied source.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0x4208, 0x07E0, 0xA514, 0x001F}},
                               {PixelLayout::rgb555, {0x2108, 0x03E0, 0x5294, 0x001F}},
                               {PixelLayout::xrgb8888, {0x404040, 0xFF00FF00, 0x80A0A0A0, 0xFF0000FF}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 4, 1, 0);
        canvas.FillNative(canvas.Native(0x404040));
        Lyra::MemoryImage source;
        Fill(source, 4, 1, {0x00FF0000, 0xFF00FF00, 0x80FFFFFF, 0xFF0000FF});
        canvas.image->Blt(&source, 0, 0, Rect(0, 0, 4, 1), kWhite, 0);
        EXPECT_EQ(Row(canvas, 0), c.pixels);
        EXPECT_TRUE(source.mUsedAsSource);
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST(DDImageBlit, ColourKeyedSourceLeavesItsSeeThroughPixelsAloneByEitherCopy) {
    const PerLayout cases[] = {{PixelLayout::rgb565, {0x1106, 0x0123, 0x42AC}},
                               {PixelLayout::rgb555, {0x0886, 0x0123, 0x214C}},
                               {PixelLayout::xrgb8888, {0xFF112233, 0x0123, 0xFF445566}}};
    const std::vector<std::uint32_t> picture{0xFF112233, 0x00FFFFFF, 0xFF445566};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        // A memory image: the native copy of its opaque runs.
        Canvas canvas(c.layout, 3, 1, 0x0123);
        Lyra::MemoryImage source;
        Fill(source, 3, 1, picture);
        canvas.image->Blt(&source, 0, 0, Rect(0, 0, 3, 1), kWhite, 0);
        EXPECT_EQ(Row(canvas, 0), c.pixels);
        // A surface image with its colour key: the surfaces' own keyed copy, 32-bit words as
        // the surface holds them (no alpha byte).
        Canvas second(c.layout, 3, 1, 0x0123);
        Lyra::DDImage keyed(&second.driver);
        keyed.SetBits(picture.data(), 3, 1, true);
        ASSERT_TRUE(keyed.CreateSurfaceForImage());
        keyed.DeleteNonSurfaceData();
        second.image->Blt(&keyed, 0, 0, Rect(0, 0, 3, 1), kWhite, 0);
        const std::uint32_t colours = second.format.significant_mask();
        EXPECT_EQ(Row(second, 0),
                  (std::vector<std::uint32_t>{c.pixels[0] & colours, 0x0123, c.pixels[2] & colours}));
    }
}

TEST(DDImageBlit, KeyedPicturesKeptInSurfacesCopyWhatTheMemoryImageCopies) {
    // A keyed picture moved into its surface as the resources move it (its words dropped, its run
    // table kept) against the same picture as a memory image: random pictures of see-through and
    // opaque runs, placed partly outside, must leave the same colours on every layout.
    std::mt19937 random(31337);
    for (int trial = 0; trial < 60; ++trial) {
        const PixelLayout layout = dd_image_canvas::kLayouts[trial % 3];
        SCOPED_TRACE(std::string(LayoutName(layout)) + " trial " + std::to_string(trial));
        const int width = 1 + static_cast<int>(random() % 40), height = 1 + static_cast<int>(random() % 6);
        std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
        std::uint32_t alpha = 0;
        for (auto& w : words) {
            if (random() % 5 == 0) alpha = 255 - alpha;
            w = alpha << 24 | (random() & 0xFFFFFF);
        }
        Canvas viaSurface(layout, 44, 8, 0x0123), inMemory(layout, 44, 8, 0x0123);
        Lyra::DDImage keyed(&viaSurface.driver);
        keyed.SetBits(words.data(), width, height, true);
        keyed.mSurfaceWanted = true;
        keyed.DropPixelCopies();
        ASSERT_NE(keyed.mSurface, nullptr);
        ASSERT_EQ(keyed.mBits, nullptr);
        Lyra::MemoryImage source;
        Fill(source, width, height, words);
        const int x = static_cast<int>(random() % 50) - 6, y = static_cast<int>(random() % 10) - 3;
        const Rect part(static_cast<int>(random() % 3) - 1, 0, width, height);
        viaSurface.image->Blt(&keyed, x, y, part, kWhite, 0);
        inMemory.image->Blt(&source, x, y, part, kWhite, 0);
        const std::uint32_t colours = viaSurface.format.red_mask | viaSurface.format.green_mask |
                                      viaSurface.format.blue_mask;
        std::vector<std::uint32_t> a, b;
        for (std::uint32_t v : viaSurface.Pixels()) a.push_back(v & colours);
        for (std::uint32_t v : inMemory.Pixels()) b.push_back(v & colours);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(viaSurface.PaddingIntact());
    }
}

TEST(DDImageBlit, KeyedSpansCopyWhatTheRunWalkCopiesThroughAnyClip) {
    // The same as above at sizes the small case never reaches: pictures wider than the run table's
    // 255-pixel step, rows wholly opaque or wholly see-through among rows of random runs, drawn
    // through a clip onto a padded surface, or onto an unpadded one of the picture's own width at
    // its left edge, where rows lie back to back and may move together.
    std::mt19937 random(4711);
    for (int trial = 0; trial < 48; ++trial) {
        const PixelLayout layout = dd_image_canvas::kLayouts[trial % 3];
        const dd_image_canvas::KeyedShape& shape = dd_image_canvas::kKeyedShapes[(trial / 3) % 4];
        SCOPED_TRACE(std::string(LayoutName(layout)) + " trial " + std::to_string(trial));
        const std::vector<std::uint32_t> words =
            random_pictures::KeyedPicture(random, shape.width, shape.height);
        const int canvasHeight = shape.height + 4;
        Canvas viaSpans(layout, shape.canvasWidth, canvasHeight, 0x0123, shape.padding);
        Canvas viaRuns(layout, shape.canvasWidth, canvasHeight, 0x0123, shape.padding);
        Lyra::DDImage keyed(&viaSpans.driver);
        keyed.SetBits(words.data(), shape.width, shape.height, true);
        keyed.mSurfaceWanted = true;
        keyed.DropPixelCopies();
        ASSERT_NE(keyed.mSurface, nullptr);
        ASSERT_FALSE(keyed.mKeyedSpans.Empty());
        // The same words drawn by the white blend's run walk: flagged as partial, the picture takes it.
        Lyra::MemoryImage source;
        Fill(source, shape.width, shape.height, words);
        source.SetImageMode(true, true);
        // Every other trial on an unpadded canvas keeps whole rows: only the clip's top and bottom vary.
        const bool wholeRows = shape.padding == 0 && trial % 2 == 0;
        const int x = wholeRows ? 0 : static_cast<int>(random() % 40) - 20;
        const int y = static_cast<int>(random() % 7) - 3;
        const int clipX = wholeRows ? 0 : static_cast<int>(random() % 30) - 5;
        const int clipY = static_cast<int>(random() % 4) - 1;
        const int clipWidth = wholeRows ? shape.canvasWidth : 1 + static_cast<int>(random() % shape.canvasWidth);
        const int clipHeight = 1 + static_cast<int>(random() % canvasHeight);
        auto draw = [&](Canvas& canvas, Lyra::Image* picture) {
            Lyra::Graphics graphics(canvas.image.get());
            graphics.ClipRect(clipX, clipY, clipWidth, clipHeight);
            graphics.DrawImage(picture, x, y);
        };
        draw(viaSpans, &keyed);
        draw(viaRuns, &source);
        const std::uint32_t colours = viaSpans.format.red_mask | viaSpans.format.green_mask | viaSpans.format.blue_mask;
        std::vector<std::uint32_t> a, b;
        for (std::uint32_t v : viaSpans.Pixels()) a.push_back(v & colours);
        for (std::uint32_t v : viaRuns.Pixels()) b.push_back(v & colours);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(viaSpans.PaddingIntact());
    }
}

TEST(DDImageBlit, SurfaceSourceInVideoMemoryIsCopiedNativelyIntoASystemMemoryImage) {
    // On 32 bits the two copies differ in the top byte: the native copy writes the NativeAlpha
    // word with its alpha, the surfaces' copy the surface's own value.
    Canvas canvas(PixelLayout::xrgb8888, 1, 1, 0);
    Lyra::DDImage source(&canvas.driver);
    const std::uint32_t red = 0xFFFF0000;
    source.SetBits(&red, 1, 1, true);
    source.SetVideoMemory(true);
    ASSERT_NE(source.GetSurface(), nullptr);
    canvas.image->Blt(&source, 0, 0, Rect(0, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
    canvas.image->mVideoMemory = true;
    canvas.image->Blt(&source, 0, 0, Rect(0, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(canvas.At(0, 0), 0x00FF0000u);
}

TEST(DDImageBlit, SurfaceSourceThatCannotBeReadBackDrawsNothing) {
    Canvas canvas(PixelLayout::rgb565, 1, 1, 0x0123);
    Lyra::DDImage source(&canvas.driver);
    const std::uint32_t red = 0xFFFF0000;
    source.SetBits(&red, 1, 1, true);
    ASSERT_TRUE(source.CreateSurfaceForImage());
    source.DeleteNonSurfaceData();
    source.mSurface->mark_lost();
    // Tinted, so the run blend (not the surfaces' copy) would read the source's words.
    canvas.image->Blt(&source, 0, 0, Rect(0, 0, 1, 1), Color(128, 128, 128), 0);
    canvas.image->BltMirror(&source, 0, 0, Rect(0, 0, 1, 1), kWhite, 1);
    EXPECT_EQ(canvas.At(0, 0), 0x0123u);
    EXPECT_EQ(source.mNativeAlpha, nullptr);
}

TEST(DDImageBlit, ColorizingScalesTheSourceGreyOrPerChannel) {
    // Opaque white through grey (128, 128, 128): every channel halved (a 5-bit weight of 16).
    // Then opaque white through (255, 0, 0, 128) over blue: red and the blue underneath halve.
    const PerLayout grey[] = {{PixelLayout::rgb565, {0x7BEF, 0x780F}},
                              {PixelLayout::rgb555, {0x3DEF, 0x3C0F}},
                              {PixelLayout::xrgb8888, {0x7F7F7F, 0x7F007F}}};
    for (const auto& c : grey) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 2, 1, 0);
        canvas.FillNative(canvas.Native(0x0000FF));
        Lyra::MemoryImage source;
        Fill(source, 1, 1, {0xFFFFFFFF});
        canvas.image->Blt(&source, 0, 0, Rect(0, 0, 1, 1), Color(128, 128, 128, 255), 0);
        canvas.image->Blt(&source, 1, 0, Rect(0, 0, 1, 1), Color(255, 0, 0, 128), 0);
        EXPECT_EQ(Row(canvas, 0), c.pixels);
    }
}

TEST(DDImageBlit, AdditiveSaturatesSkipsBlackRunsAndScalesByTheColour) {
    // Opaque grey, opaque black, half white added to 0xC04020; then the grey through
    // (128, 128, 128): half of each source field is added.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xFE14, 0xC204, 0xFE14, 0xFC0C}},
                               {PixelLayout::rgb555, {0x7F14, 0x6104, 0x7F14, 0x7E0C}},
                               {PixelLayout::xrgb8888, {0xFFC0A0, 0xC04020, 0xFFC0A0, 0xFF8060}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 4, 1, 0);
        canvas.FillNative(canvas.Native(0xC04020));
        Lyra::MemoryImage source;
        Fill(source, 3, 1, {0xFF808080, 0xFF000000, 0x80FFFFFF});
        canvas.image->Blt(&source, 0, 0, Rect(0, 0, 3, 1), kWhite, 1);
        canvas.image->Blt(&source, 3, 0, Rect(0, 0, 1, 1), Color(128, 128, 128), 1);
        EXPECT_EQ(Row(canvas, 0), c.pixels);
    }
}

TEST(DDImageBlit, ShortRunsLeaveSkippedPixelsWholeTopByteIncluded) {
    // X8R8G8B8 words with a set top byte: one and two partial pixels each followed by see-through
    // ones, which both the blend and the additive blit must leave exactly as they were.
    const std::uint32_t grey = 0xAB404040u;
    const std::vector<std::uint32_t> picture{0x80FFFFFF, 0, 0, 0, 0xFF102030, 0x80FFFFFF,
                                             0x80FFFFFF, 0, 0, 0, 0, 0};
    struct Case {
        int mode;
        std::uint32_t blended, opaque;
    };
    for (const Case& c : {Case{0, 0x80A0A0A0u, 0xFF102030u}, Case{1, 0x00C0C0C0u, 0x00506070u}}) {
        SCOPED_TRACE(c.mode);
        Canvas canvas(PixelLayout::xrgb8888, 12, 1, grey);
        Lyra::MemoryImage source;
        Fill(source, 12, 1, picture);
        canvas.image->Blt(&source, 0, 0, Rect(0, 0, 12, 1), kWhite, c.mode);
        EXPECT_EQ(Row(canvas, 0), (std::vector<std::uint32_t>{c.blended, grey, grey, grey, c.opaque, c.blended,
                                                              c.blended, grey, grey, grey, grey, grey}));
    }
}

TEST(DDImageBlit, MultiplyByWhiteLowersEachFieldOneStepAndBlackIsSkipped) {
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xB9E3, 0xC204}},
                               {PixelLayout::rgb555, {0x5CE3, 0x6104}},
                               {PixelLayout::xrgb8888, {0xBF3F1F, 0xC04020}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 2, 1, 0);
        canvas.FillNative(canvas.Native(0xC04020));
        Lyra::MemoryImage source;
        Fill(source, 2, 1, {0xFFFFFFFF, 0xFF000000});
        canvas.image->Blt(&source, 0, 0, Rect(0, 0, 2, 1), kWhite, 2);
        EXPECT_EQ(Row(canvas, 0), c.pixels);
    }
}

TEST(DDImageBlit, VolatileSourceBlendsStraightFromItsWords) {
    // Half white over black, half black over white, opaque 0x123456 over grey 0x404040.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0x7BEF, 0x7BEF, 0x11A9}},
                               {PixelLayout::rgb555, {0x3DEF, 0x3DEF, 0x08C9}},
                               {PixelLayout::xrgb8888, {0x7F7F7F, 0x7F7F7F, 0x123455}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 3, 1, 0);
        canvas.Set(1, 0, canvas.Native(0xFFFFFF));
        canvas.Set(2, 0, canvas.Native(0x404040));
        Lyra::MemoryImage source;
        Fill(source, 3, 1, {0x80FFFFFF, 0x80000000, 0xFF123456});
        source.SetVolatile(true);
        canvas.image->Blt(&source, 0, 0, Rect(0, 0, 3, 1), kWhite, 0);
        EXPECT_EQ(Row(canvas, 0), c.pixels);
        EXPECT_EQ(source.mNativeAlpha, nullptr);  // no derived tables for a volatile source
    }
}

TEST(DDImageBlit, MirrorRunsTheSourceRightToLeftAndClipsFromTheMatchingSide) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 3, 3, 0);
        const std::uint32_t r = canvas.Native(0xFF0000), g = canvas.Native(0x00FF00);
        const std::uint32_t b = canvas.Native(0x0000FF), w = canvas.Native(0xFFFFFF);
        Lyra::MemoryImage source;
        Fill(source, 4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
        const std::uint32_t top =
            layout == PixelLayout::xrgb8888 ? 0xFF000000u : 0u;  // the alpha byte lands too
        // Cut on the right: the source's left column goes.
        canvas.image->BltMirror(&source, 0, 0, Rect(0, 0, 4, 1), kWhite, 0);
        EXPECT_EQ(Row(canvas, 0), (std::vector<std::uint32_t>{w | top, b | top, g | top}));
        // Cut on the left: the source's right column goes.
        canvas.image->BltMirror(&source, -1, 1, Rect(0, 0, 4, 1), kWhite, 0);
        EXPECT_EQ(Row(canvas, 1), (std::vector<std::uint32_t>{b | top, g | top, r | top}));
        // Additive onto black: the same picture without the alpha byte.
        canvas.image->BltMirror(&source, 0, 2, Rect(1, 0, 3, 1), kWhite, 1);
        EXPECT_EQ(Row(canvas, 2), (std::vector<std::uint32_t>{w, b, g}));
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST(DDImageBlit, SourceRectPastTheSourceReadsOnlyWhatExists) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 4, 2, 0);
        Lyra::MemoryImage source;
        Fill(source, 2, 1, {0xFFFFFFFF, 0xFFFFFFFF});
        canvas.image->Blt(&source, 1, 0, Rect(-1, 0, 4, 3), kWhite, 0);
        const std::uint32_t w = canvas.At(2, 0);
        EXPECT_NE(w, 0u);
        EXPECT_EQ(canvas.Pixels(), (std::vector<std::uint32_t>{0, 0, w, w, 0, 0, 0, 0}));
    }
}

// A 37 x 23 picture of every alpha class with runs longer than a few pixels, from a fixed seed.
std::vector<std::uint32_t> Picture() {
    std::vector<std::uint32_t> words(37 * 23);
    std::uint32_t state = 12345;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            state = state * 214013u + 2531011u;
            const std::uint32_t colour = (state >> 8) & 0xFFFFFF;
            const int band = (x / 5 + y / 3) % 4;
            const std::uint32_t alpha = band == 0 ? 0 : band == 1 ? 255 : (state >> 16) & 0xFF;
            words[static_cast<std::size_t>(y * 37 + x)] = alpha << 24 | colour;
        }
    return words;
}

TEST(DDImageBlit, PlacesDrawnTogetherLeaveThePixelsOfTheSameDrawsOneByOne) {
    // A line of glyphs handed over at once against the same rects drawn one by one through the
    // same context: random translucent, opaque and keyed pictures, rects overlapping, cut by the
    // clip or the surface, or reaching past the picture, in white, tinted and additive, onto every
    // layout. The pixels, the padding and the memory copies must come out the same.
    std::mt19937 random(90210);
    int drawnTrials = 0;
    for (int trial = 0; trial < 120; ++trial) {
        const PixelLayout layout = dd_image_canvas::kLayouts[trial % 3];
        SCOPED_TRACE(std::string(LayoutName(layout)) + " trial " + std::to_string(trial));
        const int width = 4 + static_cast<int>(random() % 30), height = 2 + static_cast<int>(random() % 10);
        const int kind = static_cast<int>(random() % 3);  // translucent, opaque, keyed
        std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
        for (auto& w : words) {
            std::uint32_t alpha = random() % 3 == 0 ? (random() % 2) * 255 : random() & 0xFF;
            if (kind == 1) alpha = 255;
            if (kind == 2) alpha = random() % 2 * 255;
            w = alpha << 24 | (random() & 0xFFFFFF);
        }
        Lyra::MemoryImage source;
        Fill(source, width, height, words);
        std::vector<Lyra::ImagePlace> places(1 + random() % 12);
        for (auto& place : places) {
            place.mX = static_cast<int>(random() % 30) - 6;
            place.mY = static_cast<int>(random() % 16) - 5;
            const int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
            place.mSourceRect = Rect(x, y, 1 + static_cast<int>(random() % (width - x + (random() % 5 == 0 ? 2 : 0))),
                                     1 + static_cast<int>(random() % (height - y)));
        }
        const Color colors[] = {kWhite, Color(255, 255, 255, 128), Color(90, 200, 255, 255)};
        const Color color = colors[random() % 3];
        const int drawMode = random() % 4 == 0 ? 1 : 0;
        const Rect clip(static_cast<int>(random() % 6), static_cast<int>(random() % 4), 10 + static_cast<int>(random() % 20),
                        6 + static_cast<int>(random() % 10));
        const float translateX = static_cast<float>(random() % 5), translateY = static_cast<float>(random() % 3);
        auto paint = [](Canvas& canvas) {
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 24; ++x)
                    canvas.Set(x, y, canvas.Native(0x102030u + static_cast<std::uint32_t>(x * 9 + y * 1000)));
        };
        auto draw = [&](Canvas& canvas, bool together) {
            paint(canvas);
            Lyra::Graphics graphics(canvas.image.get());
            graphics.Translate(static_cast<int>(translateX), static_cast<int>(translateY));
            graphics.ClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
            graphics.SetTintImages(true);
            graphics.SetColor(color);
            graphics.SetDrawMode(drawMode);
            if (together) {
                graphics.DrawImages(&source, places.data(), static_cast<int>(places.size()));
            } else {
                for (const auto& place : places) graphics.DrawImage(&source, place.mX, place.mY, place.mSourceRect);
            }
        };
        Canvas together(layout, 24, 12, 0), alone(layout, 24, 12, 0);
        draw(together, true);
        draw(alone, false);
        EXPECT_EQ(together.Pixels(), alone.Pixels());
        EXPECT_TRUE(together.PaddingIntact());
        EXPECT_EQ(together.image->mBits == nullptr, alone.image->mBits == nullptr);
        Canvas blank(layout, 24, 12, 0);
        paint(blank);
        drawnTrials += together.Pixels() != blank.Pixels();
    }
    EXPECT_GT(drawnTrials, 80);
}

TEST(DDImageBlit, LargerCaseHashesStayFixed) {
    // Each member on each layout, placed past the surface's top-left corner; the hash covers
    // every pixel of the 41 x 29 surface. The values were worked out apart from this code, pixel
    // by pixel from the blend rules, and agree with it.
    struct Member {
        const char* name;
        int mode;
        bool mirrored;
        Color color;
    };
    const Member members[] = {{"normal", 0, false, kWhite},
                              {"colorized", 0, false, Color(200, 120, 40, 180)},
                              {"additive", 1, false, kWhite},
                              {"additive tinted", 1, false, Color(90, 160, 250, 200)},
                              {"multiply", 2, false, kWhite},
                              {"mirror", 0, true, kWhite},
                              {"mirror tinted", 0, true, Color(128, 128, 128, 255)},
                              {"mirror additive", 1, true, kWhite}};
    const std::uint32_t expected[3][8] = {
        {0x59499FF8u, 0x06DFD501u, 0xFD7AB38Au, 0x699D6362u, 0x58073851u, 0xAA26A518u, 0xABB156A0u,
         0x4351CC68u},
        {0x83E11549u, 0xDD8E8B7Du, 0x9DFAF71Eu, 0xAFC31F87u, 0xC6EC2DB1u, 0xD05CBA93u, 0xBF281310u,
         0xC5EC4E74u},
        {0x6A860CF0u, 0xE7F7875Bu, 0xBCD73422u, 0x9C081249u, 0xC9372CBDu, 0x591A2EA5u, 0x9446EC35u,
         0x31272389u},
    };
    const std::vector<std::uint32_t> picture = Picture();
    for (int l = 0; l < 3; ++l) {
        for (int m = 0; m < 8; ++m) {
            const PixelLayout layout = dd_image_canvas::kLayouts[l];
            SCOPED_TRACE(std::string(LayoutName(layout)) + " " + members[m].name);
            Canvas canvas(layout, 41, 29, 0);
            for (int y = 0; y < 29; ++y)
                for (int x = 0; x < 41; ++x)
                    canvas.Set(x, y, canvas.Native(0x010101u * ((x * 7 + y * 3) & 0xFF)));
            Lyra::MemoryImage source;
            Fill(source, 37, 23, picture);
            if (members[m].mirrored)
                canvas.image->BltMirror(&source, -4, 9, Rect(0, 0, 37, 23), members[m].color,
                                        members[m].mode);
            else
                canvas.image->Blt(&source, -4, 9, Rect(0, 0, 37, 23), members[m].color, members[m].mode);
            EXPECT_EQ(canvas.Hash(), expected[l][m]) << "0x" << std::hex << canvas.Hash();
            EXPECT_TRUE(canvas.PaddingIntact());
        }
    }
}

// Rows of one class for 50 pixels, another for 11, the first again for 36: long runs that start
// at every alignment of the destination.
std::vector<std::uint32_t> LongRuns() {
    std::vector<std::uint32_t> words;
    const std::uint32_t first[5] = {0x64, 255, 0x90, 0, 0xC8}, second[5] = {255, 0x20, 0, 255, 0x7F};
    for (std::uint32_t y = 0; y < 5; ++y)
        for (std::uint32_t x = 0; x < 97; ++x) {
            const std::uint32_t alpha = x % 61 < 50 ? first[y] : second[y];
            words.push_back(alpha << 24 | ((x * 37) & 0xFF) << 16 | ((y * 51 + x) & 0xFF) << 8 | 0x30);
        }
    return words;
}

TEST(DDImageBlit, LongRunsHashesStayFixed) {
    // Worked out apart from this code like the hashes above; the long runs take the loops that
    // handle several pixels at once.
    const std::uint32_t expected[3][4] = {{0x46DE0E64u, 0x70242A4Cu, 0xB07EAFA3u, 0x133705AEu},
                                          {0x3E70EA30u, 0xDED603FDu, 0xE561DB1Du, 0x5F0C7406u},
                                          {0x1F90DF4Au, 0x8A84B017u, 0xF6720B19u, 0xB65BA3F5u}};
    const std::vector<std::uint32_t> picture = LongRuns();
    for (int l = 0; l < 3; ++l) {
        for (int m = 0; m < 4; ++m) {
            const PixelLayout layout = dd_image_canvas::kLayouts[l];
            SCOPED_TRACE(std::string(LayoutName(layout)) + " member " + std::to_string(m));
            Canvas canvas(layout, 101, 7, 0);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 101; ++x)
                    canvas.Set(x, y, canvas.Native(0x010101u * ((x * 7 + y * 3) & 0xFF)));
            Lyra::MemoryImage source;
            Fill(source, 97, 5, picture);
            const int mode = m % 2;
            if (m >= 2)
                canvas.image->BltMirror(&source, 3, 1, Rect(0, 0, 97, 5), kWhite, mode);
            else
                canvas.image->Blt(&source, 3, 1, Rect(0, 0, 97, 5), kWhite, mode);
            EXPECT_EQ(canvas.Hash(), expected[l][m]) << "0x" << std::hex << canvas.Hash();
        }
    }
}

}  // namespace
