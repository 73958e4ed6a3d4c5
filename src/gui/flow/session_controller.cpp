// The session controller base's slots and the single-player controller: logos, then loading,
// then the main menu.
#include "gui/flow/session_controller.hpp"

#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/screens/main_menu_screen.hpp"

namespace tolva::orx::gui {

SessionControllerBase::~SessionControllerBase() { destroy_screens(); }

void SessionControllerBase::destroy_screens() {
    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) slot->reset();
}

SingleSessionController::SingleSessionController(ScreenSystem* system, core::Profiles& profiles)
    : SessionControllerBase(system, profiles), session_(std::make_unique<core::SingleSession>(profiles)) {
    set_session(session_.get());
}

SingleSessionController::~SingleSessionController() {
    destroy_logo_screen();
    destroy_screens();
}

void SingleSessionController::start() {
    show_logo_screen(screen_system(), [this] { on_logos_finished(); });
}

void SingleSessionController::on_logos_finished() {
    LoadingScreen* loading = create_loading_screen("menu/loading", 1);
    loading->set_on_finished([this] { on_loading_finished(); });
    screen_system()->push_screen(loading);
}

void SingleSessionController::on_loading_finished() {
    destroy_logo_screen();
    screen_system()->push_screen(create_main_menu_screen());
}

ConfirmCloseGameScreen* SessionControllerBase::create_confirm_close_game_screen() {
    return install(ScreenKind::confirm_close_game, std::make_unique<ConfirmCloseGameScreen>(screen_system()));
}

LoadingScreen* SessionControllerBase::create_loading_screen(const std::string& name, int flag) {
    return install(ScreenKind::loading, std::make_unique<LoadingScreen>(screen_system(), name, flag));
}

}  // namespace tolva::orx::gui
