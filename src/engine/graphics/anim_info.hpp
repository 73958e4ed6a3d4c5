// The animation record an image may carry: its kind, timing and frame tables. A plain value: the
// tables are owned, so a copy never shares them with its source.
#pragma once

#include <vector>

namespace Lyra {

struct AnimInfo {
    int mAnimType = 0;
    int mFrameDelay = 0;
    int mNumCels = 0;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap;
    int mTotalAnimTime = 0;
};

}  // namespace Lyra
