// The progress reactions: quick completion against the time norm, the campaign's completion
// medals, the run's series, the prize place of a finished game and the play-time booking.
#include <gtest/gtest.h>

#include "core/level_result.hpp"
#include "core/statistics.hpp"
#include "game_actions_fixture.hpp"

namespace gui_test {
namespace {


class ProgressTest : public ReactionsTest {
protected:
    // The level-complete effect of a sub-level finished after `seconds` of play.
    void complete_after(float seconds) {
        // Clears the play time of earlier calls, so a second call with 90 seconds is again judged
        // as 90. The medal counters are left alone and go on counting from call to call.
        statistics().reset();
        host.time = seconds;
        react(make_action<logic::GameActionLevelCompleteEffectStart>(action::level_complete_effect_start, 1.0f));
    }
    // Kind 0 extends the creature series and kind 1 ends it; kind 2 extends the bonus series and
    // kind 3 ends it.
    void series(int kind) { react(make_action<logic::GameActionMedalsStats>(action::medals_stats, kind)); }
    // Each completion also raises the completed sub-levels count, whose norm 1;2;3 sends medal 17
    // on the first three. Taking those out leaves the quick completion medals to compare.
    static Medals without_completed_sublevels(const Medals& medals) {
        Medals kept;
        for (const auto& m : medals) {
            if (m.first != 17) kept.push_back(m);
        }
        return kept;
    }
};

TEST_F(ProgressTest, QuickCompletionCountsItsLevelAndEverySlowerOne) {
    // The limits are 60, 120 and 180 seconds and are inclusive: exactly 60 still counts at level
    // 0. 90 seconds misses the first limit but meets the other two, and 200 misses all three.
    struct Case {
        float seconds;
        std::array<std::uint32_t, 3> counts;
    } cases[] = {{30.0f, {1, 1, 1}}, {60.0f, {1, 1, 1}}, {90.0f, {0, 1, 1}}, {150.0f, {0, 0, 1}}, {200.0f, {0, 0, 0}}};
    for (const Case& c : cases) {
        // The counters add up over completions, so each case has to start from zero.
        run().reset();
        complete_after(c.seconds);
        for (unsigned level = 0; level < 3; ++level) {
            EXPECT_EQ(run().quick_complete(level), c.counts[level]) << c.seconds << " s, level " << level;
        }
    }
}

TEST_F(ProgressTest, QuickCompletionMedalsComeWhenACountMeetsItsLevelsThreshold) {
    // Norm 1;2;3: level 1 needs two quick completions counted at level 1, level 2 three.
    complete_after(90.0f);
    // The counts are now 0, 1 and 1, below the thresholds 2 and 3 of levels 1 and 2.
    EXPECT_EQ(without_completed_sublevels(host.flights), Medals{});
    complete_after(90.0f);
    // The counts are 0, 2 and 2: level 1 meets its threshold, level 2 is still one short.
    EXPECT_EQ(without_completed_sublevels(host.flights), (Medals{{19, 1}}));
    complete_after(150.0f);
    // 150 seconds counts at level 2 only, giving 0, 2 and 3. Level 1 stays at 2 and is not
    // rewarded again, since its count did not grow.
    EXPECT_EQ(without_completed_sublevels(host.flights), (Medals{{19, 1}, {19, 2}}));
    complete_after(30.0f);  // level 0 counts its first, which its threshold 1 rewards
    EXPECT_EQ(without_completed_sublevels(host.flights), (Medals{{19, 1}, {19, 2}, {19, 0}}));
    // After the last completion the counts are 1, 3 and 4, and the best values follow them past
    // the thresholds.
    EXPECT_EQ(player().quick_best(0), 1u);
    EXPECT_EQ(player().quick_best(1), 3u);
    EXPECT_EQ(player().quick_best(2), 4u);
}

TEST_F(ProgressTest, CompletedSubLevelsCountOnAndEachThresholdRewardsOnce) {
    // 500 seconds is beyond every quick completion limit, so only medal 17 can fly. The fourth
    // completion raises the count to 4, which is no threshold.
    for (int i = 0; i < 4; ++i) complete_after(500.0f);
    EXPECT_EQ(host.flights, (Medals{{17, 0}, {17, 1}, {17, 2}}));
    EXPECT_EQ(run().completing_sublevels, 4u);
    EXPECT_EQ(player().medal_best(17), 4u);
}

TEST_F(ProgressTest, TheGameCompleteMedalsComeOnlyInTheCampaignsLastSubLevel) {
    struct Case {
        const char* name;
        unsigned mode;
        tolva::orx::core::Stage stage;
        bool continued;
        bool life_lost;
        Medals medals;
    } cases[] = {
        {"campaign, last sub-level", 0, {1, 0}, false, false, {{20, 0}, {21, 0}, {22, 0}}},
        {"campaign, after a continue", 0, {1, 0}, true, false, {{20, 0}, {22, 0}}},
        {"campaign, after a lost life", 0, {1, 0}, false, true, {{20, 0}, {21, 0}}},
        {"campaign, not the last sub-level", 0, {0, 1}, false, false, {}},
        {"single game, last sub-level", 1, {1, 0}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.flights.clear();
        // Set before run() is used below, because run() picks the counters of the current mode.
        player().mode = c.mode;
        player().current_stage() = c.stage;
        // Also brings back both "without" flags: the third case earns medal 21 although the second
        // one cleared its flag.
        run().reset();
        if (c.continued) run().clear_without_continue();
        if (c.life_lost) run().need_medal_without_loose_life = false;
        complete_after(500.0f);
        Medals completion;
        for (const auto& m : host.flights) {
            // The same event sends medal 17 for the first completed sub-level of the fresh run, so
            // only the campaign's medals are compared.
            if (m.first >= 20 && m.first <= 22) completion.push_back(m);
        }
        EXPECT_EQ(completion, c.medals);
    }
}

TEST_F(ProgressTest, TheCompletionSoundRestartsAndTheOldOneStops) {
    complete_after(10.0f);
    const int first = host.completion.sound_id;
    EXPECT_GT(first, 0);
    complete_after(20.0f);
    EXPECT_NE(host.completion.sound_id, first);
    EXPECT_FALSE(tolva::lyra::stop_sound(first)) << "the first sound was stopped";
    EXPECT_FLOAT_EQ(host.completion.start_time, 20.0f);
    // The event carries a length of 1 second, so a start at 20 ends at 21.
    EXPECT_FLOAT_EQ(host.completion.end_time, 21.0f);

    tolva::lyra::release_all_sounds();
    // With no manager no sound can start, which is the failing case the next completion needs.
    app->mSoundManager.reset();
    complete_after(30.0f);
    EXPECT_EQ(host.completion.sound_id, tolva::orx::gui::CompletionSoundState::kNoSound)
        << "a sound that did not start is not held";
}

TEST_F(ProgressTest, SeriesKindsOneAndThreeOnlyReset) {
    // Creature series: 1, 2 (medal 14), reset, 1. Bonus series: 1, 2 (medal 18), reset, 1, reset,
    // reset. The unknown kind 9 changes nothing. So the creature series ends at 1 and the bonus
    // series at 0, while the best values stay at 2.
    series(0);
    series(0);  // threshold 2
    series(1);
    series(0);
    series(2);
    series(2);  // threshold 2
    series(3);
    series(2);
    series(3);
    series(3);
    series(9);
    EXPECT_EQ(host.flights, (Medals{{14, 0}, {18, 0}}));
    EXPECT_EQ(run().zarvoks_destroying_global, 1u);
    EXPECT_EQ(run().catching_bonuses, 0u);
    EXPECT_EQ(player().medal_best(14), 2u);
    EXPECT_EQ(player().medal_best(18), 2u);
}

TEST_F(ProgressTest, AFinishedGameEntersItsScoreAndThePodiumEarnsAPrizePlace) {
    const auto game_over = [&](int score) {
        // Adds the difference to reach the exact score whatever the game held before; going from
        // 500 to 300 adds -200.
        host.logic.add_score(score - host.logic.score());
        react(std::make_shared<logic::GameAction>(action::last_life_lost));
    };
    game_over(0);
    EXPECT_TRUE(session->best_results(10).empty()) << "a score of 0 is never entered";
    EXPECT_TRUE(host.flights.empty());

    game_over(500);
    ASSERT_EQ(session->best_results(10).size(), 1u);
    EXPECT_EQ(session->best_results(10)[0].player_name(), "Ann");
    EXPECT_EQ(host.flights, (Medals{{23, 0}}));

    game_over(300);
    game_over(200);
    // The medal's level is the zero-based place: 500 is first, 300 second and 200 third.
    EXPECT_EQ(host.flights, (Medals{{23, 0}, {23, 1}, {23, 2}}));
    game_over(100);  // fourth place
    EXPECT_EQ(session->best_results(10).size(), 4u);
    EXPECT_EQ(host.flights.size(), 3u);
}

TEST_F(ProgressTest, ARestartBooksThePlayTimeUpToTheMark) {
    statistics().set_last_time(2.0f);
    host.mark = 12.5f;
    // Booking by this clock would give 0 - 2 = -2 seconds. The mark gives 12.5 - 2 = 10.5, and
    // both the mark and the last time then return to 0 for the next stretch of play.
    host.time = 0.0f;  // the logic's clock starts again at a restart
    react(std::make_shared<logic::GameAction>(action::restart));
    EXPECT_FLOAT_EQ(statistics().time_expend().value, 10.5f);
    EXPECT_TRUE(statistics().used());
    EXPECT_FLOAT_EQ(statistics().last_time(), 0.0f);
    EXPECT_FLOAT_EQ(host.mark, 0.0f);
}

}  // namespace
}  // namespace gui_test
