// Whole sub-levels played without a screen: an idle player loses, a scripted player wins, and the
// events arrive in the order the view relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "logic/ball_free.hpp"
#include "logic/platform.hpp"
#include "logic/zarvok_region.hpp"
#include "logic_fixture.hpp"

namespace logic = tolva::orx::logic;
using logic::Motion;
using logic::Point;
using logic_test::store_track;

namespace {

// A sub-level that is already started when the constructor returns. The fixed seed makes runs
// repeatable. The action callback captures this, so an instance must stay where it was built: a
// copy or a moved object would leave the callback writing into the old one.
struct PlayedGame {
    logic::Game game{12345};
    std::vector<int> events;

    explicit PlayedGame(int lives, int balls_to_win, int chain_size = 12) {
        game.clear();
        // Installed before the level is filled, so that events raised during set-up and start are
        // recorded too. Keeping only the type numbers lets the event lists of two games be
        // compared with ==.
        game.set_action_callback([this](const std::shared_ptr<logic::GameAction>& a) { events.push_back(a->type()); });
        game.set_cursor_callback([] { return Point(400, 300); });
        logic::GameLevelSettings s;
        s.storage = 3;
        s.bonus_range = {10, 20};
        s.coin_range = {10, 20};
        s.num_coins_for_life = 5;
        s.time_block_shoot = 0.5f;
        s.desktop_lx = 800;
        s.desktop_ly = 600;
        game.set_level_settings(s);
        game.set_level_colors({1, 2, 3});
        logic::WaySettings w;
        w.sequences_size = chain_size;
        w.sequences_uniformity = 2;
        w.sequences_dtime = 1000;
        w.path_roll_out = 60;
        w.path_for_next_sequence = 100;
        w.speed_roll_out = Motion(80, 80, 300);
        w.roll_out_braking = -200;
        w.speed_roll_in = Motion(0, 300, 400);
        w.speed_forward = Motion(0, 20, 200);
        w.speed_backward = Motion(0, 60, -200);
        w.speed_go_back = Motion(0, 60, -250);
        w.speed_zarvok_region = Motion(0, 100, 200);
        game.set_way_settings(0, w);
        game.set_contour_speed(Motion(0, 60, 200));
        game.set_mission(std::make_shared<logic::Mission>(balls_to_win));
        game.set_bonus_probabilities({{logic::bonus_kind::coin, 1}, {logic::bonus_kind::progress, 1}});
        game.set_platform_limits(560, 50, 750);
        logic::WayDesc d;
        // The way begins 150 pixels before the entry mark at x = 50 and runs 250 pixels past the
        // end mark at x = 650.
        d.points = {logic::WayPoint{-100, 100, 2, true, -1}, logic::WayPoint{900, 100, 2, true, -1}};
        d.entry_mark = logic::WayPos{0, Point(50, 100)};
        d.end_mark = logic::WayPos{0, Point(650, 100)};
        d.third_mark = logic::WayPos{0, Point(600, 100)};
        game.add_way(std::make_shared<logic::Way>(d));
        game.set_contour(store_track());
        game.set_stats(logic::GameStats{lives, 0, 0, {}});
        game.check_playable();
        game.start();
    }

    bool finished() const { return game.mission()->is_finished(); }
};

// Aims under a visible pair of the held colour, leading it by the chain's travel during the
// flight, and shoots; with no such pair it swaps for the store's next ball now and then.
void scripted_turn(PlayedGame& p, int tick) {
    const auto& held = p.game.platform()->ball();
    // The platform is empty for a while after a shot, so a null ball is normal here. This return
    // also skips the swap at the bottom.
    if (!held || held->type() != logic::ball_type::plain) return;
    for (const auto& chain : p.game.sequences()) {
        // A removed chain can still be listed in sequences(), and the store's own chain is listed
        // there as well; neither is a target.
        if (p.game.is_removed(chain.get()) || !p.game.is_feeder_way(chain->way())) continue;
        for (auto it = chain->balls().begin(); it != chain->balls().end(); ++it) {
            const auto next = std::next(it);
            if (next == chain->balls().end()) break;
            if ((*it)->color() != held->color() || (*next)->color() != held->color()) continue;
            // Flight time is the vertical distance divided by 600. From the platform at y = 560 to
            // the way at y = 100 that is 460 / 600, about 0.77 seconds, so a chain moving at 60 is
            // led by 46 pixels.
            const float flight = (p.game.platform()->position().y - (*it)->position().y) / 600.0f;
            const float x = (*it)->position().x + chain->speed() * flight;
            // The bounds lie 30 pixels inside the platform limits of 50 and 750. A pair outside
            // them is passed over and the search goes on.
            if (x < 80 || x > 720) continue;
            p.game.move_platform(x);
            // Returning right after the shot keeps it to one ball per call and leaves both loops
            // before their iterators are used again.
            p.game.shoot();
            return;
        }
    }
    // Reached only when no shot was made. At 0.01 seconds a tick, the swap comes at most every 0.6
    // seconds.
    if (tick % 60 == 0) p.game.take_next_ball();
}

}  // namespace

TEST(GamePlay, AnIdlePlayerLosesALifePerChainThenTheSubLevel) {
    PlayedGame p(2, 50);
    int restarts = 0;
    // The tick limit ends the loop after 400 seconds of game time if the sub-level never finishes;
    // the assertion below then fails instead of the test hanging.
    for (int tick = 0; tick < 40000 && !p.finished(); ++tick) {
        p.game.update(0.01f);
        // Looks only at the newest event. Another event has to follow the restart, or the same
        // loss would be handled again; the check that restarts is 1 covers this.
        if (!p.events.empty() && p.events.back() == logic::action::life_lost) {
            ++restarts;
            // The view shows its lose-life screen for a while; the game waits without asking again.
            for (int wait = 0; wait < 300; ++wait) p.game.update(0.01f);
            EXPECT_FALSE(p.finished());
            p.game.restart_after_life_lost();
        }
    }
    ASSERT_TRUE(p.finished());
    EXPECT_EQ(p.game.mission()->result(), logic::Mission::kLost);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(p.game.lives(), 0);
    // Gives the index of the first such event, or the list's size if there is none. A missing
    // last_life_lost would therefore pass the order checks, and the counts below are what prove it
    // was raised.
    auto first = [&](int type) { return std::find(p.events.begin(), p.events.end(), type) - p.events.begin(); };
    EXPECT_LT(first(logic::action::sequence_roll_in_complete), first(logic::action::life_lost));
    EXPECT_LT(first(logic::action::life_lost), first(logic::action::restart));
    EXPECT_LT(first(logic::action::restart), first(logic::action::last_life_lost));
    EXPECT_EQ(std::count(p.events.begin(), p.events.end(), logic::action::life_lost), 1);
    EXPECT_EQ(std::count(p.events.begin(), p.events.end(), logic::action::last_life_lost), 1);
}

// A ball still in flight when the last life goes may complete the mission as the chains roll in:
// the game is over by then, and a won sub-level would carry no life into the next one.
TEST(GamePlay, AMissionCompletedAfterTheLastLifeIsLostStaysLost) {
    PlayedGame p(1, 50);
    for (int tick = 0; tick < 40000 && std::count(p.events.begin(), p.events.end(), logic::action::last_life_lost) == 0;
         ++tick) {
        p.game.update(0.01f);
    }
    // Also catches the loop above running out of ticks before the life was lost.
    ASSERT_EQ(p.game.lives(), 0);
    // Fills the mission in the gap between the loss of the last life and the end of the roll-in,
    // without needing a real ball in flight.
    p.game.add_mission_progress(100.0f);
    for (int tick = 0; tick < 40000 && !p.finished(); ++tick) p.game.update(0.01f);
    ASSERT_TRUE(p.finished());
    EXPECT_EQ(p.game.mission()->result(), logic::Mission::kLost);
    EXPECT_EQ(p.game.lives(), 0);
}

TEST(GamePlay, AScriptedPlayerWinsTheSubLevel) {
    PlayedGame p(3, 6);
    for (int tick = 0; tick < 60000 && !p.finished(); ++tick) {
        scripted_turn(p, tick);
        p.game.update(0.01f);
        if (!p.events.empty() && p.events.back() == logic::action::life_lost) p.game.restart_after_life_lost();
    }
    ASSERT_TRUE(p.finished());
    EXPECT_EQ(p.game.mission()->result(), logic::Mission::kWon);
    EXPECT_EQ(p.game.mission_progress(), 100.0f);
    EXPECT_GT(p.game.score(), 0);
    // State 2 is the roll of a completed mission; a lost life sets 1.
    EXPECT_EQ(p.game.roll_state(), 2);
    EXPECT_EQ(p.game.lives(), 3);
    // The win runs in order: points, then the level-complete effect starts, its explosions follow,
    // and the mission is won only after them.
    auto first = [&](int type) { return std::find(p.events.begin(), p.events.end(), type) - p.events.begin(); };
    // The index that first() returns for a missing event. Being below it proves the last event of
    // the order was raised, and with it the two before.
    const auto n = static_cast<std::ptrdiff_t>(p.events.size());
    EXPECT_LT(first(logic::action::points), first(logic::action::level_complete_effect_start));
    EXPECT_LT(first(logic::action::level_complete_effect_start), first(logic::action::level_complete_effect));
    EXPECT_LT(first(logic::action::level_complete_effect), n);
    EXPECT_EQ(std::count(p.events.begin(), p.events.end(), logic::action::level_complete_effect_start), 1);
    EXPECT_TRUE(p.game.bonuses().is_level_complete_effect_over());
    for (const auto& chain : p.game.sequences()) {
        EXPECT_TRUE(p.game.is_removed(chain.get()) || !p.game.is_feeder_way(chain->way()));
    }
}

TEST(GamePlay, APausedOrUnstartedGameDoesNotMove) {
    logic::Game idle(1);
    idle.update(1.0f);
    EXPECT_EQ(idle.time(), 0.0f);
    PlayedGame p(3, 50);
    p.game.pause();
    p.game.update(1.0f);
    EXPECT_EQ(p.game.time(), 0.0f);
    p.game.resume();
    // Time passed while paused is not made up: the clock reads 0.5 afterwards, not 1.5.
    p.game.update(0.5f);
    EXPECT_EQ(p.game.time(), 0.5f);
}

TEST(GamePlay, TheSameSeedPlaysTheSameGame) {
    // Both games use the same seed and are stepped in turn, so random state shared between them
    // would make them drift apart.
    PlayedGame a(3, 20), b(3, 20);
    for (int tick = 0; tick < 3000; ++tick) {
        scripted_turn(a, tick);
        scripted_turn(b, tick);
        a.game.update(0.01f);
        b.game.update(0.01f);
    }
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.game.score(), b.game.score());
    EXPECT_EQ(a.game.mission_progress(), b.game.mission_progress());
}

TEST(GamePlay, ThePlatformWaitsForTheBlockTimeKeepsItsPauseAndLetsGoWhenPlayStops) {
    std::vector<const logic::Obj*> removed;  // outlives the game, which reports to it to the end
    PlayedGame p(3, 50);                     // shooting is blocked for the first 0.5 seconds
    const auto& platform = *p.game.platform();
    // Steps of 0.125 add up exactly in binary floating point, so 0.5 and 1.0 are hit precisely.
    // Three steps reach 0.375, still inside the block time.
    for (int i = 0; i < 3; ++i) p.game.update(0.125f);
    EXPECT_EQ(platform.ball(), nullptr);
    EXPECT_EQ(platform.peek_next_ball(), nullptr);
    p.game.update(0.125f);  // time 0.5
    ASSERT_NE(platform.ball(), nullptr);
    p.game.shoot();
    EXPECT_EQ(platform.ball(), nullptr);
    for (int i = 0; i < 3; ++i) p.game.update(0.125f);  // time 0.875: a new ball, still in the pause
    ASSERT_NE(platform.ball(), nullptr);
    // A copy of the pointer, so the check after the refused shot proves it is the very same ball.
    const auto held = platform.ball();
    p.game.shoot();
    EXPECT_EQ(platform.ball(), held);
    p.game.update(0.125f);  // time 1.0: the pause is over exactly now
    p.game.shoot();
    EXPECT_EQ(platform.ball(), nullptr);
    // Three shoot() calls were made, and the one during the pause raised no event.
    EXPECT_EQ(std::count(p.events.begin(), p.events.end(), logic::action::shoot), 2);

    p.game.update(0.125f);
    // Holding this pointer keeps the ball alive after the platform drops it, so lock() in the
    // callback still yields its address for the count below.
    const auto last = platform.ball();
    ASSERT_NE(last, nullptr);
    p.game.set_object_removed_callback([&removed](const std::weak_ptr<logic::Obj>& o) { removed.push_back(o.lock().get()); });
    p.game.lose_life();
    p.game.update(0.125f);
    EXPECT_EQ(platform.ball(), nullptr);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), last.get()), 1);
    EXPECT_EQ(platform.peek_next_ball(), nullptr);
}
