// The options screen.
#include "gui/options_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Ties a modal screen to its fixed node path; the session controller's factory creates it, gives
// ownership to install and returns what that call yields.
const char* const kOptionsNode = "menu/options";

OptionsScreen::OptionsScreen(ScreenSystem* system) : BasicModalScreen(system, kOptionsNode) {
}

OptionsScreen::~OptionsScreen() = default;

OptionsScreen* SessionControllerBase::create_options_screen() {
    return install(ScreenKind::options, std::make_unique<OptionsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
