// The help screen.
#include "gui/help_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Names the node the help screen is built on and supplies its factory method, which hands the new
// screen to install under ScreenKind::help.
const char* const kHelpNode = "menu/help";

HelpScreen::HelpScreen(ScreenSystem* system) : BasicScreen(system, kHelpNode) {
}

HelpScreen::~HelpScreen() = default;

HelpScreen* SessionControllerBase::create_help_screen() {
    return install(ScreenKind::help, std::make_unique<HelpScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
