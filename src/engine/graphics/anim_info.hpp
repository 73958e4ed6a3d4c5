// The animation record an image may carry: its kind, timing and frame tables. A plain value: the
// tables are owned, so a copy never shares them with its source.
#pragma once

#include <vector>

namespace Lyra {

struct AnimInfo {
    // Values of mAnimType, as the resource words "none", "once", "pingpong" and "loop" give them.
    enum { ANIM_NONE = 0, ANIM_ONCE = 1, ANIM_PINGPONG = 2, ANIM_LOOP = 3 };

    int mAnimType = ANIM_NONE;
    int mFrameDelay = 1;
    int mNumCels = 1;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap;
    // Set by Compute; nothing reads it before.
    int mTotalAnimTime = 0;

    // Grows the delay list with zeros (frames that then take mFrameDelay) up to frame. frame must
    // not be negative.
    void SetPerFrameDelay(int frame, int delay);
    // Normalises the record after the loader filled it and sums one pass into mTotalAnimTime. A
    // frame map from the resource entry sets the frame count, whatever celCount says.
    void Compute(int celCount, int beginDelay, int endDelay);
};

}  // namespace Lyra
