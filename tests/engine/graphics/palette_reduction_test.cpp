// Palette reduction: literal tables of pictures and their colour tables and indices, the 256 and
// 257 colour bounds, a seeded comparison with a linear-search oracle, and the memory image's
// palettisation with its round trip through GetBits.
#include "engine/graphics/palette_reduction.hpp"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "memory_image_pictures.hpp"

#include "engine/graphics/memory_image.hpp"

namespace {

using memory_image_pictures::Pixels;

using Lyra::MemoryImage;
using Lyra::QuantizeImage;

// Checks the reduction in two layers. Reduce hands QuantizeImage prefilled output buffers, so that
// an entry it fails to write shows up, and the results are compared with literal tables, the limit
// of 256 colours and a slow search. The PalletizeMemoryImage cases then load words with SetBits,
// palettise the image and look straight at its fields. Order matters there: reading the words back
// drops the palette again, so palette and indices are checked before Pixels is called.
constexpr std::uint32_t kGarbage = 0xDEADBEEF;

struct Reduced {
    bool ok = false;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indices;
};

Reduced Reduce(const std::vector<std::uint32_t>& pixels, int width, int height) {
    Reduced out;
    out.palette.assign(256, kGarbage);
    // One index per word of the vector, not per width x height, so callers keep the two equal. The
    // -3 x 2 case has no words and so no room for any index.
    out.indices.assign(pixels.size(), 0xAA);
    out.ok = QuantizeImage(pixels.data(), width, height, out.indices.data(), out.palette.data());
    return out;
}

// The palette as the test writes it: the listed entries, then zeros up to 256.
std::vector<std::uint32_t> Palette(std::vector<std::uint32_t> used) {
    // Reduce fills all 256 entries with garbage, so a match with this padding proves that the
    // reduction itself zeroed the unused ones.
    used.resize(256, 0);
    return used;
}

TEST(QuantizeImage, EntriesFollowFirstAppearanceAndUnusedEntriesAreZero) {
    const struct {
        std::vector<std::uint32_t> pixels;
        int width, height;
        std::vector<std::uint32_t> palette;
        std::vector<std::uint8_t> indices;
    } cases[] = {
        // B, A, B, C: the first pixel is entry 0 although A sorts before it.
        {{0xFF0000BB, 0xFF0000AA, 0xFF0000BB, 0xFF0000CC}, 4, 1, {0xFF0000BB, 0xFF0000AA, 0xFF0000CC}, {0, 1, 0, 2}},
        // Row after row.
        {{5, 4, 3, 5, 4, 3}, 3, 2, {5, 4, 3}, {0, 1, 2, 0, 1, 2}},
        // Differing only in alpha, and transparent words of different colour, are distinct.
        {{0xFFFF0000, 0x80FF0000, 0x00FF0000, 0x00000000, 0xFFFF0000}, 5, 1,
         {0xFFFF0000, 0x80FF0000, 0x00FF0000, 0x00000000}, {0, 1, 2, 3, 0}},
        // Unsigned order of the whole word: the top bit set sorts last, not first.
        {{0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00000001, 0x80000000}, 5, 1,
         {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00000001}, {0, 1, 2, 3, 1}},
        {{0x12345678}, 1, 1, {0x12345678}, {0}},
        {{}, 0, 0, {}, {}},
        {{}, -3, 2, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const Reduced out = Reduce(c.pixels, c.width, c.height);
        // The empty picture and the one of negative width succeed too, with a palette of zeros and
        // no index written.
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(out.palette, Palette(c.palette));
        // The palette alone can't tell a used colour 0 from the zero padding; in the transparent
        // case it is the index 3 that shows 0x00000000 got an entry of its own.
        EXPECT_EQ(out.indices, c.indices);
    }
}

TEST(QuantizeImage, ExactlyTwoHundredFiftySixColoursAreReducedInAnyOrder) {
    // Descending words insert at the front of the sorted list each time; ascending at its end.
    for (const bool descending : {true, false}) {
        std::vector<std::uint32_t> pixels;
        // Both runs hold 256 distinct words: 0xFF0000FF down to 0xFF000000, or 0x01000000 up to
        // 0x010006F9 in steps of 7.
        for (std::uint32_t i = 0; i < 256; ++i) pixels.push_back(descending ? 0xFF0000FF - i : 0x01000000 + i * 7);
        // Every colour again, backwards, to find each through the full list.
        for (std::uint32_t i = 0; i < 256; ++i) pixels.push_back(pixels[255 - i]);
        const Reduced out = Reduce(pixels, 32, 16);
        ASSERT_TRUE(out.ok);
        for (std::size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(out.palette[i], pixels[i]);
            EXPECT_EQ(out.indices[i], i);
            // The second half mirrors the first: pixel 256 repeats colour 255 and pixel 511
            // repeats colour 0.
            EXPECT_EQ(out.indices[256 + i], 255 - i);
        }
    }
}

TEST(QuantizeImage, TheTwoHundredFiftySeventhColourFails) {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 256; ++i) pixels.push_back(0xFF000000 | i);
    pixels.push_back(0xFF000000);  // known colours after 256 are still fine
    // 257 pixels but 256 colours: the limit counts distinct words, not pixels.
    EXPECT_TRUE(Reduce(pixels, 257, 1).ok);
    // This is the 257th distinct word. The known colour after it must not turn the failure back
    // into a success.
    pixels.push_back(0x00000000);
    pixels.push_back(0xFF000001);
    EXPECT_FALSE(Reduce(pixels, 259, 1).ok);
}

TEST(QuantizeImage, SeededPicturesMatchALinearSearchOracle) {
    std::mt19937 random(20261212);
    for (int round = 0; round < 200; ++round) {
        // At most 256 words in the pool, so each round must succeed; repeated or undrawn words
        // only lower the number of colours.
        const std::size_t colours = 1 + random() % 256;
        std::vector<std::uint32_t> pool(colours);
        for (auto& word : pool) word = static_cast<std::uint32_t>(random());
        const int width = 1 + static_cast<int>(random() % 40);
        const int height = 1 + static_cast<int>(random() % 40);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        for (auto& word : pixels) word = pool[random() % colours];

        std::vector<std::uint32_t> expectedPalette;
        std::vector<std::uint8_t> expectedIndices;
        // The oracle scans the entries found so far. For words 7, 9, 7 it adds entries 0 and 1,
        // then finds 7 again at 0, giving indices 0, 1, 0.
        for (const std::uint32_t word : pixels) {
            std::size_t entry = 0;
            while (entry < expectedPalette.size() && expectedPalette[entry] != word) ++entry;
            // A new word lands at the position the scan stopped at, so `entry` is already its
            // index. It stays at or below 255 and fits the byte.
            if (entry == expectedPalette.size()) expectedPalette.push_back(word);
            expectedIndices.push_back(static_cast<std::uint8_t>(entry));
        }
        const Reduced out = Reduce(pixels, width, height);
        ASSERT_TRUE(out.ok) << round;
        ASSERT_EQ(out.palette, Palette(expectedPalette)) << round;
        ASSERT_EQ(out.indices, expectedIndices) << round;
    }
}

// ---- the memory image's palettisation ----

TEST(PalletizeMemoryImage, KeepsIndicesAndColoursAndGivesTheSameWordsBack) {
    const std::vector<std::uint32_t> words = {0xFF00FF00, 0x80102030, 0xFF00FF00, 0x00000000, 0x80102030, 0xFFFFFFFF};
    MemoryImage image(nullptr);
    image.SetBits(words.data(), 3, 2, true);
    // Makes the alpha runs exist beforehand, so that the pointer can be compared after
    // palettising.
    image.GetRLAlphaData();
    const std::uint8_t* runs = image.mRLAlpha;
    image.mNativeAlpha = MemoryImage::NewWords(6);
    // Palettising changes how the picture is stored and not the picture, so the change count must
    // stay put.
    const int changes = image.mChangeCount;

    EXPECT_TRUE(Lyra::PalletizeMemoryImage(image));
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAlpha, runs);
    EXPECT_EQ(image.mChangeCount, changes);
    EXPECT_TRUE(image.mPalletizeWanted);
    ASSERT_NE(image.mPalette, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(image.mPalette, image.mPalette + 256),
              Palette({0xFF00FF00, 0x80102030, 0x00000000, 0xFFFFFFFF}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.mPaletteIndices, image.mPaletteIndices + 6),
              (std::vector<std::uint8_t>{0, 1, 0, 2, 1, 3}));

    // Reading the pixels rebuilds the words from palette and indices, after which the palette is
    // gone.
    EXPECT_EQ(Pixels(image), words);
    // The rebuilt buffer holds one word more than the 3 x 2 pixels, and the guard word must be in
    // it.
    EXPECT_EQ(image.mBits[6], Lyra::kPixelGuardWord);
    EXPECT_EQ(image.mPalette, nullptr);
}

TEST(PalletizeMemoryImage, AnImageAlreadyPalettisedIsLeftAsItIs) {
    const std::uint32_t words[] = {1, 2, 1};
    MemoryImage image(nullptr);
    image.SetBits(words, 3, 1, true);
    ASSERT_TRUE(Lyra::PalletizeMemoryImage(image));
    const std::uint32_t* palette = image.mPalette;
    const std::uint8_t* indices = image.mPaletteIndices;
    // A real reduction would set the wish again, as the test above shows, so finding it still
    // false proves that the second call returned early.
    image.mPalletizeWanted = false;
    EXPECT_TRUE(Lyra::PalletizeMemoryImage(image));
    EXPECT_EQ(image.mPalette, palette);
    EXPECT_EQ(image.mPaletteIndices, indices);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_FALSE(image.mPalletizeWanted);
}

TEST(PalletizeMemoryImage, TooManyColoursKeepTheWordsAndForgetTheWish) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < 257; ++i) words.push_back(0xFF000000 + i);
    MemoryImage image(nullptr);
    image.SetBits(words.data(), 257, 1, true);
    const std::uint32_t* bits = image.mBits;
    // Set by hand so that the failing call has a wish to clear.
    image.mPalletizeWanted = true;
    EXPECT_FALSE(Lyra::PalletizeMemoryImage(image));
    // The same pointer, not merely equal words: a failed reduction leaves the buffer in place.
    EXPECT_EQ(image.mBits, bits);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    EXPECT_FALSE(image.mPalletizeWanted);
    EXPECT_EQ(Pixels(image), words);
}

TEST(PalletizeMemoryImage, AnEmptyPictureIsReducedWithNoColours) {
    MemoryImage image(nullptr);
    image.SetBits(nullptr, 0, 0, true);
    EXPECT_TRUE(Lyra::PalletizeMemoryImage(image));
    // Even without pixels a palette of 256 zeros is allocated, so a palettised empty image still
    // has a non-null palette.
    ASSERT_NE(image.mPalette, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(image.mPalette, image.mPalette + 256), std::vector<std::uint32_t>(256, 0));
    EXPECT_EQ(image.mBits, nullptr);
}

TEST(PalletizeMemoryImage, RefreshesStaleFlagsFromTheWordsFirst) {
    // Alphas of 255 and 0x40: partly see-through but nowhere fully clear, so the refresh must
    // report alpha without transparency.
    const std::uint32_t words[] = {0xFF000000, 0x40000000};
    MemoryImage image(nullptr);
    image.SetBits(words, 2, 1, false);
    ASSERT_TRUE(image.mFlagsStale);
    EXPECT_TRUE(Lyra::PalletizeMemoryImage(image));
    EXPECT_FALSE(image.mFlagsStale);
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
}

}  // namespace
