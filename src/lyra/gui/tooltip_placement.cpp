// The tooltip's place beside its control: the four sides in turn, each with the few places along
// it where the tooltip's edge meets another control's edge or gap; a free one nearest the centred
// place wins, else the one that hides the least of the others.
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

// The start of a span of `length` moved inside [room start + gap, room end - gap).
int within(int start, int length, Span room) {
    return std::max(room.start + kTooltipGap, std::min(start, room.end - kTooltipGap - length));
}

// One side of the owner: the tooltip's fixed coordinate across the side and the axis it slides on.
struct Side {
    bool along_x = true;  // above and below slide on x; right and left on y
    int fixed = 0;        // top for above and below, left for right and left
    Span beside;          // the owner's span on that axis
    int length = 0;       // the tooltip's
    Span room;            // the area's
    int centred() const { return within(beside.start + beside.length() / 2 - length / 2, length, room); }
};

Side side_of(bool along_x, int fixed, const math::Rect<int>& owner, math::Dimensions2<int> size,
             const math::Rect<int>& area) {
    if (along_x) return {true, fixed, {owner.left(), owner.right()}, size.width, {area.left(), area.right()}};
    return {false, fixed, {owner.top(), owner.bottom()}, size.height, {area.top(), area.bottom()}};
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

// How much of the other controls a tooltip there hides, in pixels: a tile whose edge it grazes
// still shows its picture, one it lies on is gone, and the sum weighs the two as a player does.
long long covered_area(const math::Rect<int>& place, const std::vector<math::Rect<int>>& others) {
    long long area = 0;
    for (const math::Rect<int>& other : others) {
        area += static_cast<long long>(overlap({place.left(), place.right()}, {other.left(), other.right()})) *
                overlap({place.top(), place.bottom()}, {other.top(), other.bottom()});
    }
    return area;
}

// The places along a side worth trying: the centred one, the ends of the slide, and those where
// the tooltip's edge meets another control's edge or its gap. The hidden area changes linearly
// between such places, so the least of it over the whole slide is found among them.
std::vector<int> places_along(const Side& side, const std::vector<math::Rect<int>>& others) {
    const int length = side.length;
    // Slid further, the tooltip reads as its neighbour's.
    const int least_beside = std::max(1, std::min(side.beside.length(), length) / 2);
    std::vector<int> tried{side.centred(), side.beside.start + least_beside - length, side.beside.end - least_beside};
    for (const math::Rect<int>& other : others) {
        const Span blocking =
            side.along_x ? Span{other.left(), other.right()} : Span{other.top(), other.bottom()};
        for (const int edge : {blocking.start, blocking.end}) {
            tried.push_back(edge);
            tried.push_back(edge - length);
        }
        tried.push_back(blocking.end + kTooltipGap);
        tried.push_back(blocking.start - kTooltipGap - length);
    }
    std::vector<int> places;
    for (const int along : tried) {
        const int inside = within(along, length, side.room);
        if (overlap({inside, inside + length}, side.beside) >= least_beside) places.push_back(inside);
    }
    return places;
}

}  // namespace

std::optional<math::Point2<int>> place_tooltip_beside(math::Dimensions2<int> size,
                                                      const math::Rect<int>& owner,
                                                      math::Dimensions2<int> screen,
                                                      const std::vector<math::Rect<int>>& others) {
    return place_tooltip_within(size, owner, math::Rect<int>({0, 0}, screen), others);
}

std::optional<math::Point2<int>> place_tooltip_within(math::Dimensions2<int> size,
                                                      const math::Rect<int>& owner,
                                                      const math::Rect<int>& area,
                                                      const std::vector<math::Rect<int>>& others) {
    const bool fits_across = size.width <= area.width() - 2 * kTooltipGap;
    const bool fits_down = size.height <= area.height() - 2 * kTooltipGap;
    const int above = owner.top() - kTooltipGap - size.height;
    const int below = owner.bottom() + kTooltipGap;
    const int right = owner.right() + kTooltipGap;
    const int left = owner.left() - kTooltipGap - size.width;
    std::vector<Side> sides;
    if (fits_across && above >= area.top() + kTooltipGap) sides.push_back(side_of(true, above, owner, size, area));
    if (fits_across && below + size.height <= area.bottom() - kTooltipGap)
        sides.push_back(side_of(true, below, owner, size, area));
    if (fits_down && right + size.width <= area.right() - kTooltipGap)
        sides.push_back(side_of(false, right, owner, size, area));
    if (fits_down && left >= area.left() + kTooltipGap) sides.push_back(side_of(false, left, owner, size, area));
    if (sides.empty()) return std::nullopt;

    // A free place nearest its centred one, on the first side that has one.
    for (const Side& side : sides) {
        const int centred = side.centred();
        std::optional<int> best;
        for (const int along : places_along(side, others)) {
            if (!keeps_off(rect_at(side, along, size), others)) continue;
            if (!best || std::abs(along - centred) < std::abs(*best - centred)) best = along;
        }
        if (best) return rect_at(side, *best, size).position();
    }
    // Every side is crowded, as in a room of tiles: the place that hides least of the others,
    // the earlier side and the place nearer its centre winning a tie.
    std::optional<math::Rect<int>> least;
    long long least_area = 0;
    for (const Side& side : sides) {
        const int centred = side.centred();
        std::optional<int> best;
        long long best_area = 0;
        for (const int along : places_along(side, others)) {
            const long long area = covered_area(rect_at(side, along, size), others);
            if (!best || area < best_area ||
                (area == best_area && std::abs(along - centred) < std::abs(*best - centred))) {
                best = along;
                best_area = area;
            }
        }
        if (best && (!least || best_area < least_area)) {
            least = rect_at(side, *best, size);
            least_area = best_area;
        }
    }
    if (least) return least->position();
    return rect_at(sides.front(), sides.front().centred(), size).position();
}

}  // namespace tolva::lyra
