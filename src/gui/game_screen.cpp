// The screen on which a sub-level is played.
#include "gui/game_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

const char* const kGameNode = "menu/game";

GameScreen::GameScreen(ScreenSystem* system) : BasicScreen(system, kGameNode) {
}

GameScreen::~GameScreen() = default;

GameScreen* SessionControllerBase::create_game_screen() {
    return install(ScreenKind::game, std::make_unique<GameScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
