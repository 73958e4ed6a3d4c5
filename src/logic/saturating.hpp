// Whole-number sums that stop at the ends of int. Score, coins and lives may start anywhere an
// int holds (a saved game or a carried score brings them), so play adds to them without ever
// overflowing.
#pragma once

#include <cstdint>
#include <limits>

namespace tolva::orx::logic {

inline int clamped_to_int(double value) {
    constexpr double kLeast = std::numeric_limits<int>::min();
    constexpr double kMost = std::numeric_limits<int>::max();
    if (value <= kLeast) return std::numeric_limits<int>::min();
    if (value >= kMost) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

inline int saturating_add(int a, int b) {
    return clamped_to_int(static_cast<double>(std::int64_t{a} + std::int64_t{b}));
}

}  // namespace tolva::orx::logic
