// The logic's two-dimensional point in playfield pixels and the few float helpers the geometry
// needs. Every operation rounds to float, so results match on every platform.
#pragma once

#include <cmath>

namespace tolva::orx::logic {

// Stands in until the core library's two-dimensional point is available to the logic; it has the
// same components and operations, so switching is a change of this one alias.
struct Point {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(float k) const { return {x * k, y * k}; }
    constexpr Point operator/(float k) const { return {x / k, y / k}; }
    constexpr Point& operator+=(Point o) { x += o.x; y += o.y; return *this; }
    constexpr Point& operator-=(Point o) { x -= o.x; y -= o.y; return *this; }
    constexpr Point& operator*=(float k) { x *= k; y *= k; return *this; }
    constexpr bool operator==(const Point&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    Point normalized() const { const float l = length(); return {x / l, y / l}; }
};

inline float dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline float length_squared(Point p) { return p.x * p.x + p.y * p.y; }
inline float distance(Point a, Point b) { return (a - b).length(); }

}  // namespace tolva::orx::logic
