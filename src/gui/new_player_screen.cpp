// The new player dialog.
#include "gui/new_player_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Builds the modal dialog from a fixed node path on the common base; the session controller's
// factory creates it, gives ownership to install under its own screen kind and returns install's
// result.
const char* const kNewPlayerNode = "menu/new-player";

NewPlayerScreen::NewPlayerScreen(ScreenSystem* system, bool cancellable) : BasicModalScreen(system, kNewPlayerNode) {
    (void)cancellable;
}

NewPlayerScreen::~NewPlayerScreen() = default;

NewPlayerScreen* SessionControllerBase::create_new_player_screen(bool cancellable) {
    return install(ScreenKind::new_player, std::make_unique<NewPlayerScreen>(screen_system(), cancellable));
}

}  // namespace tolva::orx::gui
