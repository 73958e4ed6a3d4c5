// The in-game view's tunable numbers and switches: application configuration values, each
// registered under its key with its default (the one place a default is written), the fixed skin
// nodes and folders of the view, and its log channels.
#pragma once

#include "base/logging/log.hpp"
#include "base/values/point2.hpp"
#include "logic/config.hpp"
#include "lyra/config_value.hpp"

namespace tolva::orx::gui::tuning {

template <typename T>
using Value = tolva::lyra::ConfigValueReadOnly<T>;

// Read by the logic too, which registers them: one key, one default.
inline const Value<float>& speed_for_sound_rolling = logic::config::speed_for_sound_rolling;
inline const Value<bool>& auto_testing = logic::config::auto_testing;
inline const Value<float>& bonus_speed_rotation = logic::config::bonus_speed_rotation;
inline const Value<unsigned int>& high_speed_bonus_increment = logic::config::high_speed_bonus_increment;

extern Value<bool> draw_stats;
extern Value<bool> draw_ways;
extern Value<bool> draw_medals_stats;
extern Value<float> bonus_name_dtime;
extern Value<float> bonus_name_dh;
extern Value<float> bonusfall_shadow_offset0_x;
extern Value<float> bonusfall_shadow_offset0_y;
extern Value<float> bonusfall_shadow_offset1_x;
extern Value<float> bonusfall_shadow_offset1_y;
extern Value<float> bonusfall_shadow_speed;
extern Value<int> level_complete_num_stars0;
extern Value<float> level_complete_time_star0;
extern Value<float> level_complete_speed_star0;
extern Value<int> level_complete_num_stars1;
extern Value<float> level_complete_time_star1;
extern Value<float> level_complete_speed_star1;
extern Value<float> level_complete_speed_dispersion;
extern Value<float> level_complete_time_usual_star;
extern Value<int> head_and_tail_num_stars0;
extern Value<float> head_and_tail_time_star0;
extern Value<float> head_and_tail_speed_star0;
extern Value<int> head_and_tail_num_stars1;
extern Value<float> head_and_tail_time_star1;
extern Value<float> head_and_tail_speed_star1;
extern Value<float> head_and_tail_speed_dispersion;
extern Value<int> medal_effect_num_stars;
extern Value<float> medal_effect_time_star;
extern Value<float> medal_effect_speed_star;
extern Value<float> medal_effect_speed_dispersion;
extern Value<bool> draw_medal_name;
extern Value<bool> draw_bonus_name;
extern Value<float> platform_ball0_x;
extern Value<float> platform_ball0_y;
extern Value<float> platform_ball1_x;
extern Value<float> platform_ball1_y;
extern Value<float> zarvok_head_offset;
extern Value<float> zarvok_tail_offset;
extern Value<float> zarvok_head_time_animation;
extern Value<float> zarvok_tail_time_animation;
extern Value<bool> draw_control_rect;
extern Value<bool> draw_level_dynamic_shine;

// The object renderers report what they cannot show on the first; the second has its own
// filter record but nothing of the view writes to it.
extern const LogChannel obj_renderer_log;
extern const LogChannel simple_object_renderer_log;

inline constexpr const char* kGameNode = "menu/game";
inline constexpr const char* kGameSoundsPrefix = "menu/game/sounds/";
inline constexpr const char* kInterfaceNode = "menu/game/interface";
inline constexpr const char* kTrophyMedalsPrefix = "menu/trophy-room/medals/";
inline constexpr const char* kBackgroundsFolder = "data/Gui/Backgrounds/";
inline constexpr const char* kSpritesFolder = "data/Gui/Sprites/";
inline constexpr const char* kBackgroundShiftNode = "menu/game/background_shift";
// The level's background picture is drawn unscaled from here.
inline constexpr math::Point2<int> kBackgroundCorner{14, 10};
// 800 / 1024: ways and speeds are drawn for a 1024-wide design space.
inline constexpr float kDesignScale = 0.78125f;

}  // namespace tolva::orx::gui::tuning
