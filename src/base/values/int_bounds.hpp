// Whole numbers made from outside values: floats from files or standing for "for ever", and
// positions read from files or carried by flights. A float cast out of the int range is
// undefined, and a position near the range's edge overflows once an offset or a size is added,
// so both are held here.
#pragma once

#include <algorithm>
#include <climits>

namespace tolva::math {

// The value truncated toward zero, as static_cast<int> does inside the range, held at the range's
// edges outside it; NaN reads as 0. Floats widen to double exactly, so a float truncates as it
// would have.
constexpr int saturating_int(double value) {
    if (value != value) return 0;
    if (value >= 2147483648.0) return INT_MAX;
    if (value <= -2147483649.0) return INT_MIN;
    return static_cast<int>(value);
}

// How far from the screen's corner a position may lie: far beyond anything a screen shows (the
// game's own skin lays its medal rows well below it), and far inside what int sums of a
// position, a shift, an offset and a picture size can hold.
inline constexpr int kCoordinateReach = 1 << 15;

constexpr bool is_within_coordinate_reach(int coordinate) {
    return coordinate >= -kCoordinateReach && coordinate <= kCoordinateReach;
}

// Sums formed wide (a position plus a count of steps) are held before they narrow to int.
constexpr int within_coordinate_reach(long long coordinate) {
    return static_cast<int>(std::clamp<long long>(coordinate, -kCoordinateReach, kCoordinateReach));
}

constexpr int within_coordinate_reach(int coordinate) {
    return std::clamp(coordinate, -kCoordinateReach, kCoordinateReach);
}

// NaN reads as 0; infinities go to the edges.
constexpr float within_coordinate_reach(float coordinate) {
    if (coordinate != coordinate) return 0.0f;
    return std::clamp(coordinate, static_cast<float>(-kCoordinateReach), static_cast<float>(kCoordinateReach));
}

// A float position's whole part, truncated toward zero and held within the reach.
constexpr int coordinate_of(float coordinate) {
    return saturating_int(within_coordinate_reach(coordinate));
}

}  // namespace tolva::math
