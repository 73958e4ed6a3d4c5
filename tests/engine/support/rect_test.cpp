// The rectangle operations every clip goes through, as tables of cases.
#include "engine/support/rect.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using Lyra::FRect;
using Lyra::Rect;

// Checks cutting, overlap tests and joining on rectangles given as x, y, width and height. Most
// checks run from tables, and the intersection and overlap tables try both operand orders, because
// neither result may depend on which rectangle is asked. The contrast to keep in mind is how edges
// and emptiness count: touching rectangles intersect in a line yet do not overlap, and Union
// counts an empty operand that Covering skips.
TEST(Rect, Intersection) {
    const struct {
        Rect a, b, result;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        // Sharing an edge gives a line there, not nothing.
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {{3, 3, -2, 4}, {0, 0, 10, 10}, {0, 0, 0, 0}},
        {{2, 2, 3, 3}, {0, 0, 10, 10}, {2, 2, 3, 3}},
    };
    // In the first row the left edge is max(0, 5) = 5 and the right edge min(10, 15) = 10, so the
    // width is 5. A gap, or a negative size as in the fourth row, gives the all-zero rectangle.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.result);
        EXPECT_EQ(c.b.Intersection(c.a), c.result);
    }
    EXPECT_EQ(FRect(0.5, 0.5, 2.0, 2.0).Intersection(FRect(1.0, 0.0, 5.0, 1.0)), FRect(1.0, 0.5, 1.5, 0.5));
    EXPECT_EQ(FRect(0.0, 0.0, 1.0, 1.0).Intersection(FRect(2.0, 0.0, 1.0, 1.0)), FRect());
}

// In the third row the far edges are INT_MAX + 10 and INT_MAX + 15, which an int cannot hold;
// computed exactly, the width is INT_MAX + 10 - (INT_MAX - 5) = 15.
TEST(Rect, IntersectionAndOverlapAreExactAtTheIntEdges) {
    // Far edges past the int range: a draw moved far away must cut to nothing, and rectangles
    // meeting out there must still meet.
    const struct {
        Rect a, b, result;
        bool overlap;
    } cases[] = {
        {{INT_MAX, 10, 20, 20}, {0, 0, 800, 600}, {0, 0, 0, 0}, false},
        {{0, INT_MAX - 3, 20, 20}, {0, 0, 800, 600}, {0, 0, 0, 0}, false},
        {{INT_MAX - 10, 0, 20, 5}, {INT_MAX - 5, 0, 20, 5}, {INT_MAX - 5, 0, 15, 5}, true},
        {{-10, 0, INT_MAX, 5}, {INT_MAX - 20, 0, 100, 5}, {INT_MAX - 20, 0, 10, 5}, true},
        {{INT_MIN, 0, INT_MAX, 1}, {-5, 0, 10, 1}, {-5, 0, 4, 1}, true},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 10}, {0, 0, 0, 0}, false},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, true},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true},
    };
    for (const auto& c : cases) {
        // The distance from the start of the table is the row number, which names the failing row.
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        EXPECT_EQ(c.a.Intersection(c.b), c.result);
        EXPECT_EQ(c.b.Intersection(c.a), c.result);
        EXPECT_EQ(c.a.Intersects(c.b), c.overlap);
        EXPECT_EQ(c.b.Intersects(c.a), c.overlap);
    }
}

// The comparisons are strict: 10 < 10 fails for a shared edge, and an empty rectangle at the
// corner fails as 0 < 0.
TEST(Rect, Overlap) {
    const struct {
        Rect a, b;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false},
        {{0, 0, 10, 10}, {9, 9, 5, 5}, true},
        // Emptiness is not tested: an empty rectangle strictly inside counts.
        {{5, 5, 0, 0}, {0, 0, 10, 10}, true},
        {{0, 0, 0, 0}, {0, 0, 10, 10}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.overlap);
        EXPECT_EQ(c.b.Intersects(c.a), c.overlap);
    }
}

TEST(Rect, Union) {
    // The empty rectangle's origin still counts here, pulling the result out to (0, 0).
    EXPECT_EQ(Rect(0, 0, 0, 0).Union(Rect(10, 10, 5, 5)), Rect(0, 0, 15, 15));
    EXPECT_EQ(Rect(0, 0, 10, 10).Union(Rect(20, 5, 5, 20)), Rect(0, 0, 25, 25));
}

TEST(Rect, CoveringSkipsEmptyOperands) {
    const Rect part(10, 10, 5, 5);
    EXPECT_EQ(Rect().Covering(part), part);
    EXPECT_EQ(part.Covering(Rect()), part);
    EXPECT_EQ(part.Covering(Rect(40, 40, 0, 8)), part) << "no width";
    EXPECT_EQ(Rect(-3, 2, 4, -1).Covering(part), part) << "no height";
    // Spans 10 to 25 across and 5 to 25 down, hence 15 by 20.
    EXPECT_EQ(part.Covering(Rect(20, 5, 5, 20)), Rect(10, 5, 15, 20));
    EXPECT_EQ(Rect().Covering(Rect()), Rect());
}

}  // namespace
