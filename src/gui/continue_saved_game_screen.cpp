// The question whether to continue the saved game.
#include "gui/continue_saved_game_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Binds the modal question about continuing a saved game to its menu node, and defines the session
// controller's method that builds it.
const char* const kContinueSavedGameNode = "menu/continue-saved-game";

ContinueSavedGameScreen::ContinueSavedGameScreen(ScreenSystem* system) : BasicModalScreen(system, kContinueSavedGameNode) {
}

ContinueSavedGameScreen::~ContinueSavedGameScreen() = default;

ContinueSavedGameScreen* SessionControllerBase::create_continue_saved_game_screen() {
    // The controller takes the screen over through the unique_ptr; callers use the returned
    // pointer without deleting it.
    return install(ScreenKind::continue_saved_game, std::make_unique<ContinueSavedGameScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
