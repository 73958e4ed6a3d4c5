// The tooltip's place beside its control: the four sides in turn, each with the few places along
// it where the tooltip's edge meets another control's gap, the one nearest the centred place kept.
#include "lyra/gui/tooltip_placement.hpp"

#include <algorithm>
#include <cstdlib>

namespace tolva::lyra {

namespace {

// A span on one axis, start inside, end outside.
struct Span {
    int start = 0;
    int end = 0;
    int length() const { return end - start; }
};

int overlap(Span a, Span b) {
    return std::max(0, std::min(a.end, b.end) - std::max(a.start, b.start));
}

// The start of a span of `length` moved inside [gap, room - gap).
int within(int start, int length, int room) {
    return std::max(kTooltipGap, std::min(start, room - kTooltipGap - length));
}

// One side of the owner: the tooltip's fixed coordinate across the side and the axis it slides on.
struct Side {
    bool along_x = true;  // above and below slide on x; right and left on y
    int fixed = 0;        // top for above and below, left for right and left
    Span beside;          // the owner's span on that axis
    int length = 0;       // the tooltip's
    int room = 0;         // the screen's
    int centred() const { return within(beside.start + beside.length() / 2 - length / 2, length, room); }
};

Side side_of(bool along_x, int fixed, const math::Rect<int>& owner, math::Dimensions2<int> size,
             math::Dimensions2<int> screen) {
    if (along_x) return {true, fixed, {owner.left(), owner.right()}, size.width, screen.width};
    return {false, fixed, {owner.top(), owner.bottom()}, size.height, screen.height};
}

math::Rect<int> rect_at(const Side& side, int along, math::Dimensions2<int> size) {
    return side.along_x ? math::Rect<int>({along, side.fixed}, size)
                        : math::Rect<int>({side.fixed, along}, size);
}

bool keeps_off(const math::Rect<int>& place, const std::vector<math::Rect<int>>& others) {
    const math::Rect<int> kept(place.left() - kTooltipGap, place.top() - kTooltipGap,
                               place.right() + kTooltipGap, place.bottom() + kTooltipGap);
    return std::none_of(others.begin(), others.end(), [&kept](const math::Rect<int>& other) {
        return kept.left() < other.right() && other.left() < kept.right() && kept.top() < other.bottom() &&
               other.top() < kept.bottom();
    });
}

}  // namespace

std::optional<math::Point2<int>> place_tooltip_beside(math::Dimensions2<int> size,
                                                      const math::Rect<int>& owner,
                                                      math::Dimensions2<int> screen,
                                                      const std::vector<math::Rect<int>>& others) {
    const bool fits_across = size.width <= screen.width - 2 * kTooltipGap;
    const bool fits_down = size.height <= screen.height - 2 * kTooltipGap;
    const int above = owner.top() - kTooltipGap - size.height;
    const int below = owner.bottom() + kTooltipGap;
    const int right = owner.right() + kTooltipGap;
    const int left = owner.left() - kTooltipGap - size.width;
    std::vector<Side> sides;
    if (fits_across && above >= kTooltipGap) sides.push_back(side_of(true, above, owner, size, screen));
    if (fits_across && below + size.height <= screen.height - kTooltipGap)
        sides.push_back(side_of(true, below, owner, size, screen));
    if (fits_down && right + size.width <= screen.width - kTooltipGap)
        sides.push_back(side_of(false, right, owner, size, screen));
    if (fits_down && left >= kTooltipGap) sides.push_back(side_of(false, left, owner, size, screen));
    if (sides.empty()) return std::nullopt;

    for (const Side& side : sides) {
        const int length = side.length;
        const int centred = side.centred();
        // Slid further, the tooltip reads as its neighbour's.
        const int least_beside = std::max(1, std::min(side.beside.length(), length) / 2);
        // A free place nearest the centred one touches the gap of some control, unless it is the
        // centred place itself.
        std::vector<int> tried{centred};
        for (const math::Rect<int>& other : others) {
            const Span blocking =
                side.along_x ? Span{other.left(), other.right()} : Span{other.top(), other.bottom()};
            tried.push_back(within(blocking.end + kTooltipGap, length, side.room));
            tried.push_back(within(blocking.start - kTooltipGap - length, length, side.room));
        }
        std::optional<int> best;
        for (const int along : tried) {
            if (overlap({along, along + length}, side.beside) < least_beside) continue;
            if (!keeps_off(rect_at(side, along, size), others)) continue;
            if (!best || std::abs(along - centred) < std::abs(*best - centred)) best = along;
        }
        if (best) return rect_at(side, *best, size).position();
    }
    // Every side is crowded: the tooltip stands where it always stood, next to its control.
    return rect_at(sides.front(), sides.front().centred(), size).position();
}

}  // namespace tolva::lyra
