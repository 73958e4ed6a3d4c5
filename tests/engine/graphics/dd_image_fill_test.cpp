// Fills, lines and anti-aliased lines drawn by the surface image straight into 5-6-5, 5-5-5 and
// X8R8G8B8 surfaces with padded rows: hand-worked pixels, clipping to the surface with its last
// row and column drawn, and nothing written outside it.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "../display/d3d_test_support.hpp"
#include "dd_image_canvas.hpp"

namespace {

using dd_image_canvas::Canvas;
using dd_image_canvas::LayoutName;
using Lyra::Color;
using Lyra::Rect;
using platform::PixelLayout;

// Expected values per layout: 565, 555, 8888.
struct PerLayout {
    PixelLayout layout;
    std::uint32_t value[4];
};

// Pixels of a canvas whose pixels are `background` except the listed ones.
std::vector<std::uint32_t> Expected(
    int width, int height, std::uint32_t background,
    const std::vector<std::pair<std::pair<int, int>, std::uint32_t>>& marked) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height), background);
    for (const auto& [at, value] : marked)
        out[static_cast<std::size_t>(at.second * width + at.first)] = value;
    return out;
}

TEST(DDImageFill, OpaqueFillIsCutToTheSurfaceAndDrawsItsLastRowAndColumn) {
    // Opaque white: 16-bit fills round up to the full field, the 32-bit fill lands as 254.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xFFFF}},
                               {PixelLayout::rgb555, {0x7FFF}},
                               {PixelLayout::xrgb8888, {0xFEFEFE}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 4, 3, 0);
        canvas.image->FillRect(Rect(2, 1, 10, 10), Color(255, 255, 255), 0);
        canvas.image->FillRect(Rect(-3, -3, 4, 4), Color(255, 255, 255), 0);
        const std::uint32_t w = c.value[0];
        EXPECT_EQ(canvas.Pixels(),
                  Expected(4, 3, 0, {{{0, 0}, w}, {{2, 1}, w}, {{3, 1}, w}, {{2, 2}, w}, {{3, 2}, w}}));
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST(DDImageFill, TranslucentFillBlendsWithTheRoundingOfEachDepth) {
    // (255, 0, 0, 128) over white, over black; alpha 0 changes nothing.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xF3EF, 0x7800}},
                               {PixelLayout::rgb555, {0x79EF, 0x3C00}},
                               {PixelLayout::xrgb8888, {0xFE7F7F, 0x7F0000}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 3, 1, 0);
        canvas.Set(0, 0, canvas.Native(0xFFFFFF));
        canvas.Set(2, 0, 0x1234 & canvas.format.significant_mask());
        canvas.image->FillRect(Rect(0, 0, 2, 1), Color(255, 0, 0, 128), 0);
        canvas.image->FillRect(Rect(2, 0, 1, 1), Color(255, 255, 255, 0), 0);
        EXPECT_EQ(canvas.Pixels(), (std::vector<std::uint32_t>{c.value[0], c.value[1], 0x1234u}));
    }
}

TEST(DDImageFill, AdditiveFillSaturatesEachField) {
    // (128, 64, 0) added to grey 0x808080: red saturates, green grows, blue stays; white saturates all.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xFE10, 0xFFFF}},
                               {PixelLayout::rgb555, {0x7F10, 0x7FFF}},
                               {PixelLayout::xrgb8888, {0xFFC080, 0xFFFFFF}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 3, 1, 0);
        canvas.FillNative(canvas.Native(0x808080));
        canvas.image->FillRect(Rect(0, 0, 1, 1), Color(128, 64, 0), 1);
        canvas.image->FillRect(Rect(1, 0, 1, 1), Color(255, 255, 255), 1);
        canvas.image->FillRect(Rect(2, 0, 1, 1), Color(0, 0, 0), 1);
        EXPECT_EQ(canvas.Pixels(),
                  (std::vector<std::uint32_t>{c.value[0], c.value[1], canvas.Native(0x808080)}));
    }
}

TEST(DDImageLine, WalkVisitsTheHandWorkedPixelsWithHalfMaskRounding) {
    // Opaque white on a line rounds by half a mask: 5-6-5 gets red 30, green 62, blue 30.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xF7DE}},
                               {PixelLayout::rgb555, {0x7BDE}},
                               {PixelLayout::xrgb8888, {0xFEFEFE}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        const std::uint32_t w = c.value[0];
        Canvas canvas(c.layout, 5, 3, 0);
        canvas.image->DrawLine(0.0, 0.0, 4.0, 2.0, Color(255, 255, 255), 0);
        EXPECT_EQ(canvas.Pixels(),
                  Expected(5, 3, 0, {{{0, 0}, w}, {{1, 0}, w}, {{2, 1}, w}, {{3, 1}, w}, {{4, 2}, w}}));
        // 2 x 0.3 truncates to 0: the walk never steps down although the end lies in row 1.
        Canvas flat(c.layout, 5, 3, 0);
        flat.image->DrawLine(0.0, 0.9, 3.0, 1.2, Color(255, 255, 255), 0);
        EXPECT_EQ(flat.Pixels(), Expected(5, 3, 0, {{{0, 0}, w}, {{1, 0}, w}, {{2, 0}, w}, {{3, 0}, w}}));
    }
}

TEST(DDImageLine, LineCrossingTheEdgesDrawsOnlyItsPixelsInsideUpToTheLastColumn) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 4, 3, 0);
        canvas.image->DrawLine(-2.0, -1.0, 5.0, 2.5, Color(0, 0, 255), 0);
        const std::uint32_t b = canvas.At(0, 0);
        EXPECT_NE(b, 0u);
        EXPECT_EQ(canvas.Pixels(), Expected(4, 3, 0, {{{0, 0}, b}, {{1, 0}, b}, {{2, 1}, b}, {{3, 1}, b}}));
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST(DDImageLine, AdditiveAndTranslucentLinesOnEachLayout) {
    // Red added to grey 0x808080 saturates red; (255, 0, 0, 128) over white as the fill does.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xFC10, 0xF3EF}},
                               {PixelLayout::rgb555, {0x7E10, 0x79EF}},
                               {PixelLayout::xrgb8888, {0xFF8080, 0xFE7F7F}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 3, 3, 0);
        canvas.FillNative(canvas.Native(0x808080));
        canvas.image->DrawLine(0.0, 0.0, 2.0, 2.0, Color(255, 0, 0), 1);
        EXPECT_EQ(canvas.At(0, 0), c.value[0]);
        EXPECT_EQ(canvas.At(1, 1), c.value[0]);
        EXPECT_EQ(canvas.At(2, 2), c.value[0]);
        EXPECT_EQ(canvas.At(1, 0), canvas.Native(0x808080));
        Canvas white(c.layout, 3, 3, 0);
        white.FillNative(white.Native(0xFFFFFF));
        white.image->DrawLine(0.0, 0.0, 2.0, 2.0, Color(255, 0, 0, 128), 0);
        EXPECT_EQ(white.At(1, 1), c.value[1]);
    }
}

TEST(DDImageLine, AntiAliasedLineSplitsCoverageBetweenTheHandWorkedPixels) {
    // (0, 0) to (4, 2): coverage 255 at (0, 0) and (2, 1), 127 above 128 at columns 1 and 3, 0
    // below column 2, and 127 at the end (4, 2). Opaque white over black per coverage:
    // 255, 127, 128, 0.
    const PerLayout cases[] = {{PixelLayout::rgb565, {0xEF9D, 0x73AE, 0x7BEF, 0}},
                               {PixelLayout::rgb555, {0x77BD, 0x39CE, 0x3DEF, 0}},
                               {PixelLayout::xrgb8888, {0xFDFDFD, 0x7E7E7E, 0x7F7F7F, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        const auto full = c.value[0], low = c.value[1], high = c.value[2];
        Canvas canvas(c.layout, 5, 3, 0);
        canvas.image->DrawLineAA(0.0, 0.0, 4.0, 2.0, Color(255, 255, 255), 0);
        EXPECT_EQ(canvas.Pixels(), Expected(5, 3, 0,
                                            {{{0, 0}, full},
                                             {{1, 0}, low},
                                             {{1, 1}, high},
                                             {{2, 1}, full},
                                             {{3, 1}, low},
                                             {{3, 2}, high},
                                             {{4, 2}, low}}));
    }
}

TEST(DDImageLine, AntiAliasedLinesNeverLeaveTheSurfaceNorWalkWithoutLength) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        // Along the bottom row: the neighbours below would lie past the surface.
        Canvas bottom(layout, 5, 3, 0);
        bottom.image->DrawLineAA(0.0, 2.0, 4.0, 2.9, Color(255, 255, 255), 0);
        for (int x = 0; x < 5; ++x) EXPECT_NE(bottom.At(x, 2), 0u) << x;
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bottom.At(x, 1), 0u) << x;
        EXPECT_TRUE(bottom.PaddingIntact());
        // Both ends in one pixel: that pixel alone.
        Canvas dot(layout, 4, 3, 0);
        dot.image->DrawLineAA(1.2, 1.2, 1.7, 1.6, Color(255, 255, 255), 0);
        int lit = 0;
        for (std::uint32_t v : dot.Pixels()) lit += v != 0;
        EXPECT_EQ(lit, 1);
        EXPECT_NE(dot.At(1, 1), 0u);
        // Rising within one row: the step would be negative; only the start pixel is drawn.
        Canvas rising(layout, 6, 3, 0);
        rising.image->DrawLineAA(0.5, 1.9, 4.5, 1.1, Color(255, 255, 255), 0);
        lit = 0;
        for (std::uint32_t v : rising.Pixels()) lit += v != 0;
        EXPECT_EQ(lit, 1);
        EXPECT_NE(rising.At(0, 1), 0u);
        // A line whose ends lie far outside the surface draws only inside it.
        Canvas steep(layout, 4, 3, 0);
        steep.image->DrawLineAA(-30.5, -50.0, 40.0, 60.5, Color(255, 255, 255), 0);
        EXPECT_TRUE(steep.PaddingIntact());
    }
}

TEST(DDImageFill, AnUnsupportedLayoutOrARaggedPitchDrawsNothing) {
    Canvas alpha(PixelLayout::argb8888, 2, 2, 0x11223344);
    // Rows 2 bytes past a whole number of 32-bit pixels would leave every other row misaligned.
    Canvas ragged(PixelLayout::xrgb8888, 2, 2, 0x112233, 2);
    for (Canvas* canvas : {&alpha, &ragged}) {
        const std::vector<std::uint32_t> before = canvas->Pixels();
        canvas->image->FillRect(Rect(0, 0, 2, 2), Color(255, 255, 255), 0);
        canvas->image->DrawLine(0.0, 0.0, 1.0, 0.5, Color(255, 255, 255), 0);
        canvas->image->DrawLineAA(0.0, 0.0, 1.0, 0.5, Color(255, 255, 255), 0);
        EXPECT_EQ(canvas->Pixels(), before);
        EXPECT_TRUE(canvas->PaddingIntact());
    }
}

TEST(DDImageFill, ChannelsOutOfRangeAreClampedAndUnusableEndPointsDrawNothing) {
    for (PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Canvas canvas(layout, 2, 2, 0);
        Canvas reference(layout, 2, 2, 0);
        canvas.image->FillRect(Rect(0, 0, 2, 1), Color(300, -5, 0, 999), 0);
        reference.image->FillRect(Rect(0, 0, 2, 1), Color(255, 0, 0, 255), 0);
        canvas.image->DrawLine(0.0, 1.0, 1.0, 1.5, Color(-1, 256, 0), 1);
        reference.image->DrawLine(0.0, 1.0, 1.0, 1.5, Color(0, 255, 0), 1);
        EXPECT_EQ(canvas.Pixels(), reference.Pixels());
        const std::vector<std::uint32_t> before = canvas.Pixels();
        const double nan = std::nan("");
        canvas.image->DrawLine(nan, 0.0, 1.0, 1.5, Color(0, 0, 255), 0);
        canvas.image->DrawLineAA(0.0, 1e300, 1.0, 0.5, Color(0, 0, 255), 0);
        EXPECT_EQ(canvas.Pixels(), before);
    }
}

TEST(DDImageFill, SurfaceRoadFreesTheMemoryCopyOnlyWhenItDrew) {
    Canvas canvas(PixelLayout::rgb565, 1, 1, 0);
    Lyra::DDImage image(&canvas.driver);
    const std::uint32_t black = 0xFF000000;
    image.SetBits(&black, 1, 1, true);
    ASSERT_TRUE(image.CreateSurfaceForImage());
    ASSERT_NE(image.mBits, nullptr);
    image.mSurface->mark_lost();
    image.FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    EXPECT_NE(image.mBits, nullptr);  // drew nothing: the words may be the only picture
    image.mSurface->restore();
    image.FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mSurface->pixel(0, 0), 0xFFFFu);
}

TEST(DDImageFill, CoverageSpansBlendIntoTheSurfaceAndClearBitsOutsideTheMasks) {
    // Colour (255, 128, 0) at alpha 255 over blue: coverage 255, 127 and 0 on row 0; a span on
    // row 1 that runs past the surface, with coverage 0 there: channels stay, the top byte goes.
    struct Case {
        PixelLayout layout;
        std::uint32_t background;
        std::vector<std::uint32_t> pixels;
    };
    const Case cases[] = {
        {PixelLayout::rgb565, 0x001F, {0xEBC0, 0x71EF, 0x001F, 0x001F, 0x001F, 0x001F}},
        {PixelLayout::xrgb8888, 0xFF0000FF, {0xFD7E00, 0x7E3F80, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x0000FF}},
    };
    const std::uint8_t coverage[] = {255, 127, 9, 0, 0, 0};
    const Lyra::Span spans[] = {{0, 0, 2}, {1, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(LayoutName(c.layout));
        Canvas canvas(c.layout, 3, 2, c.background);
        canvas.image->FillScanLinesWithCoverage(spans, 2, Color(255, 128, 0), 0, coverage, 0, 0, 3, 2);
        EXPECT_EQ(canvas.Pixels(), c.pixels);
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST(DDImageFill, CoverageSpansOnAPictureThatCannotLiveInASurfaceAreFilledInMemory) {
    Canvas canvas(PixelLayout::rgb565, 1, 1, 0);
    Lyra::DDImage image(&canvas.driver);
    const std::uint32_t words[] = {0x80000000, 0xFF000000};  // one half-transparent pixel
    image.SetBits(words, 2, 1, true);
    const std::uint8_t coverage[] = {255, 255};
    const Lyra::Span span{0, 0, 2};
    image.FillScanLinesWithCoverage(&span, 1, Color(0, 0, 255), 0, coverage, 0, 0, 2, 1);
    EXPECT_EQ(image.mSurface, nullptr);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mBits[1], 0xFF0000FEu);
    EXPECT_EQ(image.mBits[0] & 0xFF, 0xFEu);
}

TEST(DDImageFill, CoverageSpansOnTheThreeDTargetAreBlittedFromTheirBoundingBox) {
    d3d_test::Rig3D rig(8, 8);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    struct Target : Lyra::DDImage {
        explicit Target(Lyra::DDInterface& driver) : DDImage(&driver) { SetSurface(driver.GetDrawSurface()); }
        void Blt(Lyra::Image* source, int x, int y, const Rect& from, const Color& color, int drawMode) override {
            auto* picture = dynamic_cast<Lyra::MemoryImage*>(source);
            ASSERT_NE(picture, nullptr);
            const std::uint32_t* words = picture->GetBits();
            blitted.assign(words, words + picture->PixelCount());
            at = Rect(x, y, picture->GetWidth(), picture->GetHeight());
            source_ = from;
            white = color == Color::White;
            mode = drawMode;
        }
        std::vector<std::uint32_t> blitted;
        Rect at, source_;
        bool white = false;
        int mode = -1;
    } target(rig.driver());
    ASSERT_TRUE(target.Check3D());
    std::vector<std::uint8_t> coverage(64, 255);
    Lyra::Span spans[] = {{5, 3, 2}, {6, 2, 2}};
    target.FillScanLinesWithCoverage(spans, 2, Color(0, 0, 255), 1, coverage.data(), 0, 0, 8, 8);
    EXPECT_EQ(target.at, Rect(2, 5, 3, 2));
    EXPECT_EQ(target.source_, Rect(0, 0, 3, 2));
    EXPECT_TRUE(target.white);
    EXPECT_EQ(target.mode, 1);
    // The memory image's coverage blend over a transparent pixel lands 255 as 254.
    EXPECT_EQ(target.blitted, (std::vector<std::uint32_t>{0, 0xFF0000FE, 0xFF0000FE, 0xFF0000FE, 0xFF0000FE, 0}));
    // The caller's spans are left as they were.
    EXPECT_EQ(spans[0].mX, 3);
    EXPECT_EQ(spans[1].mY, 6);
}

}  // namespace
