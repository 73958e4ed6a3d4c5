// The logic game's lifecycle operations: events, coins and lives, counters, builder and checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "logic/bonus_fall.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/lift.hpp"
#include "logic/platform.hpp"
#include "logic_fixture.hpp"
#include "lyra/config_store.hpp"

namespace logic = tolva::orx::logic;
using logic::Game;
using logic::Point;

namespace {

// The arguments are the two ends, so each way made here has a single segment, number 0.
std::shared_ptr<logic::Way> line(Point a, Point b) { return logic::Way::straight(a, b); }

// A minimal playable sub-level: one way, a contour, colours, settings and a mission.
void fill_playable(Game& game) {
    // The shared helper supplies colours and settings, and the lines after it add the rest of what
    // check_playable() asks for. Settings come before the contour, since the derived ways are
    // computed from them when the contour is set.
    logic_test::fill_level(game);
    game.set_mission(std::make_shared<logic::Mission>(50));
    game.set_bonus_probabilities({{logic::bonus_kind::coin, 1}});
    game.add_way(line(Point(0, 100), Point(800, 100)));
    game.set_contour(line(Point(100, 500), Point(700, 500)));
}

}  // namespace

// post() calls the stored function directly, and an empty std::function throws when called. A game
// without a view therefore fails loudly instead of losing events.
TEST(GameCore, PostingWithoutAnActionCallbackFails) {
    Game game(1);
    EXPECT_THROW(game.post(logic::action::shoot), std::bad_function_call);
}

// An event carries its payload by pointer, and one without payload has a null pointer there, so a
// receiver must look at the type before using the data.
TEST(GameCore, PostedEventsReachTheViewWithTheirPayload) {
    Game game(1);
    std::vector<std::shared_ptr<logic::GameAction>> seen;
    game.set_action_callback([&](const std::shared_ptr<logic::GameAction>& a) { seen.push_back(a); });
    game.post(logic::action::restart);
    logic::post_teleportation(-1, game);  // no portal passed: nothing posted
    logic::post_teleportation(2, game);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->type(), logic::action::restart);
    EXPECT_EQ(seen[0]->data(), nullptr);
    EXPECT_EQ(seen[1]->type(), logic::action::teleportation);
    EXPECT_EQ(static_cast<logic::GameActionTeleportation&>(*seen[1]->data()).portal, 2);
}

// The view draws a reward when its flag is set, so a fresh payload must have all five off. The
// sniper shot has a flag but no number: setting it leaves the value at 0.
TEST(GameCore, PointsPayloadStartsWithEveryRewardOff) {
    logic::GameActionPoints p;
    for (const logic::ShownValue* v : {&p.combo, &p.chain, &p.indirect, &p.sniper_shot, &p.high_speed}) {
        EXPECT_FALSE(v->shown);
        EXPECT_EQ(v->value, 0);
    }
    p.set_combo(3);
    p.set_sniper_shot();
    EXPECT_TRUE(p.combo.shown);
    EXPECT_EQ(p.combo.value, 3);
    EXPECT_TRUE(p.sniper_shot.shown);
    EXPECT_EQ(p.sniper_shot.value, 0);
}

// Pauses are counted rather than switched, so 2 - 1 = 1 still holds the game and each pause needs
// a resume of its own.
TEST(GameCore, PauseTwiceThenOneResumeStaysPaused) {
    Game game(1);
    game.pause();
    game.pause();
    game.resume();
    EXPECT_EQ(game.pause_count(), 1);
    EXPECT_TRUE(game.is_paused());
}

// A life comes whenever the number of coins reaches a multiple of the price, and the coins are not
// spent. With a price of 3, the third coin gives a life, the fourth and fifth nothing, and the
// sixth the next.
TEST(GameCore, CoinsBuyALifeAtEachMultiple) {
    Game game(1);
    logic::GameLevelSettings s;
    s.num_coins_for_life = 3;
    game.set_level_settings(s);
    // The stats list lives first, then coins and score, so the game starts one coin short of a
    // life.
    game.set_stats(logic::GameStats{2, 2, 0, {}});
    game.add_coin();
    EXPECT_EQ(game.coins(), 3);
    EXPECT_EQ(game.lives(), 3);
    game.add_coin();
    game.add_coin();
    EXPECT_EQ(game.lives(), 3);
    game.add_coin();
    EXPECT_EQ(game.lives(), 4);
}

// No settings are given, so there is no price for a life. The coin is still counted, but the test
// for a multiple must be skipped, as a remainder by zero is undefined.
TEST(GameCore, CoinsWithoutALifePriceNeverDivideByZero) {
    Game game(1);
    game.add_coin();
    EXPECT_EQ(game.coins(), 1);
    EXPECT_EQ(game.lives(), 3);
}

// The counter draws its target from a range; equal ends make it certain. With a target of 5,
// adding 3 does not fire, and 3 + 4 = 7 does. The extra 2 are dropped and the count goes back to
// 0.
TEST(GameCore, RandomCounterFiresAtItsTargetAndDropsTheExcess) {
    logic::Random random(7);
    logic::RandomCounter fixed;
    fixed.restart(logic::FloatRange{5, 5}, random);
    EXPECT_FALSE(fixed.add(3, random));
    EXPECT_TRUE(fixed.add(4, random));
    EXPECT_EQ(fixed.count, 0.0f);
    logic::RandomCounter every;
    // A target of 0 is reached by any addition, so the counter fires each time.
    every.restart(logic::FloatRange{0, 0}, random);
    EXPECT_TRUE(every.add(1, random));
    EXPECT_TRUE(every.add(1, random));
}

// The same seed must give the same numbers, so results that depend on draws can be repeated. A
// range is scaled from the draw over 32767: 41 gives 10 + 10 * 41 / 32767, about 10.0125.
TEST(GameCore, RandomDrawsFollowTheClassicSequence) {
    logic::Random random(1);
    EXPECT_EQ(random.next(), 41);
    EXPECT_EQ(random.next(), 18467);
    logic::Random again(1);
    EXPECT_FLOAT_EQ(again.in_range(10, 20), static_cast<float>(10 + 10 * (41 / 32767.0)));
    // An index below 0 choices does not exist, so the call throws instead of dividing by zero.
    EXPECT_THROW(again.index(0), std::logic_error);
}

TEST(GameCore, ContourGivesTheThreeStraightWays) {
    Game game(1);
    logic::GameLevelSettings s;
    s.storage = 5;
    s.desktop_ly = 600;
    // The settings must be in place before set_contour(), which computes the three ways from them.
    game.set_level_settings(s);
    game.set_contour(line(Point(100, 500), Point(700, 500)));
    // The start and supply ways both end at the middle of the contour, (100 + 700) / 2 = 400, and
    // the end way leaves from its last point.
    EXPECT_EQ(game.start_way()->points().back().point(), Point(400, 500));
    EXPECT_EQ(game.end_way()->points().front().point(), Point(700, 500));
    EXPECT_EQ(game.supply_way()->points().front().point(), Point(400, 875));
    EXPECT_EQ(game.supply_way()->points().back().point(), Point(400, 500));
    // The lift hands over at the middle point, under a door one radius and half its height below.
    EXPECT_EQ(game.lift_system().lift()->top(), Point(400, 500));
    // Ball radius 12.5 and door height 7 give 500 + 12.5 + 7 = 519.5, the lower edge of the door.
    EXPECT_EQ(game.lift_system().lift()->bottom(), Point(400, 519.5f));
    // The door's position is its middle: 500 + 12.5 + 3.5 = 516.
    EXPECT_EQ(game.lift_system().door()->position(), Point(400, 516));
}

// Setting entry 3 of an empty list creates entries 0 to 2 with zero values, so the index stays the
// number of the way.
TEST(GameCore, WaySettingsGrowWithZeroEntries) {
    Game game(1);
    logic::WaySettings s;
    s.sequences_size = 9;
    game.set_way_settings(3, s);
    ASSERT_EQ(game.all_way_settings().size(), 4u);
    EXPECT_EQ(game.all_way_settings()[0].sequences_size, 0);
    EXPECT_EQ(game.all_way_settings()[3].sequences_size, 9);
}

TEST(GameCore, FeederWaysAreOpenEndedAndWayPtrFallsBackToTheEndWay) {
    Game game(1);
    fill_playable(game);
    EXPECT_TRUE(game.ways()[0]->is_open_ended());
    EXPECT_FALSE(game.contour()->is_open_ended());
    EXPECT_TRUE(game.is_feeder_way(game.ways()[0].get()));
    EXPECT_FALSE(game.is_feeder_way(game.contour().get()));
    logic::Way stranger;
    // The addresses are compared, because way_ptr() returns a reference to the game's own pointer;
    // an unknown way gets the one that holds the end way.
    EXPECT_EQ(&game.way_ptr(&stranger), &game.way_ptr(game.end_way().get()));
    EXPECT_EQ(game.way_ptr(game.contour().get()), game.contour());
}

TEST(GameCore, UnplayableSubLevelsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<void(Game&)> spoil;
    };
    // Each row spoils one thing in a playable level. Rows that add a way also add settings for it,
    // or the mismatch in the counts would already cause the refusal. A table with just the
    // sequence acceleration counts as empty, since that kind is not drawn.
    const Case cases[] = {
        {"no colours", [](Game& g) { g.set_level_colors({}); }},
        {"empty bonus table", [](Game& g) { g.set_bonus_probabilities({{logic::bonus_kind::sequence_acceleration, 1}}); }},
        {"no coins per life", [](Game& g) { auto s = g.level_settings(); s.num_coins_for_life = 0; g.set_level_settings(s); }},
        {"longest run 0", [](Game& g) { auto s = g.all_way_settings()[0]; s.sequences_uniformity = 0; g.set_way_settings(0, s); }},
        {"chains of no ball", [](Game& g) { auto s = g.all_way_settings()[0]; s.sequences_size = 0; g.set_way_settings(0, s); }},
        {"chains of fewer than no ball", [](Game& g) { auto s = g.all_way_settings()[0]; s.sequences_size = -3; g.set_way_settings(0, s); }},
        {"way count does not match", [](Game& g) { g.set_way_settings(1, logic::WaySettings{}); }},
        {"way of one point", [](Game& g) {
             logic::WayDesc d;
             d.points = {logic::WayPoint{1, 1, 0, false, -1}};
             g.add_way(std::make_shared<logic::Way>(d));
             g.set_way_settings(1, g.all_way_settings()[0]);
         }},
        {"mark off its segment", [](Game& g) {
             logic::WayDesc d;
             d.points = {logic::WayPoint{0, 0, 0, false, -1}, logic::WayPoint{100, 0, 0, false, -1}};
             // The way runs along y = 0, so a mark at y = 40 belongs to an existing segment but
             // does not lie on it.
             d.entry_mark = logic::WayPos{0, Point(50, 40)};
             g.add_way(std::make_shared<logic::Way>(d));
             g.set_way_settings(1, g.all_way_settings()[0]);
         }},
        {"contour of one point", [](Game& g) {
             logic::WayDesc d;
             d.points = {logic::WayPoint{400, 500, 0, false, -1}};
             g.set_contour(std::make_shared<logic::Way>(d));
         }},
        {"no mission", [](Game& g) { g.set_mission(nullptr); }},
        {"playfield too short for its contour", [](Game& g) {
             auto s = g.level_settings();
             s.desktop_ly = 0;
             g.set_level_settings(s);
             // Setting the same contour again recomputes the derived ways with the new playfield
             // height; changing the settings alone would leave the old ones.
             g.set_contour(g.contour());
         }},
        {"repeated point", [](Game& g) {
             logic::WayDesc d;
             d.points = {logic::WayPoint{0, 0, 0, false, -1}, logic::WayPoint{0, 0, 0, false, -1}};
             g.add_way(std::make_shared<logic::Way>(d));
             g.set_way_settings(1, g.all_way_settings()[0]);
         }},
    };
    {
        // The unspoilt level must pass, which ties each refusal below to the change made by its
        // row.
        Game game(1);
        fill_playable(game);
        EXPECT_NO_THROW(game.check_playable());
    }
    for (const Case& c : cases) {
        Game game(1);
        fill_playable(game);
        c.spoil(game);
        EXPECT_THROW(game.check_playable(), std::runtime_error) << c.name;
    }
}

TEST(GameCore, ClearEmptiesSettingsStatsAndTheThreeClearedCallbacks) {
    Game game(1);
    fill_playable(game);
    int changed = 0;
    game.set_object_changed_callback([&](logic::Obj*) { ++changed; });
    game.set_action_callback([](const std::shared_ptr<logic::GameAction>&) {});
    // All three numbers differ from those of a new game, so the checks after clear() cannot pass
    // by chance.
    game.set_stats(logic::GameStats{1, 5, 700, {}});
    game.clear();
    EXPECT_EQ(game.lives(), 3);
    EXPECT_EQ(game.coins(), 0);
    EXPECT_EQ(game.score(), 0);
    EXPECT_EQ(game.mission(), nullptr);
    EXPECT_EQ(game.mission_progress(), 0.0f);
    EXPECT_TRUE(game.all_way_settings().empty());
    // The exception shows that the action callback is gone, since posting with an empty one
    // throws.
    EXPECT_THROW(game.post(logic::action::shoot), std::bad_function_call);
    logic::Obj o(Point(0, 0), 0);
    game.object_changed(&o);  // kept across clear
    EXPECT_EQ(changed, 1);
}

TEST(GameCore, TunablesAreReadFromTheConfigurationWithTheirDefaults) {
    EXPECT_TRUE(tolva::lyra::app_config().exists("game/@num_lifes"));
    EXPECT_TRUE(tolva::lyra::app_config().exists("level_complete_effect/@time_after_last_explosion"));
    EXPECT_EQ(logic::config::get(logic::config::num_lifes), 3);
    EXPECT_FLOAT_EQ(logic::config::get(logic::config::ball_radius), 12.5f);
    EXPECT_FALSE(logic::config::get(logic::config::auto_testing));
    EXPECT_EQ(logic::config::get(logic::config::high_speed_bonus_increment), 20u);
}

// The configuration is shared by all tests in the program. Each new value is followed by
// read_all_values() before it is checked, and the last step puts back 7, on which the lift and
// door positions in the contour test depend.
TEST(GameCore, AKeyReadByTheLiftAndTheDoorChangesWithTheFile) {
    auto& store = tolva::lyra::app_config();
    tolva::lyra::config_set(store, "lift_system/@door_height", 10.0f);
    store.read_all_values();
    EXPECT_FLOAT_EQ(logic::config::get(logic::config::door_height), 10.0f);
    tolva::lyra::config_set(store, "lift_system/@door_height", 7.0f);
    store.read_all_values();
    EXPECT_FLOAT_EQ(logic::config::get(logic::config::door_height), 7.0f);
}

// It runs a game through start, clear, a second filling and a second start. The platform is
// reported as removed by the clear and must be announced once more, or the view would have nothing
// to draw in the new game.
TEST(GameCore, ClearReleasesWaysMedalsAndThePlatformWhichStartAnnouncesAgain) {
    Game game(1);
    fill_playable(game);
    game.medal_stats().jewels = 4;
    game.start();
    int added = 0, removed = 0;
    game.set_object_added_callback([&](const std::shared_ptr<logic::Obj>&) { ++added; });
    game.set_object_removed_callback([&](const std::weak_ptr<logic::Obj>&) { ++removed; });
    game.clear();
    EXPECT_GE(removed, 1);  // the platform, at least
    EXPECT_TRUE(game.ways().empty());
    EXPECT_EQ(game.contour(), nullptr);
    EXPECT_EQ(game.supply_way(), nullptr);
    EXPECT_TRUE(game.sequences().empty());
    EXPECT_EQ(game.medal_stats().jewels, 0);
    EXPECT_FALSE(game.is_running());
    fill_playable(game);
    // The comparison adds 1 for the platform and 0 for other objects. The total of 1 at the end
    // also includes what the first callback counted, so clear() must not have announced anything.
    game.set_object_added_callback([&](const std::shared_ptr<logic::Obj>& o) { added += o.get() == static_cast<logic::Obj*>(game.platform().get()); });
    // clear() dropped the action callback, and posting an event without one throws.
    game.set_action_callback([](const std::shared_ptr<logic::GameAction>&) {});
    game.start();
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(game.is_running());
}

TEST(GameCore, ClearReportsFallingBonusesRemovedWhileTheViewStillListens) {
    // The view drops a falling bonus's renderer only when told; a clear that forgot the callback
    // first would leave the bonus drawn over the next game.
    Game game(1);
    fill_playable(game);
    game.set_action_callback([](const std::shared_ptr<logic::GameAction>&) {});
    game.start();
    game.bonuses().spawn_coin(Point(400, 300));
    ASSERT_EQ(game.bonuses().falling().size(), 1u);
    // The raw pointer is used just as an address to compare, as the coin may be destroyed by
    // clear().
    const logic::Obj* coin = game.bonuses().falling().front().get();
    std::vector<const logic::Obj*> removed;
    // lock() gives null for an object already destroyed, so the coin is recognised here just when
    // it is still alive while its removal is reported.
    game.set_object_removed_callback([&](const std::weak_ptr<logic::Obj>& o) { removed.push_back(o.lock().get()); });
    game.clear();
    EXPECT_TRUE(game.bonuses().falling().empty());
    // The list may also hold the platform, so the coin is counted by itself; two reports for it
    // would fail as well as none.
    EXPECT_EQ(std::count(removed.begin(), removed.end(), coin), 1);
}

TEST(GameCore, AMarkBeyondItsWayIsRefused) {
    Game game(1);
    fill_playable(game);
    logic::WayDesc d;
    d.points = {logic::WayPoint{0, 0, 0, false, -1}, logic::WayPoint{100, 0, 0, false, -1}};
    // The way has a single segment, number 0, and the point does lie on it. The segment number
    // alone is wrong, and it must be refused before it is used as an index.
    d.entry_mark = logic::WayPos{1000, Point(50, 0)};
    game.add_way(std::make_shared<logic::Way>(d));
    game.set_way_settings(1, game.all_way_settings()[0]);
    EXPECT_THROW(game.check_playable(), std::runtime_error);
}
