// The notice after a lost life.
#include "gui/desktop/lose_life_screen.hpp"

#include <memory>

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

// Joins the continue button to the opener's callback through report(), which the keys use too; the
// screen never pops itself.
const char* const kLoseLifeNode = "menu/lose-life";

LoseLifeScreen::LoseLifeScreen(ScreenSystem* system)
    : ModalScreenWithText(system, kLoseLifeNode),
      continue_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kLoseLifeNode) + "/continue")) {
    continue_->set_on_click([this] { report(); });
}

LoseLifeScreen::~LoseLifeScreen() {
    continue_.reset();
    result_ = nullptr;
}

void LoseLifeScreen::report() const {
    // With no callback set, an answer does nothing and the notice stays up.
    if (result_) result_();
}

LoseLifeScreen* SessionControllerBase::create_lose_life_screen() {
    // The slot owns the screen; the pointer handed back is only borrowed.
    return install(ScreenKind::lose_life, std::make_unique<LoseLifeScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
