// Two-component values of the maker's code: tolva::math::Point2 for positions and directions (float
// in the logic, int in the controls and skins) and Dimensions2 for sizes. Every float result is
// rounded to a float, so results match on every compiler setting.
#pragma once

#include <cmath>

namespace tolva::math {

template <class T>
struct Point2 {
    T x{};
    T y{};

    constexpr Point2() = default;
    constexpr Point2(T x_value, T y_value) : x(x_value), y(y_value) {}

    friend constexpr Point2 operator+(Point2 a, Point2 b) { return {T(a.x + b.x), T(a.y + b.y)}; }
    friend constexpr Point2 operator-(Point2 a, Point2 b) { return {T(a.x - b.x), T(a.y - b.y)}; }
    friend constexpr Point2 operator*(Point2 a, T factor) { return {T(a.x * factor), T(a.y * factor)}; }
    // Integer division truncates toward zero, as halving sizes to centre controls expects.
    friend constexpr Point2 operator/(Point2 a, T divisor) { return {T(a.x / divisor), T(a.y / divisor)}; }
    Point2& operator+=(Point2 other) { return *this = *this + other; }
    Point2& operator-=(Point2 other) { return *this = *this - other; }
    Point2& operator*=(T factor) { return *this = *this * factor; }
    Point2& operator/=(T divisor) { return *this = *this / divisor; }
    friend constexpr bool operator==(Point2 a, Point2 b) { return a.x == b.x && a.y == b.y; }

    // The sum is rounded to a float before the root, and the root again.
    T length() const {
        const float sum = static_cast<float>(x * x + y * y);
        return static_cast<T>(static_cast<float>(std::sqrt(sum)));
    }

    // (0, 0) has no direction; its result is whatever the division gives.
    Point2 normalized() const {
        const T len = length();
        return {T(x / len), T(y / len)};
    }
};

template <class T>
struct Dimensions2 {
    T width{};
    T height{};

    constexpr Dimensions2() = default;
    constexpr Dimensions2(T w, T h) : width(w), height(h) {}
    friend constexpr bool operator==(Dimensions2 a, Dimensions2 b) {
        return a.width == b.width && a.height == b.height;
    }
};

// The point moved by a size: the far corner of a box placed at the point.
template <class T>
constexpr Point2<T> operator+(Point2<T> point, Dimensions2<T> size) {
    return {T(point.x + size.width), T(point.y + size.height)};
}

// How far `to` lies beyond `from`, per component, as a size. The difference of two points as a
// point stays what the logic's directions need; this is its form for boxes.
template <class T>
constexpr Dimensions2<T> dimensions_between(Point2<T> from, Point2<T> to) {
    return {T(to.x - from.x), T(to.y - from.y)};
}

}  // namespace tolva::math
