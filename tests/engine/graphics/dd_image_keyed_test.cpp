// Keyed pictures (see-through and opaque pixels only) on the surface image: held in memory, as
// words or palettised, they are copied by their spans, which must draw what the white blend's run
// walk draws and follow the picture when it changes; held only in a keyed surface, they must draw
// tinted and mirrored as the same picture held in memory. And draws placed at the int range's edge,
// which must write nothing.
#include <climits>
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
using Lyra::Color;
using Lyra::Rect;
using memory_image_pictures::Fill;
using memory_image_pictures::kWhite;
using platform::PixelLayout;

// Every pixel a different colour, so that any pixel drawn or left shows.
void Paint(Canvas& canvas) {
    for (int y = 0; y < canvas.surface->height(); ++y)
        for (int x = 0; x < canvas.surface->width(); ++x)
            canvas.Set(x, y, canvas.Native(0x102030u + static_cast<std::uint32_t>(x * 7 + y * 3000)));
}

std::vector<std::uint32_t> Colours(const Canvas& canvas) {
    const std::uint32_t mask = canvas.format.red_mask | canvas.format.green_mask | canvas.format.blue_mask;
    std::vector<std::uint32_t> out;
    for (std::uint32_t v : canvas.Pixels()) out.push_back(v & mask);
    return out;
}

TEST(DDImageKeyed, PictureInMemoryCopiesWhatTheWhiteBlendDrawsAndFollowsItsChanges) {
    // Keyed pictures kept as words (a surface image that never made a surface, as the resources load
    // a picture not asked to live in one) or palettised (a plain memory image), wider than the run
    // table's 255-pixel step or narrow, drawn twice through random clips and places, then changed and
    // drawn again: every pixel, padding included, as the same words flagged partial draw them.
    std::mt19937 random(5113);
    for (int trial = 0; trial < 48; ++trial) {
        const PixelLayout layout = dd_image_canvas::kLayouts[trial % 3];
        const dd_image_canvas::KeyedShape& shape = dd_image_canvas::kKeyedShapes[(trial / 3) % 4];
        const bool palettised = trial % 2 == 1;
        SCOPED_TRACE(std::string(LayoutName(layout)) + (palettised ? " palettised" : " words") + " trial " +
                     std::to_string(trial));
        const int colours = palettised ? 120 : 0;  // with two alphas, at most 240 words
        const int canvasHeight = shape.height + 4;
        Canvas viaSpans(layout, shape.canvasWidth, canvasHeight, 0, shape.padding);
        Canvas viaBlend(layout, shape.canvasWidth, canvasHeight, 0, shape.padding);
        Canvas spansOnce(layout, shape.canvasWidth, canvasHeight, 0, shape.padding);
        Lyra::DDImage words(&viaSpans.driver);
        Lyra::MemoryImage palette;
        Lyra::MemoryImage& keyed = palettised ? static_cast<Lyra::MemoryImage&>(palette) : words;
        Lyra::MemoryImage blended;
        auto load = [&](std::vector<std::uint32_t> picture) {
            picture[picture.size() / 2] &= 0xFFFFFFu;  // a small picture might have come out opaque
            Fill(keyed, shape.width, shape.height, picture);
            if (palettised) {
                ASSERT_TRUE(keyed.Palletize());
            }
            ASSERT_TRUE(keyed.mHasTrans);
            ASSERT_FALSE(keyed.mHasAlpha);
            Fill(blended, shape.width, shape.height, picture);
            blended.SetImageMode(true, true);
        };
        // The first draw of a picture places it whole at the corner, unclipped; the others anywhere.
        auto draw = [&](Canvas& canvas, Lyra::Image* picture, bool first) {
            Paint(canvas);
            Lyra::Graphics graphics(canvas.image.get());
            if (first) {
                graphics.DrawImage(picture, 0, 0);
                return;
            }
            const bool wholeRows = shape.padding == 0 && trial % 4 < 2;
            const int clipX = wholeRows ? 0 : static_cast<int>(random() % 30) - 5;
            const int clipWidth =
                wholeRows ? shape.canvasWidth : 1 + static_cast<int>(random() % shape.canvasWidth);
            graphics.ClipRect(clipX, static_cast<int>(random() % 4) - 1, clipWidth,
                              1 + static_cast<int>(random() % canvasHeight));
            graphics.DrawImage(picture, wholeRows ? 0 : static_cast<int>(random() % 40) - 20,
                               static_cast<int>(random() % 7) - 3);
        };
        // Each pair of draws takes the same clip and place: the generator is rewound for the second.
        auto compare = [&](Canvas& spans, bool first) {
            const std::mt19937 before = random;
            draw(spans, &keyed, first);
            random = before;
            draw(viaBlend, &blended, first);
            EXPECT_EQ(spans.Pixels(), viaBlend.Pixels());
            EXPECT_TRUE(spans.PaddingIntact());
        };
        load(random_pictures::KeyedPicture(random, shape.width, shape.height, colours));
        if (HasFatalFailure()) return;
        compare(spansOnce, true);
        ASSERT_NE(keyed.mKeyedPicture, nullptr);
        compare(viaSpans, false);
        load(random_pictures::KeyedPicture(random, shape.width, shape.height, colours));
        if (HasFatalFailure()) return;
        compare(spansOnce, true);
        compare(viaSpans, false);
    }
}

TEST(DDImageKeyed, PictureHeldOnlyInItsSurfaceDrawsTintedAndMirroredAsInMemory) {
    // A keyed picture asked to live in its surface has its words dropped; drawn tinted or mirrored it
    // is read back, and its see-through pixels must stay see-through, not show as the key's colour.
    const Color tints[] = {kWhite, Color(200, 120, 40, 255), Color(90, 90, 90, 255),
                           Color(255, 255, 255, 128)};
    std::mt19937 random(733);
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            for (const Color& tint : tints) {
                SCOPED_TRACE(std::string(LayoutName(layout)) + (mirrored ? " mirrored" : " plain") +
                             " tint " + std::to_string(tint.mRed) + "," + std::to_string(tint.mGreen) + "," +
                             std::to_string(tint.mBlue) + "," + std::to_string(tint.mAlpha));
                const std::vector<std::uint32_t> picture = random_pictures::KeyedPicture(random, 70, 9);
                Canvas fromSurface(layout, 80, 12, 0);
                Canvas fromMemory(layout, 80, 12, 0);
                Paint(fromSurface);
                Paint(fromMemory);
                Lyra::DDImage surfaceOnly(&fromSurface.driver);
                Fill(surfaceOnly, 70, 9, picture);
                surfaceOnly.mSurfaceWanted = true;
                surfaceOnly.DropPixelCopies();
                ASSERT_NE(surfaceOnly.mSurface, nullptr);
                ASSERT_EQ(surfaceOnly.mBits, nullptr);
                Lyra::DDImage inMemory(&fromMemory.driver);
                Fill(inMemory, 70, 9, picture);
                for (auto [canvas, image] :
                     {std::pair{&fromSurface, &surfaceOnly}, std::pair{&fromMemory, &inMemory}}) {
                    Lyra::Graphics graphics(canvas->image.get());
                    graphics.SetTintImages(true);
                    graphics.SetColor(tint);
                    graphics.DrawImageFlipped(image, 5, 2, Rect(0, 0, 70, 9), mirrored == 1);
                }
                // Only the colour bits: a 32-bit screen's top byte holds what each copy leaves there.
                EXPECT_EQ(Colours(fromSurface), Colours(fromMemory));
            }
        }
    }
}

TEST(BlitPlacement, DrawsPlacedAtTheIntEdgesWriteNothing) {
    // Places and source rects whose far edges lie past the int range: cut exactly, nothing of them
    // is on the canvas, plain or mirrored, from a picture in memory or in a keyed surface.
    const struct {
        int x, y;
        Rect source;
    } draws[] = {
        {INT_MAX, 10, Rect(0, 0, 20, 20)},
        {INT_MAX - 5, 0, Rect(-100, 0, 200, 5)},
        {0, INT_MAX - 2, Rect(0, -50, 8, 80)},
        {INT_MIN, 0, Rect(0, 0, 20, 5)},
        {INT_MIN + 3, 2, Rect(INT_MIN, 0, INT_MAX, 5)},
        {INT_MAX, INT_MAX, Rect(INT_MAX - 1, INT_MAX - 1, 30, 30)},
        // Cut to the canvas, the source corner moves past the int range.
        {INT_MIN + 4, 2, Rect(25, 0, INT_MAX, 5)},
        {2, INT_MIN + 4, Rect(0, 25, 5, INT_MAX)},
    };
    const std::vector<std::uint32_t> picture(20 * 20, 0xFF336699u);
    std::vector<std::uint32_t> keyedPicture = picture;
    keyedPicture[0] = 0;
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        Canvas canvas(layout, 40, 30, 0x0123);
        const std::vector<std::uint32_t> untouched = canvas.Pixels();
        Lyra::MemoryImage memory;
        Fill(memory, 20, 20, picture);
        Lyra::DDImage surface(&canvas.driver);
        Fill(surface, 20, 20, keyedPicture);
        ASSERT_NE(surface.GetSurface(), nullptr);
        Lyra::MemoryImage memoryTarget;
        Fill(memoryTarget, 40, 30, std::vector<std::uint32_t>(40 * 30, 0xFF000000u));
        for (const auto& d : draws) {
            SCOPED_TRACE(std::string(LayoutName(layout)) + " at " + std::to_string(d.x) + "," +
                         std::to_string(d.y));
            for (Lyra::Image* source :
                 {static_cast<Lyra::Image*>(&memory), static_cast<Lyra::Image*>(&surface)}) {
                for (const Color& tint : {kWhite, Color(10, 200, 30, 255)}) {
                    canvas.image->Blt(source, d.x, d.y, d.source, tint, 0);
                    canvas.image->BltMirror(source, d.x, d.y, d.source, tint, 0);
                    canvas.image->Blt(source, d.x, d.y, d.source, tint, 1);
                    memoryTarget.Blt(source, d.x, d.y, d.source, tint, 0);
                    memoryTarget.BltMirror(source, d.x, d.y, d.source, tint, 1);
                }
            }
            EXPECT_EQ(canvas.Pixels(), untouched);
            EXPECT_TRUE(canvas.PaddingIntact());
            EXPECT_EQ(memory_image_pictures::Pixels(memoryTarget),
                      std::vector<std::uint32_t>(40 * 30, 0xFF000000u));
        }
    }
}

}  // namespace
