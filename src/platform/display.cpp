// The checks every display back end makes before it presents a frame.
#include "platform/display.hpp"

namespace platform {

// The tests run from loss to lock to rectangle, and the first that fails decides the answer. *area
// is written only when the answer is ok, and is then empty if the source lies wholly outside the
// frame.
SurfaceResult Display::check_presentable(Surface& frame, std::optional<Rect> source, Rect* area) {
    if (faults_.lose_surfaces) frame.mark_lost();
    if (frame.is_lost()) {
        last_error_ = "the frame's surface is lost";
        return SurfaceResult::lost;
    }
    if (frame.lock_count() > 0) {
        last_error_ = "the frame's surface is locked";
        return SurfaceResult::busy;
    }
    const Rect wanted = source.value_or(frame.bounds());
    if (wanted.right < wanted.left || wanted.bottom < wanted.top) {
        last_error_ = "the rectangle to present is inverted";
        return SurfaceResult::invalid_rect;
    }
    *area = intersect(wanted, frame.bounds());
    return SurfaceResult::ok;
}

}  // namespace platform
