// A rectangle of the maker's code by its edges: left and top inside, right and bottom outside.
#pragma once

namespace tolva::math {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int left_edge, int top_edge, int right_edge, int bottom_edge)
        : left(left_edge), top(top_edge), right(right_edge), bottom(bottom_edge) {}

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

}  // namespace tolva::math
