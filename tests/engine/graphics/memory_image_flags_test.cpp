// The transparency flags of large pictures: a lone clear or see-through pixel is found wherever it
// lies, however many pixels come before it, and only opaque pixels leave both flags off.
#include "engine/graphics/memory_image.hpp"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(MemoryImageFlags, ALonePixelIsFoundAnywhereInALargePicture) {
    constexpr int kSide = 181;  // 32761 pixels: several scan blocks and a short last one
    constexpr std::size_t kLast = std::size_t{kSide} * kSide - 1;
    constexpr std::size_t kNone = ~std::size_t{0};
    const struct {
        std::size_t clearAt, partialAt;
        std::uint32_t partialAlpha;
    } cases[] = {
        {kNone, kNone, 0}, {kLast, kNone, 0},   {kNone, kLast, 0xFE}, {kNone, 9000, 0x01},
        {0, kLast, 0x80},  {kLast, 0, 0x80},    {4095, 4096, 0x7F},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> words(kLast + 1, 0xFF336699u);
        if (c.clearAt != kNone) words[c.clearAt] = 0x00336699u;
        if (c.partialAt != kNone) words[c.partialAt] = c.partialAlpha << 24 | 0x336699u;
        Lyra::MemoryImage image(nullptr);
        image.SetBits(words.data(), kSide, kSide, true);
        EXPECT_EQ(image.mHasTrans, c.clearAt != kNone) << c.clearAt << " " << c.partialAt;
        EXPECT_EQ(image.mHasAlpha, c.partialAt != kNone) << c.clearAt << " " << c.partialAt;
    }
}

}  // namespace
