// The colour names and bonus-type names of the sub-level files, and the indices the game logic
// uses for them. The order of each table is the logic's numbering and must not change.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tolva::orx::core {

inline constexpr std::array<std::string_view, 10> kColorNames = {
    "empty", "red", "green", "blue", "yellow", "black", "grey", "purple", "white", "wild"};

inline constexpr std::array<std::string_view, 16> kBonusTypeNames = {
    "empty_type", "wild_ball",   "slowing",  "go_back", "stop",  "bomb",   "lightning",  "color_bomb",
    "pull_in",    "intensifier", "progress", "jewel",   "coin",  "letter", "aiming_hit", "sequence_acceleration"};

// Exact, case-sensitive lookups; an unknown name raises "Invalid color 'x'" / "Invalid bonus_type 'x'".
int string_to_color(const std::string& name);
int string_to_bonus_type(const std::string& name);

}  // namespace tolva::orx::core
