// The pause screen.
#include "gui/game_pause_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Gives the pause screen its node name and its create operation, adding no behaviour to the modal
// base.
const char* const kGamePauseNode = "menu/game-pause";

GamePauseScreen::GamePauseScreen(ScreenSystem* system) : BasicModalScreen(system, kGamePauseNode) {
}

GamePauseScreen::~GamePauseScreen() = default;

GamePauseScreen* SessionControllerBase::create_game_pause_screen() {
    // The slot takes ownership, so callers must not delete the result.
    return install(ScreenKind::game_pause, std::make_unique<GamePauseScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
