// The credits.
#include "gui/credits_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Binds the credits screen to its menu node and defines the session controller's method that
// builds it; install() receives the ownership and callers get a plain pointer.
const char* const kCreditsNode = "menu/credits";

CreditsScreen::CreditsScreen(ScreenSystem* system) : BasicScreen(system, kCreditsNode) {
}

CreditsScreen::~CreditsScreen() = default;

CreditsScreen* SessionControllerBase::create_credits_screen() {
    return install(ScreenKind::credits, std::make_unique<CreditsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
