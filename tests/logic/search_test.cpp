// Area searches and colour helpers: edges, the supply way, runs in chain order, bags of colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "logic/search.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Point;
using logic::Rect;

// The chain is listed from its rear, so the tail is the ball at x 100 and the head the one at x
// 150. Every edge case puts a ball centre exactly on a border.
TEST(Search, EdgesOfCirclesAndRectangles) {
    LogicFixture f;
    logic::Sequence& s = f.chain(100, {1, 2, 3});  // balls at x = 100, 125, 150 on y = 100
    logic::FindBallsInCircle_WithOutEntryWay circle(f.game, Point(100, 50), 50);
    EXPECT_TRUE(circle.matches(s.tail()));  // exactly on the circle
    // The head is 50 away on both axes, about 70.7 from the centre and so beyond the radius of 50.
    EXPECT_FALSE(circle.matches(s.head()));
    // The bottom lies half a pixel under the balls, which leaves the left and right edges alone to
    // decide.
    logic::FindBallsInRect_WithOutEntryWay rect(f.game, Rect{100, 50, 150, 100.5f});
    EXPECT_TRUE(rect.matches(s.tail()));   // left edge counts
    EXPECT_FALSE(rect.matches(s.head()));  // right edge does not
    logic::FindBallsInRect_WithOutEntryWay low(f.game, Rect{0, 0, 800, 100});
    EXPECT_FALSE(low.matches(s.tail()));  // bottom edge does not
    logic::FindBallsWithColorInRect_WithOutEntryWay colored(f.game, Rect{0, 0, 800, 600}, 2);
    EXPECT_FALSE(colored.matches(s.tail()));
    EXPECT_TRUE(colored.matches(*std::next(s.balls().begin())->get()));
}

TEST(Search, BallsRisingOnTheSupplyWayNeverMatch) {
    LogicFixture f;
    logic::Sequence& rising = f.chain(10, {1}, logic::Motion(), f.game.supply_way().get());
    // The area covers far more than the ball's position, so only the way it rides on can exclude
    // it.
    logic::FindBallsInRect_WithOutEntryWay all(f.game, Rect{-1000, -1000, 2000, 2000});
    EXPECT_FALSE(all.matches(rising.head()));
}

// The ball of colour 2 separates the two runs. Each is scored on its own without a growing factor,
// 300 and then 200, and the list of runs is emptied afterwards.
TEST(Search, RunsAreCollectedInChainOrderAndDestroyedWithPoints) {
    LogicFixture f;
    logic::Sequence& s = f.chain(100, {1, 1, 1, 2, 1, 1});
    logic::FindBallsWithColorInRect_WithOutEntryWay search(f.game, Rect{0, 0, 800, 600}, 1);
    search.find();
    ASSERT_EQ(search.runs().size(), 2u);
    EXPECT_EQ(search.runs()[0].count, 3);
    EXPECT_EQ(search.runs()[1].count, 2);
    EXPECT_TRUE(search.any_on_feeder_way());
    search.destroy_found();
    EXPECT_EQ(LogicFixture::colors_of(s), std::vector<int>{2});
    EXPECT_EQ(f.game.score(), 300 + 200);
    EXPECT_TRUE(search.runs().empty());
}

TEST(Search, ColourSetsSkipNoColourAndWildAndFallBackToTheLevel) {
    LogicFixture f;
    logic::Sequence& wild = f.chain(100, {9, 9, 0});
    const logic::BallColorSet empty(wild);
    EXPECT_TRUE(empty.colors().empty());
    const int c = logic::random_color(f.game, empty);
    // An empty set has nothing to pick from, so the colour comes from the level's own 1 to 3.
    EXPECT_TRUE(c >= 1 && c <= 3);
    logic::Sequence& mixed = f.chain(300, {3, 1, 3, 2});
    EXPECT_EQ(logic::BallColorSet(mixed).colors(), (std::vector<int>{1, 2, 3}));
    // The balls stand at 300, 325, 350 and 375, and only the first two, colours 3 and 1, are
    // inside. Sets come out sorted and without duplicates.
    EXPECT_EQ(logic::BallColorSet(f.game, Rect{290, 0, 340, 600}).colors(), (std::vector<int>{1, 3}));
}

// The order within a round is random, so each round is sorted before it is compared. The second
// round shows that an emptied bag fills up again with all three colours.
TEST(Search, ABagDealsEachColourOnceBeforeRepeating) {
    LogicFixture f;
    logic::Sequence& s = f.chain(100, {1, 2, 3});
    logic::RandColorForInit bag{logic::BallColorSet(s)};
    for (int round = 0; round < 2; ++round) {
        std::vector<int> dealt;
        for (int i = 0; i < 3; ++i) dealt.push_back(bag.next_color(f.game));
        std::sort(dealt.begin(), dealt.end());
        EXPECT_EQ(dealt, (std::vector<int>{1, 2, 3})) << round;
    }
}
