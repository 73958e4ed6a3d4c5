// Every tunable of the game logic: one read-only configuration value per key, with its default.
// The logic reads a value at each use through `get`, so a changed configuration file acts at the
// next start.
#pragma once

#include "lyra/config_value.hpp"

namespace tolva::orx::logic::config {

// Gives the logic typed access to its settings: code passes one of the extern objects to get and
// receives a plain number or flag. A new tunable needs a declaration here and a definition with
// key and default in config.cpp. The types must agree, or config.cpp does not compile; a forgotten
// definition shows only at linking, once something uses the value. The two strings at the end are
// keys for skin texts and do not go through get.
template <class T>
using Value = tolva::lyra::ConfigValueReadOnly<T>;

template <class T>
T get(const Value<T>& v) {
    // Returns by value, so a caller that stores the result keeps a snapshot and must call again to
    // see a different value.
    return v.get();
}

// Game reads this in its constructors and again in clear. Lives restored through set_stats must
// therefore be set after clear, which would overwrite them.
extern const Value<int> num_lifes;
extern const Value<float> delay_after_roll_in_last;
extern const Value<float> length_for_delete_ball_when_roll_in_back;
extern const Value<bool> auto_testing;
extern const Value<unsigned int> high_speed_bonus_increment;
extern const Value<float> k_friction;
// Game::set_contour works this into the supply way once, so that way keeps its length until the
// contour is set again.
extern const Value<float> ball_radius;
extern const Value<float> ball_speed_turning;
extern const Value<float> ball_speed_correction_dir;
extern const Value<float> speed_after_connect_min;
extern const Value<float> speed_after_connect_increment;
extern const Value<float> speed_for_sound_rolling;
extern const Value<float> zarvok_connect_path;
extern const Value<bool> color_in_2_colors;
extern const Value<float> impulse_consume;
extern const Value<float> ball_free_connection_speed;
extern const Value<float> ball_free_angular_velocity;
extern const Value<bool> ball_free_consume_when_collide;
extern const Value<float> platform_width;
extern const Value<float> platform_height;
extern const Value<float> platform_time_ball;
extern const Value<float> platform_ball_speed;
extern const Value<float> platform_ball_shift;
extern const Value<float> zarvok_speed_rotation;
extern const Value<float> zarvok_head_offset;
extern const Value<float> zarvok_tail_offset;
extern const Value<float> lift_speed;
extern const Value<float> door_height;
extern const Value<float> door_speed;
extern const Value<float> radius_aiming_hit;
extern const Value<float> radius_aiming_hit_intensive;
extern const Value<float> radius_explosion;
extern const Value<float> radius_explosion_intensive;
extern const Value<float> width_lightning;
extern const Value<float> width_lightning_intensive;
// Unsigned, so arithmetic on it cannot go below zero: with the default 2, subtracting 3 wraps to a
// huge positive number. Compare before subtracting.
extern const Value<unsigned int> size_small_seq;
extern const Value<float> speed_max_go_back_increment;
extern const Value<float> accel_go_back_increment;
extern const Value<float> slowing_at_end_path_to_finish;
extern const Value<float> slowing_at_end_speed_min;
extern const Value<float> slowing_at_end_k;
extern const Value<float> bonus_gravitation;
extern const Value<float> bonus_speed_rotation;
extern const Value<float> bonusfall_radius;
extern const Value<float> bonusfall_speed0;
extern const Value<float> bonusfall_speed_inc;
extern const Value<float> progress_increment;
extern const Value<int> points_for_jewel;
extern const Value<int> increment_points_for_jewel;
extern const Value<int> jewels_quantity;
extern const Value<int> points_for_coin;
extern const Value<int> points_for_letter;
extern const Value<float> sequence_acceleration_speed;
extern const Value<float> time_pull_in;
extern const Value<float> time_slowing;
extern const Value<float> time_go_back;
extern const Value<float> time_stop;
extern const Value<int> points_for_word;
extern const Value<float> explosions_interval_time;
extern const Value<float> explosions_interval_path;
// The one points value held as a float. Game::add_score takes an int, so an award worked out from
// it must become a whole number before it is added.
extern const Value<float> points_for_path;
extern const Value<float> time_after_last_explosion;

// Skin path under which the falling-bonus kinds find their display names.
inline constexpr const char* kBonusNamesPath = "menu/bonuses";
// Skin text of the bonus word.
inline constexpr const char* kBonusWordKey = "menu/bonus_word";

}  // namespace tolva::orx::logic::config
