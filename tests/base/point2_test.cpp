// Two-dimensional points: componentwise arithmetic, truncating integer division, float rounding,
// and how points and sizes meet (a point moved by a size, the size between two points).
#include "base/values/point2.hpp"

#include <gtest/gtest.h>

namespace {

using tolva::math::Dimensions2;
using tolva::math::Point2;

TEST(Point2, LengthAndNormalisedCopyRoundToFloat) {
    const Point2<float> p{3.0f, 4.0f};
    // The comparisons are exact, with no tolerance. The 3-4-5 triangle gives a length of 5, and
    // the components must come out as the floats nearest to 0.6 and 0.8.
    EXPECT_EQ(p.length(), 5.0f);
    const Point2<float> n = p.normalized();
    EXPECT_EQ(n.x, 0.6f);
    EXPECT_EQ(n.y, 0.8f);
}

TEST(Point2, IntegerQuotientTruncatesTowardZero) {
    struct Case { Point2<int> p; int divisor; Point2<int> expected; };
    // Negative quotients tell truncation from rounding down: -7 / 2 is -3 here, where rounding
    // down would give -4. The last row puts the sign on the divisor.
    const Case cases[] = {
        {{-7, 9}, 2, {-3, 4}},
        {{-3, 5}, 2, {-1, 2}},
        {{7, -9}, -2, {-3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p / c.divisor, c.expected) << c.p.x << "," << c.p.y;
    }
}

TEST(Point2, ProductInPlaceAndAsCopy) {
    Point2<float> p{1.5f, -2.0f};
    EXPECT_EQ(p * 2.0f, (Point2<float>{3.0f, -4.0f}));
    p *= 2.0f;
    EXPECT_EQ(p, (Point2<float>{3.0f, -4.0f}));
    // From (3, -4), subtracting (1, 1) gives (2, -5), and adding (0.5, 0) gives (2.5, -5). All
    // these values are exact in binary, so equality is a fair check.
    const Point2<float> moved = p - Point2<float>{1.0f, 1.0f} + Point2<float>{0.5f, 0.0f};
    EXPECT_EQ(moved, (Point2<float>{2.5f, -5.0f}));
    EXPECT_EQ(p / 4.0f, (Point2<float>{0.75f, -1.0f}));
}

TEST(Point2, MovedBySizeAndSizeBetweenTwoPoints) {
    struct Case {
        Point2<int> from;
        Dimensions2<int> size;
        Point2<int> to;
    };
    // Both directions are checked on each row: from plus size gives to, and the difference gives
    // the size back. The second row has a height of -9, which must survive with its sign: 7 - 9 =
    // -2.
    const Case cases[] = {
        {{10, 20}, {100, 50}, {110, 70}},
        {{-5, 7}, {3, -9}, {-2, -2}},
        {{0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from + c.size, c.to) << c.from.x << "," << c.from.y;
        EXPECT_EQ(tolva::math::dimensions_between(c.from, c.to), c.size) << c.from.x << "," << c.from.y;
    }
    const Point2<float> moved = Point2<float>{1.5f, -2.0f} + Dimensions2<float>{0.25f, 4.0f};
    EXPECT_EQ(moved, (Point2<float>{1.75f, 2.0f}));
}

}  // namespace
