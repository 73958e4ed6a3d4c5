// One game step in its fixed order of sub-steps, the end of a sub-level (completion, lost lives,
// the roll-in and the restart), and the start of an attempt.
#include <cmath>

#include "base/timing/profile_timer.hpp"
#include "logic/ball_free.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

void Game::start() {
    running_ = true;
    next_sequence_time_.resize(ways_.size(), 0.0f);
    add_object(platform_);
    spawn_step();
    build_store();
    bonus_counter_.restart(level_settings_.bonus_range, random_);
    coin_counter_.restart(level_settings_.coin_range, random_);
    lift_system_->start();
}

void Game::update(float dt) {
    const ProfileTimer timer("Game::update()");
    if (!running_ || pause_count_ >= 1) return;
    time_ += dt;
    bonuses_->update(dt);
    for (const auto& chain : sequences_) {
        if (!is_removed(chain.get())) chain->update(dt);
    }
    for (const auto& flying : balls_free_) {
        if (!is_removed(flying.get())) flying->update(dt);
    }
    platform_->tick(dt);
    check_hits();
    join_sequences();
    spawn_step();
    check_complete();
    check_lost();
    if (mission_) mission_->update();
    lift_system_->update(dt);
    store_step();
    purge_removed();
}

void Game::check_complete() {
    // While a life is being lost the chains roll in to the end, and the restart clears the mission's
    // progress. A ball landing late must not complete it then: the chains would turn back with their
    // heads at the end, and every step would take another life, below none.
    if (roll_state_ == 1) return;
    if (!mission_ || mission_->progress() != 100.0f || mission_->is_finished()) return;
    roll_state_ = 2;
    bonuses_->clear_effects();
    bool feeder_met = false;
    const float behind_entry = config::get(config::length_for_delete_ball_when_roll_in_back);
    for (auto it = sequences_.rbegin(); it != sequences_.rend(); ++it) {
        Sequence* chain = it->get();
        if (is_removed(chain) || !is_feeder_way(chain->way())) continue;
        const Motion& roll_in = way_settings(chain->way()).speed_roll_in;
        chain->motion().y = roll_in.y;
        chain->motion().z = -roll_in.z;
        feeder_met = true;
        if (chain->empty()) continue;
        if (chain->way()->distance_past_entry(chain->tail().way_position()) < -behind_entry) {
            Sequence* leading = nullptr;
            const auto ball = chain->take_ball(chain->tail(), leading);
            remove_object(ball);
        }
    }
    bonuses_->start_level_complete_effect();
    if (!feeder_met && bonuses_->falling().empty() && bonuses_->is_level_complete_effect_over()) mission_->set_won();
}

void Game::check_lost() {
    if (config::get(config::auto_testing)) {
        for (const auto& chain : sequences_) {
            if (is_removed(chain.get()) || chain->empty() || !is_feeder_way(chain->way())) continue;
            if (chain->way()->distance_to_end_mark(chain->head().way_position()) <= 0.0f) {
                Sequence* leading = nullptr;
                remove_object(chain->take_ball(chain->head(), leading));
            }
        }
        return;
    }
    if (roll_state_ != 1) {
        for (const auto& chain : sequences_) {
            if (is_removed(chain.get()) || chain->empty() || !is_feeder_way(chain->way())) continue;
            if (chain->way()->distance_to_end_mark(chain->head().way_position()) <= 0.0f) {
                lose_life();
                return;
            }
        }
        return;
    }
    bonuses_->clear_effects();
    bool feeder_met = false;
    for (const auto& chain : sequences_) {
        if (is_removed(chain.get()) || !is_feeder_way(chain->way())) continue;
        const Motion& roll_in = way_settings(chain->way()).speed_roll_in;
        chain->motion().y = roll_in.y;
        chain->motion().z = roll_in.z;
        feeder_met = true;
        if (chain->empty()) continue;
        if (chain->way()->distance_to_end_mark(chain->head().way_position()) <= 0.0f) {
            Sequence* leading = nullptr;
            remove_object(chain->take_ball(chain->head(), leading));
            if (chain->empty()) {
                post_action(make_action<GameActionSequenceRollInComplete>(action::sequence_roll_in_complete, chain->way()));
            }
        }
    }
    if (feeder_met) return;
    if (lost_deadline_ == kNotSet) lost_deadline_ = time_ + config::get(config::delay_after_roll_in_last);
    if (time_ < lost_deadline_) return;
    if (lives_ <= 0) {
        if (mission_) mission_->set_lost();
    } else if (!life_lost_posted_) {
        post(action::life_lost);
        life_lost_posted_ = true;
    }
}

void Game::lose_life() {
    // A game may begin with no life in hand (a save or a carry made at none): the life lost then is
    // its last, and the count stays at none, so the sub-level always ends.
    lives_ = lives_ > 0 ? lives_ - 1 : 0;
    roll_state_ = 1;
    if (lives_ == 0) post(action::last_life_lost);
}

void Game::restart_after_life_lost() {
    medal_stats_->reset();
    platform_->reset();
    drop_play_objects();
    bonuses_->reset();
    time_ = 0.0f;
    lost_deadline_ = kNotSet;
    bonus_counter_.restart(random_);
    coin_counter_.restart(random_);
    if (mission_) mission_->reset_progress();
    roll_state_ = 0;
    life_lost_posted_ = false;
    lift_system_->reset();
    spawn_step();
    build_store();
    post(action::restart);
}

}  // namespace tolva::orx::logic
