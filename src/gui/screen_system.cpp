// The game screen system and the single-player session controller.
#include "gui/screen_system.hpp"

#include "gui/game_app.hpp"
#include "gui/logo_screen.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Ties a session controller to the screen system's updates and runs the single-player opening. A
// controller is only stored when it is set; the next on_update starts it and then updates it in
// each pass. Starting shows the logos, their end pushes the loading screen, and the end of loading
// destroys the logo screen.
ScreenSystem::ScreenSystem(Lyra::WidgetManager* widget_manager, lyra::ResourceManager* resources,
                           core::Profiles& profiles, GameApp* app)
    : lyra::ScreenSystem(widget_manager, resources), app_(app) {
    set_controller(std::make_shared<SingleSessionController>(this, profiles));
}

// The controller was given a pointer to this system, so it is let go while the system is still
// whole.
ScreenSystem::~ScreenSystem() { controller_.reset(); }

void ScreenSystem::set_controller(std::shared_ptr<SessionControllerBase> controller) {
    controller_ = std::move(controller);
    start_pending_ = true;
}

std::uint64_t ScreenSystem::step_ms() const { return app_ != nullptr ? app_->step_ms() : 10; }

void ScreenSystem::on_update() {
    lyra::ScreenSystem::on_update();
    // start comes before the controller's first update. The flag is raised by each set_controller,
    // so a replacement is started too.
    if (start_pending_ && controller_ != nullptr) {
        controller_->start();
        start_pending_ = false;
        started_ = true;
    }
    if (controller_ != nullptr) controller_->update();
}

SingleSessionController::SingleSessionController(ScreenSystem* system, core::Profiles& profiles)
    : SessionControllerBase(system, profiles), session_(std::make_unique<core::SingleSession>(profiles)) {
    // The base gets a plain pointer; session_ keeps the ownership.
    set_session(session_.get());
}

// The screens go in the body, before session_, which is destroyed only after the body ends.
SingleSessionController::~SingleSessionController() {
    destroy_logo_screen();
    confirm_close_game_screen_.reset();
    loading_screen_.reset();
}

void SingleSessionController::start() {
    show_logo_screen(screen_system(), [this] { on_logos_finished(); });
}

void SingleSessionController::on_logos_finished() {
    LoadingScreen* loading = create_loading_screen("menu/loading", 1);
    loading->set_on_finished([this] { on_loading_finished(); });
    screen_system()->push_screen(loading);
}

void SingleSessionController::on_loading_finished() { destroy_logo_screen(); }

ConfirmCloseGameScreen* SessionControllerBase::create_confirm_close_game_screen() {
    auto made = std::make_unique<ConfirmCloseGameScreen>(system_);
    // The previous screen moves into `made` and is destroyed on return, so a pointer from an
    // earlier call no longer holds.
    confirm_close_game_screen_.swap(made);
    return confirm_close_game_screen_.get();
}

LoadingScreen* SessionControllerBase::create_loading_screen(const std::string& name, int flag) {
    auto made = std::make_unique<LoadingScreen>(system_, name, flag);
    loading_screen_.swap(made);
    return loading_screen_.get();
}

}  // namespace tolva::orx::gui
