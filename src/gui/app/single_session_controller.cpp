// The single-player controller: logos, then loading, then the main menu.
#include "gui/app/single_session_controller.hpp"

#include "base/logging/log.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/screens/main_menu_screen.hpp"

namespace tolva::orx::gui {

namespace {

// Runs the program's start as a chain of callbacks: start() shows the logos, their end pushes the
// loading screen, and the end of loading pushes the main menu. The callbacks hold this controller,
// so the destructor takes the screens down first.
const LogChannel single_session_controller_log("Orbix.SingleSessionController", kLogInfoBit, 0);

}  // namespace

SingleSessionController::SingleSessionController(ScreenSystem* system, core::Profiles& profiles)
    : SessionControllerBase(system, profiles), session_(std::make_unique<core::SingleSession>(profiles)) {
    // The base is constructed before session_, so the session can only be handed over in the body;
    // the base gets a plain pointer and session_ keeps the ownership.
    set_session(session_.get());
}

SingleSessionController::~SingleSessionController() {
    destroy_logo_screen();
    // The screens go before the session they reach through this controller.
    destroy_screens();
}

void SingleSessionController::start() {
    single_session_controller_log.write("Showing the logos").apply(log_endl);
    show_logo_screen(screen_system(), [this] { on_logos_finished(); });
}

void SingleSessionController::on_logos_finished() {
    single_session_controller_log.write("Logos finished; loading").apply(log_endl);
    LoadingScreen* loading = create_loading_screen("menu/loading", 1);
    loading->set_on_finished([this] { on_loading_finished(); });
    screen_system()->push_screen(loading);
}

void SingleSessionController::on_loading_finished() {
    single_session_controller_log.write("Loading finished; main menu").apply(log_endl);
    // Not done in on_logos_finished(), which runs inside the logo screen's own update():
    // destroying the screen there would destroy the callback while it is still executing.
    destroy_logo_screen();
    screen_system()->push_screen(create_main_menu_screen());
}

}  // namespace tolva::orx::gui
