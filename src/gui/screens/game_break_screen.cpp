// The in-game menu.
#include "gui/screens/game_break_screen.hpp"

#include <memory>

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

// Turns each button's click into a ButtonId and sends it through report() to the one callback set
// by the opener, so the menu itself neither pops a screen nor touches the game.
const char* const kGameBreakNode = "menu/game-break";

namespace {

// Joins the name to the screen's node: "exit" gives "menu/game-break/exit".
std::unique_ptr<lyra::ImageTextPushButton> break_button(lyra::Control* parent, const char* name) {
    return std::make_unique<lyra::ImageTextPushButton>(parent, std::string(kGameBreakNode) + "/" + name);
}

}  // namespace

GameBreakScreen::GameBreakScreen(ScreenSystem* system)
    : ModalScreenWithText(system, kGameBreakNode),
      continue_(break_button(control(), "continue")),
      options_(break_button(control(), "options")),
      exit_(break_button(control(), "exit")) {
    continue_->set_on_click([this] { report(kContinue); });
    options_->set_on_click([this] { report(kOptions); });
    exit_->set_on_click([this] { report(kExit); });
}

GameBreakScreen::~GameBreakScreen() {
    continue_.reset();
    options_.reset();
    exit_.reset();
    result_ = nullptr;
}

void GameBreakScreen::report(ButtonId id) const {
    // With no callback set, a click or Escape does nothing. GameScreen's callback pops this menu
    // during the call, so use no member after it.
    if (result_) result_(id);
}

GameBreakScreen* SessionControllerBase::create_game_break_screen() {
    return install(ScreenKind::game_break, std::make_unique<GameBreakScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
