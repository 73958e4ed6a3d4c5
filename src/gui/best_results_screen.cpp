// The best results table.
#include "gui/best_results_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Binds the best results screen to its menu node and gives the session controller the method that
// builds it.
const char* const kBestResultsNode = "menu/best-results";

BestResultsScreen::BestResultsScreen(ScreenSystem* system) : BasicScreen(system, kBestResultsNode) {
}

BestResultsScreen::~BestResultsScreen() = default;

BestResultsScreen* SessionControllerBase::create_best_results_screen() {
    // The unique_ptr passes ownership to install(); callers get a plain pointer they must not
    // delete.
    return install(ScreenKind::best_results, std::make_unique<BestResultsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
