// The in-game view's configuration values, in the order they are written to a fresh file, and
// its log channels.
#include "gui/support/tuning.hpp"

namespace tolva::orx::gui::tuning {

// Defines the view's read-only configuration values, each built from a key and a default, followed
// by two log channels. Objects in one source file are constructed from top to bottom, so moving a
// definition also changes the order of construction. The key text is the name a value is looked up
// by and is independent of the C++ name beside it.
Value<bool> draw_stats("debug/@draw_stats", true);
Value<bool> draw_ways("debug/@draw_ways", true);
Value<bool> draw_medals_stats("debug/@draw_medals_stats", true);
Value<float> bonus_name_dtime("bonus_name/@dtime", 2.0f);
Value<float> bonus_name_dh("bonus_name/@dh", -10.0f);
Value<float> bonusfall_shadow_offset0_x("render/@bonusfall_shadow_offset0_x", 1.0f);
Value<float> bonusfall_shadow_offset0_y("render/@bonusfall_shadow_offset0_y", 1.0f);
Value<float> bonusfall_shadow_offset1_x("render/@bonusfall_shadow_offset1_x", 10.0f);
Value<float> bonusfall_shadow_offset1_y("render/@bonusfall_shadow_offset1_y", 10.0f);
Value<float> bonusfall_shadow_speed("render/@bonusfall_shadow_speed", 10.0f);
// The two star sets are tuned separately: by default the second has more stars (30 against 20) and
// a higher speed, but half the time (0.35 against 0.7).
Value<int> level_complete_num_stars0("level_complete_effect/@num_stars0", 20);
Value<float> level_complete_time_star0("level_complete_effect/@time_star0", 0.7f);
Value<float> level_complete_speed_star0("level_complete_effect/@speed_star0", 100.0f);
Value<int> level_complete_num_stars1("level_complete_effect/@num_stars1", 30);
Value<float> level_complete_time_star1("level_complete_effect/@time_star1", 0.35f);
Value<float> level_complete_speed_star1("level_complete_effect/@speed_star1", 120.0f);
Value<float> level_complete_speed_dispersion("level_complete_effect/@speed_dispersion", 0.4f);
Value<float> level_complete_time_usual_star("level_complete_effect/@time_usual_star", 0.5f);
Value<int> head_and_tail_num_stars0("effect_head_and_tail_destroing/@num_stars0", 5);
// Two thirds of the level-complete default: 0.7 * 2 / 3 = 0.46666667, and likewise 0.35 gives
// 0.23333333 for the second set. The numbers are separate literals, so changing one effect leaves
// the other alone.
Value<float> head_and_tail_time_star0("effect_head_and_tail_destroing/@time_star0", 0.46666667f);
Value<float> head_and_tail_speed_star0("effect_head_and_tail_destroing/@speed_star0", 25.0f);
Value<int> head_and_tail_num_stars1("effect_head_and_tail_destroing/@num_stars1", 8);
Value<float> head_and_tail_time_star1("effect_head_and_tail_destroing/@time_star1", 0.23333333f);
Value<float> head_and_tail_speed_star1("effect_head_and_tail_destroing/@speed_star1", 30.0f);
Value<float> head_and_tail_speed_dispersion("effect_head_and_tail_destroing/@speed_dispersion", 0.4f);
Value<int> medal_effect_num_stars("effect_medal/@num_stars", 10);
Value<float> medal_effect_time_star("effect_medal/@time_star", 1.0f);
Value<float> medal_effect_speed_star("effect_medal/@speed_star", 50.0f);
Value<float> medal_effect_speed_dispersion("effect_medal/@speed_dispersion", 0.4f);
Value<bool> draw_medal_name("debug/@draw_medal_name", true);
Value<bool> draw_bonus_name("debug/@draw_bonus_name", true);
// By default both points share y = 13 and lie 65 apart in x.
Value<float> platform_ball0_x("render/@platform_ball0_x", 35.0f);
Value<float> platform_ball0_y("render/@platform_ball0_y", 13.0f);
Value<float> platform_ball1_x("render/@platform_ball1_x", 100.0f);
Value<float> platform_ball1_y("render/@platform_ball1_y", 13.0f);
Value<float> zarvok_head_offset("render/@zarvok_head_offset", 1.0f);
Value<float> zarvok_tail_offset("render/@zarvok_tail_offset", -20.0f);
Value<float> zarvok_head_time_animation("render/@zarvok_head_time_animation", 1.0f);
Value<float> zarvok_tail_time_animation("render/@zarvok_tail_time_animation", 1.0f);
// This switch and the next default to off, unlike the other draw switches here.
Value<bool> draw_control_rect("debug/@draw_control_rect", false);
Value<bool> draw_level_dynamic_shine("campaign_screen/@draw_level_dynamic_shine", false);

// A const object at namespace scope is private to its source file unless declared extern first;
// the header's declarations make both channels visible elsewhere.
const LogChannel obj_renderer_log("Orbix.ObjRenderer", kLogInfoBit, 0);
const LogChannel simple_object_renderer_log("Orbix.SimpleObjectRenderer", kLogInfoBit, 0);

}  // namespace tolva::orx::gui::tuning
