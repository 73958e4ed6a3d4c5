// The forward white, colorizing and white additive blends drawn in each vector width the blitters
// have (128-bit, 256-bit where the processor offers AVX2, 512-bit where it offers AVX-512) onto 32
// bits, and in vectors onto 5-6-5 and 5-5-5, against the one-pixel rules of the scalar loops:
// random pictures of see-through, opaque and partial runs of every length, odd widths, padded rows
// of odd lengths, placements cut on every side, and narrow rects cut from a wider picture.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dd_image_canvas.hpp"
#include "engine/graphics/dd_image_blit_kernels.hpp"
#include "engine/graphics/dd_image_blit_wide.hpp"
#include "memory_image_pictures.hpp"
#include "random_pictures.hpp"

namespace {

using dd_image_canvas::Canvas;
using Lyra::surface_pixels::VectorWidth;
using Lyra::surface_pixels::Xrgb8888;
using memory_image_pictures::Fill;
using memory_image_pictures::kWhite;
using random_pictures::RandomPicture;
using random_pictures::WidthCap;

// The one-pixel rule of the white run loops onto layout F.
template <typename F>
std::uint32_t OnePixel(std::uint32_t d, std::uint32_t n) {
    const std::uint32_t a = n >> 24;
    if (a == 0) return d;
    if (a == 255) return F::kSixteen ? n & 0xFFFFu : n;
    return Lyra::surface_pixels::kernels::BlendPixel<F>(d, n);
}

// The one-pixel rule of the white additive run loops onto layout F: a pixel whose colour is black
// is skipped, top byte and all.
template <typename F>
std::uint32_t OneAddedPixel(std::uint32_t d, std::uint32_t n) {
    if ((n & 0x00FFFFFFu) == 0) return d;
    return Lyra::surface_pixels::kernels::AddPixel<F>(d, n);
}

using Lyra::surface_pixels::kernels::TintWeights;

// The one-pixel rule of the colorizing run loops onto layout F.
template <typename F>
std::uint32_t OneTintedPixel(std::uint32_t d, std::uint32_t n, const TintWeights& tint) {
    return tint.grey ? Lyra::surface_pixels::kernels::TintPixel<F, true>(d, n, tint)
                     : Lyra::surface_pixels::kernels::TintPixel<F, false>(d, n, tint);
}

struct LayoutCase {
    platform::PixelLayout layout;
    std::uint32_t (*rule)(std::uint32_t, std::uint32_t);
    std::uint32_t pixelMask;
    std::uint32_t (*tintRule)(std::uint32_t, std::uint32_t, const TintWeights&);
    std::uint32_t (*addRule)(std::uint32_t, std::uint32_t);
};

class DDImageBlitWideLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Where a picture is drawn: at 9 it is cut on the right, at -5, -2 on the left and top.
struct Place {
    int x, y;
};
const Place kPlaces[] = {{0, 0}, {3, 1}, {-5, -2}, {9, 2}};

// What is drawn: the rect of a picture, onto a canvas of the width and one row taller than the rect.
struct Drawn {
    const std::vector<std::uint32_t>& picture;
    int width, height;   // the picture's
    Lyra::Rect rect;     // drawn of it
    int canvasWidth;
};

// The whole picture, onto a canvas four pixels wider.
Drawn Whole(const std::vector<std::uint32_t>& picture, int width, int height) {
    return {picture, width, height, Lyra::Rect(0, 0, width, height), width + 4};
}

// The rect drawn at the place in the colour and draw mode, in each vector width, onto a canvas of
// random pixels whose rows are padded by `padding` bytes: every pixel must be what `rule` makes of
// the pixel under it and the picture's NativeAlpha word over it, the padding untouched.
template <typename Rule>
void ExpectEachWidthFollows(const LayoutCase& layoutCase, std::mt19937& random, const Drawn& drawn, const Place& place,
                            int padding, const Lyra::Color& colour, Rule rule, int drawMode = 0) {
    std::uniform_int_distribution<std::uint32_t> anyWord;
    const int canvasWidth = drawn.canvasWidth, canvasHeight = drawn.rect.mHeight + 1;
    std::vector<std::uint32_t> before;
    for (int i = 0; i < canvasWidth * canvasHeight; ++i) before.push_back(anyWord(random) & layoutCase.pixelMask);
    Lyra::MemoryImage source;
    Fill(source, drawn.width, drawn.height, drawn.picture);
    std::vector<std::uint32_t> expected = before;
    {
        Canvas probe(layoutCase.layout, 1, 1, 0);
        const std::uint32_t* native = source.GetNativeAlphaData(&probe.driver);
        for (int y = 0; y < drawn.rect.mHeight; ++y) {
            for (int x = 0; x < drawn.rect.mWidth; ++x) {
                const int dx = place.x + x, dy = place.y + y;
                if (dx < 0 || dy < 0 || dx >= canvasWidth || dy >= canvasHeight) continue;
                std::uint32_t& d = expected[static_cast<std::size_t>(dy) * canvasWidth + dx];
                d = rule(d, native[(drawn.rect.mY + y) * drawn.width + drawn.rect.mX + x]);
            }
        }
    }
    for (const VectorWidth cap : random_pictures::kEveryWidth) {
        SCOPED_TRACE(random_pictures::WidthName(cap));
        const WidthCap capped(cap);
        Canvas canvas(layoutCase.layout, canvasWidth, canvasHeight, 0, padding);
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x) canvas.Set(x, y, before[static_cast<std::size_t>(y) * canvasWidth + x]);
        canvas.image->Blt(&source, place.x, place.y, drawn.rect, colour, drawMode);
        EXPECT_EQ(canvas.Pixels(), expected);
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST_P(DDImageBlitWideLayouts, EachVectorWidthDrawsThePixelsOfTheOnePixelLoop) {
    const LayoutCase layoutCase = GetParam();
    std::mt19937 random(20261212);
    // Past 32 pixels the 128-bit form walks the run table (34, 35, 38 end a row one to three
    // pixels past its last whole vector); up to 32 it blends narrow rects whole.
    const int widths[] = {1, 3, 4, 7, 8, 9, 15, 16, 17, 23, 33, 34, 35, 38, 61, 64, 67, 100};
    // Extra bytes past each destination row (1, 3 and 7 pixels), so rows start at every alignment.
    const int paddings[] = {4, 12, 28};
    {
        const WidthCap widest(VectorWidth::k512);
        // A width the processor lacks draws in the widest it has; the comparison with the rule still holds.
        RecordProperty("widest", random_pictures::WidthName(Lyra::surface_pixels::BlendVectorWidth()));
    }
    for (const int width : widths) {
        const int height = 5;
        const std::vector<std::uint32_t> picture = RandomPicture(random, width, height);
        for (const int padding : paddings) {
            for (const Place& place : kPlaces) {
                SCOPED_TRACE("width " + std::to_string(width) + " padding " + std::to_string(padding) +
                             " at " + std::to_string(place.x) + "," + std::to_string(place.y));
                ExpectEachWidthFollows(layoutCase, random, Whole(picture, width, height), place, padding, kWhite,
                                       layoutCase.rule);
            }
        }
    }
}

TEST_P(DDImageBlitWideLayouts, EachVectorWidthAddsAsTheOnePixelLoop) {
    // Runs of every class and length, whose see-through and some partial pixels are black in
    // NativeAlpha, so that vectors reach from added runs into skipped ones; rows of every length
    // around a vector's sixteen, at every alignment, placed whole and cut on each side.
    const LayoutCase layoutCase = GetParam();
    std::mt19937 random(20261216);
    const int widths[] = {1, 3, 7, 8, 15, 16, 17, 31, 32, 33, 47, 64, 67, 100};
    const int paddings[] = {4, 12, 28, 60};
    for (const int width : widths) {
        const int height = 4;
        const std::vector<std::uint32_t> picture = RandomPicture(random, width, height);
        for (const int padding : paddings) {
            for (const Place& place : kPlaces) {
                SCOPED_TRACE("width " + std::to_string(width) + " padding " + std::to_string(padding) + " at " +
                             std::to_string(place.x) + "," + std::to_string(place.y));
                ExpectEachWidthFollows(layoutCase, random, Whole(picture, width, height), place, padding, kWhite,
                                       layoutCase.addRule, 1);
            }
        }
    }
}

TEST_P(DDImageBlitWideLayouts, EachVectorWidthAddsStretchesLongerThanARun) {
    // A run's length is held in a byte, so a row that is nowhere black for longer comes as runs
    // back to back. Each row here: a stretch of such a length, a short black run (whose pixels keep
    // their top byte), and the rest of the row not black, ending at every remainder of four.
    const LayoutCase layoutCase = GetParam();
    std::mt19937 random(20261225);
    std::uniform_int_distribution<std::uint32_t> colour(1, 0xFFFFFF), alpha(0, 255);
    const int width = 603;
    const int stretches[] = {255, 256, 258, 300, 511, 520};
    const int blacks[] = {1, 2, 3, 5, 1, 7};
    std::vector<std::uint32_t> picture;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < width; ++x) {
            const bool black = x >= stretches[y] && x < stretches[y] + blacks[y];
            picture.push_back(alpha(random) << 24 | (black ? 0u : colour(random)));
        }
    for (const Place& place : kPlaces) {
        SCOPED_TRACE("at " + std::to_string(place.x) + "," + std::to_string(place.y));
        ExpectEachWidthFollows(layoutCase, random, Whole(picture, width, 6), place, 12, kWhite, layoutCase.addRule, 1);
    }
}

TEST_P(DDImageBlitWideLayouts, EachVectorWidthColorsAsTheOnePixelLoop) {
    // Opaque and translucent colours, grey ones (which the 16-bit layouts scale in their own form)
    // and others, over random runs of every class placed whole and cut on each side.
    const LayoutCase layoutCase = GetParam();
    std::mt19937 random(20261214);
    const Lyra::Color colours[] = {{255, 128, 0, 255}, {200, 200, 200, 255}, {90, 200, 30, 128},
                                   {128, 128, 128, 77}, {0, 0, 0, 255},      {255, 255, 255, 254},
                                   {1, 254, 127, 255},  {255, 40, 200, 1}};
    const int widths[] = {1, 3, 4, 5, 7, 8, 9, 13, 16, 17, 31, 33, 34, 35, 38, 61, 100};
    for (const Lyra::Color& colour : colours) {
        const TintWeights tint =
            Lyra::surface_pixels::kernels::MakeTintWeights(colour.mRed, colour.mGreen, colour.mBlue, colour.mAlpha);
        for (const int width : widths) {
            const int height = 4;
            const std::vector<std::uint32_t> picture = RandomPicture(random, width, height);
            for (const Place& place : kPlaces) {
                SCOPED_TRACE("colour " + std::to_string(colour.mRed) + "," + std::to_string(colour.mGreen) + "," +
                             std::to_string(colour.mBlue) + "," + std::to_string(colour.mAlpha) + " width " +
                             std::to_string(width) + " at " + std::to_string(place.x) + "," + std::to_string(place.y));
                ExpectEachWidthFollows(layoutCase, random, Whole(picture, width, height), place, 12, colour,
                                       [&](std::uint32_t d, std::uint32_t n) { return layoutCase.tintRule(d, n, tint); });
            }
        }
    }
}

TEST_P(DDImageBlitWideLayouts, NarrowRectsOfAPictureDrawOnlyTheirOwnPixels) {
    // Rects 1 to 33 pixels wide cut from a picture, as glyphs are cut from a font's strip, white
    // and in colours: the picture's pixels beside a rect must not be drawn, nor the canvas's beside
    // its place, whether the place has a vector's room on its right or ends at the canvas's edge
    // or past it, and whether the rect lies inside the picture or ends at its last word.
    const LayoutCase layoutCase = GetParam();
    std::mt19937 random(20261215);
    constexpr int kPictureWidth = 40, kPictureHeight = 9, kCanvasWidth = 44;
    const std::vector<std::uint32_t> picture = RandomPicture(random, kPictureWidth, kPictureHeight);
    const Lyra::Color colours[] = {kWhite, {255, 200, 40, 255}, {90, 200, 30, 128}};
    for (const Lyra::Color& colour : colours) {
        const TintWeights tint =
            Lyra::surface_pixels::kernels::MakeTintWeights(colour.mRed, colour.mGreen, colour.mBlue, colour.mAlpha);
        const auto rule = [&](std::uint32_t d, std::uint32_t n) {
            return colour == kWhite ? layoutCase.rule(d, n) : layoutCase.tintRule(d, n, tint);
        };
        for (int width = 1; width <= 33; ++width) {
            const Lyra::Rect inside((kPictureWidth - width) / 2, 2, width, 5);
            const Lyra::Rect atTheEnd(kPictureWidth - width, kPictureHeight - 4, width, 4);
            for (const Lyra::Rect& rect : {inside, atTheEnd}) {
                for (const int x : {3, kCanvasWidth - width, kCanvasWidth - (width + 1) / 2}) {
                    SCOPED_TRACE("colour " + std::to_string(colour.mRed) + "," + std::to_string(colour.mGreen) + "," +
                                 std::to_string(colour.mBlue) + "," + std::to_string(colour.mAlpha) + " rect " +
                                 std::to_string(rect.mX) + "," + std::to_string(rect.mY) + " width " +
                                 std::to_string(width) + " at " + std::to_string(x));
                    ExpectEachWidthFollows(layoutCase, random, {picture, kPictureWidth, kPictureHeight, rect, kCanvasWidth},
                                           Place{x, 0}, 4, colour, rule);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllLayouts, DDImageBlitWideLayouts,
    ::testing::Values(LayoutCase{platform::PixelLayout::xrgb8888, OnePixel<Xrgb8888>, 0xFFFFFFFFu,
                                 OneTintedPixel<Xrgb8888>, OneAddedPixel<Xrgb8888>},
                      LayoutCase{platform::PixelLayout::rgb565, OnePixel<Lyra::surface_pixels::Rgb565>, 0xFFFFu,
                                 OneTintedPixel<Lyra::surface_pixels::Rgb565>, OneAddedPixel<Lyra::surface_pixels::Rgb565>},
                      LayoutCase{platform::PixelLayout::rgb555, OnePixel<Lyra::surface_pixels::Rgb555>, 0xFFFFu,
                                 OneTintedPixel<Lyra::surface_pixels::Rgb555>, OneAddedPixel<Lyra::surface_pixels::Rgb555>}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        return std::string(info.param.layout == platform::PixelLayout::xrgb8888 ? "Xrgb8888"
                           : info.param.layout == platform::PixelLayout::rgb565 ? "Rgb565"
                                                                                 : "Rgb555");
    });

}  // namespace

namespace {

TEST(DDImageBlitWide, OpaqueRunsCopyTheLowHalvesOfNativeWordsOnto16Bits) {
    // Every run length up to 40 at every start alignment within a vector, with guards either side.
    std::mt19937 random(16);
    std::vector<std::uint32_t> words(64);
    for (auto& w : words) w = static_cast<std::uint32_t>(random());
    for (int start = 0; start < 8; ++start)
        for (int count = 0; count <= 40; ++count) {
            std::vector<std::uint16_t> out(56, 0xA5A5), expected(56, 0xA5A5);
            Lyra::surface_pixels::kernels::CopyNative(out.data() + start + 1, words.data(), count);
            for (int j = 0; j < count; ++j) expected[static_cast<std::size_t>(start + 1 + j)] = static_cast<std::uint16_t>(words[static_cast<std::size_t>(j)]);
            ASSERT_EQ(out, expected) << "start " << start << ", " << count << " pixels";
        }
}

}  // namespace
