// The platform: limits, the held ball following it, shot pauses, special balls and their shots.
#include <gtest/gtest.h>

#include "logic/ball_free.hpp"
#include "logic/platform.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Platform;
using logic::Point;
using logic::Sequence;

namespace {

// A fixture game with the platform in it and a plain ball in its hand.
struct PlatformFixture : LogicFixture {
    // Binding to the game's own platform here works because the LogicFixture base, and the game in
    // it, is built before this member.
    Platform& platform = *game.platform();
    PlatformFixture() {
        game.add_object(game.platform());
        auto ball = std::make_shared<logic::Ball>(Point(0, 0), Platform::kBallLayer, logic::BallKind{0, 2});
        // The ball joins the game before it goes into the hand, so replacing it later is reported
        // as a removal.
        game.add_object(ball);
        platform.set_ball(ball);
    }
};

}  // namespace

TEST(Platform, MovesWithinItsLimitsAndTheBallFollowsAbove) {
    PlatformFixture f;
    struct Case { float to; float x; };
    // The limits are 100 and 700: 800 is held at 700 and 20 at 100, while 350 passes unchanged.
    // The ball stays 20 above the platform's centre, at 530 against 550.
    const Case cases[] = {{800, 700}, {20, 100}, {350, 350}};
    for (const Case& c : cases) {
        f.platform.move_to(c.to);
        EXPECT_EQ(f.platform.position(), Point(c.x, 550)) << c.to;
        EXPECT_EQ(f.platform.ball()->position(), Point(c.x, 530)) << c.to;
    }
}

TEST(Platform, ContainsItsBorder) {
    PlatformFixture f;
    f.platform.move_to(400);
    // With the centre at (400, 550) the platform reaches 75 sideways and 20 up and down. Points
    // exactly on the border count as inside, and half a unit further is outside.
    EXPECT_TRUE(f.platform.contains(Point(475, 570)));
    EXPECT_TRUE(f.platform.contains(Point(325, 530)));
    EXPECT_FALSE(f.platform.contains(Point(475.5f, 550)));
    EXPECT_FALSE(f.platform.contains(Point(400, 570.5f)));
}

TEST(Platform, APlainShotFliesUpAndStartsThePause) {
    PlatformFixture f;
    f.game.shoot();
    EXPECT_EQ(f.event_types(), std::vector<int>{logic::action::shoot});
    ASSERT_EQ(f.game.balls_free().size(), 1u);
    const auto& flying = f.game.balls_free().front();
    EXPECT_EQ(flying->motion(), logic::Motion(600, 600, 0));
    EXPECT_EQ(flying->ball()->color(), 2);
    EXPECT_EQ(flying->ball()->layer(), logic::BallFree::kFlightLayer);
    EXPECT_EQ(f.platform.ball(), nullptr);
    // The shot was fired at game time 0, so this is the length of the pause itself.
    EXPECT_FLOAT_EQ(f.platform.next_shot_time(), 0.5f);
    auto again = std::make_shared<logic::Ball>(Point(0, 0), 0, logic::BallKind{0, 1});
    f.platform.set_ball(again);
    f.game.shoot();  // game time 0 is before the pause ends
    EXPECT_EQ(f.platform.ball(), again);
}

TEST(Platform, SpecialBonusesReplaceOrIntensifyTheHeldBall) {
    PlatformFixture f;
    int removed = 0;
    f.game.set_object_changed_callback([](logic::Obj*) {});
    f.game.set_object_removed_callback([&](const std::weak_ptr<logic::Obj>&) { ++removed; });
    f.platform.make_special_ball(logic::ball_type::lightning);
    EXPECT_EQ(f.platform.ball()->type(), logic::ball_type::lightning);
    EXPECT_EQ(removed, 1);  // the plain ball left the game
    // A second bonus of the kind already held makes that ball intensive instead of replacing it.
    // The removal count stays at 1 and reaches 2 only when the bomb takes its place.
    f.platform.make_special_ball(logic::ball_type::lightning);
    EXPECT_TRUE(static_cast<logic::BallLightning&>(*f.platform.ball()).is_intensive());
    f.platform.make_special_ball(logic::ball_type::bomb);
    EXPECT_EQ(f.platform.ball()->type(), logic::ball_type::bomb);
    EXPECT_EQ(removed, 2);
}

TEST(Platform, LightningClearsAStripAboveThePlatformCutAtTheLeftEdge) {
    struct Case { float min_x; float at; std::vector<int> left; };
    // Balls stand at x = 0, 25, 50, 75, 100; the strip is 50 wide and starts no further left than 0.
    const Case cases[] = {{100, 100, {1, 2, 3}}, {10, 10, {3, 1, 2}}};
    // At 100 the strip begins at 75, so the balls at 75 and 100 go, its left edge included. At 10
    // it would begin at -15 and is cut at 0; the balls at 0 and 25 go and the one at 50 stays.
    for (const Case& c : cases) {
        PlatformFixture f;
        // The second case needs the lower limit, or the platform would stop at 100 instead of
        // standing at 10.
        f.game.set_platform_limits(550, c.min_x, 700);
        logic::Sequence& s = f.chain(0, {1, 2, 3, 1, 2});
        f.platform.move_to(c.at);
        f.platform.make_special_ball(logic::ball_type::lightning);
        f.game.shoot();
        const Sequence* rest = f.game.last_sequence_on_way(f.way);
        ASSERT_NE(rest, nullptr) << c.at;
        EXPECT_EQ(LogicFixture::colors_of(*rest), c.left) << c.at;
        EXPECT_EQ(f.platform.ball(), nullptr);
        EXPECT_EQ(f.last_payload<logic::GameActionLightning>(logic::action::lightning)->intensive, false);
        (void)s;
    }
}

TEST(Platform, AnAimingHitOverStoreBallsOnlyKeepsTheBall) {
    PlatformFixture f;
    f.game.set_cursor_callback([] { return Point(400, 500); });
    // The only chain so far lies on the store's contour, so the first shot finds nothing it may
    // hit.
    f.chain(300, {1, 2, 3}, logic::Motion(), f.game.contour().get());
    f.platform.make_special_ball(logic::ball_type::aiming_hit);
    f.game.shoot();
    EXPECT_EQ(f.platform.ball()->type(), logic::ball_type::aiming_hit);
    // No pause was started either, which is why the second shot below can follow at the same game
    // time.
    EXPECT_EQ(f.platform.next_shot_time(), 0.0f);
    // The chain placed next starts at 100 with balls 25 apart, so the cursor is level with its
    // middle ball.
    f.game.set_cursor_callback([] { return Point(125, 100); });
    logic::Sequence& feeder = f.chain(100, {1, 2, 3});
    f.game.shoot();
    EXPECT_EQ(f.platform.ball(), nullptr);
    EXPECT_TRUE(f.game.is_removed(&feeder));
    EXPECT_EQ(f.last_payload<logic::GameActionAimingHit>(logic::action::aiming_hit)->intensive, false);
}

TEST(Platform, ACopyOfALightningOrAimingHitBallIsShotAsAPlainBallAndGivesWayToARealOne) {
    // A copy keeps the special kind but is a plain ball without its powers (a saved game may hold
    // one in the platform's hand).
    struct Case { const char* name; int type; std::shared_ptr<logic::Obj> copy; };
    // clone() returns a base object pointer; the type number survives the copy but the bonus class
    // does not.
    const Case cases[] = {{"lightning", logic::ball_type::lightning, logic::BallLightning(0).clone()},
                          {"aiming hit", logic::ball_type::aiming_hit, logic::BallAimingHit(0).clone()}};
    for (const Case& c : cases) {
        const auto copy = std::static_pointer_cast<logic::Ball>(c.copy);
        ASSERT_EQ(copy->type(), c.type) << c.name;
        {
            PlatformFixture f;
            f.chain(100, {1, 2, 3});
            // The platform stands right under the middle of the chain, where a real lightning ball
            // would clear balls at once.
            f.platform.move_to(125);
            f.platform.set_ball(copy);
            // Drops whatever the setup reported, so that the list compared below holds the shot
            // alone.
            f.events.clear();
            f.game.shoot();
            EXPECT_EQ(f.event_types(), std::vector<int>{logic::action::shoot}) << c.name;
            ASSERT_EQ(f.game.balls_free().size(), 1u) << c.name;
            EXPECT_EQ(f.game.balls_free().front()->ball(), copy) << c.name;
            EXPECT_EQ(f.platform.ball(), nullptr) << c.name;
            EXPECT_EQ(f.game.sequences().front()->size(), 3u) << c.name;  // nothing destroyed at once
        }
        {
            PlatformFixture f;
            f.game.set_object_changed_callback([](logic::Obj*) {});
            // A fresh clone, because the ball in `copy` has already been shot in the first block's
            // game.
            f.platform.set_ball(std::static_pointer_cast<logic::Ball>(copy->clone()));
            // The type numbers match here, yet the held ball has no power to intensify, so it must
            // be replaced by a real bonus ball that starts out not intensive.
            f.platform.make_special_ball(c.type);
            const auto* real = dynamic_cast<const logic::BallBonus*>(f.platform.ball().get());
            // The cast gives null for a plain ball that merely carries the type number, so this is
            // the actual proof of the replacement.
            ASSERT_NE(real, nullptr) << c.name;
            EXPECT_EQ(real->type(), c.type) << c.name;
            EXPECT_FALSE(real->is_intensive()) << c.name;
        }
    }
}
