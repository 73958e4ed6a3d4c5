// The lift system: a column rises, hands its balls over one by one at the top and sinks; the door
// closes for it and opens again.
#include <gtest/gtest.h>

#include "logic/lift.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Door;
using logic::Lift;
using logic::Point;

TEST(Lift, DoorClosesAndOpensWithinTwoHundredthsOfASecond) {
    LogicFixture f;
    logic::LiftSystem& lifts = f.game.lift_system();
    lifts.start();
    EXPECT_FALSE(lifts.is_busy());
    lifts.door()->close();
    EXPECT_TRUE(lifts.is_busy());
    lifts.door()->tick(0.01f);
    EXPECT_EQ(lifts.door()->state(), Door::kClosing);
    lifts.door()->tick(0.01f);
    // Closed in this step, and with the lift idle it starts opening in the same step.
    EXPECT_EQ(lifts.door()->state(), Door::kOpening);
    EXPECT_EQ(lifts.door()->openness(), 0.0f);
    lifts.door()->tick(0.01f);
    lifts.door()->tick(0.01f);
    EXPECT_EQ(lifts.door()->state(), Door::kOpen);
    EXPECT_EQ(lifts.ball_count(), 0);
    EXPECT_EQ(lifts.top_ball(), nullptr);
}

TEST(Lift, AColumnRisesAndHandsEachBallToTheStore) {
    LogicFixture f;
    logic::LiftSystem& lifts = f.game.lift_system();
    lifts.start();
    lifts.load({1, 2, 3});
    EXPECT_EQ(lifts.ball_count(), 3);
    EXPECT_EQ(lifts.top_ball()->color(), 1);
    const Point top = lifts.lift()->top();
    int handed = 0;
    for (int i = 0; i < 4000 && lifts.lift()->state() == Lift::kRising; ++i) {
        lifts.update(0.01f);
        handed = 0;
        for (const auto& s : f.game.sequences()) {
            if (!f.game.is_removed(s.get()) && (s->way() == f.game.start_way().get() || s->way() == f.game.contour().get())) {
                handed += static_cast<int>(s->size());
            }
        }
    }
    EXPECT_EQ(lifts.lift()->state(), Lift::kSinking);
    EXPECT_EQ(handed, 3);
    EXPECT_EQ(lifts.lift()->position(), Point(top.x, top.y + 12.5f));
    for (int i = 0; i < 4000 && lifts.lift()->state() != Lift::kIdle; ++i) lifts.update(0.01f);
    EXPECT_EQ(lifts.lift()->state(), Lift::kIdle);
}
