// Scripted game events through the reactions: each one's effect renderers, the sounds heard in the
// headless sink, the pop-up lines, the medals flying into the real strip and the desktop state.
#include <gtest/gtest.h>

#include <functional>

#include "../logic/logic_fixture.hpp"
#include "core/statistics.hpp"
#include "game_actions_fixture.hpp"
#include "gui/render/renderer_effects.hpp"
#include "logic/ball.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/way.hpp"

namespace gui_test {
namespace {


// Builds a points event at (100, 50) for a ball of colour 1. The optional extra changes the
// payload before it is wrapped, so each case states only what differs.
std::shared_ptr<logic::GameAction> points(int value, std::function<void(logic::GameActionPoints&)> extra = {}) {
    auto data = std::make_shared<logic::GameActionPoints>();
    data->position = {100.0f, 50.0f};
    data->color = 1;
    data->points = value;
    // Calling an empty std::function throws, so the plain case skips it.
    if (extra) extra(*data);
    return std::make_shared<logic::GameAction>(action::points, data);
}

// A straight way from (10, 20) to (300, 20) with its entry mark on the first point and its end
// mark on the last, which gives the roll-in and back-home events a definite place.
std::shared_ptr<logic::Way> marked_way() {
    logic::WayDesc desc;
    desc.points = {{10, 20, 0, true, -1}, {300, 20, 0, true, -1}};
    desc.entry_mark = {0, {10, 20}};
    desc.end_mark = {0, {300, 20}};
    return std::make_shared<logic::Way>(desc);
}

TEST_F(ReactionsTest, EachEventMakesItsEffectsSoundsPopUpAndMedals) {
    // Kept for the whole test, because the roll-in and back-home events carry only a plain pointer
    // to it.
    const auto way = marked_way();
    const auto ball = [](int color) {
        return std::make_shared<logic::Ball>(logic::Point{40, 40}, 0, logic::BallKind{0, color});
    };
    // The sounds are compared as the sum of their levels and the medals in the order they fly. An
    // empty list of lines means that the lines are not compared; the number of renderers still is.
    struct Case {
        const char* name;
        std::shared_ptr<logic::GameAction> event;
        std::vector<std::string> sounds;
        std::size_t renderers;
        std::vector<std::wstring> lines;  // of the last renderer, when it is a pop-up
        Medals medals;
    };
    // The cases share one player, so their order counts: the totals checked after the loop are
    // sums over all of them. Three balls, one of colour 0, give two renderers and a single
    // ball_consuming. The last three cases, an unknown code, a missing payload and a payload of
    // another type, must do nothing.
    const Case cases[] = {
        {"points alone", points(120), {}, 1, {L"120"}, {}},
        {"chain", points(50, [](auto& p) { p.set_chain(5); }), {}, 1, {L"50", L"Chain x5"}, {{3, 1}}},
        {"combo", points(30, [](auto& p) { p.set_combo(2); }), {}, 1, {L"30", L"Combo x2"}, {{11, 0}}},
        {"indirect", points(40, [](auto& p) { p.set_indirect(2); }), {}, 1, {L"40", L"Indirect x2"}, {}},
        {"sniper", points(10, [](auto& p) { p.set_sniper_shot(); }), {}, 1, {L"10", L"Sniper!"}, {}},
        {"high speed", points(10, [](auto& p) { p.set_high_speed(); }), {}, 1, {L"10", L"Speed +20"}, {}},
        {"every line, in the fixed order",
         points(70,
                [](auto& p) {
                    // The setters run in the reverse of the expected order of lines, so the order
                    // on screen cannot come from the order of the calls. Chain 3 and combo 4 also
                    // meet a norm each, at level 0 and level 1.
                    p.set_high_speed();
                    p.set_sniper_shot();
                    p.set_indirect(1);
                    p.set_combo(4);
                    p.set_chain(3);
                }),
         {},
         1,
         {L"70", L"Chain x3", L"Combo x4", L"Indirect x1", L"Sniper!", L"Speed +20"},
         {{3, 0}, {11, 1}}},
        {"consumed balls, none for colour 0",
         make_action<logic::GameActionConsumingBalls>(
             action::consuming_balls, std::vector<std::shared_ptr<logic::Ball>>{ball(1), ball(0), ball(2)}),
         {"ball_consuming"},
         2,
         {},
         {}},
        {"bonus caught", make_action<logic::GameActionCatchBonus>(action::catch_bonus, logic::Point{5, 6}, "slowing"),
         {"catch_bonus"}, 1, {}, {}},
        {"roll-in", make_action<logic::GameActionSequenceRollInComplete>(action::sequence_roll_in_complete, way.get()),
         {"sequence_roll_in_complete"}, 1, {}, {}},
        {"lightning", make_action<logic::GameActionLightning>(action::lightning, logic::Point{1, 2}, false),
         {"lightning"}, 1, {}, {}},
        {"intensive lightning", make_action<logic::GameActionLightning>(action::lightning, logic::Point{1, 2}, true),
         {"lightning_intensive"}, 1, {}, {}},
        {"intensify", make_action<logic::GameActionIntensify>(action::intensify, logic::Point{1, 2}), {"intensify"}, 1,
         {}, {}},
        {"hit", std::make_shared<logic::GameAction>(action::ball_free_hit), {"ballfree_hit"}, 0, {}, {}},
        {"bomb", make_action<logic::GameActionExplosion>(action::explosion, logic::Point{1, 2}, false), {"bomb"}, 1,
         {}, {}},
        {"intensive bomb", make_action<logic::GameActionExplosion>(action::explosion, logic::Point{1, 2}, true),
         {"bomb_intensive"}, 1, {}, {}},
        {"connection", std::make_shared<logic::GameAction>(action::sequences_connection), {"sequences_connection"}, 0,
         {}, {}},
        {"roll", make_action<logic::GameActionSequenceRoll>(action::sequence_roll, 42.0f), {}, 0, {}, {}},
        {"shot", std::make_shared<logic::GameAction>(action::shoot), {"shoot"}, 0, {}, {}},
        {"word", std::make_shared<logic::GameAction>(action::bonus_word_complete), {}, 0, {}, {}},
        {"letter", make_action<logic::GameActionLetterActivate>(action::letter_activate, 3), {}, 0, {}, {}},
        {"level complete burst with points",
         make_action<logic::GameActionLevelCompleteEffect>(action::level_complete_effect, 7000, logic::Point{9, 9}, true,
                                                           500),
         {"complete_effect"},
         2,
         {L"500"},
         {}},
        {"level complete burst without points",
         make_action<logic::GameActionLevelCompleteEffect>(action::level_complete_effect, 7000, logic::Point{9, 9},
                                                           false, 500),
         {},
         1,
         {},
         {}},
        {"level complete start",
         make_action<logic::GameActionLevelCompleteEffectStart>(action::level_complete_effect_start, 2.0f),
         {"complete_effect_start"},
         0,
         {},
         {{19, 0}, {17, 0}}},
        {"head and tail",
         make_action<logic::GameActionHeadAndTailDestroing>(action::head_and_tail_destroing, logic::Point{1, 1},
                                                            logic::Point{2, 2}),
         {},
         2,
         {},
         {}},
        {"aiming hit", make_action<logic::GameActionAimingHit>(action::aiming_hit, false), {"aiming_hit"}, 1, {}, {}},
        {"intensive aiming hit", make_action<logic::GameActionAimingHit>(action::aiming_hit, true),
         {"aiming_hit_intensive"}, 1, {}, {}},
        {"teleport", make_action<logic::GameActionTeleportation>(action::teleportation, 2), {}, 0, {}, {}},
        {"medal", make_action<logic::GameActionMedal>(action::medal, 5, 1, 9), {}, 0, {}, {{5, 1}}},
        {"back home", make_action<logic::GameActionZarvokBackHome>(action::zarvok_back_home, way.get()), {}, 1,
         {L"Home"}, {}},
        {"a code without a reaction", std::make_shared<logic::GameAction>(24), {}, 0, {}, {}},
        {"points without their payload", std::make_shared<logic::GameAction>(action::points), {}, 0, {}, {}},
        {"a bomb with another event's payload",
         std::make_shared<logic::GameAction>(action::explosion, std::make_shared<logic::GameActionIntensify>(logic::Point{})),
         {}, 0, {}, {}},
    };
    // At 50 seconds the level complete start counts once at each quick completion level, but only
    // level 0 has the threshold 1, hence {19, 0}. The first completed sub-level adds {17, 0}.
    host.time = 50.0f;  // within the first quick-completion threshold
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the renderers and flights start afresh for each case. The letters, names, speeds,
        // statistics and best values go on collecting.
        host.list.clear();
        host.flights.clear();
        react(c.event);
        // Measured right after the reaction. The call also lets the sounds run out, so the next
        // case starts in silence.
        EXPECT_EQ(heard(), levels_of(c.sounds));
        EXPECT_EQ(host.list.size(), c.renderers);
        if (!c.lines.empty()) {
            EXPECT_EQ(last_lines(), c.lines);
        }
        EXPECT_EQ(host.flights, c.medals);
    }

    // What the events left in the desktop and the player's record.
    EXPECT_EQ(host.bonus_names, std::vector<std::string>{"slowing"});
    EXPECT_EQ(host.letters, std::vector<int>{3});
    EXPECT_EQ(host.letters_cleared, 1);
    EXPECT_EQ(host.teleports, std::vector<int>{2});
    // The roll event passes its speed on, and the rolling sound is kept up until 50 + 0.5 seconds.
    EXPECT_EQ(host.rolling.speeds, std::vector<float>{42.0f});
    EXPECT_TRUE(host.rolling.active);
    EXPECT_FLOAT_EQ(host.rolling.end_time, 50.5f);
    EXPECT_NE(host.completion.sound_id, tolva::orx::gui::CompletionSoundState::kNoSound);
    EXPECT_FLOAT_EQ(host.completion.start_time, 50.0f);
    // The start event carries a length of 2 seconds, counted from 50.
    EXPECT_FLOAT_EQ(host.completion.end_time, 52.0f);
    // The logic's medal event carries medal 5, level 1 and value 9, and the value is what becomes
    // the best.
    EXPECT_EQ(player().medal_best(5), 9u);
    EXPECT_EQ(player().medal_best(3), 5u);
    EXPECT_EQ(player().medal_best(11), 4u);
    // Only the "chain" case, with length 5, wins chain medal level 1; the chain of 3 wins level 0.
    EXPECT_EQ(player().medal_wins({3, 1}), 1u);
    // Two events carry a chain, of 5 and of 3, so the number is 2 and the maximum 5. The combos of
    // 2 and 4 and the indirect hits of 2 and 1 are counted the same way.
    EXPECT_EQ(statistics().chain_num().value, 2u);
    EXPECT_EQ(statistics().chain_max().value, 5u);
    EXPECT_EQ(statistics().combo_num().value, 2u);
    EXPECT_EQ(statistics().combo_max().value, 4u);
    EXPECT_EQ(statistics().indirect_num().value, 2u);
    EXPECT_EQ(statistics().indirect_max().value, 2u);
    EXPECT_EQ(statistics().sniper_num().value, 2u);
    EXPECT_EQ(statistics().words_num().value, 1u);
    // The seven are {3, 1}, {11, 0}, {3, 0}, {11, 1}, {19, 0}, {17, 0} and {5, 1}.
    EXPECT_EQ(host.strip_sounds.size(), 7u) << "every medal starts its flight with the strip's sound";
}

TEST_F(ReactionsTest, PopUpsStandWhereTheEventWasInTheColourOfTheBall) {
    struct Case {
        int color;
        // Colour 1 takes the skin's red. Colour 0 and colour 8 both fall back to white.
        Lyra::Color expected;
    } cases[] = {{1, Lyra::Color(200, 0, 0)}, {0, Lyra::Color(250, 250, 250)}, {8, Lyra::Color(250, 250, 250)}};
    for (const Case& c : cases) {
        host.list.clear();
        // The lambda holds c by reference, which is fine because points() runs it before
        // returning.
        react(points(10, [&](auto& p) { p.color = c.color; }));
        const auto* text = dynamic_cast<const tolva::orx::gui::TextRenderer*>(host.list.renderers().back().get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->color(), c.expected) << c.color;
        EXPECT_EQ(text->font(), tolva::lyra::skin().font("Points"));
        EXPECT_EQ(text->position(), (tolva::orx::gui::PointF{100.0f, 50.0f}));
    }
    EXPECT_FALSE(statistics().used()) << "points alone touch no statistic";
    EXPECT_EQ(statistics().chain_num().value, 0u);

    // The back-home word stands where the creature's chain starts again.
    host.list.clear();
    const auto way = marked_way();
    react(make_action<logic::GameActionZarvokBackHome>(action::zarvok_back_home, way.get()));
    const auto* home = dynamic_cast<const tolva::orx::gui::TextRenderer*>(host.list.renderers().back().get());
    ASSERT_NE(home, nullptr);
    // The start of the way, not its end at (300, 20).
    EXPECT_EQ(home->position(), (tolva::orx::gui::PointF{10.0f, 20.0f}));
}

TEST_F(ReactionsTest, AChainMedalIsWonOnlyAtItsExactThreshold) {
    // With the norm 3;5;8 both chains of 5 win level 1 and the chain of 8 wins level 2, while 4,
    // 6, 7 and 9 win nothing although they pass a threshold. All seven count in the statistics,
    // and the best value follows the longest, 9.
    const int lengths[] = {4, 5, 6, 7, 5, 8, 9};
    for (int length : lengths) react(points(10, [&](auto& p) { p.set_chain(length); }));
    EXPECT_EQ(host.flights, (Medals{{3, 1}, {3, 1}, {3, 2}}));
    EXPECT_EQ(player().medal_best(3), 9u);
    EXPECT_EQ(statistics().chain_max().value, 9u);
    EXPECT_EQ(statistics().chain_num().value, 7u);
}

TEST_F(ReactionsTest, EveryRollKeepsTheRollingSoundUpHalfASecondMore) {
    // The time runs from 0 to 0.04 and the speed from 10 to 14. Each roll moves the end to its own
    // time plus half a second, so the last one leaves 0.54, and every speed stays in the list
    // because nothing here takes them out.
    for (int tick = 0; tick < 5; ++tick) {
        host.time = 0.01f * static_cast<float>(tick);
        react(make_action<logic::GameActionSequenceRoll>(action::sequence_roll, 10.0f + static_cast<float>(tick)));
    }
    EXPECT_EQ(host.rolling.speeds.size(), 5u);
    EXPECT_FLOAT_EQ(host.rolling.speeds.back(), 14.0f);
    EXPECT_FLOAT_EQ(host.rolling.end_time, 0.54f);
    EXPECT_TRUE(host.rolling.active);
}

TEST_F(ReactionsTest, AnAimingHitBurstsAtTheCursor) {
    // Differs from the desktop's default cursor. The event itself carries only whether the hit is
    // intensive, so the place can come only from the desktop.
    host.cursor = {777.0f, 33.0f};
    react(make_action<logic::GameActionAimingHit>(action::aiming_hit, false));
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(host.list.size(), 1u);
    const auto* effect = dynamic_cast<const tolva::orx::gui::EffectRendererSimple*>(host.list.renderers()[0].get());
    ASSERT_NE(effect, nullptr);
    const auto* centre =
        dynamic_cast<const tolva::orx::gui::SpotRenderer*>(effect->timeline().front().renderer.get());
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->centre(), (tolva::orx::gui::PointF{777.0f, 33.0f}));
}

TEST_F(ReactionsTest, ALogicMedalOutsideTheTableIsIgnoredWhole) {
    // Neither 24 nor -1 is a medal of the table, so neither flies.
    react(make_action<logic::GameActionMedal>(action::medal, 24, 0, 5));
    react(make_action<logic::GameActionMedal>(action::medal, -1, 0, 5));
    // Medal 7 exists but level 3 does not, as levels run from 0 to 2: no flight, yet the value 5
    // is kept as the best.
    react(make_action<logic::GameActionMedal>(action::medal, 7, 3, 5));
    // The other way round: the medal flies, but -2 does not replace the best value 0.
    react(make_action<logic::GameActionMedal>(action::medal, 8, 0, -2));
    EXPECT_EQ(host.flights, (Medals{{8, 0}}));
    EXPECT_EQ(player().medal_best(7), 5u) << "a level outside the strip still raises the medal's best value";
    EXPECT_EQ(player().medal_best(8), 0u) << "a negative value is no best";
}

TEST_F(ReactionsTest, TheLogicsOwnCoinAndLettersReachTheViewThroughTheHandler) {
    logic_test::LogicFixture level;
    // The reactions ask the desktop for its game, so it must be the one that posts the events.
    host.playing = &level.game;
    std::vector<int> posted;
    level.game.set_action_callback([&](const std::shared_ptr<logic::GameAction>& a) {
        // Noted before the reaction runs, so the list keeps the order of posting even if a
        // reaction posts something itself.
        posted.push_back(a->type());
        tolva::orx::gui::on_game_action(host, *a);
    });
    // Makes Z and A the letters to collect, at places 0 and 1, which are the indexes the desktop
    // receives below.
    level.game.bonuses().respell_words("ZA");

    logic::BonusCoin coin(&level.game.bonuses(), logic::Point{200, 500});
    // Posts the catch and then the series step, which raises the bonus series to 1, still below
    // its first threshold of 2.
    coin.apply();
    EXPECT_EQ(heard(), sound_level("catch_bonus"));
    EXPECT_EQ(host.list.size(), 1u) << "the catch burst";
    EXPECT_EQ(host.bonus_names.size(), 1u);
    EXPECT_EQ(run().catching_bonuses, 1u);

    logic::BonusLetter z(&level.game.bonuses(), logic::Point{200, 500}, 'Z');
    logic::BonusLetter a(&level.game.bonuses(), logic::Point{210, 500}, 'A');
    // Each letter counts as a caught bonus too: Z raises the series to 2 and earns {18, 0}, A
    // raises it to 3 and earns {18, 1}.
    z.apply();
    a.apply();
    EXPECT_EQ(host.letters, (std::vector<int>{0, 1}));
    EXPECT_EQ(host.letters_cleared, 1) << "the completed word empties the HUD's letters";
    EXPECT_EQ(statistics().words_num().value, 1u);
    EXPECT_EQ(run().catching_bonuses, 3u);
    EXPECT_EQ(host.flights, (Medals{{18, 0}, {18, 1}})) << "the bonus series reached 2 and 3";
    // A coin posts two events, a letter three with its activation last, and the letter that
    // completes the word adds bonus_word_complete after its own activation. The word event must
    // come last, or the letters would be cleared before the final one is lit.
    EXPECT_EQ(posted, (std::vector<int>{action::catch_bonus, action::medals_stats, action::catch_bonus,
                                        action::medals_stats, action::letter_activate, action::catch_bonus,
                                        action::medals_stats, action::letter_activate, action::bonus_word_complete}));
}

}  // namespace
}  // namespace gui_test
