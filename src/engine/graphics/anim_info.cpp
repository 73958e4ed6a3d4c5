// The animation record's normalisation: ping-pong frame maps, begin and end delays, and the
// length of one pass that the animating code wraps its clock around.
#include "engine/graphics/anim_info.hpp"

#include <numeric>

namespace Lyra {

void AnimInfo::SetPerFrameDelay(int frame, int delay) {
    if (frame < 0) return;  // outside the record's model; refusing spares the list a huge resize
    const auto index = static_cast<std::size_t>(frame);
    if (index >= mPerFrameDelay.size()) mPerFrameDelay.resize(index + 1, 0);
    mPerFrameDelay[index] = delay;
}

void AnimInfo::Compute(int celCount, int beginDelay, int endDelay) {
    mNumCels = celCount < 1 ? 1 : celCount;
    if (mFrameDelay < 1) mFrameDelay = 1;
    if (mAnimType == ANIM_PINGPONG && mNumCels > 1) {
        mFrameMap.clear();
        for (int cel = 0; cel < celCount; ++cel) mFrameMap.push_back(cel);
        for (int cel = celCount - 2; cel >= 1; --cel) mFrameMap.push_back(cel);
    }
    if (!mFrameMap.empty()) mNumCels = static_cast<int>(mFrameMap.size());
    if (beginDelay > 0) SetPerFrameDelay(0, beginDelay);
    // With one frame this overrides the begin delay, as the end is then the beginning.
    if (endDelay > 0) SetPerFrameDelay(mNumCels - 1, endDelay);
    if (mPerFrameDelay.empty()) {
        mTotalAnimTime = mFrameDelay * mNumCels;
        return;
    }
    mPerFrameDelay.resize(static_cast<std::size_t>(mNumCels), 0);
    for (int& delay : mPerFrameDelay) {
        if (delay < 1) delay = mFrameDelay;
    }
    mTotalAnimTime = std::accumulate(mPerFrameDelay.begin(), mPerFrameDelay.end(), 0);
}

}  // namespace Lyra
