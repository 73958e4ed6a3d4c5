// Chains: the motion step, layout, runs of one colour, removal with recoil, splits and joins.
#include <gtest/gtest.h>

#include "logic/zarvok_region.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Motion;
using logic::Point;
using logic::Sequence;

TEST(Sequence, MotionStepTable) {
    struct Case {
        const char* name;
        Motion before;
        float dt;
        float speed_after;
        float distance;
    };
    // Friction is 130 per second squared.
    const Case cases[] = {
        {"friction stops a slow chain", Motion(1, 100, 0), 0.01f, 0, 0.005f},
        {"friction then acceleration", Motion(50, 100, 200), 0.1f, 57, 5.35f},
        {"clamped to the limit when crossing it", Motion(95, 100, 1000), 0.1f, 100, 9.75f},
        {"above the limit only friction acts", Motion(150, 100, 50), 0.1f, 137, 14.35f},
        {"above the limit an opposite push acts", Motion(150, 100, -50), 0.1f, 132, 14.1f},
        {"backward under negative acceleration", Motion(-20, 40, -300), 0.1f, -37, -2.85f},
    };
    for (const Case& c : cases) {
        Motion m = c.before;
        // The step changes the speed in place and returns the distance, so it works on a copy and
        // leaves the table row as it was.
        const float d = logic::step_motion(m, c.dt);
        EXPECT_NEAR(m.x, c.speed_after, 1e-4) << c.name;
        EXPECT_NEAR(d, c.distance, 1e-4) << c.name;
    }
}

TEST(Sequence, NewBallsStandOneDiameterApartAndAreAnnounced) {
    LogicFixture f;
    int added = 0;
    f.game.set_object_added_callback([&](const std::shared_ptr<logic::Obj>&) { ++added; });
    Sequence& s = f.chain(100, {1, 2, 3, 1});
    // The callback runs once for each ball and not once for the chain.
    EXPECT_EQ(added, 4);
    float x = 100;
    for (const auto& b : s.balls()) {
        EXPECT_FLOAT_EQ(b->position().x, x);
        // Each ball points back to its chain; later tests rely on this link being cleared or
        // redirected when balls leave.
        EXPECT_EQ(b->sequence(), &s);
        EXPECT_FLOAT_EQ(b->direction(), f.way->angle(0));
        x += 25;
    }
    EXPECT_EQ(LogicFixture::colors_of(s), (std::vector<int>{1, 2, 3, 1}));
}

// With a source that knows one colour, a new run can never differ from the one before. After ten
// further draws the repeat is accepted, which is why both balls are 2; without that bound the
// drawing would not end.
TEST(Sequence, RunsFollowTheLimitAndAvoidRepeatDrawsElevenTimesFromOneColour) {
    LogicFixture f;
    auto s = std::make_shared<Sequence>(&f.game, f.way, Motion());
    int draws = 0;
    s->add_balls(2, 1, logic::WayPos{0, Point(100, 100)}, 1, [&] { ++draws; return 2; }, true);
    EXPECT_EQ(draws, 12);  // the first run draws once, the second draws 1 + 10 times
    EXPECT_EQ(LogicFixture::colors_of(*s), (std::vector<int>{2, 2}));
    f.game.add_sequence(s);
}

// The head starts at 565 on the way, so a move of 100 would carry it to 665. It is held at 600
// instead, the tail stays one diameter behind it, and the result false tells the caller that the
// end was reached.
TEST(Sequence, MoveStopsAtTheEndOfAClosedWay) {
    LogicFixture f;
    Sequence& s = f.chain(540, {1, 2}, Motion(), f.game.contour().get());  // contour is 600 long
    EXPECT_TRUE(s.move(0));
    EXPECT_FALSE(s.move(100));
    EXPECT_EQ(s.head().position(), Point(700, 500));
    EXPECT_EQ(s.tail().position(), Point(675, 500));
    // At the end a further move reports false again and shifts nothing.
    EXPECT_FALSE(s.move(10));
    EXPECT_EQ(s.head().position(), Point(700, 500));
}

TEST(Sequence, UpdateStopsAChainAtItsWayEndAndPostsRollingOnlyFastForward) {
    LogicFixture f;
    Sequence& s = f.chain(560, {1, 2}, Motion(500, 500, 100), f.game.contour().get());
    // The head starts at 585 and this step covers almost 50, which passes the end at 600, so the
    // speed drops to zero.
    s.update(0.1f);
    EXPECT_EQ(s.speed(), 0.0f);
    EXPECT_TRUE(f.events.empty());  // not a feeder way: no rolling reports
    Sequence& feeder = f.chain(100, {1}, Motion(150, 500, 0));
    // Friction takes 1.3 in this step and leaves 148.7, fast enough for a report.
    feeder.update(0.01f);
    feeder.set_speed(99.9f + 1.3f);
    feeder.motion().y = 0;
    feeder.update(0.01f);  // friction brings it to 99.9
    // There is exactly one report, from the step that ended at 148.7; the one that ended at 99.9
    // added none.
    EXPECT_EQ(f.event_types(), std::vector<int>{logic::action::sequence_roll});
}

// Both counts leave out the starting ball. Each ball is compared with the one before it in the
// walk and not with the starting colour, so a wild ball lets the colour change: from the last 1 of
// {3, 9, 1, 1} the walk passes 1, 9 and 3. A wild start takes the colour of its first neighbour.
TEST(Sequence, RunCountingTable) {
    struct Case {
        const char* name;
        std::vector<int> colors;
        int at;
        int ahead, behind;
    };
    const Case cases[] = {
        {"three equal", {1, 1, 1}, 1, 1, 1},
        {"wild joins two colours", {1, 9, 3}, 0, 2, 0},
        {"after a wild ball anything matches", {3, 9, 1, 1}, 3, 0, 3},
        {"colour follows the balls", {2, 1, 1, 9}, 3, 0, 2},
        {"placeholder stops the walk", {1, 0, 1, 1}, 2, 1, 0},
        {"lone ball", {2, 1, 3}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        LogicFixture f;
        Sequence& s = f.chain(100, c.colors);
        // Starting at -1 shows that both results are written even when a side has no match, as
        // with the lone ball.
        int ahead = -1, behind = -1;
        auto it = std::next(s.balls().begin(), c.at);
        s.count_same_color(**it, (*it)->color(), ahead, behind);
        EXPECT_EQ(ahead, c.ahead) << c.name;
        EXPECT_EQ(behind, c.behind) << c.name;
    }
}

// Nothing is left in front of the run, so no leading part is returned. The removed balls are
// handed to the caller with their link to the chain cleared.
TEST(Sequence, DestroyingAWholeChainRemovesItFromTheGame) {
    LogicFixture f;
    Sequence& s = f.chain(100, {1, 1, 1});
    Sequence::Balls removed;
    EXPECT_EQ(s.destroy_run_at(**std::next(s.balls().begin()), removed), nullptr);
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_TRUE(f.game.is_removed(&s));
    for (const auto& b : removed) EXPECT_EQ(b->sequence(), nullptr);
}

// The original chain remains as the rear and the balls ahead of the gap move to a new chain. The
// rear slows from 40 to 10 but keeps its limit and acceleration. The leading part gets 30 with a
// limit of 0, so by the step rule only friction acts on it and it rolls to a halt.
TEST(Sequence, DestroyingAMiddleRunRecoilsTheRearAndKicksTheLeadingPart) {
    LogicFixture f;
    int removed_reports = 0;
    f.game.set_object_removed_callback([&](const std::weak_ptr<logic::Obj>&) { ++removed_reports; });
    Sequence& s = f.chain(100, {3, 1, 1, 1, 3}, Motion(40, 60, 100));
    Sequence::Balls removed;
    Sequence* leading = s.destroy_run_at(**std::next(s.balls().begin(), 2), removed);
    ASSERT_NE(leading, nullptr);
    EXPECT_EQ(removed.size(), 3u);
    // Only the destroyed balls are reported as removed; the ball that changed chains is not.
    EXPECT_EQ(removed_reports, 3);
    EXPECT_EQ(LogicFixture::colors_of(s), std::vector<int>{3});
    EXPECT_EQ(LogicFixture::colors_of(*leading), std::vector<int>{3});
    EXPECT_EQ(s.motion(), Motion(10, 60, 100));
    EXPECT_EQ(leading->motion(), Motion(30, 0, 0));
    // The count marks the leading part as created by one destruction, and a later join reads it to
    // cap the speed and recognise a reaction.
    EXPECT_EQ(leading->connection_count(), 1);
    EXPECT_EQ(leading->tail().sequence(), leading);
    EXPECT_TRUE(f.game.is_before(&s, leading));
}

// A cut at either end would leave one side empty, so it is refused and all four balls stay
// together. In a real cut the negative acceleration belongs to the front part alone: it keeps
// rolling back while the rear gets a zero motion.
TEST(Sequence, SplitAtTheEndsDoesNothingAndADrivenBackChainStopsItsRear) {
    LogicFixture f;
    Sequence& s = f.chain(100, {1, 2, 3, 2}, Motion(-20, 60, -50));
    EXPECT_EQ(s.split_at(s.balls().begin()), nullptr);
    EXPECT_EQ(s.split_at(s.balls().end()), nullptr);
    EXPECT_EQ(s.size(), 4u);
    Sequence* front = s.split_between(**std::next(s.balls().begin()), **std::next(s.balls().begin(), 2));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(LogicFixture::colors_of(s), (std::vector<int>{1, 2}));
    EXPECT_EQ(LogicFixture::colors_of(*front), (std::vector<int>{3, 2}));
    EXPECT_EQ(s.motion(), Motion());
    EXPECT_EQ(front->motion(), Motion(-20, 60, -50));
}

// The chain is gone as soon as its last ball is taken, without waiting for an update, so a search
// of the way finds nothing right after the call.
TEST(Sequence, TakingTheLastBallRemovesTheChainAtOnce) {
    LogicFixture f;
    Sequence& s = f.chain(100, {2});
    Sequence* leading = nullptr;
    const auto ball = s.take_ball(s.head(), leading);
    EXPECT_EQ(ball->sequence(), nullptr);
    EXPECT_EQ(leading, nullptr);
    EXPECT_TRUE(f.game.is_removed(&s));
    EXPECT_EQ(f.game.first_sequence_on_way(f.way), nullptr);
}

// The rear's head is at 125, so the gap is the distance between the two end balls. Exactly 25
// still joins, 25.5 does not, and overlapping balls at 10 join as well. The rear chain survives
// and takes over the balls of the front.
TEST(Sequence, ChainsJoinWithinOneDiameterAndOnlyIfTheFrontTailIsNotBeyondTheChordPoint) {
    struct Case { float gap; bool joins; };
    const Case cases[] = {{25.0f, true}, {25.5f, false}, {10.0f, true}};
    for (const Case& c : cases) {
        LogicFixture f;
        Sequence& rear = f.chain(100, {1, 2});
        Sequence& front = f.chain(125 + c.gap, {3, 1});
        f.game.join_sequences();
        EXPECT_EQ(f.game.is_removed(&front), c.joins) << c.gap;
        if (c.joins) {
            EXPECT_EQ(LogicFixture::colors_of(rear), (std::vector<int>{1, 2, 3, 1}));
            EXPECT_EQ(f.event_types(), std::vector<int>{logic::action::sequences_connection});
        }
    }
}

// The mean of the two speeds would be 40; a count of 3 forces it down to -50, so the joined chain
// is thrown back.
TEST(Sequence, AJoinAfterADestructionCapsTheSpeedBackward) {
    LogicFixture f;
    Sequence& rear = f.chain(100, {1, 2}, Motion(40, 60, 100));
    Sequence& front = f.chain(150, {3, 1}, Motion(40, 60, 100));
    front.set_connection_count(3);
    rear.join(front);
    EXPECT_FLOAT_EQ(rear.speed(), -50.0f);
}

// The seam brings 1, 1 and 1 together, and the count of 1 says that a destruction opened this gap.
// The join destroys the run itself, before it returns, for 300 * 2. The ball of colour 3 ahead of
// the run is split off, which leaves only the 2 in the rear chain.
TEST(Sequence, AJoinThatClosesARunDestroysItAsAChainReaction) {
    LogicFixture f;
    Sequence& rear = f.chain(100, {2, 1, 1});
    Sequence& front = f.chain(175, {1, 3});
    front.set_connection_count(1);
    rear.join(front);
    EXPECT_EQ(LogicFixture::colors_of(rear), std::vector<int>{2});
    const auto* points = f.last_payload<logic::GameActionPoints>(logic::action::points);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->points, 600);  // a reaction right after play: chain factor 2
    EXPECT_TRUE(points->chain.shown);
    EXPECT_EQ(points->chain.value, 2);
    EXPECT_EQ(f.game.score(), 600);
    EXPECT_EQ(f.event_types(), (std::vector<int>{logic::action::sequences_connection, logic::action::points,
                                                 logic::action::consuming_balls}));
}

// The rear's head ball is at 125 and the front's tail ball at 159. With 15.5 between a region and
// its ball, the regions stand at 140.5 and 143.5 and meet, while the balls are still more than a
// diameter of 25 apart.
TEST(Sequence, CreatureHeadAndTailThatMeetVanishWithTheirEvent) {
    LogicFixture f;
    Sequence& rear = f.chain(100, {1, 2});
    Sequence& front = f.chain(125 + 34, {3, 1});  // 59 pixels between the rear head and the front tail
    rear.make_regions();
    front.make_regions();
    // Earlier events are dropped so that the list below holds only what the attempt to join
    // posted.
    f.events.clear();
    rear.try_join(front);
    EXPECT_EQ(rear.head_region(), nullptr);
    EXPECT_EQ(front.tail_region(), nullptr);
    EXPECT_EQ(f.event_types(), (std::vector<int>{logic::action::head_and_tail_destroing, logic::action::medals_stats}));
    EXPECT_FALSE(f.game.is_removed(&front));  // 59 apart is still too far to join
}

// The regions lie outside the chain, one ahead of the head ball and one behind the tail ball, each
// 15.5 away in a straight line.
TEST(Sequence, RegionsRideAFixedChordBeyondTheEndBalls) {
    LogicFixture f;
    Sequence& s = f.chain(100, {1, 2, 3});
    s.make_regions();
    EXPECT_NEAR(s.head_region()->position().x, 150 + 15.5f, 1e-3);
    EXPECT_NEAR(s.tail_region()->position().x, 100 - 15.5f, 1e-3);
    EXPECT_FLOAT_EQ(s.head_region()->direction(), f.way->angle(0));
    EXPECT_EQ(s.head_region()->chain(), &s);
}

TEST(Sequence, AMatchingFrontPartRollsBackJoinsAndSetsOffAChainReaction) {
    LogicFixture f;
    auto w = f.game.way_settings(f.way);
    // The negative acceleration pulls the front part back at up to 60 a second, while the forward
    // setting of zero gives the rear no push of its own.
    w.speed_go_back = Motion(0, 60, -300);
    w.speed_forward = Motion(0, 0, 0);
    w.speed_roll_out = Motion(0, 99, 99);   // distinct from a stopped chain's limits
    w.speed_backward = Motion(0, 98, -98);
    f.game.set_way_settings(0, w);
    Sequence& rear = f.chain(100, {2, 1, 1});
    rear.make_regions();
    Sequence& front = f.chain(250, {1, 3});  // a gap of 75 behind it, its rear colour matching
    front.set_connection_count(1);
    // The front tail must come from 250 to within 25 of the rear head at 150, which is 75 pixels
    // or at least 1.25 seconds at the limit of 60. The 300 steps make 3 seconds, and they also end
    // the loop if the parts never meet.
    for (int i = 0; i < 300 && !f.game.is_removed(&front); ++i) {
        f.game.bonuses().update(0.01f);
        rear.update(0.01f);
        front.update(0.01f);
        f.game.join_sequences();
    }
    ASSERT_TRUE(f.game.is_removed(&front));
    const auto* points = f.last_payload<logic::GameActionPoints>(logic::action::points);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->points, 600);  // three balls, doubled as the first link of a reaction
    EXPECT_EQ(points->chain.value, 2);
    EXPECT_EQ(f.game.score(), 600);
    const auto types = f.event_types();
    // Rolling back may post other events first, so the join is looked up instead of comparing the
    // whole list. The points and the removal must follow it directly, because the reaction happens
    // within the join.
    const auto joined = std::find(types.begin(), types.end(), logic::action::sequences_connection);
    ASSERT_NE(joined, types.end());
    EXPECT_EQ(*std::next(joined), logic::action::points);
    EXPECT_EQ(*std::next(joined, 2), logic::action::consuming_balls);
}

// The joined speed is the mean, as in (40 + 20) / 2 = 30, and the cap takes the lower of that mean
// and its bound, so -80 stays although the bound is -30. Limit and acceleration are always taken
// together from one side. On the contour the cap does not apply: a count of 3 still leaves 5.
TEST(Sequence, JoinTable) {
    // Whose limits survive, the mean speed, and its cap after a destruction in a series.
    struct Case {
        const char* name;
        bool on_contour;
        Motion rear, front;
        int front_connections;
        Motion joined;
    };
    const Case cases[] = {
        {"both pushing, the front harder: the front's limits", false, Motion(40, 60, 100), Motion(20, 80, 200), 0,
         Motion(30, 80, 200)},
        {"both pushing equally: the front's limits", false, Motion(40, 60, 100), Motion(20, 80, 100), 0,
         Motion(30, 80, 100)},
        {"the front pushing less: the rear's limits", false, Motion(40, 60, 100), Motion(20, 80, 50), 0,
         Motion(30, 60, 100)},
        {"the rear rolling back: the rear's limits", false, Motion(-40, 60, -100), Motion(20, 80, 200), 0,
         Motion(-10, 60, -100)},
        {"after one destruction the speed is at most -30", false, Motion(40, 60, 100), Motion(20, 80, 50), 1,
         Motion(-30, 60, 100)},
        {"after three, at most -50", false, Motion(40, 60, 100), Motion(20, 80, 50), 3, Motion(-50, 60, 100)},
        {"a faster backward mean is kept", false, Motion(-100, 60, -100), Motion(-60, 80, -50), 1,
         Motion(-80, 60, -100)},
        {"store: a rear that accelerates keeps its limits", true, Motion(10, 40, -20), Motion(0, 40, 20), 0,
         Motion(5, 40, -20)},
        {"store: a rear without acceleration takes the front's", true, Motion(10, 30, 0), Motion(0, 40, 20), 3,
         Motion(5, 40, 20)},
    };
    for (const Case& c : cases) {
        LogicFixture f;
        logic::Way* w = c.on_contour ? f.game.contour().get() : nullptr;
        // The colours on both sides of the seam differ, so no run forms and the motion is seen
        // exactly as the join left it.
        Sequence& rear = f.chain(100, {1, 2}, c.rear, w);
        Sequence& front = f.chain(150, {3, 1}, c.front, w);
        front.set_connection_count(c.front_connections);
        rear.join(front);
        EXPECT_EQ(rear.motion(), c.joined) << c.name;
        EXPECT_EQ(LogicFixture::colors_of(rear), (std::vector<int>{1, 2, 3, 1})) << c.name;
        EXPECT_TRUE(f.game.is_removed(&front)) << c.name;
    }
}

// The front's head region first passes to the joined chain and then, when the run of three 1s is
// destroyed, to the part split off ahead of it.
TEST(Sequence, AJoinTakesTheFrontHeadRegionAndAReactionPassesTheSeriesOn) {
    LogicFixture f;
    Sequence& rear = f.chain(100, {2, 1, 1});
    Sequence& front = f.chain(175, {1, 3, 2});
    front.make_regions();
    // The pointer is copied before the join because the front gives its region away, and the later
    // check has to show that it is the same object and not a new one.
    const auto head = front.head_region();
    front.set_connection_count(2);
    rear.join(front);
    EXPECT_EQ(rear.head_region(), nullptr);  // it rode on the part the run split off
    Sequence* leading = f.game.next_sequence_on_way(&rear);
    ASSERT_NE(leading, nullptr);
    EXPECT_EQ(LogicFixture::colors_of(rear), std::vector<int>{2});
    EXPECT_EQ(LogicFixture::colors_of(*leading), (std::vector<int>{3, 2}));
    EXPECT_EQ(leading->head_region(), head);
    EXPECT_EQ(head->chain(), leading);
    EXPECT_EQ(leading->connection_count(), 3);  // one for the cut, two carried over from the series
}
