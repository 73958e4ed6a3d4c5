// The passes of a game step and the end of a sub-level: joins skip removed chains; a full mission
// brakes the feeder chains and takes their rear balls once far behind the entry; a leading ball at
// the end mark costs a life, and the roll-in swallows the chains one ball per step.
#include <gtest/gtest.h>

#include "logic/config.hpp"
#include "logic_fixture.hpp"
#include "lyra/config_store.hpp"

using namespace logic_test;
using logic::Motion;
using logic::Point;
using logic::Sequence;

namespace {

// A second feeder way that starts 350 pixels before its entry mark, so chains can stand behind it.
logic::Way* add_long_way(LogicFixture& f) {
    logic::WayDesc d;
    d.points = {logic::WayPoint{-300, 200, 2, true, -1}, logic::WayPoint{800, 200, 2, true, -1}};
    d.entry_mark = logic::WayPos{0, Point(50, 200)};
    d.end_mark = logic::WayPos{0, Point(750, 200)};
    f.game.add_way(std::make_shared<logic::Way>(d));
    logic::WaySettings ws = f.game.all_way_settings()[0];
    ws.speed_roll_in = Motion(0, 300, 400);
    f.game.set_way_settings(0, ws);
    f.game.set_way_settings(1, ws);
    return f.game.ways()[1].get();
}

}  // namespace

TEST(EndOfLevel, AFullMissionBrakesFeederChainsAndTakesOneFarRearBallPerStep) {
    int removed = 0;  // outlives the game, which reports to it to the end
    LogicFixture f;
    logic::Way* back = add_long_way(f);
    Sequence& ahead = f.chain(300, {1, 2, 3}, Motion(40, 50, 100));
    // Rear balls 150, 125 and 100 pixels behind the entry mark; only "more than 100" leaves.
    Sequence& behind = f.chain(200, {1, 2, 3}, Motion(40, 50, 100), back);
    Sequence& store = f.chain(0, {1, 2}, Motion(0, 60, 200), f.game.contour().get());
    f.game.set_object_removed_callback([&removed](const std::weak_ptr<logic::Obj>&) { ++removed; });

    f.game.mission()->add_progress(99.99f);
    f.game.check_complete();
    EXPECT_EQ(f.game.roll_state(), 0);  // only exactly 100 completes

    f.game.mission()->add_progress(1.0f);
    const std::size_t expected_sizes[] = {2, 1, 1};
    for (std::size_t step = 0; step < 3; ++step) {
        f.game.check_complete();
        EXPECT_EQ(f.game.roll_state(), 2);
        EXPECT_EQ(behind.size(), expected_sizes[step]) << step;
        EXPECT_EQ(ahead.size(), 3u) << step;
    }
    EXPECT_EQ(removed, 2);
    for (const Sequence* s : {&ahead, &behind}) {
        EXPECT_EQ(s->motion().x, 40.0f);   // the speed itself is left as it was
        EXPECT_EQ(s->motion().y, 300.0f);  // the roll-in limit
        EXPECT_EQ(s->motion().z, -400.0f);  // and its acceleration turned backward
    }
    EXPECT_EQ(store.motion(), Motion(0, 60, 200));  // the store is no feeder way
    EXPECT_FALSE(f.game.mission()->is_finished());  // feeder chains are left
    int starts = 0;
    for (const auto& e : f.events) starts += e->type() == logic::action::level_complete_effect_start;
    EXPECT_EQ(starts, 1);
}

TEST(EndOfLevel, ALeadingBallAtTheEndMarkCostsALife) {
    const struct {
        const char* name;
        int lives;
        bool auto_testing;
        int lives_after, roll_state;
        std::vector<int> events;
        std::size_t balls_after;
    } cases[] = {
        {"lives left", 3, false, 2, 1, {}, 3},
        {"the last life", 1, false, 0, 1, {logic::action::last_life_lost}, 3},
        {"auto-testing swallows the ball instead", 3, true, 3, 0, {}, 2},
    };
    auto& store = tolva::lyra::app_config();
    for (const auto& c : cases) {
        tolva::lyra::config_set(store, "debug/@auto_testing", c.auto_testing);
        store.read_all_values();
        LogicFixture f;
        f.game.set_stats(logic::GameStats{c.lives, 0, 0, {}});
        Sequence& s = f.chain(650, {1, 2, 3, 1, 2});  // leading ball at x 750, the end mark
        f.chain(100, {3, 3});                          // a chain far from the end changes nothing
        f.events.clear();
        f.game.check_lost();
        EXPECT_EQ(f.game.lives(), c.lives_after) << c.name;
        EXPECT_EQ(f.game.roll_state(), c.roll_state) << c.name;
        EXPECT_EQ(f.event_types(), c.events) << c.name;
        EXPECT_EQ(s.size(), c.balls_after + 2) << c.name;
    }
    tolva::lyra::config_set(store, "debug/@auto_testing", false);
    store.read_all_values();
}

TEST(EndOfLevel, TheRollInSwallowsOneLeadingBallPerStepAndReportsEachEmptiedChain) {
    int removed = 0;  // outlives the game, which reports to it to the end
    LogicFixture f;
    Sequence& s = f.chain(675, {1, 2});  // leading ball at x 700, 50 short of the end mark
    f.game.lose_life();
    f.game.set_object_removed_callback([&removed](const std::weak_ptr<logic::Obj>&) { ++removed; });
    f.events.clear();
    f.game.check_lost();
    EXPECT_EQ(s.size(), 2u);  // not yet at the end: rolled in at the roll-in limit only
    s.move(50.0f);
    f.game.check_lost();
    EXPECT_EQ(s.size(), 1u);
    s.move(25.0f);
    f.game.check_lost();
    EXPECT_TRUE(f.game.is_removed(&s));
    EXPECT_EQ(removed, 2);
    ASSERT_EQ(f.event_types(), std::vector<int>{logic::action::sequence_roll_in_complete});
    const auto* done = f.last_payload<logic::GameActionSequenceRollInComplete>(logic::action::sequence_roll_in_complete);
    EXPECT_EQ(done->way, f.way);
}

TEST(GameStep, AJoinPassesOverAChainRemovedInTheSameStep) {
    LogicFixture f;
    Sequence& rear = f.chain(100, {1, 2});  // leading ball at 125
    Sequence& middle = f.chain(110, {3});
    Sequence& front = f.chain(150, {3, 1});  // its rear ball one diameter ahead of the rear chain's lead
    ASSERT_TRUE(f.game.is_before(&middle, &front));
    f.game.remove_sequence(&middle);
    f.game.join_sequences();
    EXPECT_TRUE(f.game.is_removed(&front));
    EXPECT_EQ(LogicFixture::colors_of(rear), (std::vector<int>{1, 2, 3, 1}));
}
