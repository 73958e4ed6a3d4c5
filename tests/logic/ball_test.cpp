// Balls: colour matching, overlap tests, turning toward the way, portals and special balls.
#include <gtest/gtest.h>

#include <cmath>

#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Ball;
using logic::BallKind;
using logic::Point;

TEST(Ball, ColorsMatchTable) {
    struct Case { int a, b; bool match; };
    // Each pair is tried in both orders, so the match must be symmetric. Colour 0 matches neither
    // itself nor 9, while 9 matches itself and 4.
    const Case cases[] = {{0, 9, false}, {0, 0, false}, {9, 9, true}, {4, 9, true}, {3, 3, true}, {3, 4, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Ball::colors_match(c.a, c.b), c.match) << c.a << "," << c.b;
        EXPECT_EQ(Ball::colors_match(c.b, c.a), c.match) << c.b << "," << c.a;
    }
}

TEST(Ball, OverlapOfTwoBallsByDistance) {
    struct Case { float apart; float overlap; };
    // The overlap is 25 less the distance between centres, held at zero: 20 apart gives 5, exactly
    // 25 apart only touches and gives 0, and 30 apart gives 0 rather than -5.
    const Case cases[] = {{30, 0}, {25, 0}, {20, 5}, {0, 25}};
    for (const Case& c : cases) {
        Ball a(Point(0, 0), 0, BallKind{0, 1});
        Ball b(Point(c.apart, 0), 0, BallKind{0, 1});
        EXPECT_FLOAT_EQ(Ball::overlap(a, b), c.overlap) << c.apart;
    }
}

TEST(Ball, FlyingBallsPassChainBallsOnSegmentsThatAreNotHittable) {
    LogicFixture f;
    logic::Sequence& s = f.chain(100, {1, 2});
    // This ball belongs to no chain and stands 10 from the tail, so a hittable segment gives the
    // full 25 - 10 = 15.
    Ball flying(s.tail().position() + Point(10, 0), 0, BallKind{0, 3});
    EXPECT_FLOAT_EQ(Ball::hit_overlap(flying, s.tail()), 15);
    EXPECT_FLOAT_EQ(Ball::hit_overlap(s.tail(), s.head()), 0);  // both chained: plain overlap, 25 apart

    logic::WayDesc d;
    d.points = {logic::WayPoint{0, 300, 0, false, -1}, logic::WayPoint{800, 300, 0, false, -1}};
    logic::Way blind(d);
    logic::Sequence& hidden = f.chain(100, {1}, logic::Motion(), &blind);
    // At 5 apart the plain overlap would be 20; the zero comes from the segment's false hittable
    // flag, not from distance.
    Ball near(hidden.tail().position() + Point(5, 0), 0, BallKind{0, 3});
    EXPECT_EQ(Ball::hit_overlap(near, hidden.tail()), 0.0f);
}

TEST(Ball, BackwardFacingBallTargetsTheReverseHeadingAndFlipsRatherThanTurnFar) {
    LogicFixture f;
    logic::Sequence& s = f.chain(100, {1});
    Ball& b = s.head();  // the way runs along +x: angle pi/2
    // With orientation -1 the target is the way's angle less half a turn, pi/2 - pi = -pi/2. The
    // ball already points there, so the turn reports itself finished and changes nothing.
    b.set_orientation(-1.0f);
    b.set_direction(-1.5707964f);
    EXPECT_TRUE(b.turn_to_way(0.01f));
    EXPECT_FLOAT_EQ(b.direction(), -1.5707964f);
    EXPECT_EQ(b.orientation(), -1.0f);

    b.set_orientation(1.0f);
    // Facing forward the ball would have 100 degrees to turn, but reversed only 80, so it flips.
    // The call returns false because those 80 degrees are still to be turned.
    b.set_direction(1.5707964f + 1.7453293f);  // 100 degrees away from the way
    EXPECT_FALSE(b.turn_to_way(0.01f));
    EXPECT_EQ(b.orientation(), -1.0f);  // flipped its face instead of turning
}

TEST(Ball, PassingAPortalPostsTheTeleportAndSnapsTheHeading) {
    LogicFixture f;
    logic::WayDesc d;
    d.points = {logic::WayPoint{0, 200, 0, true, -1}, logic::WayPoint{100, 200, 0, true, 4},
                logic::WayPoint{300, 300, 0, true, -1}, logic::WayPoint{300, 500, 0, true, -1}};
    logic::Way portal_way(d);
    logic::Sequence& s = f.chain(90, {1}, logic::Motion(), &portal_way);
    Ball& b = s.head();
    // A heading unlike the segment's pi/2, so that the snap at the portal shows.
    b.set_direction(0.3f);
    // Drops whatever the setup posted, since the check below compares the whole event list.
    f.events.clear();
    EXPECT_TRUE(b.move_along(30));
    ASSERT_EQ(f.event_types(), std::vector<int>{logic::action::teleportation});
    EXPECT_EQ(f.last_payload<logic::GameActionTeleportation>(logic::action::teleportation)->portal, 4);
    EXPECT_FLOAT_EQ(b.direction(), portal_way.angle(0));  // the segment it stood on before the jump
    // The jump uses up no distance: 10 of the 30 reach the portal at x = 100, and the other 20 run
    // down from (300, 300).
    EXPECT_EQ(b.position(), Point(300, 320));
}

TEST(Ball, RollingPhaseFollowsTheDistanceOverTheRadius) {
    LogicFixture f;
    logic::Sequence& s = f.chain(100, {1});
    Ball& b = s.head();
    b.set_angle(0);
    // The distance equals the radius, half of the 25 diameter, so the phase advances by 12.5 /
    // 12.5 = 1 radian.
    b.move_along(12.5f);
    EXPECT_FLOAT_EQ(b.angle(), 1.0f);
    EXPECT_EQ(b.position(), Point(112.5f, 100));
}

TEST(Ball, IntensifyingTwiceChangesAndReportsOnce) {
    LogicFixture f;
    auto bomb = std::make_shared<logic::BallBomb>(0);
    f.game.add_object(bomb);
    int changed = 0;
    f.game.set_object_changed_callback([&](logic::Obj*) { ++changed; });
    EXPECT_FLOAT_EQ(bomb->blast_radius(), 100);
    EXPECT_TRUE(logic::intensify_ball(*bomb));
    EXPECT_FLOAT_EQ(bomb->blast_radius(), 200);
    EXPECT_FALSE(logic::intensify_ball(*bomb));
    // Counted after both calls: the refused second one must neither run the callback nor post an
    // event.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(f.event_types(), std::vector<int>{logic::action::intensify});

    // Neither of these balls is added to the game, yet intensifying still succeeds and doubles
    // their reach.
    logic::BallLightning lightning(0);
    logic::BallAimingHit aim(0);
    EXPECT_FLOAT_EQ(lightning.width(), 50);
    EXPECT_FLOAT_EQ(aim.aim_radius(), 100);
    EXPECT_TRUE(logic::intensify_ball(lightning));
    EXPECT_TRUE(logic::intensify_ball(aim));
    EXPECT_FLOAT_EQ(lightning.width(), 100);
    EXPECT_FLOAT_EQ(aim.aim_radius(), 200);
}

TEST(Ball, CloningABombGivesAPlainBallOfTheSameKind) {
    logic::BallBomb bomb(3);
    const auto copy = bomb.clone();
    // The copy loses the bomb's class but keeps its type value, so type() alone cannot tell it
    // from a real bomb.
    EXPECT_EQ(dynamic_cast<logic::BallBomb*>(copy.get()), nullptr);
    auto* ball = dynamic_cast<Ball*>(copy.get());
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->type(), logic::ball_type::bomb);
    EXPECT_EQ(ball->layer(), 3);
}
