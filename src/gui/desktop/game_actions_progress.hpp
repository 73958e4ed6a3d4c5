// The reactions that change the player's progress: play time, the lost life, the completion of a
// sub-level, the run's medal series, the logic's medals and the prize place of a finished game.
#pragma once

#include <cstdint>

#include "gui/desktop/game_action_host.hpp"
#include "logic/game_action.hpp"

namespace tolva::orx::core {
struct MedalCounters;
class Statistics;
}  // namespace tolva::orx::core

namespace tolva::orx::gui {

// The statistics and the run record of the player's current game mode.
tolva::orx::core::Statistics& mode_statistics(GameActionHost& host);
tolva::orx::core::MedalCounters& run_record(GameActionHost& host);

// A measured value of a medal: the level whose threshold it equals lands in the strip, and the
// player's best value of the medal rises to it.
void award_value_medal(GameActionHost& host, int medal, std::uint32_t value);

// Code 3: the time since the previous mark is booked as played.
void book_play_time(GameActionHost& host);
// Code 4: the lost-life notice, modal over the game; closing it calls on_life_lost_closed.
void open_lose_life_screen(GameActionHost& host);
// Code 16.
void start_completion(GameActionHost& host, const tolva::orx::logic::GameActionLevelCompleteEffectStart& start);
// Code 20.
void award_logic_medal(GameActionHost& host, const tolva::orx::logic::GameActionMedal& medal);
// Code 21.
void count_medal_series(GameActionHost& host, const tolva::orx::logic::GameActionMedalsStats& event);
// Code 22, and a won campaign: the game's score enters the best results; a prize place wins its
// medal.
void award_prize_place(GameActionHost& host);

}  // namespace tolva::orx::gui
