// The choice between campaign and single game.
#include "gui/select_game_mode_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Ties a modal screen to one fixed node path and lets the session controller create it under its
// own screen kind.
const char* const kSelectGameModeNode = "menu/select-gamemode";

SelectGameModeScreen::SelectGameModeScreen(ScreenSystem* system) : BasicModalScreen(system, kSelectGameModeNode) {
}

SelectGameModeScreen::~SelectGameModeScreen() = default;

SelectGameModeScreen* SessionControllerBase::create_select_game_mode_screen() {
    // The screen is fully built before install runs, so a throwing constructor never reaches it.
    return install(ScreenKind::select_game_mode, std::make_unique<SelectGameModeScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
