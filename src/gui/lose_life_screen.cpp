// The notice after a lost life.
#include "gui/lose_life_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Supplies the lost-life notice, a modal screen built on its own node, and the factory method that
// passes it to install under the lose_life kind.
const char* const kLoseLifeNode = "menu/lose-life";

LoseLifeScreen::LoseLifeScreen(ScreenSystem* system) : BasicModalScreen(system, kLoseLifeNode) {
}

LoseLifeScreen::~LoseLifeScreen() = default;

LoseLifeScreen* SessionControllerBase::create_lose_life_screen() {
    return install(ScreenKind::lose_life, std::make_unique<LoseLifeScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
