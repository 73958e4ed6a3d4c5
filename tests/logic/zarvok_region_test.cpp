// Creature regions: how far a region turns toward its target per pixel moved, which way round it
// turns, and the drawing layer it takes from the way.
#include <gtest/gtest.h>

#include "logic/zarvok_region.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Point;

TEST(ZarvokRegion, TurnsTowardTheWayByItsRatePerPixelTheShortWayRound) {
    // A loose head region on a way running along +x: its target is that way's angle, pi/2.
    const float target = 1.5707964f;
    const float pi = 3.1415927f;
    const struct {
        const char* name;
        float from;
        float distance;  // 0.04 radians of turn per pixel
        float expected;
    } cases[] = {
        {"far enough to face the target", target - 0.5f, 100.0f, target},
        {"only part of the way", target - 0.5f, 5.0f, target - 0.5f + 0.2f},
        {"from the other side", target + 0.5f, 5.0f, target + 0.5f - 0.2f},
        {"exactly opposite: no wrap, the positive way", target - pi, 2.5f, target - pi + 0.1f},
        {"just over opposite: the short way", target - pi - 0.1f, 2.5f, target - pi - 0.1f - 0.1f},
    };
    for (const auto& c : cases) {
        LogicFixture f;
        logic::Sequence& s = f.chain(100, {1, 2, 3});
        s.make_regions();
        logic::ZarvokRegion& head = *s.head_region();
        head.assign_loaded(logic::ZarvokRegion::kHead, 0, {}, logic::Motion());
        head.set_direction(c.from);
        head.place(0, Point(200, 100), c.distance);
        EXPECT_NEAR(head.direction(), c.expected, 1e-5f) << c.name;
        EXPECT_EQ(head.position(), Point(200, 100)) << c.name;
    }
}

TEST(ZarvokRegion, TakesItsLayerFromTheWayAndHidesOffThePolyline) {
    LogicFixture f;  // the way's points have layer 2
    logic::Sequence& s = f.chain(100, {1, 2, 3});
    s.make_regions();
    logic::ZarvokRegion& tail = *s.tail_region();
    tail.update(0.0f);
    EXPECT_EQ(tail.layer(), 3);
    tail.assign_loaded(logic::ZarvokRegion::kTail, -1, {}, logic::Motion());
    tail.update(0.0f);
    EXPECT_EQ(tail.layer(), -1);
}

TEST(ZarvokRegion, AHeadThatLostItsBallRollsBackAndTakesHoldOfTheNewLeadingBall) {
    LogicFixture f;
    auto settings = f.game.way_settings(f.way);
    settings.speed_zarvok_region = logic::Motion(0, 100, 200);  // the head is pulled backward
    f.game.set_way_settings(0, settings);
    logic::Sequence& s = f.chain(100, {1, 2, 3});  // leading ball at 150, head region at 165.5
    s.make_regions();
    logic::ZarvokRegion& head = *s.head_region();
    EXPECT_EQ(head.motion().z, -200.0f);
    logic::Sequence* leading = nullptr;
    s.take_ball(s.head(), leading);  // the new leading ball stands at 125, 40.5 behind the head
    head.step(0.01f);
    EXPECT_FALSE(head.is_attached());
    EXPECT_LT(head.position().x, 165.5f);
    int steps = 1;
    for (; steps < 200 && !head.is_attached(); ++steps) head.step(0.01f);
    ASSERT_TRUE(head.is_attached());
    EXPECT_GT(steps, 2);
    // It took hold within the gap and from now on rides one gap ahead of its new ball.
    EXPECT_LT(head.position().x - 125.0f, 15.5f);
    head.step(0.01f);
    EXPECT_NEAR(head.position().x, 125.0f + 15.5f, 1e-3f);
}
