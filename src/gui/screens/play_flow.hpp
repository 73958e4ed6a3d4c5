// The road from the main menu's play button to the campaign map: the game-mode choice once the
// campaign has been won, then, when there is something to go on with (a saved game, or a
// campaign stage past the first), the offer to continue or to start anew.
#pragma once

#include "gui/screens/continue_saved_game_screen.hpp"
#include "gui/screens/select_game_mode_screen.hpp"

namespace tolva::orx::gui {

class SessionControllerBase;

// The play button: needs a logged-on player.
void start_play(SessionControllerBase& factory);
// The game-mode screen's result; with pop_first the mode screen is popped before anything else.
void on_game_mode(SessionControllerBase& factory, bool pop_first, SelectGameModeScreen::ButtonId button);
// Opens the campaign map at once, or the continue screen with the score and stage to go on with.
void continue_decision(SessionControllerBase& factory);
// The continue screen's result: pops it, then opens the campaign map for the choice made. `saved`:
// the screen offered a saved game that reads, not only the campaign's next stage.
void on_continue(SessionControllerBase& factory, ContinueSavedGameScreen::ButtonId button, bool saved);

}  // namespace tolva::orx::gui
