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

// The shooter's picture and its two cups, where the game draws the ball it holds (centres, from
// the picture's top left). The cups stand clear of the picture's edges, so none is cut off.
inline constexpr int kShooterWidth = 136;
inline constexpr int kShooterHeight = 48;
inline constexpr double kShooterCupRadius = 15;
inline constexpr Pt kShooterCups[2] = {{35, 17}, {101, 17}};
// The ball the shooter fires stands this far below the picture's middle (negative: above it), as
// the shipped configuration tells the game; its cups show the ball that comes next.
inline constexpr int kShooterFiredBallShift = -20;
// Balls are pictures this wide and high, drawn from their top left corner.
inline constexpr int kBallSize = 25;

// The letters of the bonus word, in order; no letter twice.
inline constexpr const char* kBonusWord = "ZARVOK";

}  // namespace zarvok_content
