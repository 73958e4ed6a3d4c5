// Colour construction, packing and comparison, as tables of inputs and expected channels.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/graphics/anim_info.hpp"
#include "engine/graphics/color.hpp"

namespace {

// Plain ints, so expected values such as -1 or 300 are compared without being narrowed to a byte.
struct Channels {
    int red, green, blue, alpha;
};

// Uses EXPECT so one call reports every wrong channel. Failures point at this helper, which is why
// table loops add a trace naming the row.
void expect_channels(const Lyra::Color& c, Channels want) {
    EXPECT_EQ(c.mRed, want.red);
    EXPECT_EQ(c.mGreen, want.green);
    EXPECT_EQ(c.mBlue, want.blue);
    EXPECT_EQ(c.mAlpha, want.alpha);
}

TEST(Color, ConstructorsFillChannelsAndDefaultAlphaOpaque) {
    const int grey[3] = {80, 80, 80};
    expect_channels(Lyra::Color(), {0, 0, 0, 255});
    expect_channels(Lyra::Color(1, 2, 3), {1, 2, 3, 255});
    expect_channels(Lyra::Color(1, 2, 3, 4), {1, 2, 3, 4});
    expect_channels(Lyra::Color(grey), {80, 80, 80, 255});
    // Out-of-range channels are kept as given.
    expect_channels(Lyra::Color(-1, 300, 256, 999), {-1, 300, 256, 999});
}

// Alpha sits in the top byte, then red, green and blue. A top byte of 0 is read as 255, so
// 0x01000000 holds the lowest alpha that unpacks as itself.
TEST(Color, UnpacksByBytesWithZeroAlphaMeaningOpaque) {
    struct Case {
        std::uint32_t packed;
        Channels want;
    };
    const Case cases[] = {
        {0x00000000u, {0, 0, 0, 255}},
        {0x00FF0000u, {255, 0, 0, 255}},
        {0x0000FF00u, {0, 255, 0, 255}},
        {0x000000FFu, {0, 0, 255, 255}},
        {0x01000000u, {0, 0, 0, 1}},
        {0x80FFFFFFu, {255, 255, 255, 128}},
        {0xFF123456u, {0x12, 0x34, 0x56, 255}},
        {0x7F010203u, {1, 2, 3, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        // Words from 0x80000000 up turn negative in this cast, yet must give alpha 128 for
        // 0x80FFFFFF, not a sign-extended value.
        expect_channels(Lyra::Color(static_cast<int>(c.packed)), c.want);
    }
}

// Blue 300 is 0x12C: 0x2C stays in the blue byte and the 1 lands in green, giving 0x00012C under
// the alpha.
TEST(Color, PacksUnmaskedSoOutOfRangeChannelsSpill) {
    struct Case {
        Lyra::Color colour;
        std::uint32_t packed;
    };
    const Case cases[] = {
        {Lyra::Color(), 0xFF000000u},
        {Lyra::Color(0x12, 0x34, 0x56, 0x78), 0x78123456u},
        {Lyra::Color(255, 255, 255, 128), 0x80FFFFFFu},
        {Lyra::Color(0, 0, 300, 255), 0xFF00012Cu},  // blue 300 carries into the green byte
        {Lyra::Color(1, 2, 3, 0), 0x00010203u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(static_cast<std::uint32_t>(c.colour.ToInt()), c.packed);
    }
}

// Alpha 0 packs to 0x000A141E, which the unpacking constructor takes for opaque, so a round trip
// turns a fully transparent colour solid.
TEST(Color, ZeroAlphaDoesNotSurviveThePackedForm) {
    const Lyra::Color transparent(10, 20, 30, 0);
    EXPECT_LT(static_cast<std::uint32_t>(transparent.ToInt()), 0x1000000u);
    expect_channels(Lyra::Color(transparent.ToInt()), {10, 20, 30, 255});
}

TEST(Color, EqualityLooksAtAllFourChannels) {
    const Lyra::Color base(1, 2, 3, 4);
    EXPECT_TRUE(base == Lyra::Color(1, 2, 3, 4));
    EXPECT_FALSE(base != Lyra::Color(1, 2, 3, 4));
    // Each entry differs from the base in exactly one channel, so a comparison that skipped a
    // channel would fail on its entry.
    const Lyra::Color different[] = {{9, 2, 3, 4}, {1, 9, 3, 4}, {1, 2, 9, 4}, {1, 2, 3, 9}};
    for (const Lyra::Color& other : different) {
        EXPECT_FALSE(base == other);
        EXPECT_TRUE(base != other);
    }
}

// The fields are set by hand because Compute would replace this map with the ping-pong order 0, 1,
// 2, 1.
TEST(AnimInfo, CopyOwnsSeparateTables) {
    Lyra::AnimInfo source;
    source.mAnimType = 2;
    source.mFrameDelay = 50;
    source.mNumCels = 3;
    source.mPerFrameDelay = {10, 20, 30};
    source.mFrameMap = {0, 2, 1};
    source.mTotalAnimTime = 60;

    Lyra::AnimInfo copy(source);
    // Changing an element and growing a table after the copy would both show through if the two
    // records shared storage.
    source.mPerFrameDelay[0] = 99;
    source.mFrameMap.push_back(7);
    EXPECT_EQ(copy.mAnimType, 2);
    EXPECT_EQ(copy.mFrameDelay, 50);
    EXPECT_EQ(copy.mNumCels, 3);
    EXPECT_EQ(copy.mPerFrameDelay, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(copy.mFrameMap, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(copy.mTotalAnimTime, 60);

    const Lyra::AnimInfo empty_copy{Lyra::AnimInfo{}};
    EXPECT_TRUE(empty_copy.mPerFrameDelay.empty());
    EXPECT_TRUE(empty_copy.mFrameMap.empty());
}

}  // namespace
