// Way geometry: distances, walks across vertices, portals and ends, chord steps and ray crossings.
#include "logic/way.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace logic = tolva::orx::logic;
using logic::Point;
using logic::Way;
using logic::WayDesc;
using logic::WayPoint;
using logic::WayPos;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The portal comes third here although WayPoint stores it last, because it is the field the shapes
// below set most. The default of -1 means the point has no portal.
WayPoint pt(float x, float y, int portal = -1, bool hittable = false, int layer = 0) {
    return WayPoint{x, y, layer, hittable, portal};
}

// An L: (0,0) -> (100,0) -> (100,100), 200 pixels long.
WayDesc l_shape() {
    WayDesc d;
    d.points = {pt(0, 0), pt(100, 0), pt(100, 100)};
    return d;
}

// (0,0) -> (100,0) =portal=> (300,0) -> (400,0): path length 200.
WayDesc with_portal() {
    WayDesc d;
    // The portal number sits on the point where the jump begins, so segment 1, from (100,0) to
    // (300,0), is the jump and counts as zero length.
    d.points = {pt(0, 0), pt(100, 0, 7), pt(300, 0), pt(400, 0)};
    return d;
}

}  // namespace

TEST(Way, BuildsLengthsPortalCountsAndFirstHittable) {
    WayDesc d = with_portal();
    d.points[2].hittable = true;
    const Way way(d);
    // Lengths are running totals per point: the jump adds nothing, so points 1 and 2 both stand at
    // 100. Portal counts run the same way and include the point itself, giving 1 from point 1
    // onward.
    EXPECT_EQ(way.lengths(), (std::vector<float>{0, 100, 100, 200}));
    EXPECT_EQ(way.portal_counts(), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(way.first_hittable().segment, 2);
    EXPECT_EQ(way.first_hittable().point, Point(300, 0));
}

TEST(Way, MarksGiveEntryAndEndDistancesOrInfinityWhenAbsent) {
    WayDesc d = l_shape();
    const Way unmarked(d);
    EXPECT_EQ(unmarked.entry_distance(), -kInf);
    EXPECT_EQ(unmarked.end_distance(), kInf);
    // The infinities follow from the arithmetic: position minus an entry at -infinity, and an end
    // at +infinity minus position, both give +infinity. Callers can compare against them without
    // first asking whether a mark exists.
    EXPECT_EQ(unmarked.distance_past_entry(WayPos{0, {10, 0}}), kInf);
    EXPECT_EQ(unmarked.distance_to_end_mark(WayPos{0, {10, 0}}), kInf);

    d.entry_mark = WayPos{0, {20, 0}};
    d.end_mark = WayPos{1, {100, 70}};
    const Way marked(d);
    EXPECT_FLOAT_EQ(marked.entry_distance(), 20);
    // The end mark lies 70 into the second segment, so 100 + 70 = 170. From (100,20), at 120 along
    // the way, 50 remain.
    EXPECT_FLOAT_EQ(marked.end_distance(), 170);
    EXPECT_FLOAT_EQ(marked.distance_past_entry(WayPos{0, {50, 0}}), 30);
    EXPECT_FLOAT_EQ(marked.distance_to_end_mark(WayPos{1, {100, 20}}), 50);
}

// Segment -1 stands for the line extended back from the first point and the last point's index for
// the line extended onward. Distances there continue the same scale: -10 before the start, and 200
// + 10 = 210 beyond the end.
TEST(Way, DistanceOfPositionsOnAndOffThePolyline) {
    const Way way(l_shape());
    struct Case { WayPos pos; float expected; };
    const Case cases[] = {
        {{-1, {-10, 0}}, -10},   // before the first point, on the first segment's extension
        {{0, {0, 0}}, 0},
        {{0, {40, 0}}, 40},
        {{1, {100, 30}}, 130},
        {{2, {100, 110}}, 210},  // beyond the last point
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(way.distance(c.pos), c.expected) << c.pos.segment;
}

TEST(Way, DirectionAngleLayerAndHittableBySegment) {
    WayDesc d = l_shape();
    d.points[0].layer = 4;
    d.points[1].layer = 5;
    d.points[1].hittable = true;
    const Way way(d);
    // On the extensions the direction is that of the nearest real segment, so -1 answers as
    // segment 0 and 2 as segment 1.
    EXPECT_EQ(way.direction(-1), Point(1, 0));
    EXPECT_EQ(way.direction(2), Point(0, 1));
    EXPECT_FLOAT_EQ(way.angle(0), static_cast<float>(M_PI / 2));  // along +x
    EXPECT_FLOAT_EQ(way.angle(1), 0.0f);                           // down the screen
    // A segment takes its layer and hittable flag from the point it starts at. Off the polyline
    // the layer is -1, even for index 2, whose point does exist and has layer 0.
    EXPECT_EQ(way.layer(-1), -1);
    EXPECT_EQ(way.layer(0), 4);
    EXPECT_EQ(way.layer(1), 5);
    EXPECT_EQ(way.layer(2), -1);
    EXPECT_FALSE(way.is_hittable(-1));
    EXPECT_FALSE(way.is_hittable(0));
    EXPECT_TRUE(way.is_hittable(1));
    EXPECT_FALSE(way.is_hittable(2));
}

TEST(Way, IsAheadComparesSegmentsThenProjection) {
    const Way way(l_shape());
    // The point of c lies on the second segment, so its higher index alone puts it ahead of b.
    const WayPos a{0, {30, 0}}, b{0, {60, 0}}, c{1, {100, 5}};
    EXPECT_TRUE(way.is_ahead(b, a));
    EXPECT_FALSE(way.is_ahead(a, b));
    EXPECT_TRUE(way.is_ahead(c, b));
    EXPECT_FALSE(way.is_ahead(a, a));
    // The comparison is strict and ignores sideways offset: (30,5) projects onto the same spot as
    // (30,0), so neither order yields true.
    EXPECT_FALSE(way.is_ahead(WayPos{0, {30, 5}}, a));  // same projection: neither is ahead
}

// The answer comes from whether the portal counts {0, 1, 1, 1} differ between the two indices. For
// 0 and 2 they do; for 1 and 3 both are 1, as the jump's own starting point is already counted.
// Indices -5 and 9 are clamped to 0 and 3.
TEST(Way, PortalBetweenClampsIndices) {
    const Way way(with_portal());
    EXPECT_TRUE(way.portal_between(0, 2));
    EXPECT_FALSE(way.portal_between(1, 3));
    EXPECT_TRUE(way.portal_between(-5, 9));
    EXPECT_EQ(way.segment_length(1, 2), 0.0f);
    EXPECT_FLOAT_EQ(way.segment_length(2, 3), 100.0f);
}

// The distance goes in as the requested step and comes out as the signed length credited. A closed
// way stops at its end point and returns false with the part covered, 10 of 30. Coming in from an
// extension, only the part on the polyline is credited: 30 from -10 lands on 20 and reports 20.
// Ending exactly on a vertex puts the position at the start of the next segment.
TEST(Way, MoveTable) {
    struct Case {
        const char* name;
        bool open;
        WayPos start;
        float distance;
        bool result;
        WayPos end;
        float distance_after;
    };
    const Case cases[] = {
        {"inside a segment", false, {0, {10, 0}}, 30, true, {0, {40, 0}}, 30},
        {"around the corner", false, {0, {10, 0}}, 120, true, {1, {100, 30}}, 120},
        {"ends exactly on a vertex", false, {0, {10, 0}}, 90, true, {1, {100, 0}}, 90},
        {"backward across the corner", false, {1, {100, 30}}, -50, true, {0, {80, 0}}, -50},
        {"past the end of a closed way", false, {1, {100, 90}}, 30, false, {1, {100, 100}}, 10},
        {"past the start of a closed way", false, {0, {20, 0}}, -50, false, {0, {0, 0}}, -20},
        {"past the end of an open way", true, {1, {100, 90}}, 30, true, {2, {100, 120}}, 30},
        {"past the start of an open way", true, {0, {20, 0}}, -50, true, {-1, {-30, 0}}, -50},
        {"from before the start into the way", false, {-1, {-10, 0}}, 30, true, {0, {20, 0}}, 20},
        {"along the backward extension", false, {-1, {-10, 0}}, -5, true, {-1, {-15, 0}}, -5},
        {"back from beyond the end", false, {2, {100, 110}}, -20, true, {1, {100, 90}}, -10},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh way, since opening its ends would carry over into the cases after
        // it.
        Way way(l_shape());
        if (c.open) way.set_open_ended();
        WayPos pos = c.start;
        float d = c.distance;
        // The value 99 is never a right answer, so the later check for -1 proves that move writes
        // the portal even when none is crossed.
        int portal = 99;
        EXPECT_EQ(way.move(pos, d, portal), c.result) << c.name;
        EXPECT_EQ(pos.segment, c.end.segment) << c.name;
        EXPECT_NEAR(pos.point.x, c.end.point.x, 1e-4) << c.name;
        EXPECT_NEAR(pos.point.y, c.end.point.y, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(d, c.distance_after) << c.name;
        EXPECT_EQ(portal, -1) << c.name;
    }
}

TEST(Way, MoveThroughPortalJumpsAndReportsIt) {
    const Way way(with_portal());
    struct Case { WayPos start; float distance; WayPos end; int portal; };
    // Forward by 80 from x = 50 uses 50 to reach the portal and carries the other 30 past x = 300.
    // Backward by 70 from 350 uses 50 down to 300 and 20 more below x = 100, reporting the same
    // portal.
    const Case cases[] = {
        {{0, {50, 0}}, 80, {2, {330, 0}}, 7},
        {{0, {50, 0}}, 50, {2, {300, 0}}, 7},   // stops exactly on the portal vertex: jumps through
        {{2, {350, 0}}, -70, {0, {80, 0}}, 7},  // backward through the jump
        {{0, {10, 0}}, 20, {0, {30, 0}}, -1},
    };
    for (const Case& c : cases) {
        WayPos pos = c.start;
        float d = c.distance;
        int portal = 0;
        EXPECT_TRUE(way.move(pos, d, portal));
        EXPECT_EQ(pos.segment, c.end.segment) << c.distance;
        EXPECT_FLOAT_EQ(pos.point.x, c.end.point.x) << c.distance;
        EXPECT_EQ(portal, c.portal) << c.distance;
    }
}

// The walk goes along the way until the straight-line distance from the centre reaches the radius,
// whose sign gives the direction; the length travelled comes out positive either way. Round the
// corner the centre is 10 short of the vertex, so y = sqrt(25² - 10²) = 22.91 and the path is 10 +
// 22.91 = 32.91. Unlike move, a walk in from the extension counts in full: 25 from -10 to 15.
TEST(Way, MoveByChordKeepsOneDiameterApart) {
    struct Case {
        const char* name;
        bool open;
        Point centre;
        float radius;
        WayPos start;
        bool result;
        WayPos end;
        float travelled;
    };
    const Case cases[] = {
        {"already far enough", false, {0, 0}, 25, {0, {30, 0}}, true, {0, {30, 0}}, 0},
        {"forward on one segment", false, {10, 0}, 25, {0, {10, 0}}, true, {0, {35, 0}}, 25},
        {"backward on one segment", false, {50, 0}, -25, {0, {50, 0}}, true, {0, {25, 0}}, 25},
        {"forward round the corner", false, {90, 0}, 25, {0, {90, 0}}, true, {1, {100, 22.912878f}}, 32.912878f},
        {"off the end of a closed way", false, {100, 90}, 25, {1, {100, 90}}, false, {1, {100, 100}}, 10},
        {"off the end of an open way", true, {100, 90}, 25, {1, {100, 90}}, true, {2, {100, 115}}, 25},
        {"from the backward extension", false, {-10, 0}, 25, {-1, {-10, 0}}, true, {0, {15, 0}}, 25},
    };
    for (const Case& c : cases) {
        Way way(l_shape());
        if (c.open) way.set_open_ended();
        WayPos pos = c.start;
        // Starting from -1 makes the case that needs no walking prove that a zero is written.
        float travelled = -1;
        int portal = 99;
        EXPECT_EQ(way.move_by_chord(c.centre, c.radius, pos, travelled, portal), c.result) << c.name;
        EXPECT_EQ(pos.segment, c.end.segment) << c.name;
        EXPECT_NEAR(pos.point.x, c.end.point.x, 1e-3) << c.name;
        EXPECT_NEAR(pos.point.y, c.end.point.y, 1e-3) << c.name;
        EXPECT_NEAR(travelled, c.travelled, 1e-3) << c.name;
        EXPECT_EQ(portal, -1) << c.name;
    }
}

TEST(Way, MoveByChordLandsOnTheFarSideOfAPortal) {
    const Way way(with_portal());
    WayPos pos{0, {90, 0}};
    float travelled = 0;
    int portal = -1;
    // The near side of the jump is just 10 from the centre, short of 25, while the far side is 210
    // away. No point in between exists, so the walk stops at the far side.
    EXPECT_TRUE(way.move_by_chord(Point(90, 0), 25, pos, travelled, portal));
    EXPECT_EQ(pos.segment, 1);  // still names the jump's segment
    EXPECT_EQ(pos.point, Point(300, 0));
    EXPECT_EQ(portal, 7);
    EXPECT_FLOAT_EQ(travelled, 10);  // the jump itself adds nothing
    // ...and measures as the far side of the jump, not as the gap added to it.
    EXPECT_FLOAT_EQ(way.distance(pos), 100);
}

TEST(Way, RayHitTable) {
    const Way way(l_shape());
    struct Case {
        const char* name;
        Point origin, dir;
        bool result;
        WayPos hit;
    };
    // A ray running along a segment's line has no single crossing: it hits at its origin when that
    // is on the segment, otherwise at the first end it meets.
    const Case cases[] = {
        {"straight up into the first segment", {50, 50}, {0, -1}, true, {0, {50, 0}}},
        {"right into the second segment", {0, 50}, {1, 0}, true, {1, {100, 50}}},
        {"nearest crossing wins", {50, -20}, {0, 1}, true, {0, {50, 0}}},
        {"away from everything", {50, 50}, {-1, 0}, false, {-7, {0, 0}}},
        {"starts on a segment and runs along it", {30, 0}, {1, 0}, true, {0, {30, 0}}},
        {"along a segment's line from outside", {-20, 0}, {1, 0}, true, {0, {0, 0}}},
    };
    for (const Case& c : cases) {
        // A miss must leave the caller's hit untouched, and segment -7 shows whether it did.
        WayPos hit{-7, {0, 0}};
        EXPECT_EQ(way.ray_hit(c.origin, c.dir, hit), c.result) << c.name;
        EXPECT_EQ(hit.segment, c.hit.segment) << c.name;
        EXPECT_NEAR(hit.point.x, c.hit.point.x, 1e-4) << c.name;
        EXPECT_NEAR(hit.point.y, c.hit.point.y, 1e-4) << c.name;
    }
}

TEST(Way, RayParallelToEverySegmentMisses) {
    WayDesc d;
    d.points = {pt(0, 0), pt(100, 0), pt(200, 0)};
    const Way way(d);
    WayPos hit{5, {1, 2}};
    // Ten pixels off the line, the ray shares its direction but never meets it, unlike the rays
    // above that run on the line itself.
    EXPECT_FALSE(way.ray_hit(Point(0, 10), Point(1, 0), hit));
    EXPECT_EQ(hit.segment, 5);
}

TEST(Way, DescriptionScalesAndTranslatesPointsAndMarks) {
    WayDesc d = l_shape();
    d.entry_mark = WayPos{0, {10, 20}};
    // Scaling is about the origin and comes first: (100,100) becomes (50,200), then (51,199). The
    // other order would end at (50.5,198). Marks go through the same steps and keep their segment
    // index.
    d.scale(0.5f, 2.0f);
    d.translate(1, -1);
    EXPECT_EQ(d.points[2].point(), Point(51, 199));
    EXPECT_EQ(d.entry_mark.point, Point(6, 39));
    EXPECT_EQ(d.entry_mark.segment, 0);
}

TEST(Way, StraightWayAndEndDistancesOfClosedAndOpenWays) {
    std::shared_ptr<Way> way = Way::straight(Point(0, 600), Point(0, 300));
    EXPECT_EQ(way->point_count(), 2);
    EXPECT_EQ(way->direction(0), Point(0, -1));
    EXPECT_FLOAT_EQ(way->distance_to_last_point(WayPos{0, {0, 500}}), 200);
    EXPECT_FLOAT_EQ(way->distance_from_first_point(WayPos{0, {0, 500}}), 100);
    way->set_open_ended();
    // Opening the ends makes both distances infinite although the end points are still there,
    // because neither of them limits movement any longer.
    EXPECT_EQ(way->distance_to_last_point(WayPos{0, {0, 500}}), kInf);
    EXPECT_EQ(way->distance_from_first_point(WayPos{0, {0, 500}}), kInf);
}
