// The game-mode choice: three buttons, each reported to the opener.
#include "gui/screens/select_game_mode_screen.hpp"

#include <memory>
#include <string>

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

// Turns three button clicks into one callback that carries a ButtonId. The constructor builds the
// buttons on the base's control(), each at a node below this path, and routes their clicks through
// report(). The screen neither pops itself nor acts on the choice; that is left to whoever set the
// callback.
const char* const kSelectGameModeNode = "menu/select-gamemode";

SelectGameModeScreen::SelectGameModeScreen(ScreenSystem* system)
    : ModalScreenWithText(system, kSelectGameModeNode),
      campaign_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kSelectGameModeNode) + "/campaign")),
      single_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kSelectGameModeNode) + "/single")),
      back_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kSelectGameModeNode) + "/back")) {
    campaign_->set_on_click([this] { report(campaign); });
    single_->set_on_click([this] { report(single); });
    back_->set_on_click([this] { report(back); });
}

SelectGameModeScreen::~SelectGameModeScreen() {
    back_.reset();
    single_.reset();
    campaign_.reset();
}

// The callback is looked up at the click, so it may be set after construction; until then a press
// does nothing.
void SelectGameModeScreen::report(ButtonId button) {
    if (result_) result_(button);
}

SelectGameModeScreen* SessionControllerBase::create_select_game_mode_screen() {
    return install(ScreenKind::select_game_mode, std::make_unique<SelectGameModeScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
