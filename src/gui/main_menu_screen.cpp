// The main menu.
#include "gui/main_menu_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Defines the main menu's construction on its node and the factory method that installs it as
// ScreenKind::main_menu; the menu's button logic is not handled here.
const char* const kMainMenuNode = "menu/main";

MainMenuScreen::MainMenuScreen(ScreenSystem* system) : BasicScreen(system, kMainMenuNode) {
}

MainMenuScreen::~MainMenuScreen() = default;

MainMenuScreen* SessionControllerBase::create_main_menu_screen() {
    return install(ScreenKind::main_menu, std::make_unique<MainMenuScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
