// A long randomised game with a fixed seed: random moves, shots and swaps across lives, bonuses and
// saves, checking after every step that the game's structure holds (under the sanitizers).
#include <gtest/gtest.h>

#include <sstream>

#include "base/streams/object_stream.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"
#include "logic/ball_free.hpp"
#include "logic/platform.hpp"
#include "logic/zarvok_region.hpp"
#include "platform/crt_random.hpp"

namespace logic = tolva::orx::logic;
using logic::Motion;
using logic::Point;

namespace {

// The points trace the edge of the 800 by 600 playfield clockwise from (330, 590) to (470, 590).
// The path stays open, with a gap of 140 at the bottom.
std::shared_ptr<logic::Way> track() {
    logic::WayDesc d;
    for (const Point p : {Point(330, 590), Point(10, 590), Point(10, 10), Point(790, 10), Point(790, 590), Point(470, 590)}) {
        d.points.push_back(logic::WayPoint{p.x, p.y, 1, true, -1});
    }
    return std::make_shared<logic::Way>(d);
}

void build(logic::Game& g, bool& waiting, int chain_size = 16) {
    g.clear();
    // The callback holds a reference to the caller's flag, so that bool must outlive the game. It
    // only records the lost life. The restart waits until play_tick has come back from update, so
    // it never runs inside the callback.
    g.set_action_callback([&waiting](const std::shared_ptr<logic::GameAction>& a) {
        if (a->type() == logic::action::life_lost) waiting = true;
    });
    g.set_object_changed_callback([](logic::Obj*) {});
    g.set_cursor_callback([] { return Point(300, 150); });
    logic::GameLevelSettings s;
    s.storage = 4;
    s.bonus_range = {2, 4};
    s.coin_range = {3, 6};
    s.num_coins_for_life = 3;
    s.time_block_shoot = 0.2f;
    s.desktop_lx = 800;
    s.desktop_ly = 600;
    g.set_level_settings(s);
    g.set_level_colors({1, 2, 3, 4});
    logic::WaySettings w;
    w.sequences_size = chain_size;
    w.sequences_uniformity = 3;
    w.sequences_dtime = 6;
    w.bonus_increment_for_seqs = 0.5f;
    w.path_roll_out = 60;
    w.path_for_next_sequence = 80;
    w.speed_roll_out = Motion(90, 90, 300);
    w.roll_out_braking = -200;
    w.speed_roll_in = Motion(0, 300, 400);
    w.speed_forward = Motion(0, 35, 200);
    w.speed_backward = Motion(0, 60, -200);
    w.speed_go_back = Motion(0, 70, -250);
    w.speed_bonus_slowing = Motion(0, 12, 200);
    w.speed_bonus_go_back = Motion(0, 50, -300);
    w.speed_zarvok_region = Motion(0, 100, 200);
    g.set_way_settings(1, w);
    g.set_way_settings(0, w);
    g.set_contour_speed(Motion(0, 60, 200));
    g.set_mission(std::make_shared<logic::Mission>(400));
    g.set_platform_limits(560, 50, 750);
    std::vector<logic::BonusProbability> all;
    // Kinds 1 to 14 all get the same weight of 1, so a long run is not tilted towards a few of
    // them.
    for (int k = 1; k <= 14; ++k) all.push_back({k, 1});
    g.set_bonus_probabilities(all);
    // Two ways of the same shape, 160 apart. With y = 80 the way runs right at 80, steps down to
    // 120, drops to 190 at x = 760 and returns left to x = -100.
    for (float y : {80.0f, 240.0f}) {
        logic::WayDesc d;
        d.points = {logic::WayPoint{-100, y, 2, true, -1}, logic::WayPoint{400, y, 2, true, 2},
                    logic::WayPoint{420, y + 40, 2, true, -1}, logic::WayPoint{760, y + 40, 2, true, -1},
                    logic::WayPoint{760, y + 110, 3, true, -1}, logic::WayPoint{-100, y + 110, 3, true, -1}};
        // A mark names its segment by the index of the point that begins it. Segment 4 is the
        // leftward run from point 4 to point 5, so a chain moving forward meets the third mark at
        // x = 200 before the end mark at x = 100.
        d.entry_mark = logic::WayPos{0, Point(40, y)};
        d.end_mark = logic::WayPos{4, Point(100, y + 110)};
        d.third_mark = logic::WayPos{4, Point(200, y + 110)};
        g.add_way(std::make_shared<logic::Way>(d));
    }
    g.set_contour(track());
    g.check_playable();
    g.start();
}

// A failed ASSERT returns from this helper only, not from the test that called it, so callers have
// to look at HasFatalFailure afterwards to stop.
void check_structure(logic::Game& g) {
    for (const auto& c : g.sequences()) {
        // A chain can be marked removed while it is still in the list, and such a chain is not
        // held to these rules.
        if (g.is_removed(c.get())) continue;
        // Ways are compared by address, so a chain still pointing at a way that has since been
        // replaced counts as unknown even if the new way has the same shape.
        bool known = c->way() == g.contour().get() || c->way() == g.supply_way().get() ||
                     c->way() == g.start_way().get() || c->way() == g.end_way().get();
        for (const auto& w : g.ways()) known = known || w.get() == c->way();
        ASSERT_TRUE(known) << "a chain runs on a way the game no longer has";
        // A way of six points has segments 0 to 4 between its points, while the checks below
        // accept -1 to 5, one value beyond at each end.
        const int last = c->way()->point_count() - 1;
        for (const auto& b : c->balls()) {
            // The link between ball and chain is kept on both sides, and both must agree after
            // every split, join or load.
            ASSERT_EQ(b->sequence(), c.get());
            ASSERT_GE(b->segment(), -1);
            ASSERT_LE(b->segment(), last);
            ASSERT_TRUE(std::isfinite(b->position().x) && std::isfinite(b->position().y));
        }
        for (const auto* r : {&c->head_region(), &c->tail_region()}) {
            // A chain may lack either region, as a part of a split creature does. A region that is
            // present must point back to the chain that holds it.
            if (*r) {
                ASSERT_EQ((*r)->chain(), c.get());
            }
        }
    }
}

// The random player's turn: now and then a move, a shot or a swap, then one step; a lost life is
// taken as the view's lose-life screen being over at once.
void play_tick(logic::Game& game, platform::CrtRandom& dice, bool& waiting) {
    // One draw picks the action: 0 to 9 moves, 10 to 15 shoots, 16 and 17 swap, and the other 82
    // values do nothing. A move takes a second draw for its target, from 0 to 799, which reaches
    // past the limits of 50 and 750 set in build.
    const int roll = dice.next() % 100;
    if (roll < 10) game.move_platform(static_cast<float>(dice.next() % 800));
    else if (roll < 16) game.shoot();
    else if (roll < 18) game.take_next_ball();
    game.update(0.01f);
    if (waiting) {
        // The flag is cleared before the restart, so a life lost during the restart itself would
        // still be seen on the next tick.
        waiting = false;
        game.restart_after_life_lost();
    }
}

std::string save_body(logic::Game& game) {
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    // The header comes first because load_failure reads it before it hands the stream to the game.
    out.write_header();
    game.save(out);
    return buffer.str();
}

// Empty when the body loads, else why not.
std::string load_failure(logic::Game& game, const std::string& bytes) {
    std::stringbuf buffer(bytes);
    tolva::io::IStream in(&buffer);
    try {
        in.read_header();
        game.load(in);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace

class Soak : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Soak, RandomPlayKeepsTheGameWhole) {
    logic::Game game(GetParam());
    bool waiting = false;
    build(game, waiting);
    // The player has a generator of its own, so its choices do not use up the game's draws. Seed 7
    // gives the dice 50, and the same seed replays the same run.
    platform::CrtRandom dice(GetParam() * 7 + 1);
    for (int tick = 0; tick < 8000 && !game.mission()->is_finished(); ++tick) {
        play_tick(game, dice, waiting);
        // True at ticks 1499, 2999, 4499, 5999 and 7499. The game loads its own save in place, so
        // the structure check below and all later play work on the loaded state.
        if (tick % 1500 == 1499) {
            ASSERT_EQ(load_failure(game, save_body(game)), "") << "tick " << tick;
        }
        check_structure(game);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(game.score(), 0);  // the random player did hit things
}

namespace {

// Whatever play has made of a game, its save loads: into a fresh game that plays on, and whose own
// save loads again.
void save_at_any_tick_loads_plays_on_and_loads_again(std::uint32_t seed, int chain_size) {
    logic::Game game(seed);
    bool waiting = false;
    build(game, waiting, chain_size);
    platform::CrtRandom dice(seed * 13 + 5);
    for (int tick = 0; tick < 6000 && !game.mission()->is_finished(); ++tick) {
        play_tick(game, dice, waiting);
        // Tick 0 passes too, so a game only one step old is also saved.
        if (tick % 59 != 0) continue;
        bool copy_waiting = false;  // before the game, whose callback writes it, so it outlives it
        logic::Game copy(seed + 1);
        build(copy, copy_waiting, chain_size);
        ASSERT_EQ(load_failure(copy, save_body(game)), "") << "tick " << tick;
        platform::CrtRandom copy_dice(static_cast<std::uint32_t>(tick));
        // The dice are seeded with the tick, so copies made at different ticks are played on
        // differently.
        for (int t = 0; t < 30; ++t) play_tick(copy, copy_dice, copy_waiting);
        bool again_waiting = false;
        logic::Game again(seed + 2);
        build(again, again_waiting, chain_size);
        ASSERT_EQ(load_failure(again, save_body(copy)), "") << "tick " << tick << ", 30 ticks on";
        check_structure(again);
        // This is a free function, not a member of a test class, so the check needs its full name.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace

TEST_P(Soak, AGameSavedAtAnyTickLoadsPlaysOnAndLoadsAgain) { save_at_any_tick_loads_plays_on_and_loads_again(GetParam(), 16); }

// The smallest chains a sub-level may make, one ball each, come and go many times a second.
TEST(SoakOfOneBallChains, AGameSavedAtAnyTickLoadsPlaysOnAndLoadsAgain) { save_at_any_tick_loads_plays_on_and_loads_again(2024u, 1); }

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(2024u, 7u, 31337u));
