// The colorizing blit into a memory image drawn in each vector width against its one-pixel rule:
// random pictures held as words and as palette indices, odd widths, sources read from inside a wider
// picture, placements cut on every side, opaque and see-through destinations, and every alpha of the
// source against the extreme channel values, in colours of extreme alpha; rows that end at an
// image's last word; and the pictures' weighed form, against the rule for every alpha and source
// value, and as the picture changes.
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/memory_image_tint_wide.hpp"
#include "memory_image_pictures.hpp"
#include "random_pictures.hpp"

namespace {

using Lyra::Color;
using Lyra::MemoryImage;
using Lyra::Rect;
using Lyra::memory_pixels::Tint;
using Lyra::memory_pixels::TintOver;
using Lyra::surface_pixels::VectorWidth;
using memory_image_pictures::Fill;
using memory_image_pictures::Pixels;
using random_pictures::RandomPicture;
using random_pictures::WidthCap;
using Words = std::vector<std::uint32_t>;

// The colours neither white nor grey: the game's gold, each channel alone at full and at one, and
// alphas at both ends and just inside them (0 draws nothing, 1 leaves most weights at 0).
const Color kColours[] = {Color(255, 200, 40, 255), Color(255, 0, 0, 255), Color(0, 255, 1, 128),
                          Color(1, 0, 0, 254),      Color(0, 0, 255, 1),   Color(90, 255, 255, 0)};

std::string NameOf(const Color& c) {
    return std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," + std::to_string(c.mBlue) + "," +
           std::to_string(c.mAlpha);
}

TEST(MemoryImageTintWide, TheOnePixelRuleIsTheHandWorkedBlend) {
    const Tint gold{255, 200, 40, 255};
    // Half a white pixel over 0xFF000080: weight 128, so blue 0x80 x 128 >> 8 + 0xFF x 128 x 40 >> 16
    // = 64 + 19, green (0xFF00 x 128 x 200) >> 16 = 0x639C cut to 0x63, red 0xFF x 128 x 255 >> 16.
    EXPECT_EQ(TintOver(0xFF000080u, 0x80FFFFFFu, gold), 0xFF7F6353u);
    // A colour of alpha 1 weighs a source alpha below 255 at 0: the destination stays whole.
    EXPECT_EQ(TintOver(0xFF123456u, 0xFEFFFFFFu, Tint{255, 0, 0, 1}), 0xFF123456u);
    // Over a clear destination the source takes the whole weight.
    EXPECT_EQ(TintOver(0x00000000u, 0xFFFFFFFFu, gold), 0xFFFDC627u);
}

// Draws `source`'s area at (x, y) in `colour` on a picture of `before` with each vector width and
// compares with the rule applied pixel by pixel to the source's words.
void ExpectEachWidthFollowsTheRule(MemoryImage& source, const Words& sourceWords, const Rect& area, int x,
                                   int y, int destWidth, int destHeight, const Words& before,
                                   const Color& colour) {
    const Tint tint{static_cast<std::uint32_t>(colour.mRed), static_cast<std::uint32_t>(colour.mGreen),
                    static_cast<std::uint32_t>(colour.mBlue), static_cast<std::uint32_t>(colour.mAlpha)};
    Words expected = before;
    for (int row = 0; row < area.mHeight; ++row)
        for (int column = 0; column < area.mWidth; ++column) {
            const int dx = x + column, dy = y + row;
            if (dx < 0 || dy < 0 || dx >= destWidth || dy >= destHeight) continue;
            std::uint32_t& d = expected[static_cast<std::size_t>(dy) * destWidth + dx];
            d = TintOver(
                d,
                sourceWords[static_cast<std::size_t>(area.mY + row) * source.GetWidth() + area.mX + column],
                tint);
        }
    for (const VectorWidth cap : random_pictures::kEveryWidth) {
        SCOPED_TRACE(random_pictures::WidthName(cap));
        const WidthCap capped(cap);
        MemoryImage dest(nullptr);
        Fill(dest, destWidth, destHeight, before);
        dest.Blt(&source, x, y, area, colour, 0);
        EXPECT_EQ(Pixels(dest), expected);
    }
}

TEST(MemoryImageTintWide, EachVectorWidthDrawsRandomPicturesByTheOnePixelRule) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    // Rows of 32 and more go eight at a time where the processor can, and end in every tail.
    const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 31, 33, 34, 35, 36, 38, 39, 61};
    struct Place {
        int x, y;
    };
    // At 9 the picture is cut on the right, at -5, -2 on the left and top.
    const Place places[] = {{0, 0}, {3, 1}, {-5, -2}, {9, 2}};
    for (const bool palettised : {false, true})
        for (const bool seeThrough : {false, true})
            for (const int width : widths) {
                const int height = 5;
                // The drawn area lies inside a picture two pixels wider on each side, so rows are read
                // from the middle of longer ones.
                const int sourceWidth = width + 4;
                const Words words = palettised
                                        ? random_pictures::FewWordsPicture(random, sourceWidth, height + 1)
                                        : RandomPicture(random, sourceWidth, height + 1);
                MemoryImage source(nullptr);
                Fill(source, sourceWidth, height + 1, words);
                if (palettised) {
                    ASSERT_TRUE(source.Palletize());
                    ASSERT_EQ(source.mBits, nullptr);
                }
                for (const Place& place : places) {
                    const Color& tint = kColours[random() % std::size(kColours)];
                    SCOPED_TRACE(std::string(palettised ? "palettised" : "words") +
                                 (seeThrough ? " onto see-through" : " onto opaque") + " width " +
                                 std::to_string(width) + " at " + std::to_string(place.x) + "," +
                                 std::to_string(place.y) + " in " + NameOf(tint));
                    const int destWidth = width + 4, destHeight = height + 1;
                    // A see-through destination has a pixel of another alpha now and then, so
                    // vectors of opaque pixels and vectors with one that is not both come.
                    Words before;
                    for (int i = 0; i < destWidth * destHeight; ++i) {
                        const std::uint32_t alpha = seeThrough && random() % 7 == 0 ? random() % 255 : 255;
                        before.push_back(alpha << 24 | colour(random));
                    }
                    ExpectEachWidthFollowsTheRule(source, words, Rect(2, 1, width, height), place.x, place.y,
                                                  destWidth, destHeight, before, tint);
                }
            }
}

TEST(MemoryImageTintWide, GlyphWideRowsEndingAtAnImagesLastWordStayInsideIt) {
    // A glyph's rows end in whole vectors where both images have room past them.
    std::mt19937 random(20261226);
    random_pictures::EachRowsAtAnImagesEnd(random, [](const random_pictures::RowsAtAnImagesEnd& rows) {
        SCOPED_TRACE(rows.name);
        MemoryImage source(nullptr);
        Fill(source, rows.sourceWidth, rows.height, rows.source);
        ExpectEachWidthFollowsTheRule(source, rows.source, Rect(rows.areaX, 0, rows.width, rows.height), 2, 1,
                                      rows.destWidth, rows.destHeight, rows.before, kColours[0]);
    });
}

TEST(MemoryImageTintWide, EveryAlphaOverTheExtremeChannelsFollowsTheRule) {
    const memory_image_pictures::EveryAlpha table = memory_image_pictures::EveryAlphaOverExtremeChannels();
    const int width = memory_image_pictures::EveryAlpha::kWidth;
    MemoryImage source(nullptr);
    Fill(source, width, table.rows, table.source);
    for (const Color& colour : kColours) {
        SCOPED_TRACE(NameOf(colour));
        ExpectEachWidthFollowsTheRule(source, table.source, Rect(0, 0, width, table.rows), 0, 0, width,
                                      table.rows, table.before, colour);
    }
}

TEST(MemoryImageTintWide, AWeighedPictureFollowsItsChangesAndIsMadeOnlyWhereItServes) {
    // Glyph-wide rows in an opaque colour: drawn once at each width (the weighed form made), then a
    // word changed in place, then another picture set whole. No form is made for a volatile
    // picture, which changes too often for one to be drawn from more than once, nor for a draw onto
    // a see-through destination, whose pixels take weights of their own.
    std::mt19937 random(261227);
    const int width = 13, height = 5, stride = width + 3;
    const Words opaque(static_cast<std::size_t>(stride) * height, 0xFF336699u);
    Words seeThrough = opaque;
    seeThrough[7] = 0x80336699u;
    const auto drawn = [&](MemoryImage& source, const Words& before) {
        ExpectEachWidthFollowsTheRule(source, Pixels(source), Rect(0, 0, width, height), 0, 0, stride, height,
                                      before, kColours[0]);
    };
    MemoryImage source(nullptr);
    Fill(source, stride, height, RandomPicture(random, stride, height));
    drawn(source, opaque);
    EXPECT_EQ(source.mTintWeighed != nullptr, ZARVOK_BLIT_AVX2 != 0);
    source.GetBits()[stride * 2 + 9] = 0x40C08020u;
    source.OnPixelsChanged();
    drawn(source, opaque);
    Fill(source, stride, height, RandomPicture(random, stride, height));
    drawn(source, opaque);
    MemoryImage changing(nullptr);
    Fill(changing, stride, height, RandomPicture(random, stride, height));
    changing.mVolatile = true;
    drawn(changing, opaque);
    EXPECT_EQ(changing.mTintWeighed, nullptr);
    MemoryImage ontoSeeThrough(nullptr);
    Fill(ontoSeeThrough, stride, height, RandomPicture(random, stride, height));
    drawn(ontoSeeThrough, seeThrough);
    EXPECT_EQ(ontoSeeThrough.mTintWeighed, nullptr);
}

TEST(MemoryImageTintWide, TheWeighedFormFollowsTheRuleForEveryAlphaAndSourceValue) {
    // Every source value at every alpha, each channel taking them in a different order, drawn in
    // opaque colours over destination values spread over the range (the extremes, the halves and
    // the values beside them). Rows of 19 are drawn as rows of 16 and 3 of a picture whose stride is
    // the whole row, so each one's last vector reaches into the next row's words and must leave
    // them as they were.
    const std::uint32_t values[] = {0,   1,   2,   3,   63,  64,  65,  126, 127, 128,
                                    129, 130, 191, 192, 252, 253, 254, 255, 77};
    constexpr int kRow = static_cast<int>(std::size(values));
    Words words, blueReds, greenKeeps, before;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t v = 0; v < 256; ++v)
            for (const std::uint32_t d : values) {
                const std::uint32_t word = a << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5Au);
                const auto weighed = Lyra::memory_pixels::WeighForTint(word);
                words.push_back(word), blueReds.push_back(weighed.blueRed),
                    greenKeeps.push_back(weighed.greenKeep);
                before.push_back(0xFF000000u | (255 - d) << 16 | d << 8 | (d ^ 0xA5u));
            }
    const int rows = static_cast<int>(before.size()) / kRow;
    // The last row's last vector reads one word past it.
    words.push_back(0xFF000000u), blueReds.push_back(0), greenKeeps.push_back(0x00010000u),
        before.push_back(0xFF000000u);
#if ZARVOK_BLIT_AVX2
    for (const Color& colour : {Color(255, 200, 40, 255), Color(1, 254, 128, 255), Color(0, 0, 255, 255)}) {
        SCOPED_TRACE(NameOf(colour));
        const Tint tint{static_cast<std::uint32_t>(colour.mRed), static_cast<std::uint32_t>(colour.mGreen),
                        static_cast<std::uint32_t>(colour.mBlue), 255};
        ASSERT_TRUE(Lyra::memory_pixels::TintWeighedRowsPay(16, tint));
        // A destination whose flags were last read as opaque may have pixels of other alphas by
        // now: every 23rd here, whose vectors are drawn pixel by pixel from the words.
        for (const bool allOpaque : {true, false}) {
            SCOPED_TRACE(allOpaque ? "onto opaque pixels" : "onto some see-through pixels");
            Words under = before;
            if (!allOpaque)
                for (std::size_t i = 0; i < under.size(); i += 23)
                    under[i] = (under[i] & 0xFFFFFFu) | (i % 255) << 24;
            Words expected = under;
            for (std::size_t i = 0; i + 1 < expected.size(); ++i)
                expected[i] = TintOver(under[i], words[i], tint);
            Words drawn = under;
            for (const int from : {0, 16})
                Lyra::memory_pixels::TintWeighedRows(
                    drawn.data() + from, kRow,
                    {words.data() + from, blueReds.data() + from, greenKeeps.data() + from}, kRow,
                    from == 0 ? 16 : kRow - 16, rows, tint);
            EXPECT_EQ(drawn, expected);
        }
    }
#else
    GTEST_SKIP() << "the weighed form is drawn from on x86-64 only";
#endif
}

}  // namespace
