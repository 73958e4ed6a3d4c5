// The logic's two-dimensional point in playfield pixels (the core library's float point) and the
// few float helpers the geometry needs. Every operation rounds to float, so results match on every
// platform.
#pragma once

#include <cmath>

#include "base/values/point2.hpp"

namespace tolva::orx::logic {

using Point = tolva::math::Point2<float>;

inline float dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline float length_squared(Point p) { return p.x * p.x + p.y * p.y; }
inline float distance(Point a, Point b) { return (a - b).length(); }

}  // namespace tolva::orx::logic
