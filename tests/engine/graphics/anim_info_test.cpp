// The animation record's normalisation: defaults, per-frame delays and Compute's steps.
#include "engine/graphics/anim_info.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace {

using Lyra::AnimInfo;

// A record that never went through Compute still counts one frame with a delay of 1, and its empty
// tables mean that no frame has its own delay or remapped cel.
TEST(AnimInfo, DefaultsAreOneFrameOfDelayOne) {
    const AnimInfo info;
    EXPECT_EQ(info.mAnimType, AnimInfo::ANIM_NONE);
    EXPECT_EQ(info.mFrameDelay, 1);
    EXPECT_EQ(info.mNumCels, 1);
    EXPECT_TRUE(info.mPerFrameDelay.empty());
    EXPECT_TRUE(info.mFrameMap.empty());
}

// The index decides the size: writing index 3 into an empty list makes four entries, the gap
// filled with 0, while index 1 then overwrites in place and keeps the length and the other
// entries.
TEST(AnimInfo, SetPerFrameDelayGrowsWithZeros) {
    AnimInfo info;
    info.SetPerFrameDelay(3, 40);
    EXPECT_EQ(info.mPerFrameDelay, (std::vector<int>{0, 0, 0, 40}));
    info.SetPerFrameDelay(1, 7);
    EXPECT_EQ(info.mPerFrameDelay, (std::vector<int>{0, 7, 0, 40}));
}

// Ping-pong (type 2) runs up and back without repeating either end, so 4 cels give 4 + 2 = 6
// frames and, at delay 5, a total of 30. A begin or end delay forces a per-frame table: delay 2
// with end delay 9 gives 2 + 2 + 9 = 13.
TEST(AnimInfo, ComputeNormalisesTheRecord) {
    const struct {
        const char* name;
        int type, frameDelay;
        std::vector<int> perFrameDelay, frameMap;
        int celCount, beginDelay, endDelay;
        int expectedCels, expectedFrameDelay;
        std::vector<int> expectedDelays, expectedMap;
        int expectedTotal;
    } cases[] = {
        {"ping-pong of 4", 2, 5, {}, {}, 4, 0, 0, 6, 5, {}, {0, 1, 2, 3, 2, 1}, 30},
        {"ping-pong of 2", 2, 5, {}, {}, 2, 0, 0, 2, 5, {}, {0, 1}, 10},
        {"ping-pong of 1", 2, 5, {}, {}, 1, 0, 0, 1, 5, {}, {}, 5},
        {"ping-pong replaces a map", 2, 1, {}, {3, 3}, 3, 0, 0, 4, 1, {}, {0, 1, 2, 1}, 4},
        {"zero delay, begin delay", 0, 0, {}, {}, 3, 10, 0, 3, 1, {10, 1, 1}, {}, 12},
        {"end delay", 3, 2, {}, {}, 3, 0, 9, 3, 2, {2, 2, 9}, {}, 13},
        {"one frame: end overrides begin", 1, 4, {}, {}, 1, 10, 20, 1, 4, {20}, {}, 20},
        {"map sets the frame count", 3, 2, {}, {0, 1, 2, 1, 0}, 3, 0, 0, 5, 2, {}, {0, 1, 2, 1, 0}, 10},
        {"long delay list is cut", 0, 3, {5, 6, 7, 8}, {}, 2, 0, 0, 2, 3, {5, 6}, {}, 11},
        {"short delay list is padded", 0, 3, {5}, {}, 3, 0, 0, 3, 3, {5, 3, 3}, {}, 11},
        {"cel count below 1", 0, 2, {}, {}, 0, 0, 0, 1, 2, {}, {}, 2},
    };
    // A fresh record per row keeps tables left by one Compute out of the next.
    for (const auto& c : cases) {
        AnimInfo info;
        info.mAnimType = c.type;
        info.mFrameDelay = c.frameDelay;
        info.mPerFrameDelay = c.perFrameDelay;
        info.mFrameMap = c.frameMap;
        info.Compute(c.celCount, c.beginDelay, c.endDelay);
        EXPECT_EQ(info.mNumCels, c.expectedCels) << c.name;
        EXPECT_EQ(info.mFrameDelay, c.expectedFrameDelay) << c.name;
        EXPECT_EQ(info.mPerFrameDelay, c.expectedDelays) << c.name;
        EXPECT_EQ(info.mFrameMap, c.expectedMap) << c.name;
        EXPECT_EQ(info.mTotalAnimTime, c.expectedTotal) << c.name;
    }
}

}  // namespace
