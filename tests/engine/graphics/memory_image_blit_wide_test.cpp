// The white blit onto an opaque memory image drawn in each vector width (128-bit, and 256-bit where
// the processor offers AVX2) against its one-pixel rule: random pictures of see-through, opaque and
// partial runs, and keyed ones of see-through and opaque runs only (which move by their spans), every
// alpha against the extreme channel values, odd widths, sources read from inside a wider picture and
// placements cut on every side; keyed and partial pictures that change between draws; and the
// pictures' weighed form against the rule for every alpha and source value.
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/memory_image_blit_wide.hpp"
#include "memory_image_pictures.hpp"
#include "random_pictures.hpp"

namespace {

using Lyra::MemoryImage;
using Lyra::Rect;
using Lyra::memory_pixels::WeighForWhite;
using Lyra::memory_pixels::WhiteOverOpaque;
using Lyra::surface_pixels::VectorWidth;
using memory_image_pictures::Fill;
using memory_image_pictures::kWhite;
using memory_image_pictures::Pixels;
using random_pictures::RandomPicture;
using random_pictures::WidthCap;
using Words = std::vector<std::uint32_t>;

TEST(MemoryImageBlitWide, TheOnePixelRuleIsTheHandWorkedBlend) {
    // a = 128 over 0xFF000080: red (0xFF x 128 + 0 x 128) >> 8 = 0x7F, blue 0x80 x 128 >> 8 = 0x40.
    EXPECT_EQ(WhiteOverOpaque(0xFF000080u, 0x80FF0000u), 0xFF7F0040u);
    // Blue rounds each product down on its own, red and green their sum: 0x7F + 0x7F against 0xFF.
    EXPECT_EQ(WhiteOverOpaque(0xFFFFFFFFu, 0x80FFFFFFu), 0xFFFFFFFEu);
    EXPECT_EQ(WhiteOverOpaque(0x12345678u, 0x00FFFFFFu), 0x12345678u);
    EXPECT_EQ(WhiteOverOpaque(0x12345678u, 0xFF010203u), 0xFF010203u);
}

// Draws `source`'s area at (x, y) on a picture of `before` with each vector width and compares
// with the rule applied pixel by pixel.
void ExpectEachWidthFollowsTheRule(MemoryImage& source, const Rect& area, int x, int y, int destWidth,
                                   int destHeight, const Words& before) {
    const std::uint32_t* words = source.GetBits();
    Words expected = before;
    for (int row = 0; row < area.mHeight; ++row)
        for (int column = 0; column < area.mWidth; ++column) {
            const int dx = x + column, dy = y + row;
            if (dx < 0 || dy < 0 || dx >= destWidth || dy >= destHeight) continue;
            std::uint32_t& d = expected[static_cast<std::size_t>(dy) * destWidth + dx];
            d = WhiteOverOpaque(d, words[static_cast<std::size_t>(area.mY + row) * source.GetWidth() + area.mX + column]);
        }
    for (const VectorWidth cap : random_pictures::kEveryWidth) {
        SCOPED_TRACE(random_pictures::WidthName(cap));
        const WidthCap capped(cap);
        MemoryImage dest(nullptr);
        Fill(dest, destWidth, destHeight, before);
        ASSERT_FALSE(dest.mHasAlpha || dest.mHasTrans);
        dest.Blt(&source, x, y, area, kWhite, 0);
        EXPECT_EQ(Pixels(dest), expected);
    }
}

TEST(MemoryImageBlitWide, EachVectorWidthDrawsRandomPicturesByTheOnePixelRule) {
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    // Past 64 pixels a keyed span is long enough for the wide move, which 300 takes through several
    // whole cache lines.
    const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 33, 61, 64, 67, 130, 300};
    struct Place {
        int x, y;
    };
    // At 9 the picture is cut on the right, at -5, -2 on the left and top.
    const Place places[] = {{0, 0}, {3, 1}, {-5, -2}, {9, 2}};
    for (const bool keyed : {false, true})
        for (const int width : widths) {
            const int height = 5;
            // The drawn area lies inside a picture two pixels wider on each side, so rows are read
            // from the middle of longer ones.
            const int sourceWidth = width + 4;
            MemoryImage source(nullptr);
            Fill(source, sourceWidth, height + 1,
                 keyed ? random_pictures::KeyedPicture(random, sourceWidth, height + 1)
                       : RandomPicture(random, sourceWidth, height + 1));
            for (const Place& place : places) {
                SCOPED_TRACE(std::string(keyed ? "keyed" : "any alpha") + " width " + std::to_string(width) + " at " +
                             std::to_string(place.x) + "," + std::to_string(place.y));
                const int destWidth = width + 4, destHeight = height + 1;
                Words before;
                for (int i = 0; i < destWidth * destHeight; ++i) before.push_back(0xFF000000u | colour(random));
                ExpectEachWidthFollowsTheRule(source, Rect(2, 1, width, height), place.x, place.y, destWidth,
                                              destHeight, before);
            }
        }
}

TEST(MemoryImageBlitWide, GlyphWideRowsEndingAtAnImagesLastWordStayInsideIt) {
    // A glyph's rows end in whole vectors where both images have room past them.
    std::mt19937 random(20261225);
    random_pictures::EachRowsAtAnImagesEnd(random, [](const random_pictures::RowsAtAnImagesEnd& rows) {
        SCOPED_TRACE(rows.name);
        MemoryImage source(nullptr);
        Fill(source, rows.sourceWidth, rows.height, rows.source);
        ExpectEachWidthFollowsTheRule(source, Rect(rows.areaX, 0, rows.width, rows.height), 2, 1, rows.destWidth,
                                      rows.destHeight, rows.before);
    });
}

TEST(MemoryImageBlitWide, AKeyedPictureThatChangesDrawsAsItIsNow) {
    // Drawn once (its spans found), then changed three ways and drawn again: another keyed picture
    // set whole, one partial word written into its words, and that word made opaque again.
    std::mt19937 random(151226);
    const int width = 140, height = 6;
    MemoryImage source(nullptr);
    Fill(source, width, height, random_pictures::KeyedPicture(random, width, height));
    Words before(static_cast<std::size_t>(width) * height, 0xFF336699u);
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, height), 0, 0, width, height, before);
    Fill(source, width, height, random_pictures::KeyedPicture(random, width, height));
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, height), 0, 0, width, height, before);
    const std::size_t middle = static_cast<std::size_t>(width) * 3 + 70;
    source.GetBits()[middle] = 0x80FFFFFFu;
    source.OnPixelsChanged();
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, height), 0, 0, width, height, before);
    source.GetBits()[middle] = 0xFF0000FFu;
    source.OnPixelsChanged();
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, height), 0, 0, width, height, before);
}

TEST(MemoryImageBlitWide, EveryAlphaOverTheExtremeChannelsFollowsTheRule) {
    const memory_image_pictures::EveryAlpha table = memory_image_pictures::EveryAlphaOverExtremeChannels();
    const int width = memory_image_pictures::EveryAlpha::kWidth;
    MemoryImage source(nullptr);
    Fill(source, width, table.rows, table.source);
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, table.rows), 0, 0, width, table.rows, table.before);
}

TEST(MemoryImageBlitWide, APartialPictureThatChangesDrawsAsItIsNow) {
    // Drawn once at each width (its weighed form made where the kernels read one), then a word
    // changed in place, then another picture set whole: each later draw shows the picture as it is.
    std::mt19937 random(251226);
    const int width = 40, height = 5;
    MemoryImage source(nullptr);
    Fill(source, width, height, RandomPicture(random, width, height));
    Words before(static_cast<std::size_t>(width) * height, 0xFF336699u);
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, height), 0, 0, width, height, before);
#if ZARVOK_BLIT_AVX2
    EXPECT_NE(source.mWhiteWeighed, nullptr);
#endif
    source.GetBits()[width * 2 + 17] = 0x40C08020u;
    source.OnPixelsChanged();
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, height), 0, 0, width, height, before);
    Fill(source, width, height, RandomPicture(random, width, height));
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, width, height), 0, 0, width, height, before);
}

TEST(MemoryImageBlitWide, AVolatilePictureKeepsNoWeighedForm) {
    // It changes too often for a form made from it to be drawn from more than once.
    std::mt19937 random(261226);
    MemoryImage source(nullptr);
    Fill(source, 40, 4, RandomPicture(random, 40, 4));
    source.mVolatile = true;
    ExpectEachWidthFollowsTheRule(source, Rect(0, 0, 40, 4), 0, 0, 40, 4, Words(160, 0xFF204060u));
    EXPECT_EQ(source.mWhiteWeighed, nullptr);
}

TEST(MemoryImageBlitWide, TheWeighedFormFollowsTheRuleForEveryAlphaAndSourceValue) {
    // The weighed form's rests carry red's and green's products past the shift, so every source
    // value at every alpha is drawn over destination values spread over the range (the extremes,
    // the halves and the values beside them), the channels each taking them in a different order.
    // Rows of 19 end in three pixels after whole vectors at every width.
    const std::uint32_t values[] = {0, 1, 2, 3, 63, 64, 65, 126, 127, 128, 129, 130, 191, 192, 252, 253, 254, 255, 77};
    constexpr int kRow = static_cast<int>(std::size(values));
    Words weighted, rests, before;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t v = 0; v < 256; ++v) {
            const auto weighed = WeighForWhite(a << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5Au));
            for (const std::uint32_t d : values) {
                weighted.push_back(weighed.weighted), rests.push_back(weighed.rest);
                before.push_back(0xFF000000u | (255 - d) << 16 | d << 8 | (d ^ 0xA5u));
            }
        }
    const int rows = static_cast<int>(before.size()) / kRow;
    Words expected(before.size());
    // The last row's last vector reads one word past it.
    weighted.push_back(0xFF000000u), rests.push_back(0xFF00FF00u), before.push_back(0xFF000000u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint32_t a = 255 - (rests[i] >> 24), v = (i / kRow) & 0xFF;
        expected[i] = WhiteOverOpaque(before[i], a << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5Au));
    }
#if ZARVOK_BLIT_AVX2
    for (const VectorWidth cap : random_pictures::kEveryWidth)
        for (const bool room : {false, true}) {
            SCOPED_TRACE(std::string(random_pictures::WidthName(cap)) + (room ? " with room" : " without room"));
            const WidthCap capped(cap);
            // With room the rows are drawn as rows of 16 and 3 of a picture whose stride is the
            // whole row, so each one's last vector reaches into the next row's words.
            Words drawn = before;
            if (room) {
                Lyra::memory_pixels::WhiteOverOpaqueWeighedRows(drawn.data(), kRow, weighted.data(), rests.data(), kRow,
                                                                16, rows, true);
                Lyra::memory_pixels::WhiteOverOpaqueWeighedRows(drawn.data() + 16, kRow, weighted.data() + 16,
                                                                rests.data() + 16, kRow, kRow - 16, rows, true);
            } else {
                Lyra::memory_pixels::WhiteOverOpaqueWeighedRows(drawn.data(), kRow, weighted.data(), rests.data(), kRow,
                                                                kRow, rows, false);
            }
            drawn.pop_back();
            EXPECT_EQ(drawn, expected);
        }
#else
    GTEST_SKIP() << "the weighed form is drawn from on x86-64 only";
#endif
}

}  // namespace
