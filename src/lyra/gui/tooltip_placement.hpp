// Where a hover's tooltip stands: beside the control it tells of, inside the screen, and where it
// can, off every other control of that screen. Plain rectangles in, a top-left corner out, so the
// choice is made apart from the widget tree that supplies them.
#pragma once

#include <optional>
#include <vector>

#include "base/values/rect.hpp"

namespace tolva::lyra {

// Between a tooltip and its control, another control or the screen's edge: a frame that touches
// either reads as part of it.
inline constexpr int kTooltipGap = 4;

// The top-left corner for a tooltip of `size` beside `owner`: above it, else below, else right,
// else left, kTooltipGap off it and off the screen's edges. Along each side the tooltip may slide
// off its centred place, as little as it must and never so far that less than half of the owner's
// span (or of its own, when shorter) lies next to it, to a place that keeps kTooltipGap off every
// rectangle of `others`; the first side with such a place wins. With no such place anywhere it
// stands where it hides the least area of them (the earlier side, then the place nearer its
// centred one, winning a tie); nullopt when it fits on no side.
std::optional<math::Point2<int>> place_tooltip_beside(math::Dimensions2<int> size,
                                                      const math::Rect<int>& owner,
                                                      math::Dimensions2<int> screen,
                                                      const std::vector<math::Rect<int>>& others);
// The same within `area` of the screen instead of the whole of it: kTooltipGap inside its edges.
std::optional<math::Point2<int>> place_tooltip_within(math::Dimensions2<int> size,
                                                      const math::Rect<int>& owner,
                                                      const math::Rect<int>& area,
                                                      const std::vector<math::Rect<int>>& others);

}  // namespace tolva::lyra
