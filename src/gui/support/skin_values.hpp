// The game data reads a few skin values (the default best results and sub-level records) through
// its own small interface; this hands it the application's main skin.
#pragma once

namespace tolva::orx::gui {

// Installs the main skin (whichever is current when a value is read) as the game data's skin.
void install_skin_values();

}  // namespace tolva::orx::gui
