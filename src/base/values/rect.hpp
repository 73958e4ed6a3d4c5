// The rectangle of the maker's controls, spots and animation frames, kept as two corners: the
// top-left corner inside it and the bottom-right corner just outside it. The float form serves
// the bounds of a transformed frame and can grow to take in another span.
#pragma once

#include "base/values/point2.hpp"

namespace tolva::math {

template <class T>
struct Rect {
    Point2<T> top_left{};
    Point2<T> bottom_right{};

    constexpr Rect() = default;
    // Left, top, right, bottom: corners, not position and size.
    constexpr Rect(T left, T top, T right, T bottom) : top_left(left, top), bottom_right(right, bottom) {}
    constexpr Rect(Point2<T> position, Dimensions2<T> size)
        : top_left(position), bottom_right(position + size) {}

    constexpr T left() const { return top_left.x; }
    constexpr T top() const { return top_left.y; }
    constexpr T right() const { return bottom_right.x; }
    constexpr T bottom() const { return bottom_right.y; }
    constexpr T width() const { return T(right() - left()); }
    constexpr T height() const { return T(bottom() - top()); }
    constexpr Dimensions2<T> dimensions() const { return dimensions_between(top_left, bottom_right); }
    constexpr Point2<T> position() const { return top_left; }

    void set_position(Point2<T> point) {
        const Point2<T> shift = point - top_left;
        top_left += shift;
        bottom_right += shift;
    }
    void set_dimensions(Dimensions2<T> size) { bottom_right = top_left + size; }
    // Left and top edges inside, right and bottom outside.
    constexpr bool contains(Point2<T> point) const {
        return left() <= point.x && point.x < right() && top() <= point.y && point.y < bottom();
    }
    void grow(T x0, T y0, T x1, T y1) {
        if (top_left.x > x0) top_left.x = x0;
        if (bottom_right.x < x1) bottom_right.x = x1;
        if (top_left.y > y0) top_left.y = y0;
        if (bottom_right.y < y1) bottom_right.y = y1;
    }
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.top_left == b.top_left && a.bottom_right == b.bottom_right;
    }
};

}  // namespace tolva::math
