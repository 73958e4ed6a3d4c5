// The whole generated campaign played once per test program on the game logic: the aiming player
// and a player that never shoots on every sub-level in play order, with what the game measured
// for its medals along the way.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "aiming_player.hpp"
#include "content_fixture.hpp"
#include "logic/game_action.hpp"
#include "logic/medals.hpp"

namespace content_test {

inline constexpr int kMedals = 24;

// Every value the game put to a medal's rule, in the order it did (a burst's size, a counter as it
// grew). It answers that no medal is reached, which changes nothing of the play itself.
class MedalMeasures : public logic::MedalRule {
public:
    int level(int medal, unsigned int value, bool) const override {
        if (medal >= 0 && medal < kMedals) values[static_cast<std::size_t>(medal)].push_back(value);
        return -1;
    }
    mutable std::array<std::vector<unsigned>, kMedals> values;
};

struct Outcome {
    bool won = false;
    bool life_lost = false;
    float time = 0;
    float progress = 0;
    int score = 0;
    int shots = 0;
    // Falling bonuses, caught or lost.
    int bonuses = 0;
    std::array<std::vector<unsigned>, kMedals> medal_values;
};

// Plays one sub-level. With `shooting` off the player only waits; otherwise it shoots where the
// aiming player says.
inline Outcome play(const core::SubLevelDescriptor& sub_level, bool shooting, float time_limit) {
    logic::Game game(7);
    Outcome outcome;
    logic::Point aim(400, 300);
    game.set_action_callback([&outcome](const std::shared_ptr<logic::GameAction>& a) {
        if (a->type() == logic::action::life_lost || a->type() == logic::action::last_life_lost)
            outcome.life_lost = true;
        if (a->type() == logic::action::catch_bonus) ++outcome.bonuses;
        if (a->type() == logic::action::medals_stats) {
            const auto stat = std::dynamic_pointer_cast<logic::GameActionMedalsStats>(a->data());
            if (stat && stat->stat == 3) ++outcome.bonuses;
        }
    });
    game.set_cursor_callback([&aim] { return aim; });
    const auto measures = std::make_shared<MedalMeasures>();
    game.set_medal_rule(measures);
    build_game(game, sub_level);
    game.check_playable();
    game.start();
    const float dt = 0.02f;
    while (game.time() < time_limit) {
        game.update(dt);
        if (game.mission()->result() == logic::Mission::kWon) {
            outcome.won = true;
            break;
        }
        if (outcome.life_lost) break;
        if (!shooting) continue;
        if (const std::optional<Shot> shot = choose_shot(game)) {
            aim = shot->aim;
            game.move_platform(shot->x);
            game.shoot();
            ++outcome.shots;
        }
    }
    outcome.time = game.time();
    outcome.progress = game.mission_progress();
    outcome.score = game.score();
    outcome.medal_values = measures->values;
    return outcome;
}

// Both players on one sub-level, on game time.
struct Measure {
    std::string stage;
    Outcome win;
    Outcome idle;
};

// Played at the first call, in the generated folder (the current one while a test runs).
inline const std::vector<Measure>& measured_campaign() {
    static const std::vector<Measure> table = [] {
        std::vector<Measure> rows;
        core::Levels levels("data/levels-xml");
        for (unsigned l = 0; l < levels.size(); ++l)
            for (unsigned s = 0; s < levels.get(l).size(); ++s)
                rows.push_back({std::to_string(l + 1) + "-" + std::to_string(s + 1),
                                play(levels.get(l).get(s), true, 900),
                                play(levels.get(l).get(s), false, 900)});
        return rows;
    }();
    return table;
}

}  // namespace content_test
