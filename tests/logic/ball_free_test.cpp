// Flying balls: landing on the contour, consuming a run, knocking a ball out and connecting to
// its placeholder, sniper shots, bombs, and contacts that never count.
#include <gtest/gtest.h>

#include <algorithm>

#include "logic/ball_free.hpp"
#include "logic/zarvok_region.hpp"
#include "logic_fixture.hpp"
#include "lyra/config_store.hpp"

using namespace logic_test;
using logic::Ball;
using logic::BallFree;
using logic::BallKind;
using logic::Motion;
using logic::Point;

namespace {

std::shared_ptr<BallFree> shoot(LogicFixture& f, Point from, int color, Point heading = Point(0, -1),
                                std::shared_ptr<Ball> ball = nullptr) {
    if (!ball) ball = std::make_shared<Ball>(from, 0, BallKind{0, color});
    ball->set_position(from);
    f.game.add_object(ball);
    auto flying = std::make_shared<BallFree>(&f.game, ball, Motion(600, 600, 0), heading, true, 1, 0,
                                             std::weak_ptr<logic::ZarvokRegion>(), std::weak_ptr<logic::ZarvokRegion>());
    f.game.add_ball_free(flying);
    return flying;
}

// The flying-ball part of a game step: flights, then contacts, then the purge.
void step(LogicFixture& f, float dt = 0.01f) {
    const auto flying = f.game.balls_free();
    for (const auto& b : flying) {
        if (!f.game.is_removed(b.get())) b->update(dt);
    }
    f.game.check_hits();
    f.game.purge_removed();
}

int count_events(const LogicFixture& f, int type) {
    const auto t = f.event_types();
    return static_cast<int>(std::count(t.begin(), t.end(), type));
}

}  // namespace

TEST(BallFree, LandsOnTheContourAndStartsAStoreChainRollingTowardItsHalf) {
    struct Case { float x; float accel; };
    const Case cases[] = {{450, 20}, {250, -20}};
    for (const Case& c : cases) {
        LogicFixture f;
        f.game.set_contour_speed(Motion(0, 40, 20));
        auto flying = shoot(f, Point(c.x, 300), 2, Point(0, 1));
        EXPECT_EQ(flying->landing().point, Point(c.x, 500));
        for (int i = 0; i < 100 && !f.game.balls_free().empty(); ++i) step(f);
        ASSERT_TRUE(f.game.balls_free().empty()) << c.x;
        logic::Sequence* store = f.game.first_sequence_on_way(f.game.contour().get());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->head().position(), Point(c.x, 500));
        EXPECT_EQ(store->motion(), Motion(0, 40, c.accel));
        EXPECT_TRUE(store->head().is_turning());
    }
}

TEST(BallFree, AFlightThatMissesTheContourTurnsToTheNearerEnd) {
    LogicFixture f;
    auto flying = shoot(f, Point(50, 300), 2, Point(-1, 0));
    EXPECT_EQ(flying->landing().point, Point(100, 500));
    EXPECT_EQ(flying->landing().segment, 0);
    const Point expected = (Point(50, 200)).normalized();
    EXPECT_FLOAT_EQ(flying->heading().x, expected.x);
    EXPECT_FLOAT_EQ(flying->heading().y, expected.y);
}

TEST(BallFree, AHitOnAMatchingPairConsumesItWithoutKnocking) {
    LogicFixture f;
    logic::Sequence& chain = f.chain(100, {1, 3, 3, 2});
    auto flying = shoot(f, Point(150, 118), 3);  // touches the second colour-3 ball from below
    step(f);
    step(f);
    EXPECT_EQ(LogicFixture::colors_of(chain), std::vector<int>{1});
    const auto* consumed = f.last_payload<logic::GameActionConsumingBalls>(logic::action::consuming_balls);
    ASSERT_NE(consumed, nullptr);
    EXPECT_EQ(consumed->balls.size(), 3u);
    EXPECT_EQ(consumed->balls.back(), flying->ball() ? flying->ball() : consumed->balls.back());
    EXPECT_EQ(count_events(f, logic::action::ball_free_hit), 1);
    EXPECT_TRUE(f.game.balls_free().empty());
    EXPECT_EQ(f.game.score(), 300);
}

TEST(BallFree, WithoutConsumeOnCollideAMatchingHitKnocksTheBallOut) {
    LogicFixture f;
    auto& store = tolva::lyra::app_config();
    tolva::lyra::config_set(store, "ball_free/@consume_when_collide", false);
    store.read_all_values();
    logic::Sequence& chain = f.chain(100, {1, 3, 3, 2});
    shoot(f, Point(150, 118), 3);
    step(f);
    step(f);
    tolva::lyra::config_set(store, "ball_free/@consume_when_collide", true);
    store.read_all_values();
    EXPECT_EQ(LogicFixture::colors_of(chain), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(f.game.balls_free().size(), 2u);
}

TEST(BallFree, AKnockLeavesAPlaceholderAndSendsTheHitBallFlying) {
    LogicFixture f;
    logic::Sequence& chain = f.chain(100, {1, 2, 1});
    auto shot = shoot(f, Point(125, 120), 3);
    step(f);
    step(f);
    EXPECT_EQ(LogicFixture::colors_of(chain), (std::vector<int>{1, 0, 1}));
    ASSERT_EQ(f.game.balls_free().size(), 2u);
    EXPECT_TRUE(shot->is_connecting());
    EXPECT_EQ(shot->motion().y, 300.0f);  // heading for its place at the connection speed
    EXPECT_EQ(shot->motion().z, 0.0f);
    const auto knocked = f.game.balls_free().back();
    EXPECT_EQ(knocked->ball()->color(), 2);
    EXPECT_EQ(knocked->knock_level(), 1);
    EXPECT_EQ(knocked->combo_level(), 1);  // the shot's landing completes no run
    EXPECT_EQ(knocked->touched().size(), 3u);
    EXPECT_EQ(knocked->motion().y, 600.0f);  // it flies on with the shot's motion
    EXPECT_EQ(knocked->ball()->sequence(), nullptr);
}

TEST(BallFree, TheShotTakesItsPlaceAndASniperShotScoresBetweenTwoMatches) {
    LogicFixture f;
    f.medals->thresholds[logic::medal::sniper_shot_red] = {1, 2, 3};
    f.chain(100, {1, 1, 2, 1, 1});
    auto shot = shoot(f, Point(150, 120), 1);
    for (int i = 0; i < 20 && !f.game.is_removed(shot.get()) && shot->ball(); ++i) step(f);
    EXPECT_EQ(f.game.first_sequence_on_way(f.way), nullptr);  // the whole chain went
    const auto* points = f.last_payload<logic::GameActionPoints>(logic::action::points);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->points, 500);
    EXPECT_TRUE(points->sniper_shot.shown);
    EXPECT_EQ(f.game.medal_stats().sniper_red, 1);
    const auto* medal = f.last_payload<logic::GameActionMedal>(logic::action::medal);
    ASSERT_NE(medal, nullptr);
    EXPECT_EQ(medal->medal, logic::medal::sniper_shot_red);
}

TEST(BallFree, PlaceholdersAndSpecialBallsNeverBecomeContacts) {
    LogicFixture f;
    logic::Sequence& chain = f.chain(100, {1, 2, 1});
    auto special = std::make_shared<logic::BallBomb>(0);
    chain.swap_in(*std::next(chain.balls().begin())->get(), special);
    shoot(f, Point(125, 120), 3);
    step(f);
    step(f);
    EXPECT_EQ(count_events(f, logic::action::ball_free_hit), 0);
    EXPECT_EQ(LogicFixture::colors_of(chain), (std::vector<int>{1, 0, 1}));
}

TEST(BallFree, ABombExplodesAtItsFirstContact) {
    LogicFixture f;
    logic::Sequence& chain = f.chain(100, {1, 2, 3, 1, 2, 3, 1, 2, 3});
    shoot(f, Point(125, 120), 0, Point(0, -1), std::make_shared<logic::BallBomb>(0));
    step(f);
    step(f);
    EXPECT_EQ(count_events(f, logic::action::explosion), 1);
    // The blast of radius 100 takes exactly the balls within 100 of the bomb, run by run.
    const Point blast = f.last_payload<logic::GameActionExplosion>(logic::action::explosion)->position;
    for (const auto& b : chain.balls()) EXPECT_GT((b->position() - blast).length(), 100.0f);
    const auto* gone = f.last_payload<logic::GameActionConsumingBalls>(logic::action::consuming_balls);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->balls.size() + chain.size(), 9u);
    for (const auto& b : gone->balls) EXPECT_LE((b->position() - blast).length(), 100.0f);
    EXPECT_EQ(f.game.score(), 100 * static_cast<int>(gone->balls.size()));
}

TEST(BallFree, KnockDirectionAvoidsThePlaceholdersNeighbours) {
    const Ball behind(Point(-25, 0), 0, BallKind{0, 1});
    const Ball ahead(Point(25, 0), 0, BallKind{0, 1});
    // Straight along the chain is blocked by the ball ahead: a tangent past it is taken.
    const Point d = logic::knock_direction(Point(1, 0), Point(0, 0), &behind, &ahead, 20);
    EXPECT_NEAR(d.length(), 1.0f, 1e-5);
    EXPECT_GT(d.x, 0.5f);
    EXPECT_GT(std::fabs(d.y), 0.5f);
    // Straight up is clear and stays as it is.
    EXPECT_EQ(logic::knock_direction(Point(0, -1), Point(0, 0), &behind, &ahead, 20), Point(0, -1));
}

TEST(BallFree, AWildShotOnTheLastBallOfARunTakesTheNextRunToo) {
    LogicFixture f;
    logic::Sequence& chain = f.chain(100, {2, 1, 1, 3, 3});
    shoot(f, Point(150, 118), logic::kWildColor);  // the second colour-1 ball, a colour-3 run ahead of it
    step(f);
    step(f);
    EXPECT_EQ(LogicFixture::colors_of(chain), std::vector<int>{2});
    const auto* gone = f.last_payload<logic::GameActionConsumingBalls>(logic::action::consuming_balls);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->balls.size(), 5u);  // both runs and the shot itself
    EXPECT_EQ(f.game.score(), 500);
}

TEST(BallFree, ABombThatTouchesNothingExplodesWhereItLands) {
    LogicFixture f;
    shoot(f, Point(400, 300), 0, Point(0, 1), std::make_shared<logic::BallBomb>(0));
    for (int i = 0; i < 100 && !f.game.balls_free().empty(); ++i) step(f);
    EXPECT_TRUE(f.game.balls_free().empty());
    EXPECT_EQ(count_events(f, logic::action::explosion), 1);
    EXPECT_EQ(f.game.first_sequence_on_way(f.game.contour().get()), nullptr);  // no store chain from a bomb
}

TEST(BallFree, APlaceholderCarriedThroughAPortalLetsTheShotConnectAndScoreThere) {
    // The chain moves the placeholder through a portal while laying its balls out; the shot takes
    // its place at once and the run it completes goes, while the chain is still being moved.
    LogicFixture f;
    logic::WayDesc d;
    d.points = {logic::WayPoint{0, 200, 0, true, -1}, logic::WayPoint{200, 200, 0, true, 0},
                logic::WayPoint{400, 200, 0, true, -1}, logic::WayPoint{800, 200, 0, true, -1}};
    d.entry_mark = logic::WayPos{0, Point(10, 200)};
    d.end_mark = logic::WayPos{2, Point(750, 200)};
    f.game.add_way(std::make_shared<logic::Way>(d));
    logic::WaySettings ws;
    ws.speed_forward = Motion(0, 50, 100);
    f.game.set_way_settings(1, ws);
    logic::Way* portal_way = f.game.ways()[1].get();
    logic::Sequence& chain = f.chain(100, {1, 1, 2, 3}, Motion(), portal_way);
    auto shot = shoot(f, Point(150, 218), 1);  // already touching the colour-2 ball
    for (int i = 0; i < 3 && !shot->is_connecting(); ++i) step(f);
    ASSERT_TRUE(shot->is_connecting());
    ASSERT_EQ(LogicFixture::colors_of(chain), (std::vector<int>{1, 1, 0, 3}));
    f.events.clear();
    EXPECT_TRUE(chain.move(60));  // the placeholder goes from 150 to 210, through the portal at 200
    EXPECT_EQ(LogicFixture::colors_of(chain), std::vector<int>{3});
    EXPECT_EQ(chain.head().position(), Point(435, 200));
    EXPECT_TRUE(f.game.is_removed(shot.get()));
    const auto* gone = f.last_payload<logic::GameActionConsumingBalls>(logic::action::consuming_balls);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->balls.size(), 3u);
    EXPECT_EQ(f.game.score(), 300);
}

TEST(BallFree, AShotTouchingTheStoreRollsRoundTheBallItHitAndJoinsThatChainBesideIt) {
    // The store chain stands at x = 300, 325, 350 on a hittable track; the shot touches an end
    // ball from above, rolls round it at one diameter and takes the next place along the track.
    struct Case { Point from; std::vector<int> colours; Point place; };
    const Case cases[] = {
        {Point(362, 485), {1, 3, 1, 2}, Point(375.1f, 500)},  // beside the head: joins at the head end
        {Point(288, 485), {2, 1, 3, 1}, Point(274.9f, 500)},  // beside the tail: joins at the tail end
    };
    for (const Case& c : cases) {
        LogicFixture f;
        logic::WayDesc d;
        d.points = {logic::WayPoint{100, 500, 1, true, -1}, logic::WayPoint{700, 500, 1, true, -1}};
        f.game.set_contour(std::make_shared<logic::Way>(d));
        logic::Sequence& store = f.chain(200, {1, 3, 1}, Motion(), f.game.contour().get());
        const Ball& touched = c.from.x > 325 ? store.head() : store.tail();
        auto shot = shoot(f, c.from, 2, Point(0, 1));
        step(f);  // the contact is registered
        step(f);  // and taken: the shot starts rolling
        ASSERT_TRUE(shot->is_rolling());
        for (int i = 0; i < 200 && shot->ball(); ++i) {
            EXPECT_NEAR((shot->ball()->position() - touched.position()).length(), 25.0f, 1e-3);
            step(f);
        }
        ASSERT_TRUE(f.game.balls_free().empty());
        EXPECT_EQ(LogicFixture::colors_of(store), c.colours);
        const Ball& joined = c.from.x > 325 ? store.head() : store.tail();
        EXPECT_NEAR(joined.position().x, c.place.x, 1e-3);
        EXPECT_NEAR(joined.position().y, c.place.y, 1e-3);
        EXPECT_EQ(joined.sequence(), &store);
        EXPECT_TRUE(joined.is_turning());
        EXPECT_EQ(count_events(f, logic::action::ball_free_hit), 1);
        EXPECT_EQ(f.game.score(), 0);  // the store scores nothing
    }
}

TEST(BallFree, AKnockedBallCarriesItsKnockersLevelsUpOneWhenTheShotWillCompleteARun) {
    struct Case { std::vector<int> chain; int shot; int combo; std::vector<int> after; int score; };
    const Case cases[] = {
        {{1, 2, 1}, 3, 1, {1, 3, 1}, 0},     // the shot completes nothing where it lands
        {{1, 1, 2, 3}, 1, 2, {3}, 300},      // it completes 1, 1 and itself
        {{3, 2, 1, 1}, 1, 2, {3}, 300},      // the same with the run ahead of the place
    };
    for (const Case& c : cases) {
        LogicFixture f;
        logic::Sequence& chain = f.chain(100, c.chain);
        const float hit_x = c.chain[1] == 2 ? 125.0f : 150.0f;
        auto shot = shoot(f, Point(hit_x, 118), c.shot);
        step(f);
        step(f);
        ASSERT_EQ(f.game.balls_free().size(), 2u) << c.combo;
        const auto knocked = f.game.balls_free().back();
        EXPECT_EQ(knocked->ball()->color(), 2);
        EXPECT_EQ(knocked->knock_level(), 1);
        EXPECT_EQ(knocked->combo_level(), c.combo);
        EXPECT_EQ(shot->knock_level(), 0);
        EXPECT_EQ(shot->combo_level(), 1);
        for (int i = 0; i < 20 && shot->ball(); ++i) step(f);
        EXPECT_EQ(shot->ball(), nullptr);
        EXPECT_EQ(LogicFixture::colors_of(chain), c.after);
        EXPECT_EQ(f.game.score(), c.score);
    }
}

TEST(BallFree, ACopyOfABombHasNoBlastAndFliesAsAPlainBall) {
    // A copy keeps the bomb's kind but not its blast (a saved game may hold one in flight).
    struct Case { const char* name; Point from; Point heading; };
    const Case cases[] = {{"hitting a chain", Point(125, 120), Point(0, -1)}, {"landing", Point(400, 300), Point(0, 1)}};
    for (const Case& c : cases) {
        LogicFixture f;
        logic::Sequence& chain = f.chain(100, {1, 2, 3});
        const auto copy = std::static_pointer_cast<Ball>(logic::BallBomb(0).clone());
        ASSERT_EQ(copy->type(), logic::ball_type::bomb);
        shoot(f, c.from, 0, c.heading, copy);
        for (int i = 0; i < 100 && !f.game.balls_free().empty(); ++i) step(f);
        EXPECT_EQ(count_events(f, logic::action::explosion), 0) << c.name;
        EXPECT_EQ(chain.size(), 3u) << c.name;  // nothing was blown up
    }
}

TEST(BallFree, AConnectingShotRollsRoundANeighbourAcrossAPortalAtOneDiameter) {
    // The way folds back through a portal: the placeholder's rear neighbour stands 30 pixels below
    // it on the other side of the jump, and the connecting shot rolls round that ball instead of
    // cutting through it.
    LogicFixture f;
    logic::WayDesc d;
    d.points = {logic::WayPoint{0, 200, 0, true, -1}, logic::WayPoint{300, 200, 0, true, 0},
                logic::WayPoint{300, 170, 0, true, -1}, logic::WayPoint{0, 170, 0, true, -1}};
    f.game.add_way(std::make_shared<logic::Way>(d));
    logic::WaySettings ws;
    ws.speed_forward = Motion(0, 50, 100);
    f.game.set_way_settings(1, ws);
    logic::Sequence& chain = f.chain(265, {1, 2, 3, 1}, Motion(), f.game.ways()[1].get());
    const std::shared_ptr<Ball> across = *std::next(chain.balls().begin());  // at (290, 200)
    ASSERT_EQ(across->position(), Point(290, 200));
    auto shot = shoot(f, Point(286, 178), 2, Point(0, 1));  // touches the colour-3 ball most
    step(f);
    step(f);
    ASSERT_TRUE(shot->is_connecting());
    ASSERT_EQ(LogicFixture::colors_of(chain), (std::vector<int>{1, 2, 0, 1}));
    int rolled = 0;
    for (int i = 0; i < 100 && shot->ball(); ++i) {
        step(f);
        if (shot->ball() && std::fabs((shot->ball()->position() - across->position()).length() - 25.0f) < 1e-3f) ++rolled;
    }
    EXPECT_GE(rolled, 2);
    EXPECT_EQ(shot->ball(), nullptr);
    EXPECT_EQ(LogicFixture::colors_of(chain), (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(std::next(chain.balls().begin(), 2)->get()->position(), Point(285, 170));
    EXPECT_EQ(f.game.score(), 0);
}
