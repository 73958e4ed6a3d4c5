// The pause screen.
#include "gui/screens/game_pause_screen.hpp"

#include <memory>

#include "gui/desktop/game_desktop_hud.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"

namespace tolva::orx::gui {

const char* const kGamePauseNode = "menu/game-pause";

GamePauseScreen::GamePauseScreen(ScreenSystem* system)
    : ModalScreenWithText(system, kGamePauseNode), any_key_(std::make_unique<DummyAnyKeyScreenControl>(control())) {
    // The whole screen listens, so a click anywhere or Space closes it.
    any_key_->set_position({0, 0});
    any_key_->set_dimensions(control()->dimensions());
    any_key_->set_close_callback([this] { on_any_key(); });
}

GamePauseScreen::~GamePauseScreen() {
    any_key_.reset();
    close_ = nullptr;
}

void GamePauseScreen::on_any_key() {
    // Keys meant for a dialog over this one, and presses after the close, are not ours.
    if (closed_ || screen_system()->top_screen() != this) return;
    close_pending_ = true;
}

void GamePauseScreen::update() {
    ModalScreenWithText::update();
    if (!close_pending_) return;
    close_pending_ = false;
    closed_ = true;
    screen_system()->pop_screen();
    if (close_) close_();
}

GamePauseScreen* SessionControllerBase::create_game_pause_screen() {
    return install(ScreenKind::game_pause, std::make_unique<GamePauseScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
