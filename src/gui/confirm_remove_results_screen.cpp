// The confirmation before the best results are cleared.
#include "gui/confirm_remove_results_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

// Asks for confirmation through two buttons whose clicks go to the same handlers as the Enter and
// Escape keys, so mouse and keyboard cannot drift apart. The session controller's factory method
// builds the screen and takes ownership of it.
const char* const kConfirmRemoveResultsNode = "menu/confirm-remove-results";

ConfirmRemoveResultsScreen::ConfirmRemoveResultsScreen(ScreenSystem* system)
    : ModalScreenWithText(system, kConfirmRemoveResultsNode),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kConfirmRemoveResultsNode) + "/ok")),
      cancel_(std::make_unique<lyra::ImageTextPushButton>(control(),
                                                          std::string(kConfirmRemoveResultsNode) + "/cancel")) {
    ok_->set_on_click([this] { on_enter(); });
    cancel_->set_on_click([this] { on_escape(); });
}

ConfirmRemoveResultsScreen::~ConfirmRemoveResultsScreen() {
    // The buttons were built on control(), so they go while the base class is still whole.
    ok_.reset();
    cancel_.reset();
    result_ = nullptr;
}

void ConfirmRemoveResultsScreen::on_enter() {
    screen_system()->pop_screen();
    // Popping comes first so that a screen the callback pushes is not the one popped. The callback
    // is read after the pop, so popping must not destroy this screen; an empty one is skipped.
    if (result_) result_();
}

void ConfirmRemoveResultsScreen::on_escape() { screen_system()->pop_screen(); }

ConfirmRemoveResultsScreen* SessionControllerBase::create_confirm_remove_results_screen() {
    return install(ScreenKind::confirm_remove_results, std::make_unique<ConfirmRemoveResultsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
