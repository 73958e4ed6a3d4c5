// Keys and defaults of the logic's tunables, in one table.
#include "logic/config.hpp"

namespace tolva::orx::logic::config {

// Defines one read-only value object per tunable, pairing a key with the default used when the
// configuration gives none. Including the header matters here: its extern declarations give these
// constants external linkage, and without them a const at namespace scope would be private to this
// source file and other users would fail to link. The objects are set up during static
// initialisation, whose order across source files is not fixed, so a global initialiser elsewhere
// must not read them.
const Value<int> num_lifes{"game/@num_lifes", 3};
const Value<float> delay_after_roll_in_last{"game/@delay_after_roll_in_last", 1.5f};
const Value<float> length_for_delete_ball_when_roll_in_back{"game/@length_for_delete_ball_when_roll_in_back", 100.0f};
// This and color_in_2_colors are the two keys under debug. Both default to false, so a
// configuration without that section leaves them off.
const Value<bool> auto_testing{"debug/@auto_testing", false};
const Value<unsigned int> high_speed_bonus_increment{"bonuses/@high_speed_bonus_increment", 20u};
const Value<float> k_friction{"speed/@k_friction", 130.0f};
// Game::set_contour also sizes the ball store with this. With storage 3 there are 4 * 3 + 2 = 14
// rows, so the foot of the supply way lies 14 * 12.5 = 175 below desktop_ly.
const Value<float> ball_radius{"ball/@radius", 12.5f};
const Value<float> ball_speed_turning{"ball/@speed_turning", 0.04f};
const Value<float> ball_speed_correction_dir{"ball/@speed_correction_dir", 0.1f};
const Value<float> speed_after_connect_min{"sequence/@speed_after_connect_min", -30.0f};
const Value<float> speed_after_connect_increment{"sequence/@speed_after_connect_increment", -10.0f};
const Value<float> speed_for_sound_rolling{"sequence/@speed_for_sound_rolling", 100.0f};
const Value<float> zarvok_connect_path{"zarvok/@connect_path", 60.0f};
const Value<bool> color_in_2_colors{"debug/@color_in_2_colors", false};
const Value<float> impulse_consume{"sequence/@impulse_consume", 30.0f};
const Value<float> ball_free_connection_speed{"ball_free/@connection_speed", 300.0f};
// The default is pi, half a turn in radians. An entry of 180 meant as degrees would be over 28
// turns.
const Value<float> ball_free_angular_velocity{"ball_free/@angular_velocity", 3.1415927f};
const Value<bool> ball_free_consume_when_collide{"ball_free/@consume_when_collide", true};
const Value<float> platform_width{"platform/@width", 150.0f};
const Value<float> platform_height{"platform/@height", 40.0f};
const Value<float> platform_time_ball{"platform/@time_ball", 0.5f};
const Value<float> platform_ball_speed{"platform/@ball_speed", 600.0f};
const Value<float> platform_ball_shift{"platform/@ball_shift", -20.0f};
const Value<float> zarvok_speed_rotation{"zarvok/@speed_rotation", 0.04f};
const Value<float> zarvok_head_offset{"zarvok/@head_offset", 3.0f};
const Value<float> zarvok_tail_offset{"zarvok/@tail_offset", 3.0f};
const Value<float> lift_speed{"lift_system/@lift_speed", 50.0f};
const Value<float> door_height{"lift_system/@door_height", 7.0f};
const Value<float> door_speed{"lift_system/@door_speed", 50.0f};
// This radius, the explosion radius and the lightning width each have an intensive twin under its
// own key. The twins default to double, but nothing ties them: raising this one to 150 leaves its
// twin at 200.
const Value<float> radius_aiming_hit{"special_balls/@radius_aiming_hit", 100.0f};
const Value<float> radius_aiming_hit_intensive{"special_balls/@radius_aiming_hit_intensive", 200.0f};
const Value<float> radius_explosion{"special_balls/@radius_explosion", 100.0f};
const Value<float> radius_explosion_intensive{"special_balls/@radius_explosion_intensive", 200.0f};
const Value<float> width_lightning{"special_balls/@width_lightning", 50.0f};
const Value<float> width_lightning_intensive{"special_balls/@width_lightning_intensive", 100.0f};
const Value<unsigned int> size_small_seq{"sequence/@size_small_seq", 2u};
const Value<float> speed_max_go_back_increment{"sequence/@speed_max_go_back_increment", 100.0f};
// The default is negative while the speed above it is positive. The sign is part of the value, so
// an entry in the configuration must carry it too.
const Value<float> accel_go_back_increment{"sequence/@accel_go_back_increment", -150.0f};
// The keys of the three slowing_at_end values have two underscores after end, where the C++ names
// have one because C++ reserves names with a double underscore. An entry spelt with one underscore
// is a different key and leaves the default in force.
const Value<float> slowing_at_end_path_to_finish{"sequence/@slowing_at_end__path_to_finish", 500.0f};
const Value<float> slowing_at_end_speed_min{"sequence/@slowing_at_end__speed_min", 5.0f};
const Value<float> slowing_at_end_k{"sequence/@slowing_at_end__k", 1.5f};
const Value<float> bonus_gravitation{"bonuses/@gravitation", 30.0f};
const Value<float> bonus_speed_rotation{"bonuses/@speed_rotation", 6.2831855f};
const Value<float> bonusfall_radius{"bonuses/@bonusfall_radius", 15.0f};
const Value<float> bonusfall_speed0{"bonuses/@bonusfall_speed0", 30.0f};
const Value<float> bonusfall_speed_inc{"bonuses/@bonusfall_speed_inc", 50.0f};
const Value<float> progress_increment{"bonuses/@progress_increment", 10.0f};
const Value<int> points_for_jewel{"bonuses/@points_for_jewel", 1000};
const Value<int> increment_points_for_jewel{"bonuses/@increment_points_for_jewel", 1000};
const Value<int> jewels_quantity{"bonuses/@jewels_quantity", 3};
const Value<int> points_for_coin{"bonuses/@points_for_coin", 250};
const Value<int> points_for_letter{"bonuses/@points_for_letter", 1000};
const Value<float> sequence_acceleration_speed{"bonuses/@sequence_acceleration_speed", 100.0f};
const Value<float> time_pull_in{"bonuses/@time_pull_in", 30.0f};
// The three times from here on are under bonus_speed, unlike time_pull_in, which is under bonuses.
// An entry in the wrong section does not reach them.
const Value<float> time_slowing{"bonus_speed/@time_slowing", 10.0f};
const Value<float> time_go_back{"bonus_speed/@time_go_back", 10.0f};
const Value<float> time_stop{"bonus_speed/@time_stop", 10.0f};
const Value<int> points_for_word{"bonus_word/@points_for_word", 5000};
const Value<float> explosions_interval_time{"level_complete_effect/@explosions_interval_time", 0.2f};
const Value<float> explosions_interval_path{"level_complete_effect/@explosions_interval_path", 20.0f};
const Value<float> points_for_path{"level_complete_effect/@points_for_path", 2.0f};
const Value<float> time_after_last_explosion{"level_complete_effect/@time_after_last_explosion", 1.5f};

}  // namespace tolva::orx::logic::config
