// links: zarvok_logic
// One game step on 4 ways x 3 chains x N balls with 5 balls in flight: mean and 99th percentile
// per step, and how they grow as the ball count doubles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "logic/ball_free.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"
#include "lyra/config_store.hpp"

namespace logic = tolva::orx::logic;
using logic::Motion;
using logic::Point;

namespace {

// Builds a game of straight horizontal ways with chains of balls on them, then times single update
// steps at several chain lengths. Before each step the flying balls are topped up off the clock,
// so the timed part is the update call alone. One game lives through a whole run and is changed by
// each step, so the samples describe an evolving game and not repeats of one fixed state.
constexpr int kWays = 4;
constexpr int kChainsPerWay = 3;
constexpr int kFlying = 5;

std::unique_ptr<logic::Game> build(int balls_per_chain) {
    tolva::lyra::app_config().read_all_values();
    auto game = std::make_unique<logic::Game>(7);
    game->set_action_callback([](const std::shared_ptr<logic::GameAction>&) {});
    game->set_cursor_callback([] { return Point(400, 300); });
    logic::GameLevelSettings s;
    s.storage = 4;
    s.bonus_range = {10, 20};
    s.coin_range = {10, 20};
    s.num_coins_for_life = 5;
    s.desktop_lx = 800;
    s.desktop_ly = 600;
    game->set_level_settings(s);
    game->set_level_colors({1, 2, 3});
    logic::WaySettings w;
    w.sequences_size = balls_per_chain;
    w.sequences_uniformity = 1;
    w.sequences_dtime = 1e9f;
    w.speed_roll_out = Motion(10, 10, 0);
    w.speed_forward = Motion(0, 10, 50);
    w.speed_roll_in = Motion(0, 100, 100);
    w.speed_zarvok_region = Motion(0, 50, 50);
    // Four times a chain's length at 25 per ball: 15 balls give 375 per chain and a way of 1500,
    // with the entry mark at 750.
    const float length = 25.0f * static_cast<float>(balls_per_chain) * 4.0f;
    for (int i = 0; i < kWays; ++i) {
        game->set_way_settings(static_cast<unsigned int>(i), w);
        logic::WayDesc d;
        const float y = 60.0f + 90.0f * static_cast<float>(i);
        d.points = {logic::WayPoint{0, y, 1, true, -1}, logic::WayPoint{length, y, 1, true, -1}};
        d.entry_mark = logic::WayPos{0, Point(length / 2.0f, y)};
        game->add_way(std::make_shared<logic::Way>(d));
    }
    game->set_contour_speed(Motion(0, 60, 200));
    game->set_mission(std::make_shared<logic::Mission>(1000000));
    game->set_bonus_probabilities({{logic::bonus_kind::coin, 1}});
    game->set_platform_limits(560, 50, 750);
    game->set_contour(logic::Way::straight(Point(100, 520), Point(700, 520)));
    game->start();  // one chain per way at its entry mark
    for (const auto& way : game->ways()) {
        // Counts from 1 because start() has already put the first chain on each way.
        for (int c = 1; c < kChainsPerWay; ++c) {
            auto chain = std::make_shared<logic::Sequence>(game.get(), way.get(), w.speed_forward);
            // Each further chain starts one chain length plus a gap of 100 behind the one before:
            // with 15 balls, chain 1 is at 750 - 475 = 275.
            const float x = length / 2.0f - static_cast<float>(c) * (25.0f * static_cast<float>(balls_per_chain) + 100.0f);
            // Chain 1 takes colours 2, 3, 1, 2 and so on, so neighbours differ as the chain is
            // laid. The lambda refers to this local, which ends with the loop pass.
            int color = c;
            chain->add_balls(balls_per_chain, 1, logic::WayPos{0, Point(x, way->points()[0].y)}, -1,
                             [&color] { return color++ % 3 + 1; }, false);
            game->add_sequence(chain);
        }
    }
    return game;
}

// Balls already removed may still be in the list, so they are not counted; with three left, two
// are added, at x 360 and 460.
void keep_flying(logic::Game& game) {
    int flying = 0;
    for (const auto& b : game.balls_free()) flying += game.is_removed(b.get()) ? 0 : 1;
    for (; flying < kFlying; ++flying) {
        auto ball = std::make_shared<logic::Ball>(Point(60.0f + 100.0f * static_cast<float>(flying), 470), 0,
                                                  logic::BallKind{0, 2});
        game.add_object(ball);
        game.add_ball_free(std::make_shared<logic::BallFree>(&game, ball, Motion(60, 60, 0), Point(1, 0), true, 1, 0,
                                                              std::weak_ptr<logic::ZarvokRegion>(),
                                                              std::weak_ptr<logic::ZarvokRegion>()));
    }
}

void BM_GameUpdate(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    auto game = build(balls);
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        keep_flying(*game);
        const auto t0 = std::chrono::steady_clock::now();
        game->update(0.01f);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        micros.push_back(us);
        // Manual time is given in seconds, so microseconds are divided by a million.
        state.SetIterationTime(us / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    state.counters["mean_us"] = micros.empty() ? 0 : sum / static_cast<double>(micros.size());
    // Relies on the sort above: 2000 samples give index 1980, and the index stays below the size
    // for any non-empty run.
    state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
    state.counters["balls"] = kWays * kChainsPerWay * balls;
    // Counts the balls laid at the start, 180 a step for 15 per chain, without the flying ones.
    state.SetItemsProcessed(state.iterations() * kWays * kChainsPerWay * balls);
}

// The fixed iteration count gives each size the same 2000 steps, 20 units of game time.
BENCHMARK(BM_GameUpdate)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->UseManualTime()->Iterations(2000);

}  // namespace
