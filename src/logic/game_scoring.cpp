// Every destruction of balls ends here: points with streak, chain, knock and high-speed rewards,
// mission progress, the counters that drop bonuses and coins, medals, and the view's events.
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

namespace {
constexpr int kRed = 1;
constexpr int kGrey = 6;
constexpr int kWhite = 8;
}  // namespace

// A strict majority is needed, so at most one colour can hold it: 3 of 5 balls pass (3 > 2), 2 of
// 4 do not (2 > 2), and an empty list fails. The medal loops below rely on this to find no more
// than one winner.
bool Game::is_majority_color(const std::vector<std::shared_ptr<Ball>>& balls, int color) {
    std::size_t same = 0;
    for (const auto& b : balls) same += b->color() == color ? 1u : 0u;
    return same > balls.size() / 2;
}

// Without a medal rule the answer is -1, so callers need only test for a level of 0 or more.
int Game::medal_level(int medal, unsigned int value, bool at_least) const {
    return medal_rule_ ? medal_rule_->level(medal, value, at_least) : -1;
}

void Game::post_medal(int medal, int level, int value) {
    post_action(make_action<GameActionMedal>(action::medal, medal, level, value));
}

void Game::reset_zarvoks_destroyed() {
    medal_stats_->zarvoks_destroyed = 0;
    post_action(make_action<GameActionMedalsStats>(action::medals_stats, 1));
}

void Game::check_knock_medal(const std::weak_ptr<ZarvokRegion>& head, const std::weak_ptr<ZarvokRegion>& tail, int color) {
    if (head.expired() || tail.expired()) return;
    int count = 0;
    const auto [medal, level] = medal_stats_->knock(head, tail, color, count, medal_rule_.get());
    if (medal != -1) post_medal(medal, level, count);
}

void Game::forget_region(const ZarvokRegion* region) {
    if (region) medal_stats_->remove_region(*region);
}

// The flags are independent: scored opens the multipliers, colour medals and drop counters,
// award_points adds to the score and posts the points event, and count_for_mission touches the
// mission alone. With all of them false, as in store_step, the destruction is still registered and
// the consumed balls are still posted.
void Game::destroy_balls(const std::vector<std::shared_ptr<Ball>>& balls, bool count_for_mission, bool scored,
                         bool award_points, bool creature_destroyed, bool by_shot, int regions_ahead, const Way* way,
                         int combo_level, int knock_level, bool sniper, bool high_speed) {
    // Every caller destroyed something; an empty list has no middle ball to place the effects at.
    if (balls.empty()) return;
    const int n = static_cast<int>(balls.size());
    MedalsStats& stats = *medal_stats_;

    if (creature_destroyed) {
        post_action(make_action<GameActionMedalsStats>(action::medals_stats, 0));
        ++stats.zarvoks_destroyed;
        const int level = medal_level(medal::zarvoks_destroying_sublevel, static_cast<unsigned int>(stats.zarvoks_destroyed), false);
        if (level >= 0) post_medal(medal::zarvoks_destroying_sublevel, level, stats.zarvoks_destroyed);
    }

    if (scored) {
        int candidate = -1, candidate_level = -1;
        const std::pair<int, int> colour_medals[] = {{kRed, medal::consume_red}, {kWhite, medal::consume_white},
                                                     {kGrey, medal::consume_grey}};
        for (const auto& [color, index] : colour_medals) {
            if (!is_majority_color(balls, color)) continue;
            const int level = medal_level(index, static_cast<unsigned int>(n), medal::earns_highest_goal_only(index));
            if (level >= 0) {
                candidate = index;
                candidate_level = level;
            }
        }
        if (candidate >= 0) post_medal(candidate, candidate_level, n);
    }

    // Must run before shot_streak and reaction_combo are read below, so that the reward is
    // reckoned with whatever this destruction made of them. The second flag is true just for a
    // scored, rewarded destruction that no shot caused.
    const bool first_of_shot = bonuses_->scoring().register_destruction(by_shot, scored && award_points && !by_shot);
    // Reckoned in double and clamped: the factors are ints that a restored game may bring from
    // anywhere in their range, and no product of them may overflow.
    double reckoned = 100.0 * n;
    const int chain_factor = by_shot ? combo_level : bonuses_->scoring().reaction_combo;
    if (scored) {
        const int streak = bonuses_->scoring().shot_streak;
        // The streak's extra is added before the factors and so multiplied by them; the high-speed
        // extra comes after and is not. Three balls on a streak of 3, chain factor 2 and knock
        // level 1 give (300 + 200) * 2 * 2 = 2000, then 3 increments on top if high_speed is set.
        if (first_of_shot && streak >= 2) reckoned += 100.0 * (streak - 1.0);
        if (chain_factor >= 2) reckoned *= chain_factor;
        reckoned *= knock_level + 1.0;
        if (high_speed) reckoned += static_cast<double>(n) * config::get(config::high_speed_bonus_increment);
    }
    const int points = clamped_to_int(reckoned);

    if (count_for_mission && mission_) mission_->add_balls(n);
    if (award_points) add_score(points);

    // n is at least 1 here, so n / 2 is a valid index: 0 for one ball, 1 for three, 2 for four.
    const Ball& middle = *balls[static_cast<std::size_t>(n / 2)];
    const Point place = middle.position();

    if (scored) {
        float increment = static_cast<float>(n);
        // Regions ahead on a feeder way make the drops come sooner. With an increment of 0.5, 2
        // regions ahead and 3 balls, the counters advance by (0.5 * 2 + 1) * 3 = 6 instead of 3.
        if (way && is_feeder_way(way)) {
            increment = (way_settings(way).bonus_increment_for_seqs * static_cast<float>(regions_ahead) + 1.0f) *
                        static_cast<float>(n);
        }
        const bool above_platform = platform_ && place.y < platform_->position().y;
        // add stands first in the condition so that the counter advances wherever the balls were;
        // the height test only decides whether something falls. A smaller y counts as above the
        // platform.
        if (bonus_counter_.add(increment, random_) && above_platform) drop_bonus(place);
        if (coin_counter_.add(increment, random_) && above_platform) drop_coin(place);
    }

    // Two jewels at once may step over a threshold with the first: a later count that meets none
    // must not clear the level the earlier one reached, or that medal is never given. The medal
    // carries the running jewel count.
    int jewel_level = -1;
    for (const bool earned : {creature_destroyed, sniper}) {
        if (!earned) continue;
        drop_jewel(place);
        ++stats.jewels;
        const int level = medal_level(medal::jewels, static_cast<unsigned int>(stats.jewels), false);
        if (level >= 0) jewel_level = level;
    }
    if (jewel_level >= 0) post_medal(medal::jewels, jewel_level, stats.jewels);

    if (award_points) {
        auto payload = std::make_shared<GameActionPoints>();
        payload->position = place;
        payload->color = middle.color();
        payload->points = points;
        if (scored) {
            // These conditions repeat those of the reckoning above, so that the view is told of
            // the factors that were applied; keep the two in step. A knock level of 1 is reported
            // as 2, the multiplier used.
            if (first_of_shot && bonuses_->scoring().shot_streak >= 2) payload->set_combo(bonuses_->scoring().shot_streak);
            if (chain_factor >= 2) payload->set_chain(chain_factor);
            if (knock_level != 0) payload->set_indirect(knock_level + 1);
            if (sniper) payload->set_sniper_shot();
            if (high_speed) payload->set_high_speed();
        }
        post_action(std::make_shared<GameAction>(action::points, payload));
        // The flag is set on the payload only when both scored and award_points hold, so the
        // sniper medals need both. The sniper jewel above is dropped without regard to either.
        if (payload->sniper_shot.shown) {
            int candidate = -1, candidate_level = -1, candidate_value = 0;
            const struct {
                int color;
                int* counter;
                int medal;
            } snipers[] = {{kRed, &stats.sniper_red, medal::sniper_shot_red},
                           {kWhite, &stats.sniper_white, medal::sniper_shot_white},
                           {kGrey, &stats.sniper_grey, medal::sniper_shot_grey}};
            for (const auto& s : snipers) {
                if (!is_majority_color(balls, s.color)) continue;
                ++*s.counter;
                const int level = medal_level(s.medal, static_cast<unsigned int>(*s.counter), false);
                if (level >= 0) {
                    candidate = s.medal;
                    candidate_level = level;
                    candidate_value = *s.counter;
                }
            }
            if (candidate >= 0) post_medal(candidate, candidate_level, candidate_value);
        }
        if (payload->indirect.value != 0) {
            ++stats.indirect;
            const int level = medal_level(medal::indirect, static_cast<unsigned int>(stats.indirect), false);
            if (level >= 0) post_medal(medal::indirect, level, stats.indirect);
        }
    }

    // Posted for scored and unscored balls alike, after the points event of the same destruction.
    post_action(std::make_shared<GameAction>(action::consuming_balls, std::make_shared<GameActionConsumingBalls>(balls)));
}

}  // namespace tolva::orx::logic
