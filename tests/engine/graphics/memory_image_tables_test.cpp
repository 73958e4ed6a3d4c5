// The tables beside the picture: NativeAlpha words for 8-8-8-8 and 5-6-5 displays, and the
// RLAlpha and RLAdditive run lengths, as literal tables.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/native_display.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

using Lyra::MemoryImage;
using Lyra::NativeDisplay;

// Checks the lookup tables that a MemoryImage derives from its pixels against values worked out by
// hand. The tests load words with SetBits and then ask getters for tables, which are built on
// first request and kept until the pixels change. A run-length entry tells how many pixels, itself
// included, are left in its run within the row. The two display layouts supply the masks, bit
// counts and shifts on which the premultiplied words and the additive runs depend.
NativeDisplay MakeDisplay(std::uint32_t red, std::uint32_t green, std::uint32_t blue, int redBits, int greenBits,
                          int blueBits, int redShift, int greenShift, int blueShift) {
    NativeDisplay display;
    display.mRedMask = red, display.mGreenMask = green, display.mBlueMask = blue;
    display.mRedBitCount = redBits, display.mGreenBitCount = greenBits, display.mBlueBitCount = blueBits;
    display.mRedShift = redShift, display.mGreenShift = greenShift, display.mBlueShift = blueShift;
    return display;
}

const NativeDisplay kX8R8G8B8 = MakeDisplay(0xFF0000, 0xFF00, 0xFF, 8, 8, 8, 16, 8, 0);
const NativeDisplay kR5G6B5 = MakeDisplay(0xF800, 0x7E0, 0x1F, 5, 6, 5, 11, 5, 0);

std::vector<std::uint8_t> Bytes(const std::uint8_t* table, std::size_t count) {
    return std::vector<std::uint8_t>(table, table + count);
}

TEST(MemoryImageTables, NativeAlphaPremultipliesIntoTheDisplayLayout) {
    // Each channel is scaled by alpha over 255 and cut to the display's bits, while alpha stays in
    // the top byte. For 0x80FF8040 the channels become 0x80, 0x40 and 0x20. On 5-6-5 they shrink
    // to 16, 16 and 4, which shifted by 11, 5 and 0 make 0x8204, hence 0x80008204.
    const std::uint32_t words[] = {0xFFFFFFFF, 0x80FF8040, 0x00FFFFFF, 0xFF081020, 0x7F7F7F7F};
    const struct {
        const NativeDisplay* display;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {&kX8R8G8B8, {0xFFFFFFFF, 0x80804020, 0x00000000, 0xFF081020, 0x7F3F3F3F}},
        {&kR5G6B5, {0xFF00FFFF, 0x80008204, 0x00000000, 0xFF000884, 0x7F0039E7}},
    };
    for (const auto& c : cases) {
        MemoryImage image(nullptr);
        // No commit here, so the flags start out stale; the last check of the loop shows that
        // building NativeAlpha refreshes them as well.
        image.SetBits(words, 5, 1, false);
        NativeDisplay display = *c.display;
        const std::uint32_t* native = image.GetNativeAlphaData(&display);
        EXPECT_EQ(std::vector<std::uint32_t>(native, native + 5), c.expected);
        // Built once: a second display does not rebuild it.
        EXPECT_EQ(image.GetNativeAlphaData(const_cast<NativeDisplay*>(&kR5G6B5)), native);
        EXPECT_FALSE(image.mFlagsStale);
    }
}

TEST(MemoryImageTables, RLAlphaCutsEachRowIntoRunsOfOneClass) {
    // The alpha byte alone sets the class: 255 is opaque, 0 is transparent and anything between is
    // partial, so 0x01 and 0xFE belong together. In the third case they still form two runs,
    // because one ends the first row and the other starts the second.
    constexpr std::uint32_t O = 0xFF000000, P = 0x80000000, T = 0x00000000;
    const struct {
        int width, height;
        std::vector<std::uint32_t> words;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {4, 1, {O, P, P, T}, {1, 2, 1, 1}},
        {3, 2, {O, O, O, O, O, O}, {3, 2, 1, 3, 2, 1}},
        {3, 2, {T, P, 0x01000000, 0xFE000000, P, T}, {1, 2, 1, 2, 1, 1}},
        {1, 3, {O, O, O}, {1, 1, 1}},
        {5, 1, {T, T, O, T, T}, {2, 1, 1, 2, 1}},
    };
    for (const auto& c : cases) {
        MemoryImage image(nullptr);
        image.SetBits(c.words.data(), c.width, c.height, false);
        EXPECT_EQ(Bytes(image.GetRLAlphaData(), c.words.size()), c.expected) << c.width << "x" << c.height;
    }
}

TEST(MemoryImageTables, LongRunsAreCappedAt255) {
    MemoryImage image(nullptr);
    const std::vector<std::uint32_t> row(300, 0xFF00FF00);
    image.SetBits(row.data(), 300, 1, true);
    const std::vector<std::uint8_t> runs = Bytes(image.GetRLAlphaData(), 300);
    // An entry is one byte, so longer remainders are stored as 255. The first pixel has 300 left
    // and the 46th has exactly 255, which makes 46 capped entries; the other 254 count down to 1.
    std::vector<std::uint8_t> expected(46, 255);
    for (int left = 254; left >= 1; --left) expected.push_back(static_cast<std::uint8_t>(left));
    EXPECT_EQ(runs, expected);
}

TEST(MemoryImageTables, RLAlphaRefreshesStaleFlagsEvenWhenBuilt) {
    MemoryImage image(nullptr);
    const std::uint32_t words[] = {0x00000000, 0xFF000000};
    image.SetBits(words, 2, 1, true);
    const std::uint8_t* runs = image.GetRLAlphaData();
    // A wrong flag is planted and marked stale, so only a real rescan of the pixels can turn it
    // true again while the table itself stays the same buffer.
    image.mHasTrans = false;
    image.mFlagsStale = true;
    EXPECT_EQ(image.GetRLAlphaData(), runs);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_FALSE(image.mFlagsStale);
}

// The class here is whether the premultiplied colour is zero, so the table rests on NativeAlpha
// and on the layout. 0x01FFFFFF leaves 1 in each channel, which counts at eight bits but vanishes
// when cut to five or six.
TEST(MemoryImageTables, RLAdditiveSeparatesPixelsThatAddNothing) {
    const struct {
        const NativeDisplay* display;
        std::vector<std::uint32_t> words;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        // Transparent and black add nothing; a dim partial pixel still adds.
        {&kX8R8G8B8, {0x00FFFFFF, 0xFF000000, 0x80FFFFFF, 0x01FFFFFF, 0xFF000000}, {2, 1, 2, 1, 1}},
        // On 5-6-5 a faint pixel premultiplies to nothing.
        {&kR5G6B5, {0x01FFFFFF, 0x10101010, 0xFFFFFFFF, 0xFFFFFFFF, 0x00FFFFFF}, {2, 1, 2, 1, 1}},
    };
    for (const auto& c : cases) {
        MemoryImage image(nullptr);
        image.SetBits(c.words.data(), 5, 1, false);
        NativeDisplay display = *c.display;
        EXPECT_EQ(Bytes(image.GetRLAdditiveData(&display), 5), c.expected);
        EXPECT_NE(image.mNativeAlpha, nullptr);
    }
}

TEST(MemoryImageTables, OnePixelWideImagesAreAllOnes) {
    MemoryImage image(nullptr);
    // The first two pixels are both opaque, yet each gets 1, since a run ends with its row and
    // every row is one pixel long.
    const std::uint32_t words[] = {0xFFFFFFFF, 0xFFFFFFFF, 0, 0x80FFFFFF};
    image.SetBits(words, 1, 4, true);
    NativeDisplay display = kX8R8G8B8;
    EXPECT_EQ(Bytes(image.GetRLAlphaData(), 4), (std::vector<std::uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(Bytes(image.GetRLAdditiveData(&display), 4), (std::vector<std::uint8_t>{1, 1, 1, 1}));
}

TEST(MemoryImageTables, EveryChangeDropsTheTables) {
    MemoryImage image(nullptr);
    const std::uint32_t words[] = {0xFF000000, 0x00000000};
    image.SetBits(words, 2, 1, true);
    NativeDisplay display = kX8R8G8B8;
    image.GetRLAdditiveData(&display);
    image.GetRLAlphaData();
    image.OnPixelsChanged();
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mRLAdditive, nullptr);
    EXPECT_TRUE(image.mFlagsStale);
    EXPECT_EQ(image.mChangeCount, 2);
    // A direct write to mBits shows up in the runs only because the tables were dropped and not
    // requested since; a table already built would be handed back as it was.
    image.mBits[1] = 0xFF000000;
    EXPECT_EQ(Bytes(image.GetRLAlphaData(), 2), (std::vector<std::uint8_t>{2, 1}));
    EXPECT_FALSE(image.mHasTrans);
}

}  // namespace
