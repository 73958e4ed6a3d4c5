// Scoring of destroyed balls: points with streak, chain, knock and high-speed rewards, the mission,
// medals and the events, in the cases a player meets.
#include <gtest/gtest.h>

#include "logic_fixture.hpp"

using namespace logic_test;
using logic::Ball;
using logic::BallKind;
using logic::Point;

namespace {

// Places the balls 25 apart on one horizontal line starting at x 100, so three of them stand at
// 100, 125 and 150. They are handed straight to the scoring call and belong to no chain, which
// lets a case choose its colours and height without building one.
std::vector<std::shared_ptr<Ball>> balls_of(const std::vector<int>& colors, float y = 100) {
    std::vector<std::shared_ptr<Ball>> balls;
    float x = 100;
    for (int c : colors) {
        balls.push_back(std::make_shared<Ball>(Point(x, y), -1, BallKind{0, c}));
        x += 25;
    }
    return balls;
}

}  // namespace

// Each row destroys one group in a fresh game, then checks both the score and the payload that
// reports it. A ball is worth 100, so three give 300; the second shot in a row lifts the same
// three to 400. A reward's value is expected to be 0 whenever the reward is not shown.
TEST(Scoring, PointsTable) {
    struct Case {
        const char* name;
        int streak_before;  // successful shots in a row before this one
        std::vector<int> colors;
        bool by_shot;
        int combo_level, knock_level;
        bool high_speed;
        int points;
        bool combo, chain, indirect, high;
        int combo_value, chain_value, indirect_value;
    };
    const Case cases[] = {
        {"plain shot of three", 0, {2, 2, 2}, true, 1, 0, false, 300, false, false, false, false, 0, 0, 0},
        {"third shot in a row, chained, knocked, fast", 2, {2, 2, 2, 2}, true, 2, 1, true, 2480, true, true, true, true,
         3, 2, 2},
        {"second shot in a row", 1, {3, 3, 3}, true, 1, 0, false, 400, true, false, false, false, 2, 0, 0},
    };
    for (const Case& c : cases) {
        // A new fixture per row keeps the score, streak and recorded events of one case out of the
        // next.
        LogicFixture f;
        // The streak is set to the shots before this one, because the call itself counts the
        // current shot: 2 before gives a shown value of 3, while 0 before gives 1, which is not
        // shown.
        f.game.scoring().shot_streak = c.streak_before;
        f.game.destroy_balls(balls_of(c.colors), true, true, true, false, c.by_shot, 0, f.way, c.combo_level,
                             c.knock_level, false, c.high_speed);
        const auto* p = f.last_payload<logic::GameActionPoints>(logic::action::points);
        // A missing payload has to end the test here, since the checks below read through the
        // pointer.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->points, c.points) << c.name;
        EXPECT_EQ(f.game.score(), c.points) << c.name;
        EXPECT_EQ(p->combo.shown, c.combo) << c.name;
        EXPECT_EQ(p->chain.shown, c.chain) << c.name;
        EXPECT_EQ(p->indirect.shown, c.indirect) << c.name;
        EXPECT_EQ(p->high_speed.shown, c.high) << c.name;
        EXPECT_EQ(p->combo.value, c.combo_value) << c.name;
        EXPECT_EQ(p->chain.value, c.chain_value) << c.name;
        EXPECT_EQ(p->indirect.value, c.indirect_value) << c.name;
        EXPECT_FALSE(p->sniper_shot.shown) << c.name;
        // The points appear at the middle ball. The integer division picks the later one of an
        // even group: three balls give index 1 and x 125, four give index 2 and x 150.
        EXPECT_EQ(p->position, Point(100 + 25 * static_cast<float>(c.colors.size() / 2), 100)) << c.name;
    }
}

// The streak belongs to the shot and not to the runs it destroys. The first call raises it from 1
// to 2; the second call, with no new shot between them, leaves it at 2.
TEST(Scoring, ASecondRunOfTheSameShotDoesNotCountTheStreakAgain) {
    LogicFixture f;
    f.game.scoring().shot_streak = 1;
    f.game.destroy_balls(balls_of({1, 1, 1}), true, true, true, false, true, 0, f.way, 1, 0, false, false);
    EXPECT_EQ(f.game.scoring().shot_streak, 2);
    f.game.destroy_balls(balls_of({2, 2, 2}), true, true, true, false, true, 0, f.way, 1, 0, false, false);
    EXPECT_EQ(f.game.scoring().shot_streak, 2);
    // The second run gets 3 * 100 with no streak reward, although the streak still stands at 2.
    EXPECT_EQ(f.last_payload<logic::GameActionPoints>(logic::action::points)->points, 300);
}

// The arguments of both calls are the same, so the factor must come from state the game keeps
// between destructions. The first reaction scores 300 * 2 and the next 300 * 3.
TEST(Scoring, ReactionsRaiseTheChainFactorOneByOne) {
    LogicFixture f;
    f.game.destroy_balls(balls_of({1, 1, 1}), true, true, true, false, false, 0, f.way, 0, 0, false, false);
    EXPECT_EQ(f.last_payload<logic::GameActionPoints>(logic::action::points)->points, 600);
    f.game.destroy_balls(balls_of({1, 1, 1}), true, true, true, false, false, 0, f.way, 0, 0, false, false);
    EXPECT_EQ(f.last_payload<logic::GameActionPoints>(logic::action::points)->points, 900);
}

// The second flag after the balls is false here, unlike in the shot and reaction cases. Without a
// shot and with chain level 0 a reaction would be doubled, yet five balls give a plain 500.
TEST(Scoring, ABombScoresPlainPointsAndCountsNoStreakOrMedal) {
    LogicFixture f;
    // Five red balls would reach the second threshold, so the absence of a medal event below is
    // due to the kind of destruction and not to too few balls.
    f.medals->thresholds[logic::medal::consume_red] = {3, 5, 7};
    f.game.destroy_balls(balls_of({1, 1, 1, 1, 1}), true, false, true, false, false, 0, f.way, 0, 0, false, false);
    EXPECT_EQ(f.game.score(), 500);
    EXPECT_EQ(f.event_types(), (std::vector<int>{logic::action::points, logic::action::consuming_balls}));
    EXPECT_EQ(f.game.bonus_counter().count, 0.0f);
}

// With every flag false and no way given, the balls earn neither points nor mission progress, but
// the event that reports their removal is still posted.
TEST(Scoring, TheStoreCleanUpOnlyReportsTheBalls) {
    LogicFixture f;
    f.game.destroy_balls(balls_of({1, 2}), false, false, false, false, false, 0, nullptr, 0, 0, false, false);
    EXPECT_EQ(f.game.score(), 0);
    EXPECT_EQ(f.game.mission_progress(), 0.0f);
    EXPECT_EQ(f.event_types(), std::vector<int>{logic::action::consuming_balls});
}

// More than half of the balls must share the colour. Two of three are enough, while two of four
// are exactly half and earn nothing.
TEST(Scoring, ColourMedalNeedsAStrictMajority) {
    struct Case { std::vector<int> colors; bool medal; };
    const Case cases[] = {{{1, 1, 2}, true}, {{1, 1, 2, 2}, false}, {{1, 1, 1, 1}, true}};
    for (const Case& c : cases) {
        LogicFixture f;
        // Four is itself a threshold, so the tied group of four could only miss the medal because
        // of the majority rule.
        f.medals->thresholds[logic::medal::consume_red] = {3, 4, 6};
        f.game.destroy_balls(balls_of(c.colors), true, true, true, false, true, 0, f.way, 1, 0, false, false);
        const auto* m = f.last_payload<logic::GameActionMedal>(logic::action::medal);
        EXPECT_EQ(m != nullptr, c.medal) << c.colors.size();
        if (m) {
            EXPECT_EQ(m->medal, logic::medal::consume_red);
            // The value is the size of the whole group, other colours included: {1, 1, 2} reports
            // 3 and not 2.
            EXPECT_EQ(m->value, static_cast<int>(c.colors.size()));
            // Levels are indexes into the thresholds counted from 0, so three balls reach level 0
            // and four reach level 1.
            EXPECT_EQ(m->level, c.colors.size() == 3 ? 0 : 1);
        }
    }
}

TEST(Scoring, MissionAndCountersAdvance) {
    LogicFixture f;
    // Equal ends leave the draw no choice, and a target of 100 is far enough away that three balls
    // cannot fire the counter and reset it before it is read.
    f.game.bonus_counter().restart(logic::FloatRange{100, 100}, f.game.random());
    f.game.destroy_balls(balls_of({2, 2, 2}), true, true, true, false, true, 0, f.way, 1, 0, false, false);
    // One ball advances the mission by a thirtieth of a total just above 100, so three balls bring
    // it to about 10.0001.
    EXPECT_FLOAT_EQ(f.game.mission_progress(), static_cast<float>(100.0009994506836 / 30) * 3);
    EXPECT_FLOAT_EQ(f.game.bonus_counter().count, 3.0f);
}

// The creature and the sniper shot give one jewel each, which brings the count to 2 and so to the
// first jewels threshold.
TEST(Scoring, ACreatureDestroyedCountsAndAJewelMedalFollows) {
    LogicFixture f;
    f.medals->thresholds[logic::medal::zarvoks_destroying_sublevel] = {1, 2, 3};
    f.medals->thresholds[logic::medal::jewels] = {2, 4, 6};
    f.game.destroy_balls(balls_of({2, 2, 2}), true, true, true, true, true, 0, f.way, 1, 0, true, false);
    EXPECT_EQ(f.game.medal_stats().zarvoks_destroyed, 1);
    EXPECT_EQ(f.game.medal_stats().jewels, 2);
    // The creature's statistics and both medals come before the points of the same destruction,
    // and the removal report closes the list. The index 2 used below depends on this order.
    const std::vector<int> expected{logic::action::medals_stats, logic::action::medal, logic::action::medal,
                                    logic::action::points, logic::action::consuming_balls};
    EXPECT_EQ(f.event_types(), expected);
    const auto* jewel = static_cast<const logic::GameActionMedal*>(f.events[2]->data().get());
    EXPECT_EQ(jewel->medal, logic::medal::jewels);
    EXPECT_EQ(jewel->value, 2);
}

// A medal is earned only when the count lands on a threshold, but its value is read after both
// jewels are counted. From 4 the first jewel reaches 5 and sets level 1, the second makes 6, and
// the single medal posted carries level 1 with value 6.
TEST(Scoring, TwoJewelsAtOnceKeepTheLevelTheFirstOneReachedAndCarryTheRunningCount) {
    // A creature destroyed by a sniper shot earns two jewels in one destruction.
    const struct {
        int jewels_before;
        int level;  // -1: no jewels medal
        int value;
    } cases[] = {
        {0, 0, 2},    // the first jewel reaches 1, the second meets no threshold
        {4, 1, 6},    // the same one level up
        {3, 1, 5},    // the second jewel reaches 5
        {5, -1, 0},   // 6 and 7 meet none
    };
    for (const auto& c : cases) {
        LogicFixture f;
        f.medals->thresholds[logic::medal::jewels] = {1, 5, 9};
        f.game.medal_stats().jewels = c.jewels_before;
        f.game.destroy_balls(balls_of({2, 2, 2}), true, true, true, true, true, 0, f.way, 1, 0, true, false);
        ASSERT_EQ(f.game.medal_stats().jewels, c.jewels_before + 2) << c.jewels_before;
        const logic::GameActionMedal* jewels = nullptr;
        int posted = 0;
        for (const auto& e : f.events) {
            // The type is tested before the cast because every event keeps its payload behind the
            // same kind of pointer, and only medal events hold this one.
            const auto* m = e->type() == logic::action::medal ? static_cast<const logic::GameActionMedal*>(e->data().get()) : nullptr;
            if (m && m->medal == logic::medal::jewels) {
                jewels = m;
                ++posted;
            }
        }
        // No medal was found in this row, so the pointer is still null and the checks after this
        // block must be skipped.
        if (c.level < 0) {
            EXPECT_EQ(posted, 0) << c.jewels_before;
            continue;
        }
        ASSERT_EQ(posted, 1) << c.jewels_before;
        EXPECT_EQ(jewels->level, c.level) << c.jewels_before;
        EXPECT_EQ(jewels->value, c.value) << c.jewels_before;
    }
}

// A creature ahead adds its increment to every ball: 3 * (1 + 1 * 1.0) = 6 fires both counters,
// where three plain balls stop at 3. Each counter that fires starts again from 0 and drops one
// thing, hence two falling. Height decides only the drop: at y 580 the counters still fire.
TEST(Scoring, CountersGrowWithTheCreaturesAheadAndDropOnlyAboveThePlatform) {
    // The platform stands at y 550; both counters fire at 6.
    const struct {
        const char* name;
        float y;
        int regions_ahead;
        bool feeder;
        float count_after;  // 0 once a counter fired
        std::size_t falling;
    } cases[] = {
        {"three balls, nothing ahead", 100, 0, true, 3, 0},
        {"three balls, one creature ahead at 1.0 per creature", 100, 1, true, 0, 2},
        {"the same below the platform: counted, nothing falls", 580, 1, true, 0, 0},
        {"on no feeder way the creatures ahead do not count", 100, 1, false, 3, 0},
    };
    for (const auto& c : cases) {
        LogicFixture f;
        // This is a copy, so the changed increment has no effect until it is handed back to the
        // game.
        auto settings = f.game.way_settings(f.way);
        settings.bonus_increment_for_seqs = 1.0f;
        f.game.set_way_settings(0, settings);
        f.game.set_bonus_probabilities({{logic::bonus_kind::progress, 1}});
        f.game.bonus_counter().restart(logic::FloatRange{6, 6}, f.game.random());
        f.game.coin_counter().restart(logic::FloatRange{6, 6}, f.game.random());
        // The contour is not a feeder way, so the same creature ahead adds nothing there and the
        // count stays at 3.
        const logic::Way* way = c.feeder ? f.way : f.game.contour().get();
        f.game.destroy_balls(balls_of({2, 2, 2}, c.y), true, true, true, false, true, c.regions_ahead, way, 1, 0, false, false);
        EXPECT_EQ(f.game.bonus_counter().count, c.count_after) << c.name;
        EXPECT_EQ(f.game.coin_counter().count, c.count_after) << c.name;
        EXPECT_EQ(f.game.bonuses().falling().size(), c.falling) << c.name;
    }
}

// Unlike the medals for a destroyed creature, these two are posted between the points and the
// removal report.
TEST(Scoring, ASniperShotAndAKnockedBallEarnTheirMedalsAfterThePoints) {
    LogicFixture f;
    f.medals->thresholds[logic::medal::sniper_shot_red] = {1, 2, 3};
    f.medals->thresholds[logic::medal::indirect] = {1, 5, 9};
    f.game.destroy_balls(balls_of({1, 1, 3}), true, true, true, false, true, 0, f.way, 1, 1, true, false);
    EXPECT_EQ(f.game.medal_stats().sniper_red, 1);
    EXPECT_EQ(f.game.medal_stats().sniper_grey, 0);
    EXPECT_EQ(f.game.medal_stats().indirect, 1);
    // The jewel is counted, but no threshold was set for jewels, so the expected events contain no
    // medal for it.
    EXPECT_EQ(f.game.medal_stats().jewels, 1);  // a sniper shot drops a jewel
    const std::vector<int> expected{logic::action::points, logic::action::medal, logic::action::medal,
                                    logic::action::consuming_balls};
    EXPECT_EQ(f.event_types(), expected);
    const auto* points = static_cast<const logic::GameActionPoints*>(f.events[0]->data().get());
    EXPECT_EQ(points->points, 600);  // 300, doubled by the knock
    EXPECT_TRUE(points->sniper_shot.shown);
    const auto* sniper = static_cast<const logic::GameActionMedal*>(f.events[1]->data().get());
    EXPECT_EQ(sniper->medal, logic::medal::sniper_shot_red);
    EXPECT_EQ(sniper->level, 0);
    EXPECT_EQ(sniper->value, 1);
    const auto* indirect = static_cast<const logic::GameActionMedal*>(f.events[2]->data().get());
    EXPECT_EQ(indirect->medal, logic::medal::indirect);
    EXPECT_EQ(indirect->value, 1);
}
