// The pixels a picture drawn later hides from the pieces drawn before it: the runs of its wholly
// opaque texels, where the picture lands on the target. Whatever the pieces under it would put
// there is drawn over, so they may leave those pixels alone (a logo over a turning sunburst).
#pragma once

#include "platform/device3d.hpp"

namespace Lyra {
class MemoryImage;
struct Rect;
}  // namespace Lyra

namespace tolva::lyra::a3d {

// Runs of at least `least_run` opaque texels in each row of `source` (a part of the picture), as
// target spans with the part's corner at (x, y); none where the picture's pixels are not held.
platform::HiddenSpans opaque_spans(const Lyra::MemoryImage& picture, const Lyra::Rect& source, int x, int y,
                                   int least_run);

}  // namespace tolva::lyra::a3d
