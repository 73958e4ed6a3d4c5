// The bonus part: kind tables, launches, the falling step, each kind when caught, timed effects,
// the bonus word and the level-complete effect's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "base/streams/object_stream.hpp"
#include "logic/bonus.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/platform.hpp"
#include "logic_fixture.hpp"

using namespace logic_test;
using logic::BonusFall;
using logic::Point;

namespace {

// It answers two keys with fixed texts and gives back the key itself for the rest. A name the skin
// does not cover therefore shows up in a test as its key, such as "menu/bonuses/stop".
struct Texts : logic::SkinTexts {
    std::string text(const std::string& key) const override {
        if (key == "menu/bonus_word") return "ZARV";
        if (key == "menu/bonuses/slowing") return "Slow down";
        return key;
    }
};

// The bonus tests run on a game that is not started, so its clock stays at 0 and the tests step
// the bonus manager by hand. The platform is registered as an object and placed in the
// constructor, so a bonus put at (400, 550) lies in the middle of the catching rectangle and is
// caught in the next falling step.
struct BonusFixture : LogicFixture {
    // The reference is bound once, before the constructor body runs. Tests that change the skin
    // texts and go on using it depend on the game keeping the same manager object.
    logic::BonusManager& bonuses = game.bonuses();
    BonusFixture() {
        game.add_object(game.platform());
        game.set_object_changed_callback([](logic::Obj*) {});
        game.platform()->move_to(400);  // catching rectangle 325..475 x 530..570
    }
};

// The fixture's sub-level with a third mark at x = 650, started: its chains stand still, and its
// time runs with every update.
struct StartedGame : LogicFixture {
    // The order matters: the bonus table must hold a kind that can be drawn before
    // check_playable() accepts the sub-level, and the game is started after that check.
    StartedGame() : LogicFixture(logic::WayPos{0, Point(650, 100)}) {
        game.set_object_changed_callback([](logic::Obj*) {});
        game.set_bonus_probabilities({{logic::bonus_kind::coin, 1}});
        game.check_playable();
        game.start();
    }

    // It steps in tenths of a second and stops at the first step that reaches the time, so 15.05
    // ends at about 15.1. The small tolerance keeps float error summed over many steps from adding
    // one step too many. A time already passed does nothing.
    void run_until(float time) {
        while (game.time() < time - 1e-4f) game.update(0.1f);
    }
};

}  // namespace

// The table maps the upper end of each kind's share of 0..1 to the kind, so one uniform draw can
// select a kind by looking up the next key.
TEST(Bonus, KindTableDrawsByWeightAndNeverSequenceAcceleration) {
    BonusFixture f;
    // Kind 15 is left out in spite of its weight of 50, and kind 7 has no weight. That leaves a
    // total of 1 + 3 = 4: kind 2 ends at 1/4 = 0.25 and kind 5 at 4/4 = 1.
    f.bonuses.set_probabilities({{2, 1}, {15, 50}, {5, 3}, {7, 0}});
    const std::map<float, int> expected{{0.25f, 2}, {1.0f, 5}};
    EXPECT_EQ(f.bonuses.kind_table(), expected);
    f.bonuses.set_probabilities({{9, 2}});
    // With a single kind its share covers the whole range, so the random draw cannot change the
    // result.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(f.bonuses.choose_kind(), 9);
    f.bonuses.set_probabilities({});
    f.bonuses.spawn_bonus(Point(100, 100));  // nothing to draw from: nothing falls
    EXPECT_TRUE(f.bonuses.falling().empty());
}

// Bonuses launched within one step would overlap if they left alike, so each further one gets 50
// more speed: 30, 80, 130. The direction is random, and the test therefore checks the length and a
// cone rather than exact components.
TEST(Bonus, BonusesOfOneStepLeaveFasterAndFasterUpward) {
    BonusFixture f;
    for (int i = 0; i < 3; ++i) f.bonuses.spawn_coin(Point(400, 300));
    ASSERT_EQ(f.bonuses.falling().size(), 3u);
    const float speeds[] = {30, 80, 130};
    for (std::size_t i = 0; i < 3; ++i) {
        const Point v = f.bonuses.falling()[i]->velocity();
        EXPECT_NEAR(v.length(), speeds[i], 1e-3) << i;
        // The y axis points down, so upward motion is negative.
        EXPECT_LT(v.y, 0.0f) << i;
        EXPECT_LE(std::fabs(v.x), std::fabs(v.y) + 1e-3f) << i;  // within 45 degrees of straight up
    }
    // An update closes the step and resets the launch count, and the next coin starts at 30 again
    // instead of 180.
    f.bonuses.update(0.01f);
    f.bonuses.spawn_coin(Point(400, 300));
    EXPECT_NEAR(f.bonuses.falling().back()->velocity().length(), 30, 1e-3);
}

// The argument picks the edge: 0 reverses leftward motion and 1 rightward motion. A bonus already
// moving away from that edge is left alone, or a second call in the next step would turn it back
// into the edge.
TEST(Bonus, BounceKeepsEightyPercentOnlyTowardTheEdge) {
    BonusFixture f;
    BonusFall b(&f.bonuses, logic::bonus_kind::coin, Point(0, 100), 250);
    b.set_velocity(Point(-10, 0));
    b.bounce(0);
    // -10 is turned round and cut to four fifths: 10 * 0.8 = 8.
    EXPECT_FLOAT_EQ(b.velocity().x, 8);
    b.bounce(0);
    EXPECT_FLOAT_EQ(b.velocity().x, 8);
    b.bounce(1);
    // The loss applies to the speed left after the first bounce: 8 * 0.8 = 6.4, now to the left.
    EXPECT_FLOAT_EQ(b.velocity().x, -6.4f);
}

// The two cases enclose the limit: a coin starting at 615 is still falling after the short step,
// while one at 615.5 is gone. Both are at x = 50, well left of the catching rectangle, so a coin
// that vanishes was lost and not caught.
TEST(Bonus, FallingOutIsLostAndCountedExceptSequenceAcceleration) {
    struct Case { float y; bool lost; };
    const Case cases[] = {{615, false}, {615.5f, true}};
    for (const Case& c : cases) {
        BonusFixture f;
        auto coin = std::make_shared<logic::BonusCoin>(&f.bonuses, Point(50, c.y));
        f.bonuses.add_falling(coin);
        f.bonuses.update_falling(0.01f);
        EXPECT_EQ(f.bonuses.falling().empty(), c.lost) << c.y;
        // Losing a coin posts exactly one event, the medal counters; no catch event may come with
        // it.
        EXPECT_EQ(f.event_types() == std::vector<int>{logic::action::medals_stats}, c.lost) << c.y;
    }
    // The sequence acceleration is far past the limit, so it is removed like the coin, but its
    // loss leaves the medal counters alone and posts nothing.
    BonusFixture f;
    f.bonuses.add_falling(std::make_shared<logic::BonusSequenceAcceleration>(&f.bonuses, Point(50, 700)));
    f.bonuses.update_falling(0.01f);
    EXPECT_TRUE(f.bonuses.falling().empty());
    EXPECT_TRUE(f.events.empty());
}

// Each row builds one kind of bonus and checks what it leaves behind after a catch. The loop
// drives the ordinary falling step rather than calling apply(), so catching, removal and the order
// of the events are covered together.
TEST(Bonus, CaughtKindsTable) {
    struct Case {
        const char* name;
        // The manager comes in as an argument because every case runs in a fixture of its own,
        // which does not exist yet when the table is built.
        std::function<std::shared_ptr<BonusFall>(logic::BonusManager*)> make;
        std::function<void(BonusFixture&)> check;
    };
    // This is the centre of the catching rectangle, so the single step of 0.01 seconds cannot
    // carry the bonus out of it.
    const Point at(400, 550);
    const Case cases[] = {
        {"wild ball", [&](auto* m) { return std::make_shared<logic::BonusWildBall>(m, at); },
         [](BonusFixture& f) { EXPECT_EQ(f.game.platform()->ball()->color(), logic::kWildColor); }},
        {"slowing", [&](auto* m) { return std::make_shared<logic::BonusSlowing>(m, at); },
         [](BonusFixture& f) { EXPECT_TRUE(f.bonuses.is_slowing_active()); }},
        {"go back", [&](auto* m) { return std::make_shared<logic::BonusGoBack>(m, at); },
         [](BonusFixture& f) { EXPECT_TRUE(f.bonuses.is_go_back_active()); }},
        {"stop", [&](auto* m) { return std::make_shared<logic::BonusStop>(m, at); },
         [](BonusFixture& f) { EXPECT_TRUE(f.bonuses.is_stop_active()); }},
        {"bomb", [&](auto* m) { return std::make_shared<logic::BonusBomb>(m, at); },
         [](BonusFixture& f) { EXPECT_EQ(f.game.platform()->ball()->type(), logic::ball_type::bomb); }},
        {"lightning", [&](auto* m) { return std::make_shared<logic::BonusLightning>(m, at); },
         [](BonusFixture& f) { EXPECT_EQ(f.game.platform()->ball()->type(), logic::ball_type::lightning); }},
        {"aiming hit", [&](auto* m) { return std::make_shared<logic::BonusAimingHit>(m, at); },
         [](BonusFixture& f) { EXPECT_EQ(f.game.platform()->ball()->type(), logic::ball_type::aiming_hit); }},
        {"pull-in", [&](auto* m) { return std::make_shared<logic::BonusPullIn>(m, at); },
         [](BonusFixture& f) { EXPECT_NE(f.bonuses.effects()[3], nullptr); }},
        {"progress", [&](auto* m) { return std::make_shared<logic::BonusProgress>(m, at); },
         [](BonusFixture& f) { EXPECT_FLOAT_EQ(f.game.mission_progress(), 10); }},
        {"jewel of value 2", [&](auto* m) { return std::make_shared<logic::BonusJewel>(m, at, 2); },
         [](BonusFixture& f) { EXPECT_EQ(f.game.score(), 3000); }},
        {"coin", [&](auto* m) { return std::make_shared<logic::BonusCoin>(m, at); },
         [](BonusFixture& f) {
             // A coin gives both points and a coin for the counter that buys lives.
             EXPECT_EQ(f.game.score(), 250);
             EXPECT_EQ(f.game.coins(), 1);
         }},
        {"letter not in the word", [&](auto* m) { return std::make_shared<logic::BonusLetter>(m, at, '#'); },
         [](BonusFixture& f) { EXPECT_EQ(f.game.score(), 1000); }},
        {"colour bomb", [&](auto* m) { return std::make_shared<logic::BonusColorBomb>(m, at, 2); },
         [](BonusFixture& f) {
             // The chain is 1, 2, 3 and the bomb has colour 2. Taking out the middle ball splits
             // the chain, so the first sequence on the way holds just 1 and the last one just 3.
             EXPECT_EQ(LogicFixture::colors_of(*f.game.first_sequence_on_way(f.way)), std::vector<int>{1});
             EXPECT_EQ(LogicFixture::colors_of(*f.game.last_sequence_on_way(f.way)), std::vector<int>{3});
         }},
    };
    for (const Case& c : cases) {
        BonusFixture f;
        // The chain gives the colour bomb something to hit; the kinds that act on the platform,
        // the score or an effect slot do not look at its colours here.
        f.chain(100, {1, 2, 3});
        f.bonuses.add_falling(c.make(&f.bonuses));
        // Clearing after the bonus is added makes the first event in the list one that comes from
        // the catch itself.
        f.events.clear();
        f.bonuses.update_falling(0.01f);
        EXPECT_TRUE(f.bonuses.falling().empty()) << c.name;
        // The next two checks index into the list, so a shorter one has to end the test here. More
        // than two events are allowed, since some kinds post their own after the common pair.
        ASSERT_GE(f.events.size(), 2u) << c.name;
        EXPECT_EQ(f.events[0]->type(), logic::action::catch_bonus) << c.name;
        EXPECT_EQ(f.events[1]->type(), logic::action::medals_stats) << c.name;
        c.check(f);
    }
}

// Kinds with an effect take their name from the skin, while jewels and coins show the points they
// pay.
TEST(Bonus, CatchNamesComeFromTheSkinOrThePoints) {
    BonusFixture f;
    f.game.set_skin_texts(std::make_shared<Texts>());
    logic::BonusManager& m = f.game.bonuses();
    EXPECT_EQ(logic::BonusSlowing(&m, Point(0, 0)).name(), "Slow down");
    EXPECT_EQ(logic::BonusStop(&m, Point(0, 0)).name(), "menu/bonuses/stop");
    // A jewel of value 1 shows 2000, and the catch table has value 2 paying 3000: one thousand for
    // each step, starting at 1000 for value 0.
    EXPECT_EQ(logic::BonusJewel(&m, Point(0, 0), 1).name(), "2000");
    EXPECT_EQ(logic::BonusCoin(&m, Point(0, 0)).name(), "250");
}

// A plain acceleration adds 100 to the chain's speed and a waiting intensifier doubles that
// addition, not the speed reached.
TEST(Bonus, SequenceAccelerationDoublesWithAWaitingIntensifierAndUsesItUp) {
    BonusFixture f;
    logic::Sequence& chain = f.chain(100, {1, 2, 3});
    f.bonuses.add_effect(std::make_shared<logic::BonusIntensifierApplier>(&f.game));
    logic::BonusSequenceAcceleration bonus(&f.bonuses, Point(400, 550));
    // The bonus lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // usual one would delete an object that was not allocated with new.
    f.game.add_object(std::shared_ptr<logic::Obj>(&bonus, [](logic::Obj*) {}));
    bonus.apply();
    // The chain stood still, so 0 + 2 * 100 = 200.
    EXPECT_FLOAT_EQ(chain.speed(), 200);
    EXPECT_FALSE(f.bonuses.is_intensifier_active());
    // The first call spent the intensifier, so this one adds the plain 100: 200 + 100 = 300.
    bonus.apply();
    EXPECT_FLOAT_EQ(chain.speed(), 300);
}

// Catching a running effect again adds its full length to the end time it already has. With the
// clock at 0 the ends are 10, then 20, and 30 after the intensifier.
TEST(Bonus, TimedEffectsAreProlongedWhenCaughtAgain) {
    BonusFixture f;
    f.bonuses.add_effect(logic::BonusSpeed::slowing(&f.game));
    const auto& slot = f.bonuses.effects()[0];
    EXPECT_FLOAT_EQ(static_cast<logic::BonusSpeed&>(*slot).end_time(), 10);
    f.bonuses.add_effect(logic::BonusSpeed::slowing(&f.game));
    EXPECT_FLOAT_EQ(static_cast<logic::BonusSpeed&>(*f.bonuses.effects()[0]).end_time(), 20);
    // An intensifier with a running effect prolongs it at once and is not kept.
    logic::BonusIntensifierApplier intensifier(&f.game);
    // The intensifier is called directly and not added to the manager, so the result tells whether
    // it found something to strengthen.
    EXPECT_TRUE(intensifier.try_intensify());
    EXPECT_FLOAT_EQ(static_cast<logic::BonusSpeed&>(*f.bonuses.effects()[0]).end_time(), 30);
    f.bonuses.clear_effects();
    EXPECT_FALSE(f.bonuses.is_slowing_active());
}

// The effect changes the horizontal speed of falling bonuses towards the platform at x = 400, with
// an acceleration limited to 200. One step of 0.1 seconds can therefore add at most 20.
TEST(Bonus, PullInSteersBonusesAboveThePlatformAtMostTwoHundred) {
    BonusFixture f;
    auto near = std::make_shared<logic::BonusCoin>(&f.bonuses, Point(390, 300));
    auto far = std::make_shared<logic::BonusCoin>(&f.bonuses, Point(5, 540));  // little time to fall, far to go
    // At a height of 560 it is already too low to be steered, while the one at 540 still is.
    auto below = std::make_shared<logic::BonusCoin>(&f.bonuses, Point(100, 560));
    for (const auto& b : {near, far, below}) {
        // Starting from rest means that the speeds checked below come from the steering alone.
        b->set_velocity(Point(0, 0));
        f.bonuses.add_falling(b);
    }
    logic::BonusPullInApplier pull(&f.game);
    EXPECT_FALSE(pull.update(0.1f));
    EXPECT_GT(near->velocity().x, 0.0f);
    // Ten pixels to the side with a long fall ahead need less than the greatest acceleration, so
    // the speed stays below the limit of 20.
    EXPECT_LT(near->velocity().x, 20.0f);
    EXPECT_FLOAT_EQ(far->velocity().x, 20.0f);  // 200 per second squared for a tenth of a second
    EXPECT_EQ(below->velocity().x, 0.0f);
}

// The word is "ZARV", and letters may be caught in any order. The last missing one posts its own
// event first and then the completion, pays the life and clears the word for the next round.
TEST(Bonus, TheWordLightsLettersAndPaysALifeWhenComplete) {
    BonusFixture f;
    f.game.set_skin_texts(std::make_shared<Texts>());
    logic::BonusManager& m = f.game.bonuses();
    for (char c : std::string("VRA")) m.add_letter(c);
    std::vector<std::uint8_t> letters;
    m.collected_letters(letters);
    EXPECT_EQ(letters, (std::vector<std::uint8_t>{'A', 'R', 'V'}));  // in word order
    // One letter is left, so the random choice has a single possible result.
    EXPECT_EQ(m.random_missing_letter(), 'Z');
    f.events.clear();
    m.add_letter('Z');
    EXPECT_EQ(f.event_types(), (std::vector<int>{logic::action::letter_activate, logic::action::bonus_word_complete}));
    // A new game has three lives, and the completed word adds one.
    EXPECT_EQ(f.game.lives(), 4);
    letters.clear();
    m.collected_letters(letters);
    EXPECT_TRUE(letters.empty());
}

// A game made with the view's texts spells its word in them from the start, and keeps them for
// the bonus part a cleared game builds anew.
TEST(Bonus, AGameMadeWithTextsSpellsItsWordInThemFromTheStart) {
    logic::Game game(std::make_shared<const Texts>());
    // The bonus part is fetched from the game on every call, because clear() replaces it and a
    // reference held across that call would point at the old one.
    const auto spelt = [&game] {
        std::string letters;
        for (const auto& word : game.bonuses().words())
            for (const logic::WordLetter& l : word->letters()) letters += l.letter;
        return letters;
    };
    EXPECT_EQ(spelt(), "ZARV");
    EXPECT_EQ(game.skin_text("menu/bonuses/slowing"), "Slow down");
    game.clear();
    EXPECT_EQ(spelt(), "ZARV");
}

// It fills every part of the manager's state first: a probability table, a falling coin, a running
// effect and a lit letter. New texts may change the spelling and put out the letters, and the rest
// has to come through untouched.
TEST(Bonus, NewSkinTextsRespellTheWordAndKeepTheRestOfTheBonusPart) {
    BonusFixture f;
    f.bonuses.set_probabilities({{logic::bonus_kind::coin, 1}, {logic::bonus_kind::slowing, 3}});
    // This is a copy, so the later comparison is with the table as it was and not with itself.
    const std::map<float, int> table = f.bonuses.kind_table();
    f.bonuses.spawn_coin(Point(400, 100));
    f.bonuses.add_effect(logic::BonusSpeed::slowing(&f.game));
    // The word object is held to show that it is respelt in place. Code that keeps a pointer to it
    // goes on seeing the current word.
    const auto word = f.bonuses.words().front();
    f.bonuses.add_letter('m');  // "menu/bonus_word" spelt by the key itself
    const auto coin = f.bonuses.falling().front();
    f.game.set_skin_texts(std::make_shared<Texts>());
    EXPECT_EQ(&f.game.bonuses(), &f.bonuses);
    EXPECT_EQ(f.bonuses.kind_table(), table);
    ASSERT_EQ(f.bonuses.falling().size(), 1u);
    EXPECT_EQ(f.bonuses.falling().front(), coin);
    // A falling bonus keeps a pointer to its manager, which it uses in the falling step, so that
    // pointer must still lead to the game's current bonus part.
    EXPECT_EQ(coin->manager(), &f.game.bonuses());
    EXPECT_TRUE(f.bonuses.is_slowing_active());
    // Taking front() of an empty list is undefined, so the size is asserted first.
    ASSERT_EQ(f.bonuses.words().size(), 1u);
    EXPECT_EQ(f.bonuses.words().front(), word);
    std::string spelt;
    for (const logic::WordLetter& l : word->letters()) spelt += l.letter;
    EXPECT_EQ(spelt, "ZARV");
    std::vector<std::uint8_t> letters;
    f.bonuses.collected_letters(letters);
    EXPECT_TRUE(letters.empty());  // lit in the old spelling
    f.bonuses.update_falling(0.01f);  // the coin falls on with its manager
    EXPECT_EQ(f.bonuses.falling().size(), 1u);
}

// The texts are set before the stats, because a letter can be lit just when the word contains it.
// After reset() the stats still report both, in word order: Z at index 0, then V at index 3.
TEST(Bonus, SnapshotLettersSurviveAResetAndRestoreThroughStats) {
    BonusFixture f;
    f.game.set_skin_texts(std::make_shared<Texts>());
    f.game.set_stats(logic::GameStats{3, 0, 0, {'Z', 'V'}});
    f.game.bonuses().reset();
    EXPECT_EQ(f.game.game_stats()->letters, (std::vector<std::uint8_t>{'Z', 'V'}));
}

// At the end of a level each way pays for the stretch between its chain's front and the end mark.
// The three cases cover the plain rate of two points per pixel and both sides of the smallest
// amount paid.
TEST(Bonus, LevelCompleteEffectPaysForTheFreePath) {
    struct Case { float head_x; int points; };
    // The end mark is at x = 750: 300 free pixels pay 600, 24.6 pay 50 and 24.4 pay nothing.
    const Case cases[] = {{450, 600}, {725.4f, 50}, {725.6f, 0}};
    for (const Case& c : cases) {
        BonusFixture f;
        // Neighbouring balls are 25 apart and the chain is placed by its last ball, so a chain of
        // two starting at 425 has its head at 450.
        f.chain(c.head_x - 25, {1, 2});
        f.bonuses.update(0.0f);  // the fronts follow the balls until the effect starts
        f.bonuses.start_level_complete_effect();
        // The bound on the passes makes an effect that does not end fail the checks below instead
        // of hanging the test.
        for (int i = 0; i < 2000 && !f.bonuses.is_level_complete_effect_over(); ++i) {
            f.bonuses.update(0.0f);
            f.game.add_score(0);
        }
        const auto* paid = f.last_payload<logic::GameActionLevelCompleteEffect>(logic::action::level_complete_effect);
        ASSERT_NE(paid, nullptr) << c.head_x;
        EXPECT_TRUE(paid->with_points) << c.head_x;
        EXPECT_EQ(paid->points, c.points) << c.head_x;
        // The fixture starts with a score of 0, so the sum must equal the payment and a second
        // payment would show.
        EXPECT_EQ(f.game.score(), c.points) << c.head_x;
    }
}

// The word is "ABBA", where each letter occurs twice. Each catch must light a place that is still
// dark, otherwise the word could not be completed.
TEST(Bonus, AWordWithARepeatedLetterCanStillBeCompleted) {
    struct Doubled : logic::SkinTexts {
        std::string text(const std::string& key) const override { return key == "menu/bonus_word" ? "ABBA" : key; }
    };
    BonusFixture f;
    f.game.set_skin_texts(std::make_shared<Doubled>());
    logic::BonusManager& m = f.game.bonuses();
    f.events.clear();
    m.add_letter('A');
    m.add_letter('A');  // the second A lights the first one, not the last one again
    m.add_letter('B');
    m.add_letter('B');
    const auto* lit = f.last_payload<logic::GameActionLetterActivate>(logic::action::letter_activate);
    ASSERT_NE(lit, nullptr);
    // Places fill from the end of the word: the two A's light 3 and 0, the two B's light 2 and 1.
    // The last activation therefore carries index 1.
    EXPECT_EQ(lit->letter, 1);
    EXPECT_EQ(f.game.lives(), 4);  // completed: a life
    const std::vector<int> expected{logic::action::letter_activate, logic::action::letter_activate,
                                    logic::action::letter_activate, logic::action::letter_activate,
                                    logic::action::bonus_word_complete};
    EXPECT_EQ(f.event_types(), expected);
}

// The explosions run from the mark at x = 650 back to the front at x = 50, and the paying one goes
// off at the front itself. The test records every event with the game time of its step, then
// checks places, count, points and timing.
TEST(Bonus, LevelCompleteExplosionsRunBackFromTheThirdMarkToTheFront) {
    // The mission is complete at once, so the front stays at the new chain's head, on the entry mark.
    StartedGame started;
    logic::Game& game = started.game;
    auto& events = started.events;
    game.add_mission_progress(100);

    std::vector<float> blasts;  // x of each explosion without points, in order
    // Minus one stands for "not seen yet" here and in the two variables like it, so a missing
    // event cannot pass for a value of 0.
    float finished_at = -1.0f;
    int paid = -1;
    int starts = 0;
    float duration = -1.0f;
    // The bound of 1200 steps is 12 seconds of game time, well over the six seconds of explosions
    // and the pause that follows.
    for (int i = 0; i < 1200 && !game.bonuses().is_level_complete_effect_over(); ++i) {
        // Emptying the list before each update means that each event is counted once and belongs
        // to the step just made.
        events.clear();
        game.update(0.01f);
        for (const auto& e : events) {
            if (e->type() == logic::action::level_complete_effect_start) {
                ++starts;
                duration = static_cast<const logic::GameActionLevelCompleteEffectStart&>(*e->data()).duration;
            }
            if (e->type() != logic::action::level_complete_effect) continue;
            // The cast is unchecked, so it depends on the type test just above it.
            const auto& blast = static_cast<const logic::GameActionLevelCompleteEffect&>(*e->data());
            EXPECT_EQ(blast.layer, 2);
            if (blast.with_points) {
                EXPECT_EQ(finished_at, -1.0f);  // a way pays once
                finished_at = game.time();
                paid = blast.points;
                EXPECT_EQ(blast.position, Point(50, 100));
            } else {
                blasts.push_back(blast.position.x);
            }
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(duration, 6.0f);  // 600 pixels at 20 pixels per 0.2 seconds
    // The explosions stand at 650, 630 and so on down to 650 - 29 * 20 = 70. The next place would
    // be 50, which is the front, and there the paying explosion takes over.
    ASSERT_EQ(blasts.size(), 30u);
    for (std::size_t k = 0; k < blasts.size(); ++k) EXPECT_NEAR(blasts[k], 650.0f - 20.0f * k, 1e-3) << k;
    EXPECT_EQ(paid, 1400);  // 700 free pixels up to the end mark
    EXPECT_GE(game.score(), 1400);
    ASSERT_TRUE(game.bonuses().is_level_complete_effect_over());
    // The effect stays active for 1.5 seconds after the payment, so the end time is measured from
    // that moment and not from the start.
    EXPECT_NEAR(game.bonuses().effect_end_time() - finished_at, 1.5f, 1e-4);
    // From the first explosion, one step after the start, every 0.2 seconds, each up to a step late.
    EXPECT_GE(finished_at, 0.02f + 30 * 0.2f - 1e-3f);
    // With steps of 0.01 seconds each of the 30 intervals may last 0.21 instead of 0.2, so the
    // payment falls between about 6.02 and 6.32 seconds.
    EXPECT_LE(finished_at, 0.02f + 30 * 0.21f + 1e-3f);
}

// A second catch extends the old end time, not the moment of the catch: slowing caught at 5 and 12
// ends at 15 + 10 = 25, not at 22. Pull-in lasts 30 seconds, so it ends at 35, or at 65 when
// caught again.
TEST(Bonus, TimedEffectsTable) {
    // Each effect is caught at time 5 and, when the case says so, again at time 12; the slot is
    // free again at the first update at or after the end time.
    struct Case {
        const char* name;
        int slot;
        std::function<std::shared_ptr<logic::BonusBase>(logic::Game&)> make;
        bool again;
        float ends;
    };
    const Case cases[] = {
        {"slowing", 0, [](logic::Game& g) { return logic::BonusSpeed::slowing(&g); }, false, 15},
        {"slowing caught again", 0, [](logic::Game& g) { return logic::BonusSpeed::slowing(&g); }, true, 25},
        {"go back caught again", 1, [](logic::Game& g) { return logic::BonusSpeed::go_back(&g); }, true, 25},
        {"stop", 2, [](logic::Game& g) { return logic::BonusSpeed::stop(&g); }, false, 15},
        {"pull-in", 3, [](logic::Game& g) { return std::make_shared<logic::BonusPullInApplier>(&g); }, false, 35},
        {"pull-in caught again", 3, [](logic::Game& g) { return std::make_shared<logic::BonusPullInApplier>(&g); },
         true, 65},
    };
    for (const Case& c : cases) {
        StartedGame started;
        logic::BonusManager& m = started.game.bonuses();
        started.run_until(5);
        m.add_effect(c.make(started.game));
        if (c.again) {
            started.run_until(12);
            // Holding the pointer keeps the first effect alive for the comparison, so a
            // replacement could not be mistaken for it by reusing its address.
            const auto held = m.effects()[static_cast<std::size_t>(c.slot)];
            m.add_effect(c.make(started.game));
            EXPECT_EQ(m.effects()[static_cast<std::size_t>(c.slot)], held) << c.name;  // the running one stays
        }
        started.run_until(c.ends - 0.5f);
        EXPECT_NE(m.effects()[static_cast<std::size_t>(c.slot)], nullptr) << c.name;
        // The clock moves in tenths, so this stops on the first step after the end time, when an
        // update has had the chance to free the slot.
        started.run_until(c.ends + 0.05f);
        EXPECT_EQ(m.effects()[static_cast<std::size_t>(c.slot)], nullptr) << c.name;
        // The remaining slots must be empty as well, which shows that an effect does not land in a
        // slot belonging to another kind.
        for (int other = 0; other < logic::BonusManager::kSlots; ++other) {
            if (other != c.slot) {
                EXPECT_EQ(m.effects()[static_cast<std::size_t>(other)], nullptr) << c.name;
            }
        }
    }
}

// A waiting intensifier looks for work in each update. It passes over an empty game and a ball
// that is already intensive, and it is used up by the first effect that it can prolong.
TEST(Bonus, AnIntensifierWaitsForSomethingToStrengthen) {
    StartedGame started;
    logic::Game& game = started.game;
    logic::BonusManager& m = game.bonuses();
    // Nothing runs and the platform holds no special ball: the intensifier waits in its slot.
    logic::BonusIntensifier(&m, Point(0, 0)).apply();
    ASSERT_TRUE(m.is_intensifier_active());
    // Without a target the update must leave the intensifier waiting and not use it up.
    game.update(0.1f);
    EXPECT_TRUE(m.is_intensifier_active());
    // A second one changes nothing.
    const auto waiting = m.effects()[4];
    logic::BonusIntensifier(&m, Point(0, 0)).apply();
    EXPECT_EQ(m.effects()[4], waiting);
    // An intensive bomb on the platform gives it nothing to do either.
    game.platform()->make_special_ball(logic::ball_type::bomb);
    auto* bomb = dynamic_cast<logic::BallBomb*>(game.platform()->ball().get());
    ASSERT_NE(bomb, nullptr);
    // The bomb is made intensive directly, without the waiting intensifier, so the next update
    // meets a ball that cannot be strengthened again.
    ASSERT_TRUE(logic::intensify_ball(*bomb));
    game.update(0.1f);
    EXPECT_TRUE(m.is_intensifier_active());
    // A slowing effect that starts is prolonged in the next update, and the intensifier is spent.
    m.add_effect(logic::BonusSpeed::slowing(&game));
    // The end time is copied as a number before the update, because the effect object itself is
    // changed when it is prolonged.
    const float end = static_cast<logic::BonusSpeed&>(*m.effects()[0]).end_time();
    game.update(0.1f);
    EXPECT_FALSE(m.is_intensifier_active());
    EXPECT_FLOAT_EQ(static_cast<logic::BonusSpeed&>(*m.effects()[0]).end_time(), end + 10);
}

// Here the special ball is already on the platform when the intensifier is caught, so it acts
// within apply() and its slot stays empty. The events come in order: catch, medal counters, then
// the strengthening.
TEST(Bonus, ACaughtIntensifierStrengthensAPlainSpecialBallAtOnce) {
    StartedGame started;
    logic::Game& game = started.game;
    logic::BonusManager& m = game.bonuses();
    game.platform()->make_special_ball(logic::ball_type::lightning);
    auto* lightning = dynamic_cast<logic::BallLightning*>(game.platform()->ball().get());
    ASSERT_NE(lightning, nullptr);
    // Making the special ball may post events of its own; clearing them leaves just those of the
    // catch.
    started.events.clear();
    logic::BonusIntensifier(&m, Point(0, 0)).apply();
    EXPECT_FALSE(m.is_intensifier_active());  // it acted at once and is not kept
    EXPECT_TRUE(lightning->is_intensive());
    EXPECT_FLOAT_EQ(lightning->width(), 100);
    std::vector<int> types;
    for (const auto& e : started.events) types.push_back(e->type());
    EXPECT_EQ(types, (std::vector<int>{logic::action::catch_bonus, logic::action::medals_stats, logic::action::intensify}));
}

// A running level-complete effect is saved and its list of fronts is then cut out of the bytes.
// Loading must throw rather than accept explosions that have no front to run to.
TEST(Bonus, ABodyWhoseExplosionsHaveNoFrontsIsRefused) {
    BonusFixture f;
    f.chain(100, {1, 2});
    f.bonuses.update(0.0f);  // the front: the head at x = 125
    f.bonuses.start_level_complete_effect();
    std::stringbuf saved;
    tolva::io::OStream out(&saved);
    out.write_header();
    f.bonuses.save(out);
    // Each call loads into a new manager on the same game, so neither a good nor a damaged body
    // touches the one under test.
    const auto load = [&f](const std::string& bytes) {
        std::stringbuf buffer(bytes);
        tolva::io::IStream in(&buffer);
        in.read_header();
        logic::BonusManager fresh(&f.game);
        fresh.load(in);
    };
    const std::string body = saved.str();
    // The untouched body has to load first; otherwise the failure further down might have a cause
    // other than the damage.
    EXPECT_NO_THROW(load(body));
    // The fronts: a count of 1, then segment 0 and the point (125, 100).
    const std::string front("\x01\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\xFA\x42" "\x00\x00\xC8\x42", 16);
    const std::size_t at = body.find(front);
    // Without a match the position would be past the end of the string, and replace() would throw
    // before the loader was even tried.
    ASSERT_NE(at, std::string::npos);
    std::string damaged = body;
    // A count of 0 takes the place of the count and its one entry, so the bytes that follow still
    // line up. The length of 4 is needed because the string would otherwise end at its first zero
    // byte.
    damaged.replace(at, front.size(), std::string("\x00\x00\x00\x00", 4));
    EXPECT_THROW(load(damaged), std::runtime_error);
}

// The bonus speeds up a chain on a feeder way while no life has just been lost. When there is
// nothing to speed up, the catch still counts but a waiting intensifier is kept for later.
TEST(Bonus, SequenceAccelerationTable) {
    struct Case {
        const char* name;
        bool on_contour;
        bool life_lost;
        bool intensifier;
        // The chain starts at rest, so 0 means that the bonus did not act on it, 100 is the plain
        // effect and 200 the doubled one.
        float speed;
        bool intensifier_after;
    };
    const Case cases[] = {
        {"a feeder chain", false, false, false, 100, false},
        {"a feeder chain with a waiting intensifier", false, false, true, 200, false},
        {"chains rolling in after a lost life", false, true, true, 0, true},
        {"only a store chain", true, false, true, 0, true},
    };
    for (const Case& c : cases) {
        BonusFixture f;
        // A null way puts the chain on the fixture's feeder way; passing the contour makes it a
        // store chain.
        logic::Sequence& chain = f.chain(100, {1, 2, 3}, logic::Motion(), c.on_contour ? f.game.contour().get() : nullptr);
        if (c.intensifier) f.bonuses.add_effect(std::make_shared<logic::BonusIntensifierApplier>(&f.game));
        if (c.life_lost) f.game.lose_life();
        f.bonuses.add_falling(std::make_shared<logic::BonusSequenceAcceleration>(&f.bonuses, Point(400, 550)));
        // The lost life and the added bonus may have posted events, and the exact list compared
        // below must hold those of the catch alone.
        f.events.clear();
        f.bonuses.update_falling(0.01f);
        EXPECT_TRUE(f.bonuses.falling().empty()) << c.name;
        EXPECT_FLOAT_EQ(chain.speed(), c.speed) << c.name;
        EXPECT_EQ(chain.motion().y, 0.0f) << c.name;  // only the current speed changes
        EXPECT_EQ(f.bonuses.is_intensifier_active(), c.intensifier_after) << c.name;
        EXPECT_EQ(f.event_types(), (std::vector<int>{logic::action::catch_bonus, logic::action::medals_stats})) << c.name;
    }
}

// Each row gives a word and the letters caught, then the state, events and lives that follow. A
// letter caught again still posts an activation for its place, whereas a letter outside the word
// posts nothing.
TEST(Bonus, BonusWordTable) {
    struct Case {
        const char* name;
        std::string word, caught;
        std::string lit;   // the letters then collected, in word order
        int activations;   // events 14
        int completions;   // events 13, each a life
        // It is empty when no letter was activated, otherwise it holds the place of the last one,
        // counted from 0. For "OVZA" in "ZARVO" the last catch is A at place 1.
        std::vector<int> last_index;
    };
    const Case cases[] = {
        {"in any order", "ZARVO", "OVZA", "ZAVO", 4, 0, {1}},
        {"the fifth completes and clears", "ZARVO", "OVZAR", "", 5, 1, {2}},
        {"a letter caught again lights nothing new", "ZARVO", "ZZ", "Z", 2, 0, {0}},
        {"a letter not in the word is refused", "ZARVO", "Q", "", 0, 0, {}},
        {"a repeated letter fills from the last", "ABBA", "AB", "BA", 2, 0, {2}},
    };
    for (const Case& c : cases) {
        struct Word : logic::SkinTexts {
            std::string word;
            std::string text(const std::string& key) const override { return key == "menu/bonus_word" ? word : key; }
        };
        auto texts = std::make_shared<Word>();
        // The word is filled in before the game receives the texts, because the game spells its
        // word when they are set.
        texts->word = c.word;
        BonusFixture f;
        f.game.set_skin_texts(texts);
        logic::BonusManager& m = f.game.bonuses();
        const int lives = f.game.lives();
        f.events.clear();
        for (char letter : c.caught) m.add_letter(letter);
        std::vector<std::uint8_t> letters;
        m.collected_letters(letters);
        EXPECT_EQ(std::string(letters.begin(), letters.end()), c.lit) << c.name;
        const auto types = f.event_types();
        EXPECT_EQ(std::count(types.begin(), types.end(), logic::action::letter_activate), c.activations) << c.name;
        EXPECT_EQ(std::count(types.begin(), types.end(), logic::action::bonus_word_complete), c.completions) << c.name;
        // Lives are compared with the number read before the catches, so the row states just how
        // many the word has paid.
        EXPECT_EQ(f.game.lives(), lives + c.completions) << c.name;
        const auto* last = f.last_payload<logic::GameActionLetterActivate>(logic::action::letter_activate);
        EXPECT_EQ(last ? std::vector<int>{last->letter} : std::vector<int>{}, c.last_index) << c.name;
    }
}

// With no letters to collect there is no missing one, which is reported as 0. A letter bonus then
// has nothing to show, so the launch is dropped although the letter is the one kind in the table.
TEST(Bonus, AnEmptyWordDropsNoLetter) {
    struct NoWord : logic::SkinTexts {
        std::string text(const std::string& key) const override { return key == "menu/bonus_word" ? "" : key; }
    };
    BonusFixture f;
    f.game.set_skin_texts(std::make_shared<NoWord>());
    logic::BonusManager& m = f.game.bonuses();
    m.set_probabilities({{logic::bonus_kind::letter, 1}});
    EXPECT_EQ(m.random_missing_letter(), 0);
    m.spawn_bonus(Point(100, 100));
    EXPECT_TRUE(m.falling().empty());
    m.add_letter('Z');  // nothing takes it, nothing breaks
    // A letter that has no place in the word posts neither an activation nor a completion; an
    // empty word must not count as complete.
    EXPECT_TRUE(f.events.empty());
}
