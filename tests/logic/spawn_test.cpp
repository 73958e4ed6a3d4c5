// Chain spawning and the ball store: when ways get new chains, where they start, what the platform
// takes next, and how the store is cleaned and capped.
#include <gtest/gtest.h>

#include "logic/platform.hpp"
#include "logic/zarvok_region.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Motion;
using logic::Point;
using logic::Sequence;

namespace {

int chains_on(const LogicFixture& f, const logic::Way* way) {
    int n = 0;
    for (const auto& s : f.game.sequences()) n += !f.game.is_removed(s.get()) && s->way() == way && !s->empty();
    return n;
}

}  // namespace

TEST(Spawn, AWayWithoutAChainAlwaysGetsOneAsACreatureAtItsEntry) {
    LogicFixture f;
    auto settings = f.game.way_settings(f.way);
    settings.sequences_dtime = 100;
    settings.path_for_next_sequence = 500;
    f.game.set_way_settings(0, settings);
    f.game.spawn_step();
    ASSERT_EQ(chains_on(f, f.way), 1);
    const Sequence& s = *f.game.first_sequence_on_way(f.way);
    EXPECT_EQ(s.size(), 10u);
    EXPECT_EQ(s.head().position(), Point(50, 100));  // the entry mark
    EXPECT_NE(s.head_region(), nullptr);
    EXPECT_NE(s.tail_region(), nullptr);
    EXPECT_EQ(s.motion(), f.game.way_settings(f.way).speed_roll_out);
    f.game.spawn_step();  // its time has not come, the entry is taken and it has more than 2 balls
    EXPECT_EQ(chains_on(f, f.way), 1);
}

TEST(Spawn, ASmallRemnantAtTheEntryDoesNotHoldBackTheNextChain) {
    LogicFixture f;
    auto settings = f.game.way_settings(f.way);
    settings.sequences_dtime = 100;
    settings.path_for_next_sequence = 500;
    f.game.set_way_settings(0, settings);
    f.chain(70, {1, 2});  // its rear ball 20 past the entry mark at x = 50
    f.game.spawn_step();
    EXPECT_EQ(chains_on(f, f.way), 2);
    // Started 3 radii behind the remnant's rear ball, which stood less than that past the entry.
    const Sequence& fresh = *f.game.first_sequence_on_way(f.way);
    EXPECT_NEAR(fresh.head().position().x, 70 - 37.5f, 1e-3);
}

TEST(Spawn, NextBallForThePlatformIsTheStoreBallNearestByItsMeasure) {
    LogicFixture f;
    f.game.platform()->move_to(420);
    Sequence& side = f.chain(0, {2}, Motion(), f.game.start_way().get());  // start way runs (100,500) -> (400,500)
    side.head().set_position(Point(380, 500));
    EXPECT_EQ(f.game.next_ball_for_platform(), &side.head());
    f.game.platform()->move_to(200);
    f.chain(0, {3}, Motion(), f.game.end_way().get());  // at (700, 500)
    EXPECT_EQ(f.game.next_ball_for_platform(), &side.head());
}

TEST(Spawn, OnTheContourTheMeasureIsThePathToTheNearerEndBeyondThePlatform) {
    // A store track round the playfield from (330, 590) to (470, 590): with the platform between
    // the ends, a ball's measure is the platform's distance to an end plus the ball's path to it.
    const struct {
        const char* name;
        float platform_x;
        bool side_ball;
        int expected;  // 0: the ball 25 from the first end, 1: the one 25 from the last end, 2: the side ball
    } cases[] = {
        {"equal measures: the earlier chain's ball", 400, false, 0},
        {"nearer the first end", 300, false, 0},
        {"nearer the last end", 520, false, 1},
        {"a side-way ball by its x alone", 400, true, 2},
    };
    for (const auto& c : cases) {
        LogicFixture f;
        logic::WayDesc d;
        for (const Point p : {Point(330, 590), Point(10, 590), Point(10, 10), Point(790, 10), Point(790, 590), Point(470, 590)}) {
            d.points.push_back(logic::WayPoint{p.x, p.y, 1, true, -1});
        }
        f.game.set_contour(std::make_shared<logic::Way>(d));
        logic::Way* contour = f.game.contour().get();
        auto one_ball = [&f](logic::Way* way, logic::WayPos at, int color) -> logic::Ball& {
            auto s = std::make_shared<Sequence>(&f.game, way, Motion());
            s->add_balls(1, 1, at, 1, [color] { return color; }, false);
            f.game.add_sequence(s);
            return s->head();
        };
        logic::Ball* balls[3] = {};
        balls[1] = &one_ball(contour, logic::WayPos{4, Point(495, 590)}, 2);
        balls[0] = &one_ball(contour, logic::WayPos{0, Point(305, 590)}, 1);
        if (c.side_ball) balls[2] = &one_ball(f.game.start_way().get(), logic::WayPos{0, Point(350, 590)}, 3);
        f.game.platform()->move_to(c.platform_x);
        EXPECT_EQ(f.game.next_ball_for_platform(), balls[c.expected]) << c.name;
    }
}

TEST(Spawn, TakingAStoreBallSwapsWithTheHeldOne) {
    LogicFixture f;
    f.game.add_object(f.game.platform());
    Sequence& side = f.chain(0, {2}, Motion(), f.game.start_way().get());
    std::shared_ptr<logic::Ball> slot;
    f.game.take_ball_for_platform(slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->color(), 2);
    EXPECT_EQ(slot->sequence(), nullptr);
    EXPECT_TRUE(f.game.is_removed(&side));  // its only ball left it
    Sequence& other = f.chain(0, {3}, Motion(), f.game.start_way().get());
    f.game.take_ball_for_platform(slot);
    EXPECT_EQ(slot->color(), 3);
    EXPECT_EQ(LogicFixture::colors_of(other), std::vector<int>{2});  // the held ball took its place
}

TEST(Spawn, TheStoreDropsColoursNoLongerInPlayWithoutPoints) {
    LogicFixture f;
    f.game.add_object(f.game.platform());
    f.chain(100, {1, 1, 2});                                            // feeder colours 1 and 2
    f.chain(0, {3, 1, 3}, Motion(), f.game.contour().get());            // store: 3 is gone from play
    auto held = std::make_shared<logic::Ball>(Point(0, 0), 0, logic::BallKind{0, 3});
    f.game.add_object(held);
    f.game.platform()->set_ball(held);
    f.game.store_step();
    EXPECT_EQ(f.game.platform()->ball(), nullptr);
    const Sequence* store = f.game.first_sequence_on_way(f.game.contour().get());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(LogicFixture::colors_of(*store), std::vector<int>{1});
    EXPECT_EQ(f.game.score(), 0);
    const auto* gone = f.last_payload<logic::GameActionConsumingBalls>(logic::action::consuming_balls);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->balls.size(), 3u);
}

TEST(Spawn, TheStoreTakesBackOnlyAHeldColourThatLeftPlay) {
    // Only the store's own colours are given up: a wild ball from the bonus matches every colour
    // still in play and stays on the platform.
    const struct {
        const char* name;
        int color;
        bool kept;
    } cases[] = {{"a colour no chain has any more", 3, false}, {"a colour still in play", 2, true}, {"a wild ball", 9, true}};
    for (const auto& c : cases) {
        LogicFixture f;
        f.game.add_object(f.game.platform());
        f.chain(100, {1, 1, 2});
        auto held = std::make_shared<logic::Ball>(Point(0, 0), 0, logic::BallKind{0, c.color});
        f.game.add_object(held);
        f.game.platform()->set_ball(held);
        f.game.store_step();
        EXPECT_EQ(f.game.platform()->ball() == held, c.kept) << c.name;
    }
}

TEST(Spawn, EqualContourEndsAreServedByTheParityOfOneDraw) {
    // Both ends of the contour hold four balls and neither side way has a chain: an odd draw serves
    // the start side, an even one the end side. The seeds below give both.
    int served_start = 0, served_end = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        LogicFixture f;
        logic::Way* contour = f.game.contour().get();
        Sequence& first_end = f.chain(0, {1, 2, 3, 1}, Motion(), contour);  // rear ball on the first point
        Sequence& last_end = f.chain(525, {2, 3, 1, 2}, Motion(), contour);  // leading ball on the last point
        f.game.random().seed(seed);
        logic::Random probe(seed);
        const bool start_side = probe.next() % 2 == 1;
        f.game.transfer_store_balls();
        const Sequence* s = f.game.first_sequence_on_way(f.game.start_way().get());
        const Sequence* e = f.game.first_sequence_on_way(f.game.end_way().get());
        if (start_side) {
            ++served_start;
            ASSERT_NE(s, nullptr) << seed;
            EXPECT_EQ(e, nullptr) << seed;
            EXPECT_EQ(LogicFixture::colors_of(*s), std::vector<int>{1}) << seed;
            EXPECT_EQ(LogicFixture::colors_of(first_end), (std::vector<int>{2, 3, 1})) << seed;
            EXPECT_EQ(last_end.size(), 4u) << seed;
        } else {
            ++served_end;
            ASSERT_NE(e, nullptr) << seed;
            EXPECT_EQ(s, nullptr) << seed;
            EXPECT_EQ(LogicFixture::colors_of(*e), std::vector<int>{2}) << seed;
            EXPECT_EQ(LogicFixture::colors_of(last_end), (std::vector<int>{2, 3, 1})) << seed;
            EXPECT_EQ(first_end.size(), 4u) << seed;
        }
    }
    EXPECT_GT(served_start, 0);
    EXPECT_GT(served_end, 0);
}

TEST(Spawn, TheStoreCapTakesFromTheCommonestColourLowestFirst) {
    LogicFixture f;  // storage 3: at most 7 balls in the store
    f.chain(100, {1, 2});
    f.chain(0, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, Motion(), f.game.contour().get());
    f.game.store_step();
    int ones = 0, twos = 0;
    for (const auto& s : f.game.sequences()) {
        if (f.game.is_removed(s.get()) || s->way() == f.way) continue;
        for (const auto& b : s->balls()) (b->color() == 1 ? ones : twos) += 1;
    }
    EXPECT_EQ(ones + twos, 7);
    EXPECT_EQ(ones, 3);  // equal counts: colour 1 gave up a ball first
    EXPECT_EQ(twos, 4);
}

TEST(Spawn, ACreaturePushedBackBehindItsEntryReturnsHomeWhole) {
    LogicFixture f;
    f.medals->thresholds[logic::medal::zarvoks_back_home] = {1, 2, 3};
    Sequence& tail_part = f.chain(-200, {1, 2, 3});  // the entry mark is at x = 50
    Sequence& head_part = f.chain(-100, {2, 3});
    tail_part.make_regions();
    head_part.set_head_region(tail_part.take_head_region());
    head_part.head_region()->attach(&head_part);
    f.events.clear();
    f.game.spawn_step();
    EXPECT_TRUE(f.game.is_removed(&head_part));
    EXPECT_EQ(LogicFixture::colors_of(tail_part), (std::vector<int>{1, 2, 3, 2, 3}));
    EXPECT_EQ(tail_part.head().position(), Point(50, 100));  // laid out from the entry mark
    EXPECT_EQ(tail_part.tail().position(), Point(-50, 100));
    EXPECT_NE(tail_part.head_region(), nullptr);
    EXPECT_EQ(tail_part.head_region()->chain(), &tail_part);
    EXPECT_EQ(tail_part.speed(), 0.0f);
    EXPECT_EQ(f.game.medal_stats().zarvoks_back_home, 1);
    const auto types = f.event_types();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], logic::action::zarvok_back_home);
    EXPECT_EQ(types[1], logic::action::medal);
}
