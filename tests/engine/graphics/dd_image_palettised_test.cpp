// A palettised picture drawn onto a surface, as fonts keep their glyph strips: every blit that reads
// its screen words must draw exactly what the same picture draws from its own words, in each vector
// width, white and tinted, normal, additive and mirrored, whole and in glyph-sized rects cut on any
// side; and a copy of it, or the picture palettised anew, draws its own pixels.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dd_image_canvas.hpp"
#include "engine/graphics/dd_image_blit_wide.hpp"
#include "random_pictures.hpp"

namespace {

using dd_image_canvas::Canvas;
using dd_image_canvas::LayoutName;
using Lyra::Color;
using Lyra::Rect;
using Lyra::surface_pixels::VectorWidth;
using random_pictures::WidthCap;

constexpr int kWidth = 61;
constexpr int kHeight = 13;

// Random runs of see-through, opaque and partial pixels whose words are few enough (under 256) for
// the palettisation to keep every one.
std::vector<std::uint32_t> FewColoursPicture(std::mt19937& random) {
    std::vector<std::uint32_t> colours;
    for (int k = 0; k < 120; ++k) {
        const std::uint32_t alpha = k % 3 == 0 ? 0u : k % 3 == 1 ? 255u : 1u + random() % 254;
        colours.push_back(alpha << 24 | (random() & 0xFFFFFFu));
    }
    std::vector<std::uint32_t> words;
    for (int i = 0; i < kWidth * kHeight;) {
        const std::uint32_t word = colours[random() % colours.size()];
        for (int n = 1 + static_cast<int>(random() % 9); n > 0 && i < kWidth * kHeight; --n, ++i) words.push_back(word);
    }
    return words;
}

struct Draw {
    const char* name;
    Color colour;
    int mode;       // 0 normal, 1 additive
    bool mirrored;
};

const Draw kDraws[] = {
    {"white", Color(255, 255, 255, 255), 0, false},  {"gold", Color(255, 200, 40, 255), 0, false},
    {"grey", Color(128, 128, 128, 255), 0, false},   {"half gold", Color(255, 200, 40, 128), 0, false},
    {"additive", Color(255, 255, 255, 255), 1, false}, {"additive gold", Color(255, 200, 40, 255), 1, false},
    {"mirrored", Color(255, 255, 255, 255), 0, true}, {"mirrored gold", Color(255, 200, 40, 255), 0, true},
};

// A rect of the picture at a place of a canvas 40 x 16: glyph-sized ones, one cut on the left and
// top, one on the right, and the whole picture.
struct Placed {
    Rect rect;
    int x, y;
};

const Placed kPlaced[] = {
    {Rect(0, 0, 7, 11), 2, 1}, {Rect(13, 2, 9, 10), 30, 3}, {Rect(20, 0, 12, 13), -4, -3},
    {Rect(40, 1, 10, 12), 35, 2}, {Rect(0, 0, kWidth, kHeight), 0, 0},
};

std::vector<std::uint32_t> Drawn(platform::PixelLayout layout, Lyra::MemoryImage& source, const Draw& draw,
                                 const Placed& placed, std::uint32_t background) {
    Canvas canvas(layout, 40, 16, 0);
    canvas.FillNative(canvas.Native(background));
    if (draw.mirrored)
        canvas.image->BltMirror(&source, placed.x, placed.y, placed.rect, draw.colour, draw.mode);
    else
        canvas.image->Blt(&source, placed.x, placed.y, placed.rect, draw.colour, draw.mode);
    EXPECT_TRUE(canvas.PaddingIntact());
    return canvas.Pixels();
}

TEST(DDImagePalettised, DrawsThePixelsItsWordsDrawInEveryFormAndPlace) {
    std::mt19937 random(20261215);
    const std::vector<std::uint32_t> words = FewColoursPicture(random);
    for (const VectorWidth width : random_pictures::kEveryWidth) {
        const WidthCap cap(width);
        for (const platform::PixelLayout layout : dd_image_canvas::kLayouts) {
            Lyra::MemoryImage plain(nullptr), palettised(nullptr);
            plain.SetBits(words.data(), kWidth, kHeight, true);
            palettised.SetBits(words.data(), kWidth, kHeight, true);
            ASSERT_TRUE(palettised.Palletize());
            for (const Draw& draw : kDraws)
                for (const Placed& placed : kPlaced) {
                    SCOPED_TRACE(::testing::Message() << LayoutName(layout) << " " << draw.name << " at "
                                                      << placed.x << "," << placed.y << " rect x " << placed.rect.mX
                                                      << " " << random_pictures::WidthName(width));
                    const std::uint32_t background = 0xFF000000u | (random() & 0xFFFFFFu);
                    EXPECT_EQ(Drawn(layout, palettised, draw, placed, background),
                              Drawn(layout, plain, draw, placed, background));
                }
            EXPECT_NE(palettised.mPalette, nullptr) << "drawing keeps the picture palettised";
        }
    }
}

// The screen words of a palettised picture are made from its colours and indices: a copy takes
// them along, and a picture changed and palettised again draws its new pixels.
TEST(DDImagePalettised, CopiesAndNewPicturesDrawTheirOwnPixels) {
    std::mt19937 random(7);
    const std::vector<std::uint32_t> first = FewColoursPicture(random), second = FewColoursPicture(random);
    const Draw& gold = kDraws[1];
    const Placed& whole = kPlaced[4];
    for (const platform::PixelLayout layout : dd_image_canvas::kLayouts) {
        SCOPED_TRACE(LayoutName(layout));
        Lyra::MemoryImage plainFirst(nullptr), plainSecond(nullptr), image(nullptr);
        plainFirst.SetBits(first.data(), kWidth, kHeight, true);
        plainSecond.SetBits(second.data(), kWidth, kHeight, true);
        image.SetBits(first.data(), kWidth, kHeight, true);
        ASSERT_TRUE(image.Palletize());
        const std::vector<std::uint32_t> expectedFirst = Drawn(layout, plainFirst, gold, whole, 0xFF304050u);
        EXPECT_EQ(Drawn(layout, image, gold, whole, 0xFF304050u), expectedFirst);
        Lyra::MemoryImage copy(image);
        EXPECT_EQ(Drawn(layout, copy, gold, whole, 0xFF304050u), expectedFirst);
        image.SetBits(second.data(), kWidth, kHeight, true);
        ASSERT_TRUE(image.Palletize());
        EXPECT_EQ(Drawn(layout, image, gold, whole, 0xFF304050u), Drawn(layout, plainSecond, gold, whole, 0xFF304050u));
    }
}

}  // namespace
