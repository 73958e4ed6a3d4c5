// The in-game view's reactions to the logic's game events: every event the running game posts
// becomes effects, sounds, pop-ups, HUD changes, medals, player statistics or the lost-life notice.
#pragma once

#include <memory>
#include <string>

#include "gui/desktop/game_action_host.hpp"
#include "logic/game_action.hpp"

namespace tolva::orx::gui {

// The game's action callback: reacts to one event, in posting order, on the main thread. A type
// code without a reaction does nothing.
void on_game_action(GameActionHost& host, const tolva::orx::logic::GameAction& action);

// The points pop-up of a points event, with the chain, combo, indirect and sniper statistics of the
// player's current mode and the chain and combo medals.
void show_points(GameActionHost& host, const tolva::orx::logic::GameActionPoints& points);

// The lost-life notice was closed (whatever its button): the life is booked, the run's series are
// cleared, the notice is popped and the chains restart.
void on_life_lost_closed(GameActionHost& host);

// Plays the in-game sound of the skin node "menu/game/sounds/" + name (attribute "path") once;
// the sound-by-name handle, 0 when nothing started.
int play_game_sound(const std::string& name, bool loop = false);

}  // namespace tolva::orx::gui
