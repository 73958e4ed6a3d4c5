// The game's object pictures, one writer per family; write_game_pictures calls them all.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.hpp"
#include "level_plans.hpp"

namespace zarvok_content {

void write_ball_pictures(Output& out);
void write_platform_pictures(Output& out);
void write_object_pictures(Output& out);
void write_bonus_pictures(Output& out);
void write_effect_pictures(Output& out);
void write_cursor_pictures(Output& out);
// A level's playfield with its ways grooved in (also drawn by the tests' screenshots).
void draw_playfield(Canvas& canvas, const Theme& theme, const std::vector<Polyline>& ways, std::uint32_t seed);

// The letters of the bonus word, in order; no letter twice.
inline constexpr const char* kBonusWord = "ZARVOK";

}  // namespace zarvok_content
