// The simple aiming player of the content tests, shared by the logic-only play of every sub-level
// and the window tests that play the real program: it reads the game's own state and says where
// the next shot should go.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "logic/ball.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "logic/sequence.hpp"
#include "logic/way.hpp"

namespace content_test {

// A shot: the shooter's x and the point aimed at (where the chosen ball will be when the shot
// arrives, or a point straight up over an empty column).
struct Shot {
    float x = 0;
    tolva::orx::logic::Point aim;
};

// The next shot, or nothing while no shot can be fired (no ball held, the shooter reloading, the
// chains rolling in). The shots go straight up from the shooter; among the balls a shot can reach
// first, the one of the held ball's colour nearest the end of its way is taken, runs of two before
// single balls; a ball that matches nothing is thrown into an empty column.
inline std::optional<Shot> choose_shot(const tolva::orx::logic::Game& game) {
    namespace logic = tolva::orx::logic;
    const auto& platform = game.platform();
    if (!platform || !platform->ball() || game.time() < platform->next_shot_time() || game.roll_state() != 0) return {};
    constexpr float radius = 12.5f;
    const float rail = platform->position().y;
    // The first ball a shot at x would meet: the lowest one over it.
    auto first_hit = [&](float x) -> const logic::Ball* {
        const logic::Ball* hit = nullptr;
        for (const auto& chain : game.sequences()) {
            if (game.is_removed(chain.get()) || !game.is_feeder_way(chain->way())) continue;
            for (const auto& ball : chain->balls()) {
                const logic::Point p = ball->position();
                if (p.y >= rail - radius || std::fabs(p.x - x) >= 2 * radius) continue;
                if (!hit || p.y > hit->position().y) hit = ball.get();
            }
        }
        return hit;
    };
    const logic::Ball& held = *platform->ball();
    const logic::Ball* best = nullptr;
    float best_left = 1e9f;
    int best_run = 0;
    for (const auto& chain : game.sequences()) {
        if (game.is_removed(chain.get()) || !game.is_feeder_way(chain->way())) continue;
        const std::vector<std::shared_ptr<logic::Ball>> balls(chain->balls().begin(), chain->balls().end());
        for (std::size_t i = 0; i < balls.size(); ++i) {
            const logic::Ball* ball = balls[i].get();
            const logic::Point p = ball->position();
            if (p.x < platform->min_x() || p.x > platform->max_x() || p.y >= rail - radius) continue;
            if (ball->color() != held.color() || first_hit(p.x) != ball) continue;
            std::size_t first = i, last = i;
            while (first > 0 && balls[first - 1]->color() == ball->color()) --first;
            while (last + 1 < balls.size() && balls[last + 1]->color() == ball->color()) ++last;
            // Runs of two or more burst with one more ball.
            const int run = std::min(2, static_cast<int>(last - first + 1));
            const float left = chain->way()->distance_to_end_mark(ball->way_position());
            if (run > best_run || (run == best_run && left < best_left)) {
                best_run = run;
                best_left = left;
                best = ball;
            }
        }
    }
    if (best) {
        // The chain rolls on while the shot flies: aim where the ball will be.
        const logic::Sequence& chain = *best->sequence();
        logic::WayPos ahead = best->way_position();
        const float flight = (rail - ahead.point.y) / 600.0f;
        float distance = chain.motion().x * flight;
        int portal = -1;
        chain.way()->move(ahead, distance, portal);
        return Shot{ahead.point.x, ahead.point};
    }
    for (float x = platform->min_x(); x <= platform->max_x(); x += 10) {
        if (first_hit(x) == nullptr) return Shot{x, logic::Point(x, 100)};
    }
    return {};
}

}  // namespace content_test
