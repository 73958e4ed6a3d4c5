// The confirmation before the best results are cleared.
#include "gui/screens/confirm_remove_results_screen.hpp"

#include <memory>

#include "gui/flow/session_controller.hpp"

namespace tolva::orx::gui {

// Ties the shared confirmation dialog to its own skin node and screen kind; the behaviour is all
// inherited, and the factory method hands ownership of the new screen to install().
const char* const kConfirmRemoveResultsNode = "menu/confirm-remove-results";

ConfirmRemoveResultsScreen::ConfirmRemoveResultsScreen(ScreenSystem* system)
    : ConfirmationScreen(system, kConfirmRemoveResultsNode) {}

ConfirmRemoveResultsScreen* SessionControllerBase::create_confirm_remove_results_screen() {
    return install(ScreenKind::confirm_remove_results, std::make_unique<ConfirmRemoveResultsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
